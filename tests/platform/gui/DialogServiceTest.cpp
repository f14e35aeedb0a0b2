/*
 * Checks message boxes, file and folder pickers, document opening and exception display from two
 * sides. With a TDialogResponder alive, requests are recorded and answered from its script, so
 * nothing blocks. Without one, the real Qt dialogs run, and a zero-delay timer queued before the
 * call answers them from inside their modal loop. A responder installs itself on construction and
 * gives way to the previous one when it goes out of scope, so its lifetime decides which side a
 * test exercises.
 */
#include "DialogResponder.h"
#include "DialogService.h"
#include "Forms.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

// Used both to ask and to compare, so the test proves that the text passes through unaltered, line
// break included, but does not pin its wording.
const char* const kRestoreWarning =
    "Warnung! Der aktuelle Datenbestand wird durch das Zurücklesen der Sicherung unwiderruflich gelöscht!\n"
    "Sind Sie absolut sicher, dass Sie diesen Vorgang durchführen möchten?";

// A window whose button asks before it acts, as the restore command does.
class TfrmAsk : public TVumoForm {
 public:
  TfrmAsk() {
    btnRestore = new QPushButton("Sicherung einspielen...", this);
    ConnectHandler(btnRestore, &QPushButton::clicked, this, &TfrmAsk::btnRestoreClick);
  }
  void btnRestoreClick() {
    // Only mrOk leads to the restore; other results fall through to the second box. A confirmed
    // run therefore records one box and a cancelled run two.
    if (MessageDlg(kRestoreWarning, mtWarning, mbOKCancel) == mrOk)
      restored = true;
    else
      MessageDlg("Der Vorgang wurde abgebrochen.", mtInformation, mbOK);
  }
  QPushButton* btnRestore;
  bool restored = false;
};

// Only the first box is scripted. In the cancelled case the follow-up box has just an OK button
// and gets its unscripted answer, so one Answer call is enough for both rows.
TEST(DialogService, WindowShowsBoxThroughResponder) {
  struct Case {
    const char* name;
    int answer;
    bool restored;
    size_t boxes;
  };
  const Case cases[] = {{"confirmed", mrOk, true, 1}, {"cancelled", mrCancel, false, 2}};
  for (const Case& c : cases) {
    // A fresh responder for each case starts with an empty record. It is declared before the form,
    // so the form is destroyed while the responder is still installed.
    TDialogResponder responder;
    responder.Answer(c.answer);
    TfrmAsk form;
    form.show();
    QTest::mouseClick(form.btnRestore, Qt::LeftButton);

    // Must be an ASSERT: the lines below index into the list, and a missing box would make them
    // read past its end.
    ASSERT_EQ(responder.Boxes().size(), c.boxes) << c.name;
    const auto& box = responder.Boxes()[0];
    EXPECT_EQ(box.kind, mtWarning) << c.name;
    EXPECT_EQ(box.caption, "Warnung") << c.name;
    EXPECT_EQ(box.text, kRestoreWarning) << c.name;
    EXPECT_EQ(box.buttons, mbOKCancel) << c.name;
    EXPECT_EQ(box.answer, c.answer) << c.name;
    EXPECT_TRUE(box.scripted) << c.name;
    EXPECT_EQ(form.restored, c.restored) << c.name;
    if (c.boxes == 2) {
      EXPECT_EQ(responder.Boxes()[1].kind, mtInformation);
      EXPECT_EQ(responder.Boxes()[1].text, "Der Vorgang wurde abgebrochen.");
    }
    // Zero shows that the scripted answer was really consumed and not left over for a later box.
    EXPECT_EQ(responder.PendingAnswers(), 0u) << c.name;
  }
}

TEST(DialogService, KindsHaveGermanCaptions) {
  struct Case {
    TMsgDlgType kind;
    const char* caption;
  };
  const Case cases[] = {{mtWarning, "Warnung"},
                        {mtError, "Fehler"},
                        {mtInformation, "Information"},
                        {mtConfirmation, "Bestätigung"}};
  // One responder collects the boxes of the whole loop in call order, so the box at index i
  // belongs to cases[i]; the size check guards that pairing.
  TDialogResponder responder;
  for (const Case& c : cases) MessageDlg("x", c.kind, mbOK);
  ASSERT_EQ(responder.Boxes().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(responder.Boxes()[i].kind, cases[i].kind);
    EXPECT_EQ(responder.Boxes()[i].caption, cases[i].caption);
  }
}

TEST(DialogService, UnscriptedBoxesGetTheHarmlessAnswer) {
  struct Case {
    const char* name;
    TMsgDlgButtons buttons;
    int answer;
  };
  // Where a box offers a way to decline, that is the answer: Cancel for OK/Cancel, No for Yes/No.
  // With OK alone there is nothing to decline, so the result is mrOk.
  const Case cases[] = {{"ok", mbOK, mrOk}, {"ok cancel", mbOKCancel, mrCancel}, {"yes no", mbYesNo, mrNo}};
  TDialogResponder responder;
  for (const Case& c : cases) {
    EXPECT_EQ(MessageDlg("Frage", mtConfirmation, c.buttons), c.answer) << c.name;
    // The box just asked is the last one recorded. Its scripted flag tells a default answer from
    // one queued with Answer, even when both have the same value.
    EXPECT_FALSE(responder.Boxes().back().scripted) << c.name;
  }
}

TEST(DialogService, CaptionedBoxWithoutOwner) {
  TDialogResponder responder;
  // Called with text and caption alone, the function falls back to an OK button, kind mtCustom and
  // no owner; the caption is taken as given instead of being derived from the kind.
  EXPECT_EQ(MessageBox("Danach startet das Programm wie gewohnt.", "Brova Tellmar VUMO 5.7.0 Update"), mrOk);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtCustom);
  EXPECT_EQ(responder.Boxes()[0].caption, "Brova Tellmar VUMO 5.7.0 Update");
  EXPECT_EQ(responder.Boxes()[0].buttons, mbOK);
}

// Right after a file dialog has closed no window is active; the box asked then
// belongs to the main window still shown, not to the screen.
TEST(DialogService, BoxWithoutActiveWindowTakesTheMainWindow) {
  QMainWindow main;
  main.show();
  // A second visible window, shown after the main one, makes the check meaningful: picking the
  // window shown last would give the wrong owner.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(nullptr);
  // These two checks secure the precondition. With an active or modal window left, the box could
  // take that one and the fallback would go untested.
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
  TDialogResponder responder;
  MessageDlg("Der Vorgang wurde abgebrochen.", mtInformation, mbOK);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].owner, &main);
}

// A box asked by a window stands centred over it, whether the window names
// itself or the box takes the active one.
TEST(DialogService, RealBoxIsCentredOverTheWindowThatAsks) {
  // An installed responder would answer in place of the real box, and there would be no geometry
  // to measure.
  ASSERT_EQ(GetDialogResponder(), nullptr);
  struct Case {
    const char* name;
    bool named;
  };
  const Case cases[] = {{"owner given", true}, {"active window", false}};
  for (const Case& c : cases) {
    QWidget window;
    window.setGeometry(500, 300, 420, 360);
    window.show();
    window.activateWindow();
    // Activation arrives asynchronously from the window system. The second case depends on it,
    // because there the box finds its parent only through the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.name;
    QWidget* parent = nullptr;
    QPoint boxCentre;
    // Has to be queued before the call below, which does not return until the box is closed. The
    // timer then fires in the box's own event loop.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      parent = box->parentWidget();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
      // Being exposed does not guarantee a final frame position, so pending move and frame events
      // get 20 ms to arrive before the centre is read.
      QTest::qWait(20);
      boxCentre = box->frameGeometry().center();
      // Which button is pressed does not matter here, since the result is ignored; the click only
      // ends the modal loop. Parent and centre are read beforehand, while the box still exists.
      box->buttons().front()->click();
    });
    if (c.named)
      MessageBox("Möchten Sie die Personaldaten jetzt bearbeiten?", "Kein Standardprüfer", mbOKCancel,
                 &window, mtWarning);
    else
      MessageDlg("Person wirklich löschen?", mtWarning, mbOKCancel);
    EXPECT_EQ(parent, &window) << c.name;
    const QPoint offset = boxCentre - window.frameGeometry().center();
    // The Manhattan length is |x| + |y|, so an offset of (2,-2) gives 4 and passes, while (3,2)
    // gives 5 and fails. The margin absorbs rounding of the integer centres.
    EXPECT_LE(offset.manhattanLength(), 4) << c.name << ": " << offset.x() << "," << offset.y();
  }
}

// Every box, picker and modal window is checked against an open transaction
// of the data side: asking then is a fault of the window that asks.
TEST(DialogService, AskingWhileATransactionIsOpenIsAFault) {
  // Static because the probe is a plain function pointer: a lambda converts to one only without
  // captures, and so cannot reach an ordinary local variable.
  static bool open = false;
  bool (*const before)() = SetTransactionProbe([] { return open; });
  TDialogResponder responder;
  MessageDlg("Vorher", mtInformation, mbOK);
  EXPECT_TRUE(responder.TransactionFaults().empty());
  open = true;
#ifdef NDEBUG
  // With NDEBUG the faults are collected and the calls carry on. Each entry names who asked: the
  // box by its text, the picker by its title, the modal window as TVumoForm.
  MessageDlg("Sie haben Mängel festgestellt.", mtInformation, mbYesNo);
  std::string path;
  SelectDirectory("Ordner", path);
  TVumoForm form;
  ExecModal(form);
  EXPECT_EQ(responder.TransactionFaults(),
            (std::vector<std::string>{"Sie haben Mängel festgestellt.", "Ordner", "TVumoForm"}));
  // The three faults were provoked on purpose and are dropped once compared.
  responder.ClearTransactionFaults();
#else
  // Without NDEBUG the first fault ends the process. The death test runs the call in a child
  // process, so the responder and the flag here are untouched.
  EXPECT_DEATH(MessageDlg("Sie haben Mängel festgestellt.", mtInformation, mbYesNo), "transaction");
#endif
  // The flag outlives the test because it is static, and the probe is global to the process; both
  // are put back so that later tests do not ask under an open transaction.
  open = false;
  SetTransactionProbe(before);
}

TEST(DialogService, ResponderRestoresThePreviousOne) {
  TDialogResponder outer;
  {
    // The inner responder takes over while it lives. Its box must not show up in the outer record,
    // which is why exactly one box, the later one, is expected there.
    TDialogResponder inner;
    MessageDlg("innen", mtError, mbOK);
    EXPECT_EQ(GetDialogResponder(), &inner);
  }
  EXPECT_EQ(GetDialogResponder(), &outer);
  MessageDlg("außen", mtError, mbOK);
  ASSERT_EQ(outer.Boxes().size(), 1u);
  EXPECT_EQ(outer.Boxes()[0].text, "außen");
}

// The real box, without a responder: German captions, the default button,
// and the result of the button pressed. The box is answered from inside its
// own modal loop.
TEST(DialogService, RealBoxHasGermanButtons) {
  ASSERT_EQ(GetDialogResponder(), nullptr);
  struct Case {
    const char* name;
    TMsgDlgButtons buttons;
    // With mrNone the caller names no default button, and the rows expect OK to become the
    // default. The first row names mrNo, so "Nein" is the default although "Ja" is pressed and
    // mrYes returned.
    int defaultResult;
    const char* press;
    int result;
    std::vector<QString> captions;
    const char* defaultCaption;
  };
  const Case cases[] = {
      {"yes no, No default", mbYesNo, mrNo, "Ja", mrYes, {"Ja", "Nein"}, "Nein"},
      {"ok cancel", mbOKCancel, mrNone, "Abbrechen", mrCancel, {"OK", "Abbrechen"}, "OK"},
      {"ok", mbOK, mrNone, "OK", mrOk, {"OK"}, "OK"},
  };
  for (const Case& c : cases) {
    std::vector<QString> captions;
    QString defaultCaption;
    QString title;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      title = box->windowTitle();
      for (QAbstractButton* b : box->buttons()) captions.push_back(b->text());
      if (box->defaultButton()) defaultCaption = box->defaultButton()->text();
      // The comparison is exact, so the click works only if the caption matches letter for letter.
      // Captions and default button are collected first, while the box is still open.
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromUtf8(c.press)) b->click();
    });
    const int result = MessageDlg("Soll die Datei wirklich überschrieben werden?", mtConfirmation, c.buttons,
                                  c.defaultResult);
    EXPECT_EQ(result, c.result) << c.name;
    // Button order depends on the platform's style, so both lists are sorted and only the set of
    // captions is compared.
    std::sort(captions.begin(), captions.end());
    std::vector<QString> expected = c.captions;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(captions, expected) << c.name;
    EXPECT_EQ(defaultCaption, QString::fromUtf8(c.defaultCaption)) << c.name;
    EXPECT_EQ(title, QString::fromUtf8("Bestätigung")) << c.name;
  }
}

// The real pickers speak German: the program loads Qt's German texts.
TEST(DialogService, RealFilePickersSpeakGerman) {
  ASSERT_EQ(GetDialogResponder(), nullptr);
  struct Case {
    const char* name;
    bool save;
    const char* accept;
  };
  const Case cases[] = {{"save", true, "Speichern"}, {"open", false, "Öffnen"}};
  for (const Case& c : cases) {
    QStringList captions;
    QTimer::singleShot(0, [&] {
      auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!picker) return;
      // Captions may carry a mnemonic mark, so '&' is removed before comparing: "&Abbrechen"
      // becomes "Abbrechen". They are read before reject(), which ends the modal loop and makes
      // SelectFile return false.
      for (QAbstractButton* b : picker->findChildren<QDialogButtonBox*>().value(0)->buttons())
        captions << b->text().remove('&');
      picker->reject();
    });
    TFileDialogInfo info;
    info.save = c.save;
    info.filter = "Datenbankdateien (*.db);;Alle Dateien (*)";
    // A recognisable start value shows that a cancelled picker leaves the caller's path alone.
    std::string path = "unverändert";
    EXPECT_FALSE(SelectFile(info, path)) << c.name;
    EXPECT_EQ(path, "unverändert") << c.name;
    EXPECT_TRUE(captions.contains(QString::fromUtf8(c.accept)))
        << c.name << ": " << captions.join(",").toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Abbrechen")))
        << c.name << ": " << captions.join(",").toStdString();
  }
}

TEST(DialogService, FolderPickerThroughResponder) {
  TDialogResponder responder;
  // Folder answers are queued and used in order: the first call gets the path, the second is
  // cancelled.
  responder.AnswerFolder("/srv/vumo/Backups");
  responder.CancelFolder();
  std::string path = "/home";
  EXPECT_TRUE(SelectDirectory("Sicherungsverzeichnis wählen", path));
  EXPECT_EQ(path, "/srv/vumo/Backups");
  EXPECT_FALSE(SelectDirectory("Sicherungsverzeichnis wählen", path));
  EXPECT_EQ(path, "/srv/vumo/Backups");  // unchanged by the cancelled picker
  ASSERT_EQ(responder.Folders().size(), 2u);
  EXPECT_EQ(responder.Folders()[0].title, "Sicherungsverzeichnis wählen");
  // The path parameter is both start folder and result. The record holds "/home", the value before
  // the chosen folder replaced it.
  EXPECT_EQ(responder.Folders()[0].startPath, "/home");
  EXPECT_TRUE(responder.Folders()[0].chosen);
  EXPECT_FALSE(responder.Folders()[1].chosen);
}

TEST(DialogService, ShellOpenThroughResponder) {
  TDialogResponder responder;
  EXPECT_TRUE(ShellOpen("/opt/vumo/VUMO Installationsanleitung.pdf"));
  // Until this call ShellOpen reports success. The refused document is recorded too, hence two
  // entries.
  responder.SetShellOpenResult(false);
  EXPECT_FALSE(ShellOpen("/opt/vumo/fehlt.pdf"));
  ASSERT_EQ(responder.OpenedDocuments().size(), 2u);
  EXPECT_EQ(responder.OpenedDocuments()[0], "/opt/vumo/VUMO Installationsanleitung.pdf");
}

// A desktop where no program is set for PDF files: xdg-open would start and
// report success, and show nothing; ShellOpen says false and starts nothing.
TEST(DialogService, RealShellOpenWithoutAProgramForTheKindIsRefused) {
  QTemporaryDir bin;
  const std::string dir = bin.path().toStdString();
  // The temporary stream is closed at the end of its statement, so the script is complete before
  // it gets its execute permission; without that permission the shell could not run it by name.
  const auto script = [&](const char* name, const std::string& body) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  };
  script("xdg-mime", "exit 0");  // no default program
  script("xdg-open", "touch '" + dir + "/opened'");
  const char* oldPath = std::getenv("PATH");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string keptPath = oldPath ? oldPath : "";
  // The temporary directory comes first so that its scripts win over installed programs; the old
  // entries stay behind it so that commands such as touch are still found.
  setenv("PATH", (dir + ":" + keptPath).c_str(), 1);
  const std::string guide = dir + "/VUMO Installationsanleitung.pdf";
  // The document really exists, so the refusal cannot come from a missing file.
  std::ofstream(guide) << "%PDF-1.4\n";
  const bool opened = ShellOpen(guide);
  setenv("PATH", keptPath.c_str(), 1);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(std::filesystem::exists(dir + "/opened"));
}

// An exception leaving a handler becomes an error box with its message; the
// program goes on.
class TfrmThrows : public TVumoForm {
 public:
  TfrmThrows() {
    btnGo = new QPushButton("Los", this);
    ConnectHandler(btnGo, &QPushButton::clicked, this, &TfrmThrows::btnGoClick);
  }
  void btnGoClick() {
    ++clicks;
    // An int is no std::exception and carries no message, which exercises the handler's second
    // catch path.
    if (throwOther) throw 42;
    throw std::runtime_error("'abc' ist kein gültiger Integerwert");
  }
  QPushButton* btnGo;
  bool throwOther = false;
  int clicks = 0;
};

TEST(DialogService, ExceptionInHandlerShowsErrorBox) {
  TDialogResponder responder;
  TfrmThrows form;
  form.show();
  QTest::mouseClick(form.btnGo, Qt::LeftButton);
  form.throwOther = true;
  QTest::mouseClick(form.btnGo, Qt::LeftButton);
  // Two clicks counted means that the form still worked after the first exception.
  EXPECT_EQ(form.clicks, 2);
  ASSERT_EQ(responder.Boxes().size(), 2u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtError);
  EXPECT_EQ(responder.Boxes()[0].text, "'abc' ist kein gültiger Integerwert");
  EXPECT_EQ(responder.Boxes()[0].buttons, mbOK);
  EXPECT_EQ(responder.Boxes()[1].text, "");  // no std::exception: empty message
}

}  // namespace

TEST(Application, FontIsLiberationSans8) {
  const QFont font = QApplication::font();
  EXPECT_EQ(font.family(), "Liberation Sans");
  EXPECT_EQ(font.pointSize(), 8);
  EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans");  // the installed font, not a substitute
}

// Last line of defence: an exception out of an event the program handles
// itself reaches the application object, which shows it.
TEST(Application, ExceptionOutOfAnEventIsShown) {
  // Throws straight from event(), with no ConnectHandler in between, so only the application's own
  // event delivery can catch it.
  struct Thrower : QObject {
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) throw std::runtime_error("Datei nicht gefunden");
      return QObject::event(e);
    }
  } thrower;
  TDialogResponder responder;
  QEvent event(QEvent::User);
  // sendEvent delivers synchronously and does not take ownership, so the event may live on the
  // stack. False means the event counts as not handled after the exception.
  EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtError);
  EXPECT_EQ(responder.Boxes()[0].text, "Datei nicht gefunden");
}
