/*
 * Drives the persons list window with scripted user actions and checks its rows, the person passed
 * to the entry dialog, deletion, and the question asked at closing while no live default inspector
 * exists. Box answers and form actions are queued in the responder first and used up in that
 * order, because OpenPersonsWindow returns only once the list has closed. Checks on the open
 * window therefore run inside the action given to Show, while results, recorded boxes and grid
 * snapshots are compared afterwards. Persons are inserted directly into the database before the
 * list opens.
 */
#include "PersonDataForm.h"

#include "MainForm.h"
#include "MasterDataTestSupport.h"
#include "NewPersonDataForm.h"
#include "Sqlclass.h"

#include <QTest>

#include <functional>

namespace {

const char* const kQuestion =
    "Bevor Sie VUMO verwenden können, muss ein Standardprüfer angegeben werden. Der Standardprüfer muss ein "
    "AU-Verantwortlicher sein.\nMöchten Sie die Personaldaten jetzt bearbeiten?";

class Persons : public MasterDataTest {
 protected:
  // Opens the list as the main window does; act works on it while open.
  int Show(std::function<void(TfrmPersons&)> act) {
    // The cast is unchecked, so the next form to open must really be the persons list.
    responder.AnswerForm([act](QDialog& form) { act(static_cast<TfrmPersons&>(form)); });
    OpenPersonsWindow(nullptr);
    // Entry dialogs opened from the list finish before it does, so the last recorded form is the
    // list itself.
    return responder.Forms().back().result;
  }
  // The next entry dialog the list opens.
  void OnEntry(std::function<void(TfrmNewPersonDataForm&)> act) {
    // Call this inside the action given to Show, just before the click that opens the dialog, so
    // that the queued action meets the right form.
    responder.AnswerForm([act](QDialog& form) { act(static_cast<TfrmNewPersonDataForm&>(form)); });
  }
  // The Surname column takes the first name and Lastname the family name, as the "Muster, Max"
  // rows show. Each person is stored as AU-responsible; only the default and deleted flags vary. A
  // failed insert ends this helper alone, and the calling test runs on.
  static void AddPerson(const std::string& first, const std::string& last, int isDefault, int deleted = 0) {
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT INTO Persons (Surname, Lastname, AUResponsiblePerson, IsDefault, Deleted) "
                          "VALUES (?, ?, 1, ?, ?)",
                          {first, last, isDefault, deleted}));
  }
  // Gives "family name, first name" for each data row. Row 0 is the heading. An empty list still
  // has one blank row, which would come back as ", ".
  static std::vector<std::string> Names(TStringGrid* grid) {
    std::vector<std::string> names;
    for (int row = 1; row < grid->RowCount(); ++row)
      names.push_back(grid->Cells(1, row) + ", " + grid->Cells(2, row));
    return names;
  }
  // Puts the current row on the person with that family name.
  static void Select(TStringGrid* grid, const std::string& lastname) {
    // Without a match the current row stays where it was; with several matches the last one wins.
    for (int row = 1; row < grid->RowCount(); ++row)
      if (grid->Cells(1, row) == lastname) grid->SetRow(row);
  }
};

TEST_F(Persons, EmptyListOffersNothingToOpenAndAsksAtClosing) {
  bool stayed = false;
  // Two closing attempts follow, so two answers are queued in the order of the clicks.
  responder.Answer(mrOk);      // edit now: the window stays
  responder.Answer(mrCancel);  // then: end the program
  TfrmMain main;
  // The global points at a local window, so it is reset at the end of the test, before that window
  // is destroyed.
  frmMain = &main;
  main.show();
  const int result = Show([&](TfrmPersons& f) {
    EXPECT_EQ(f.windowTitle(), "Personal- und Schulungsdaten");
    EXPECT_EQ(f.size(), QSize(268, 365));
    TStringGrid* grid = f.sgPersons;
    EXPECT_EQ(grid->ColCount(), 4);
    // One heading row plus one blank row: the grid keeps a data row even when there are no
    // persons.
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->ColWidths(0), -1) << "the ID column is hidden";
    EXPECT_EQ(grid->Cells(1, 0), "Name");
    EXPECT_EQ(grid->Cells(2, 0), "Vorname");
    EXPECT_EQ(grid->Cells(1, 1), "");
    // Tries every way of acting on a row while the current row is the blank one: both buttons,
    // Enter and double-click. None may open a dialog or ask anything.
    grid->SetRow(1);
    f.btnAnzeigen->click();
    f.btnLoeschen->click();
    QTest::keyClick(grid, Qt::Key_Return);
    f.sgPersonsDblClick();
    // A form is recorded only after it has finished, so the list, still open here, does not count
    // itself.
    EXPECT_EQ(responder.Forms().size(), 0u) << "no entry dialog";
    EXPECT_TRUE(responder.Boxes().empty());

    f.btnSchliessen->click();
    // Stored rather than checked later, because the second click closes the window.
    stayed = f.isVisible();
    // The question stands over the list, with the exclamation icon.
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].owner, &f);
    EXPECT_EQ(responder.Boxes()[0].icon, mtWarning);
    f.btnSchliessen->click();
  });
  EXPECT_TRUE(stayed);
  // Cancelling the question ends the list with mrAbort, which differs from the mrCancel of an
  // ordinary close.
  EXPECT_EQ(result, mrAbort);
  ASSERT_EQ(responder.Boxes().size(), 2u);
  EXPECT_EQ(responder.Boxes()[0].caption, "Kein Standardprüfer");
  EXPECT_EQ(responder.Boxes()[0].text, kQuestion);
  EXPECT_EQ(responder.Boxes()[0].buttons, mbOKCancel);
  EXPECT_EQ(frmPersons, nullptr);

  // The main window closes after the list.
  EXPECT_TRUE(main.isVisible());
  // The main window's closing waits in the event queue: it is still visible right after the list
  // returns and goes only when events are processed.
  QApplication::processEvents();
  EXPECT_FALSE(main.isVisible());
  frmMain = nullptr;
}

TEST_F(Persons, ListShowsTheLivePersonsAndClosesWithADefaultInspector) {
  AddPerson("Max", "Muster", 1);
  AddPerson("Erna", "Erst", 0);
  // Deleted is 1 here, so this person must not appear. The other two are expected in the order
  // they were inserted, not by name.
  AddPerson("Otto", "Weg", 0, 1);
  const int result = Show([](TfrmPersons& f) {
    EXPECT_EQ(Names(f.sgPersons), (std::vector<std::string>{"Muster, Max", "Erst, Erna"}));
    EXPECT_NE(f.sgPersons->Cells(0, 1), "");
    // The window is made active and the grid focused first, so that Escape is tested from where a
    // user's keyboard would be.
    Activate(f);
    f.sgPersons->setFocus();
    QTest::keyClick(f.sgPersons, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible()) << "Escape is Schließen";
  });
  EXPECT_EQ(result, mrCancel);
  // Max is a live default inspector, so closing asks nothing and no answer had to be queued.
  EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(Persons, DeletedDefaultInspectorDoesNotCount) {
  // The only person flagged as default is deleted, and the remaining live one lacks the flag, so
  // the list must ask as if there were no inspector.
  AddPerson("Max", "Muster", 1, 1);
  AddPerson("Erna", "Erst", 0);
  EXPECT_FALSE(TfrmPersons::hasDefaultInspector());
  responder.Answer(mrCancel);
  EXPECT_EQ(Show([](TfrmPersons& f) { f.btnSchliessen->click(); }), mrAbort);
  EXPECT_EQ(responder.Boxes().at(0).text, kQuestion);
}

TEST_F(Persons, EditingOpensThePersonOfTheRowAndReadsTheListAgain) {
  AddPerson("Max", "Muster", 1);
  AddPerson("Erna", "Erst", 0);
  // Read before the rounds start, because each round renames this person and only the ID stays the
  // same.
  const std::string ernaID = Rows("SELECT ID FROM Persons WHERE Lastname = 'Erst'")[0].at("ID");
  struct Case {
    const char* name;
    std::function<void(TfrmPersons&)> open;
  };
  const Case cases[] = {
      {"Ändern", [](TfrmPersons& f) { f.btnAnzeigen->click(); }},
      {"Enter", [](TfrmPersons& f) { QTest::keyClick(f.sgPersons, Qt::Key_Return); }},
      {"double-click", [](TfrmPersons& f) { f.sgPersonsDblClick(); }},
  };
  int round = 0;
  for (const Case& c : cases) {
    ++round;
    const std::string newName = "Erst" + std::to_string(round);
    std::vector<std::string> after;
    int entries = 0;
    Show([&](TfrmPersons& f) {
      // Each round looks for the name the previous one stored: "Erst" in round 1, "Erst1" in round
      // 2, "Erst2" in round 3.
      Select(f.sgPersons, "Erst" + (round == 1 ? std::string() : std::to_string(round - 1)));
      OnEntry([&](TfrmNewPersonDataForm& e) {
        ++entries;
        EXPECT_EQ(std::to_string(e.PersonID), ernaID) << c.name;
        EXPECT_EQ(e.edtFirstName->text(), "Erna") << c.name;
        e.edtName->setText(QString::fromStdString(newName));
        e.btnOK->click();
      });
      c.open(f);
      // The dialog has already closed when open returns, so this snapshot shows whether the list
      // was read again with the new name.
      after = Names(f.sgPersons);
      f.btnSchliessen->click();
    });
    // The checks inside the dialog run only if it opens, so the count proves that it did, exactly
    // once.
    EXPECT_EQ(entries, 1) << c.name;
    EXPECT_EQ(after, (std::vector<std::string>{"Muster, Max", newName + ", Erna"})) << c.name;
  }
}

TEST_F(Persons, NewPersonIsEnteredAndACancelledEntryStillReadsTheList) {
  AddPerson("Max", "Muster", 1);
  std::vector<std::string> afterNew, afterCancel;
  Show([&](TfrmPersons& f) {
    OnEntry([](TfrmNewPersonDataForm& e) {
      // A new entry is recognised by the ID 0.
      EXPECT_EQ(e.PersonID, 0);
      e.edtName->setText("Neu");
      e.edtFirstName->setText("Nina");
      e.btnOK->click();
    });
    f.btnNeu->click();
    afterNew = Names(f.sgPersons);
    OnEntry([](TfrmNewPersonDataForm& e) {
      // someone else stored a person meanwhile; the list shows it after Cancel
      TDBToolkit().Exec("INSERT INTO Persons (Surname, Lastname) VALUES ('Paul', 'Parallel')");
      e.btnAbbrechen->click();
    });
    // The row inserted behind the list's back can appear in the next snapshot only if the list is
    // also read again after Cancel.
    f.btnNeu->click();
    afterCancel = Names(f.sgPersons);
    f.btnSchliessen->click();
  });
  EXPECT_EQ(afterNew, (std::vector<std::string>{"Muster, Max", "Neu, Nina"}));
  EXPECT_EQ(afterCancel, (std::vector<std::string>{"Muster, Max", "Neu, Nina", "Parallel, Paul"}));
}

TEST_F(Persons, DeletingIsSoftAndTheDefaultInspectorsDeletionIsNoticedAtClosing) {
  AddPerson("Max", "Muster", 1);
  AddPerson("Erna", "Erst", 0);
  // One answer per box: three deletion questions and then the closing question.
  responder.Answer(mrCancel);  // not this time
  responder.Answer(mrOk);      // delete Erst
  responder.Answer(mrOk);      // delete Muster, the default inspector
  responder.Answer(mrCancel);  // no default inspector: end the program
  std::vector<std::string> afterCancel, afterDelete;
  const int result = Show([&](TfrmPersons& f) {
    Select(f.sgPersons, "Erst");
    f.btnLoeschen->click();
    afterCancel = Names(f.sgPersons);
    // No new selection is made, so this relies on the cancelled deletion leaving the current row
    // on Erst.
    f.btnLoeschen->click();
    afterDelete = Names(f.sgPersons);
    // Reading the list again after a deletion must not bring the hidden ID column back.
    EXPECT_EQ(f.sgPersons->ColWidths(0), -1);
    Select(f.sgPersons, "Muster");
    f.btnLoeschen->click();
    f.btnSchliessen->click();
  });
  EXPECT_EQ(afterCancel, (std::vector<std::string>{"Muster, Max", "Erst, Erna"}));
  EXPECT_EQ(afterDelete, (std::vector<std::string>{"Muster, Max"}));
  EXPECT_EQ(result, mrAbort);
  ASSERT_EQ(responder.Boxes().size(), 4u);
  EXPECT_EQ(responder.Boxes()[0].text, "Person wirklich löschen?");
  EXPECT_EQ(responder.Boxes()[0].kind, mtWarning);
  EXPECT_EQ(responder.Boxes()[3].text, kQuestion);
  const TDBRowList rows = Rows("SELECT Lastname, Deleted, IsDefault FROM Persons ORDER BY ID");
  // Both rows are still in the table; deletion only sets their Deleted flag. Muster keeps
  // IsDefault as well, so the closing question shows that the inspector check looks at both flags.
  ASSERT_EQ(rows.size(), 2u) << "deleted softly";
  EXPECT_EQ(rows[0].at("Deleted"), "1");
  EXPECT_EQ(rows[0].at("IsDefault"), "1") << "the flag stays";
  EXPECT_EQ(rows[1].at("Deleted"), "1");
}

TEST_F(Persons, FailedDeleteKeepsTheList) {
  AddPerson("Max", "Muster", 1);
  // Deletion is an UPDATE of the Deleted flag, so a trigger that aborts updates makes it fail
  // while the list can still be read.
  Exec("CREATE TRIGGER Refuse BEFORE UPDATE ON Persons BEGIN SELECT RAISE(ABORT, 'no'); END");
  responder.Answer(mrOk);
  std::vector<std::string> after;
  Show([&](TfrmPersons& f) {
    f.sgPersons->SetRow(1);
    f.btnLoeschen->click();
    after = Names(f.sgPersons);
    f.btnSchliessen->click();
  });
  EXPECT_EQ(after, std::vector<std::string>{"Muster, Max"});
  // Exactly two boxes: the confirmation and the failure message. Closing adds no third, because
  // Max is still the live default inspector.
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Person wirklich löschen?", "Person konnte nicht gelöscht werden."}));
}

}  // namespace
