/*
 * Drives the device list window against a test database and checks both what the grid shows and
 * what the Devices table holds afterwards. Tests insert rows by SQL, then hand Show a callback
 * that presses buttons or keys while the modal window is open. Rows are found by the ID in column
 * 0, which stays hidden from the user. The responder answers message boxes and nested dialogs in
 * the order queued, so an answer must be queued before the click that needs it.
 */
#include "DeviceDataForm.h"

#include "MasterDataTestSupport.h"
#include "NewDeviceDataForm.h"

#include <QTest>

#include <functional>

namespace {

class DeviceData : public MasterDataTest {
 protected:
  // Opens the list as the main window does; act works on it while open.
  int Show(std::function<void(TfrmDeviceData&)> act) {
    // Queued before the window opens, because the call below returns only once the window has
    // closed. The cast relies on the list being the next form shown.
    responder.AnswerForm([act](QDialog& form) { act(static_cast<TfrmDeviceData&>(form)); });
    OpenDeviceDataWindow(nullptr);
    // A form enters Forms() when it closes, so dialogs opened by act come earlier and the last
    // entry is the list window itself.
    return responder.Forms().back().result;
  }
  // Returns the new ID by reading the highest one, so a new row must get a higher ID than those
  // present. The names go into the SQL text as they are and must not contain an apostrophe.
  static int32_t AddDevice(const std::string& name, const std::string& maker, int intervalService = 6,
                           int intervalCalibrate = 12) {
    Exec(
        "INSERT INTO Devices (DevName, Manufacturer, InternalName, IntervalService, LastService, "
        "NextService, "
        "LastCalibrate, NextCalibrate, IntervalCalibrate) VALUES ('" +
        name + "', '" + maker + "', 'AU-1', " + std::to_string(intervalService) +
        ", '2024-10-02', '2025-01-01', '2024-05-06', '2026-12-24', " + std::to_string(intervalCalibrate) +
        ")");
    return std::stoi(Rows("SELECT max(ID) AS id FROM Devices")[0]["id"]);
  }
  // An ID that is gone gives an empty hash, which the delete test uses as its proof.
  static AnsiStringHash Device(int32_t id) {
    const TDBRowList rows = Rows("SELECT * FROM Devices WHERE ID = " + std::to_string(id));
    return rows.empty() ? AnsiStringHash{} : rows[0];
  }
  static std::vector<std::string> Row(TMultiStringGrid* grid, int row) {
    std::vector<std::string> cells;
    for (int col = 0; col < grid->ColCount(); ++col) cells.push_back(grid->Cells(col, row));
    return cells;
  }
  // Starts at row 1 because row 0 holds the headings. An ID that is not listed leaves the
  // selection where it was.
  static void Select(TMultiStringGrid* grid, int32_t id) {
    for (int row = 1; row < grid->RowCount(); ++row)
      if (grid->Cells(0, row) == std::to_string(id)) grid->SetRow(row);
  }
};

TEST_F(DeviceData, ListShowsTheDevicesUnderTheirHeadingsWithTheIDHidden) {
  const int32_t id = AddDevice("AMX 5000", "Bosch");
  // Stored without dates, to show how the list displays missing ones.
  Exec("INSERT INTO Devices (DevName, Manufacturer) VALUES ('Opazimeter', 'AVL')");
  const int result = Show([&](TfrmDeviceData& f) {
    EXPECT_EQ(f.windowTitle(), "Gerätedaten");
    EXPECT_EQ(f.size(), QSize(737, 364));
    TMultiStringGrid* grid = f.sgDevice;
    // A width of -1 hides the ID column, yet its cells stay readable.
    EXPECT_EQ(grid->ColWidths(0), -1);
    EXPECT_EQ(Row(grid, 0),
              (std::vector<std::string>{"", "Hersteller", "Interner Name", "Letzte Eichung", "Letzte Wartung",
                                        "Name", "Nächste Eichung", "Nächste Wartung"}));
    // One heading row plus two devices. ASSERT leaves the callback here, since the rows read below
    // might not exist.
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(Row(grid, 1), (std::vector<std::string>{std::to_string(id), "Bosch", "AU-1", "06.05.2024",
                                                      "02.10.2024", "AMX 5000", "24.12.2026", "01.01.2025"}));
    EXPECT_EQ(Row(grid, 2)[1], "AVL");
    EXPECT_EQ(Row(grid, 2)[3], "") << "no date, no text";
    Activate(f);
    f.sgDevice->setFocus();
    QTest::keyClick(f.sgDevice, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible()) << "Escape is Schließen";
  });
  EXPECT_EQ(result, mrCancel);
}

// grab() renders the window before each check, so a width settled during painting is already in
// place. The expected width is the widest text in pixels plus 10. The second pass shortens that
// text to prove that the column keeps its width.
TEST_F(DeviceData, ColumnsGrowToTheirWidestTextAndNeverShrink) {
  const int32_t id = AddDevice("AMX", "Hersteller mit einem sehr langen Namen");
  Show([&](TfrmDeviceData& f) {
    f.grab();
    const int wide = f.sgDevice->Canvas()->TextWidth("Hersteller mit einem sehr langen Namen") + 10;
    EXPECT_EQ(f.sgDevice->ColWidths(1), wide);
    EXPECT_EQ(f.sgDevice->ColWidths(0), -1);
    EXPECT_EQ(f.sgDevice->ColWidths(5), f.sgDevice->Canvas()->TextWidth("Name") + 10) << "the heading counts";

    Exec("UPDATE Devices SET Manufacturer = 'AVL' WHERE ID = " + std::to_string(id));
    f.fillDeviceList();
    f.grab();
    EXPECT_EQ(f.sgDevice->Cells(1, 1), "AVL");
    EXPECT_EQ(f.sgDevice->ColWidths(1), wide);
  });
}

// The next date is the first day of the month reached by adding the interval to today: 2025-12-05
// plus 1 month gives 2026-01-01. An interval of 0 gives the first of the current month, which here
// lies before today.
TEST_F(DeviceData, ConfirmationMovesOnlyItsOwnCycleToTheFirstOfAMonth) {
  struct Case {
    const char* name;
    int year, month, day;
    int interval;
    const char* next;
  };
  const Case cases[] = {
      {"half a year", 2025, 3, 20, 6, "2025-09-01"}, {"into the new year", 2025, 12, 5, 1, "2026-01-01"},
      {"two years", 2025, 11, 30, 24, "2027-11-01"}, {"one year", 2025, 3, 20, 12, "2026-03-01"},
      {"no interval", 2025, 3, 20, 0, "2025-03-01"},
  };
  for (const Case& c : cases) {
    Exec("DELETE FROM Devices");
    SetToday(c.year, c.month, c.day);
    char today[11];
    std::snprintf(today, sizeof today, "%04d-%02d-%02d", c.year, c.month, c.day);
    // Each device has the tested interval in one cycle and 99 months in the other, so a mix-up
    // shows: from March 2025, 99 months lead to June 2033.
    const int32_t service = AddDevice("Wartung", "M", c.interval, 99);
    const int32_t calibration = AddDevice("Eichung", "M", 99, c.interval);
    // The expected row is this copy with two fields replaced, so a change to any other column
    // fails the comparison.
    const AnsiStringHash serviceBefore = Device(service), calibrationBefore = Device(calibration);
    Show([&](TfrmDeviceData& f) {
      Select(f.sgDevice, service);
      f.btnWartBestaetigen->click();
      Select(f.sgDevice, calibration);
      f.btnEichBestaetigen->click();
    });
    EXPECT_TRUE(BoxTexts().empty()) << c.name;

    AnsiStringHash expected = serviceBefore;
    expected["LastService"] = today;
    expected["NextService"] = c.next;
    EXPECT_EQ(Device(service), expected) << c.name;
    expected = calibrationBefore;
    expected["LastCalibrate"] = today;
    expected["NextCalibrate"] = c.next;
    EXPECT_EQ(Device(calibration), expected) << c.name;
  }
}

TEST_F(DeviceData, ConfirmationShowsInTheListAtOnce) {
  SetToday(2025, 3, 20);
  AddDevice("AMX 5000", "Bosch");
  Show([](TfrmDeviceData& f) {
    f.sgDevice->SetRow(1);
    f.btnWartBestaetigen->click();
    // Columns 4 and 7 are the last and next service. The default interval of 6 months leads from
    // 20 March to 1 September.
    EXPECT_EQ(f.sgDevice->Cells(4, 1), "20.03.2025");
    EXPECT_EQ(f.sgDevice->Cells(7, 1), "01.09.2025");
  });
}

TEST_F(DeviceData, FailedConfirmationShowsItsBoxAndLeavesTheRow) {
  struct Case {
    const char* name;
    const char* sabotage;
  };
  // The trigger makes the UPDATE itself fail. Deleting the row lets it run but match nothing, so
  // zero changed rows must count as a failure too.
  const Case cases[] = {
      {"update refused",
       "CREATE TRIGGER refuse BEFORE UPDATE ON Devices BEGIN SELECT RAISE(ABORT, 'no'); END"},
      {"row gone", "DELETE FROM Devices"},
  };
  for (const Case& c : cases) {
    Exec("DROP TRIGGER IF EXISTS refuse");
    Exec("DELETE FROM Devices");
    responder.Clear();
    AddDevice("AMX 5000", "Bosch");
    Show([&](TfrmDeviceData& f) {
      f.sgDevice->SetRow(1);
      const std::vector<std::string> shown = Row(f.sgDevice, 1);
      // Comes after the list was filled, so the grid still shows the device. The table is read
      // after it, so the deletion is not mistaken for a write by the button.
      Exec(c.sabotage);
      const TDBRowList stored = Rows("SELECT * FROM Devices");
      f.btnEichBestaetigen->click();
      EXPECT_EQ(Row(f.sgDevice, 1), shown) << c.name;
      EXPECT_EQ(Rows("SELECT * FROM Devices"), stored) << c.name << ": nothing written";
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Aktualisierung der Gerätedaten fehlgeschlagen."})
        << c.name;
    EXPECT_EQ(responder.Boxes().back().kind, mtError) << c.name;
  }
}

TEST_F(DeviceData, DeleteAsksAndOnlyOKRemovesTheDevice) {
  const int32_t keep = AddDevice("AMX 5000", "Bosch");
  const int32_t gone = AddDevice("Opazimeter", "AVL");
  // Used up in order: the first click gets Cancel, the second OK.
  responder.Answer(mrCancel);
  responder.Answer(mrOk);
  Show([&](TfrmDeviceData& f) {
    Select(f.sgDevice, gone);
    f.btnLoeschen->click();
    EXPECT_EQ(f.sgDevice->RowCount(), 3) << "Cancel keeps it";
    f.btnLoeschen->click();
    EXPECT_EQ(f.sgDevice->RowCount(), 2);
    EXPECT_EQ(f.sgDevice->Cells(0, 1), std::to_string(keep));
    EXPECT_EQ(f.sgDevice->ColWidths(0), -1);
  });
  ASSERT_EQ(responder.Boxes().size(), 2u);
  EXPECT_EQ(responder.Boxes()[0].text, "Gerät wirklich löschen?");
  EXPECT_EQ(responder.Boxes()[0].kind, mtWarning);
  EXPECT_EQ(responder.Boxes()[0].buttons, mbOKCancel);
  EXPECT_TRUE(Device(gone).empty());
  EXPECT_FALSE(Device(keep).empty());
}

TEST_F(DeviceData, EmptyListOffersOnlyNeu) {
  Show([&](TfrmDeviceData& f) {
    // The heading plus one blank row. The blank row can be selected, so each action must notice
    // that no device stands behind it.
    EXPECT_EQ(f.sgDevice->RowCount(), 2);
    EXPECT_EQ(f.sgDevice->Cells(1, 1), "");
    f.sgDevice->SetRow(1);
    for (QPushButton* button : {f.btnAendern, f.btnLoeschen, f.btnWartBestaetigen, f.btnEichBestaetigen})
      button->click();
    f.sgDeviceDblClick();
    Activate(f);
    f.sgDevice->setFocus();
    QTest::keyClick(f.sgDevice, Qt::Key_Return);
    // The list window is still open and therefore not counted yet.
    EXPECT_EQ(responder.Forms().size(), 0u) << "no entry dialog";
    EXPECT_TRUE(responder.Boxes().empty());
    EXPECT_TRUE(Rows("SELECT * FROM Devices").empty());

    responder.AnswerForm([](QDialog& form) {
      auto& entry = static_cast<TfrmNewDeviceDataForm&>(form);
      EXPECT_EQ(entry.DeviceID, 0);
      entry.edtGeraeteName->setText("AMX 5000");
      entry.edtHersteller->setText("Bosch");
      entry.btnOK->click();
    });
    f.btnNeu->click();
    EXPECT_EQ(f.sgDevice->Cells(1, 1), "Bosch") << "the list is read again";
    EXPECT_EQ(frmNewDeviceDataForm, nullptr);
  });
}

TEST_F(DeviceData, AnzeigenEnterAndDoubleClickOpenTheDeviceOfTheRow) {
  AddDevice("AMX 5000", "Bosch");
  const int32_t id = AddDevice("Opazimeter", "AVL");
  const std::function<void(TfrmDeviceData&)> opens[] = {
      [](TfrmDeviceData& f) { f.btnAendern->click(); },
      [](TfrmDeviceData& f) { f.sgDeviceDblClick(); },
      [](TfrmDeviceData& f) {
        Activate(f);
        f.sgDevice->setFocus();
        QTest::keyClick(f.sgDevice, Qt::Key_Return);
      },
  };
  int round = 0;
  for (const auto& open : opens) {
    // A new name per round, so text left from the round before cannot satisfy the check.
    const std::string name = "Opazimeter " + std::to_string(++round);
    Show([&](TfrmDeviceData& f) {
      Select(f.sgDevice, id);
      responder.AnswerForm([&](QDialog& form) {
        auto& entry = static_cast<TfrmNewDeviceDataForm&>(form);
        EXPECT_EQ(entry.DeviceID, id);
        entry.edtGeraeteName->setText(QString::fromStdString(name));
        entry.btnOK->click();
      });
      open(f);
      bool shown = false;
      for (int row = 1; row < f.sgDevice->RowCount(); ++row)
        shown = shown || f.sgDevice->Cells(5, row) == name;
      EXPECT_TRUE(shown) << name << ": the list is read again";
    });
    EXPECT_EQ(Device(id).at("DevName"), name);
  }
}

}  // namespace
