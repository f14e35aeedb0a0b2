#include "MainWindowTestSupport.h"
#include "VUMONotifierForm.h"

#include "DateTime.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "FormatSettings.h"
#include "MainForm.h"
#include "ProgramConfigurationForm.h"
#include "ReminderTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "TrayIcon.h"
#include "Tvumoconfiguration.h"
#include "Vumobackup.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct TOpened {
  int32_t kind;
  int32_t id;
  QWidget* owner;
};

// A program folder with every reminder off, today 2025-03-14, the main
// window (not shown) as the reminders' owner, and no openers.
class NotifierWindow : public ::testing::Test {
 protected:
  NotifierWindow() : dates('-', "yyyy/mm/dd") {
    folder.LoadConfiguration();
    SwitchRemindersOff();
    Set("AutoBackup", "0");
    const TDateTime today = EncodeDate(2025, 3, 14);
    SetClock([today] { return today; });
    MainWindowHooks() = TMainWindowHooks();
    NotifierOpeners().clear();
    TTrayIcon::SetSystemTrayProbe([] { return false; });
  }
  ~NotifierWindow() override {
    delete form;
    frmMain = nullptr;
    delete main;
    MainWindowHooks() = TMainWindowHooks();
    NotifierOpeners().clear();
    TTrayIcon::SetSystemTrayProbe({});
    SetClock({});
  }

  static void Set(const std::string& key, const std::string& value) {
    ASSERT_TRUE(SetConfigValue(key, value)) << key;
  }
  static void Exec(const std::string& sql) { ASSERT_TRUE(TDBToolkit().Exec(sql)) << sql; }

  TfrmMain& Main() {
    if (!main) main = frmMain = new TfrmMain;
    return *main;
  }
  TfrmVUMONotifier& Form() {
    if (!form) form = new TfrmVUMONotifier(&Main());
    return *form;
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int row = 0; row < Form().lbNotifications->count(); ++row)
      lines.push_back(Form().lbNotifications->item(row)->text().toStdString());
    return lines;
  }
  // As the user does: the line under the mouse, double-clicked.
  void DoubleClick(int row) {
    QListWidget* list = Form().lbNotifications;
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }
  // An opener for kind that records its calls and answers shown.
  void RecordOpener(int32_t kind, bool shown = true) {
    NotifierOpeners()[kind] = [this, kind, shown](QWidget& owner, int32_t id) {
      opened.push_back({kind, id, &owner});
      return shown;
    };
  }
  void DueAUBadges() { Set("WarnAUBadgeInventory", "1"), Set("WarnAUBadgeInventoryValue", "10"); }
  void DueGlueSeals() {
    Set("EnableGlueBadge", "1"), Set("WarnGlueBadgeInventory", "1"), Set("WarnGlueBadgeInventoryValue", "0");
  }

  TestProgramFolder folder;
  TDateFormatScope dates;
  TDialogResponder responder;
  TfrmMain* main = nullptr;
  TfrmVUMONotifier* form = nullptr;
  std::vector<TOpened> opened;
};

TEST_F(NotifierWindow, ShowsTheDueLinesAndClosesWithItsButtonOrEscape) {
  DueAUBadges();
  Main().setGeometry(100, 100, 800, 600);
  struct {
    const char* name;
    std::function<void(TfrmVUMONotifier&)> close;
    int result;
  } const kCloses[] = {
      {"button", [](TfrmVUMONotifier& f) { f.btnSchliessen->click(); }, mrOk},
      {"Escape",
       [](TfrmVUMONotifier& f) {
         QApplication::setActiveWindow(&f);
         f.lbNotifications->setFocus();
         QTest::keyClick(f.lbNotifications, Qt::Key_Escape);
       },
       mrCancel},
  };
  for (const auto& close : kCloses) {
    responder.Clear();
    responder.AnswerForm([&](QDialog& dialog) {
      auto& f = static_cast<TfrmVUMONotifier&>(dialog);
      EXPECT_EQ(f.windowTitle(), "VUMO Hinweise");
      EXPECT_EQ(f.size(), QSize(571, 166));
      EXPECT_EQ(f.lbNotifications->geometry(), QRect(0, 0, 569, 129));
      EXPECT_EQ(f.btnSchliessen->text(), "S&chließen");
      EXPECT_EQ(f.btnSchliessen->geometry(), QRect(248, 136, 75, 25));
      ASSERT_EQ(f.lbNotifications->count(), 1);
      EXPECT_EQ(f.lbNotifications->item(0)->text(),
                "Sie besitzen nur noch 0 AU-Nachweissiegel für das Jahr 2025.");
      close.close(f);
      EXPECT_FALSE(f.isVisible()) << close.name;
    });
    ShowRemindersWindow(Main());
    ASSERT_EQ(responder.Forms().size(), 1u) << close.name;
    EXPECT_EQ(responder.Forms()[0].className, "TfrmVUMONotifier");
    EXPECT_EQ(responder.Forms()[0].result, close.result) << close.name;
    EXPECT_EQ(frmVUMONotifier, nullptr);
  }
}

TEST_F(NotifierWindow, MessageWithNothingDueShowsNoWindow) {
  MainWindowHooks().ShowReminders = ShowRemindersWindow;
  ShowAndAwaitStart(Main());
  EXPECT_TRUE(responder.Forms().empty());
  EXPECT_TRUE(responder.Boxes().empty());

  // Once something is due, the same message shows the window.
  DueAUBadges();
  PostMainMessage(&Main(), kMsgShowReminders);
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(responder.Forms().size(), 1u);
  EXPECT_EQ(responder.Forms()[0].className, "TfrmVUMONotifier");
}

TEST_F(NotifierWindow, BackupLineAsksAndRunsTheMainWindowsBackupCommandOnYes) {
  Set("BackupWarn", "1"), Set("BackupWarnInterval", "7"), Set("LastBackupDate", "2025-03-01");
  Set("BackupDir", folder.Dir() + "/Backups");
  MainWindowHooks().Commands[TMainCommand::Datensicherung] = [](TfrmMain&) {
    (void)BackupDatabaseCommand();
  };  // told in its box
  const std::string kLine =
      "Die letzte Datensicherung wurde vor 13 Tagen durchgeführt. Bitte führen Sie eine Datensicherung "
      "durch!";
  ASSERT_EQ(Lines(), std::vector<std::string>{kLine});

  responder.Answer(mrNo);
  DoubleClick(0);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text, "Jetzt eine Datensicherung durchführen?");
  EXPECT_EQ(responder.Boxes()[0].kind, mtConfirmation);
  EXPECT_EQ(responder.Boxes()[0].buttons, mbYesNo);
  EXPECT_TRUE(responder.Files().empty()) << "no backup after No";
  EXPECT_EQ(Lines(), std::vector<std::string>{kLine});
  EXPECT_EQ(Form().lbNotifications->currentRow(), -1) << "the list was collected again";

  responder.Clear();
  responder.Answer(mrYes);
  responder.AnswerFile(folder.Dir() + "/Backups/Sicherung.db");
  DoubleClick(0);
  EXPECT_EQ(responder.Files().size(), 1u) << "the backup command asks for its file";
  EXPECT_TRUE(std::filesystem::exists(folder.Dir() + "/Backups/Sicherung.db"));
  EXPECT_TRUE(Lines().empty()) << "the backup of today settled the line";
}

TEST_F(NotifierWindow, BackupLineWithoutTheBackupCommandCannotBeSettled) {
  Set("BackupWarn", "1"), Set("BackupWarnInterval", "7"), Set("LastBackupDate", "2025-03-01");
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_FALSE(TfrmVUMONotifier::CanSettle(kNotifyBackup));
  DoubleClick(0);
  EXPECT_TRUE(responder.Boxes().empty());
}

// Each kind goes to its opener with the line's ID and the reminders window
// as owner; the list is collected again afterwards.
TEST_F(NotifierWindow, LinesGoToTheOpenerOfTheirKind) {
  DueGlueSeals();
  DueAUBadges();
  Set("GAPActivated", "1"), Set("WarnGAPBadgeInventory", "1"), Set("WarnGAPBadgeInventoryValue", "0");
  Set("WarnParticleBadgeInventory", "1"), Set("WarnParticleBadgeInventoryValue", "0");
  Set("WarnService", "1"), Set("WarnServiceDays", "0");
  Exec("INSERT INTO Devices (ID, DevName, NextService) VALUES (12, 'Abgastester', '2025-03-01')");
  Set("WarnTraining", "1"), Set("WarnTrainingDays", "0");
  Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (7, 'Erna', 'Erst', 0)");
  Exec("INSERT INTO PersonsRelAUCheckPermissions VALUES (7, 0, '2022-03-01', '2025-03-01')");
  const struct {
    int row;
    int32_t kind;
    int32_t id;
  } kLines[] = {
      {0, kNotifyGlueBadges, 0},     {1, kNotifyAUBadges, 0},       {2, kNotifyGAPBadges, 0},
      {3, kNotifyParticleBadges, 0}, {4, kNotifyParticleBadges, 1}, {5, kNotifyParticleBadges, 2},
      {6, kNotifyDevice, 12},        {7, kNotifyTraining, 7},
  };
  for (int32_t kind : {kNotifyGlueBadges, kNotifyAUBadges, kNotifyGAPBadges, kNotifyParticleBadges,
                       kNotifyDevice, kNotifyTraining})
    RecordOpener(kind);
  ASSERT_EQ(Lines().size(), std::size(kLines));
  for (const auto& line : kLines) {
    opened.clear();
    Form().lbNotifications->setCurrentRow(-1);
    DoubleClick(line.row);
    ASSERT_EQ(opened.size(), 1u) << "row " << line.row;
    EXPECT_EQ(opened[0].kind, line.kind) << "row " << line.row;
    EXPECT_EQ(opened[0].id, line.id) << "row " << line.row;
    EXPECT_EQ(opened[0].owner, form) << "row " << line.row;
    EXPECT_EQ(Form().lbNotifications->currentRow(), -1) << "collected again after row " << line.row;
  }
  EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(NotifierWindow, LineWithoutOpenerShowsDisabledAndDoesNothing) {
  DueAUBadges();
  ASSERT_EQ(Lines().size(), 1u);
  QListWidgetItem* item = Form().lbNotifications->item(0);
  EXPECT_EQ(item->foreground().color(), Form().palette().color(QPalette::Disabled, QPalette::Text));
  DoubleClick(0);
  EXPECT_TRUE(Form().lbNotifications->item(0)->isSelected()) << "not collected again";
  EXPECT_TRUE(responder.Boxes().empty());
  EXPECT_TRUE(responder.Forms().empty());
}

TEST_F(NotifierWindow, NothingSelectedDoesNothing) {
  DueAUBadges();
  RecordOpener(kNotifyAUBadges);
  ASSERT_EQ(Lines().size(), 1u);
  Form().lbNotifications->setCurrentRow(-1);
  Form().lbNotificationsDblClick();
  // A double-click below the last line selects nothing.
  QTest::mouseDClick(Form().lbNotifications->viewport(), Qt::LeftButton, {}, QPoint(100, 120));
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(NotifierWindow, WindowThatCannotBeCreatedLeavesTheListAsItWas) {
  DueAUBadges();
  RecordOpener(kNotifyAUBadges, false);
  ASSERT_EQ(Lines().size(), 1u);
  DoubleClick(0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(Form().lbNotifications->item(0)->isSelected()) << "not collected again";
}

// Glue seals switched off after the list was collected: the question, then
// the configuration dialog on Yes; the booking only once they are on again.
TEST_F(NotifierWindow, GlueLineAsksForTheSettingsWhenGlueSealsWereSwitchedOff) {
  const struct {
    const char* name;
    int answer;
    const char* setting;  // what the configuration dialog leaves
    bool configurationShown;
    bool bookingShown;
  } kCases[] = {
      {"No", mrNo, nullptr, false, false},
      {"YesAndSwitchedOn", mrYes, "1", true, true},
      {"YesAndLeftOff", mrYes, "0", true, false},
  };
  RecordOpener(kNotifyGlueBadges);
  for (const auto& c : kCases) {
    DueGlueSeals();
    delete form;
    form = nullptr;
    ASSERT_EQ(Lines().size(), 1u) << c.name;
    Set("EnableGlueBadge", "0");
    responder.Clear();
    opened.clear();
    responder.Answer(c.answer);
    if (c.setting) responder.AnswerForm([&c](QDialog&) { SetConfigValue("EnableGlueBadge", c.setting); });
    DoubleClick(0);
    ASSERT_EQ(responder.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(
        responder.Boxes()[0].text,
        "Die Verwaltung von KFZ-Klebesiegeln ist deaktiviert. \n\nMöchten Sie die Programmkonfiguration "
        "öffnen \num die Verwaltung von KFZ-Klebesiegeln zu aktivieren?");
    EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
    EXPECT_EQ(responder.Boxes()[0].buttons, mbYesNo);
    ASSERT_EQ(responder.Forms().size(), c.configurationShown ? 1u : 0u) << c.name;
    if (c.configurationShown) {
      EXPECT_EQ(responder.Forms()[0].className, "TfrmProgramConfiguration");
    }
    EXPECT_EQ(opened.size(), c.bookingShown ? 1u : 0u) << c.name;
    EXPECT_EQ(Lines().size(), c.bookingShown ? 1u : 0u) << c.name << ": collected again";
  }
}

TEST_F(NotifierWindow, GlueLineOpensTheBookingAtOnceWhileGlueSealsAreOn) {
  DueGlueSeals();
  RecordOpener(kNotifyGlueBadges);
  ASSERT_EQ(Lines().size(), 1u);
  DoubleClick(0);
  EXPECT_TRUE(responder.Boxes().empty());
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
