// The AU and the GAP/GSP audit lists, opened as the main window opens them.
#include "RevisionListForm.h"

#include "AuditTestSupport.h"
#include "Controls.h"

#include <QTest>

#include <functional>

namespace {

// Runs the list window through its public opening function. Checklists opened from the list are
// answered by further callbacks, registered while the list is showing.
template <class Kind>
class AuditList : public AuditTest<Kind> {
 protected:
  using Form = typename Kind::List;
  using Stored = typename AuditTest<Kind>::StoredAnswer;

  int Show(std::function<void(Form&)> act) {
    this->responder.AnswerForm([act](QDialog& form) { act(static_cast<Form&>(form)); });
    Kind::OpenList(nullptr);
    // A window is recorded only when it has closed, so the last entry is the list, even if
    // checklists were opened from it.
    return this->responder.Forms().back().result;
  }
  static std::vector<std::string> Row(TMultiStringGrid* grid, int row) {
    std::vector<std::string> cells;
    for (int col = 0; col < grid->ColCount(); ++col) cells.push_back(grid->Cells(col, row));
    return cells;
  }
  static std::vector<std::vector<std::string>> DataRows(TMultiStringGrid* grid) {
    std::vector<std::vector<std::string>> rows;
    // Starts at 1 because row 0 holds the captions.
    for (int row = 1; row < grid->RowCount(); ++row) rows.push_back(Row(grid, row));
    return rows;
  }
  // A grid row: number, last change, audit date, then the answer words,
  // filled up with empty cells.
  static std::vector<std::string> Expected(const std::string& id, const char* lastChanged,
                                           const char* revDate, std::vector<std::string> words) {
    std::vector<std::string> row{id, lastChanged, revDate};
    // Pads or cuts to one cell for each question. For GAP/GSP, {"nein", "ja"} grows to 8 words and
    // the row to 11 cells with the three leading ones.
    words.resize(Kind::QuestionIDs().size());
    row.insert(row.end(), words.begin(), words.end());
    return row;
  }
  // Opens the checklist from the list; check sees it before it closes unsaved.
  void ExpectChecklist(std::function<void(typename Kind::Checklist&)> check) {
    // Has to be called before the click or key that opens the checklist, since that call does not
    // return until the checklist is closed.
    this->responder.AnswerForm(
        [check](QDialog& form) { check(static_cast<typename Kind::Checklist&>(form)); });
  }
};

using Kinds = ::testing::Types<AUAudits, GAPAudits>;
TYPED_TEST_SUITE(AuditList, Kinds);

TYPED_TEST(AuditList, ColumnsStandInTheOrderOfTheirCaptions) {
  using Form = typename TypeParam::List;
  // Two different dates, with day and month unequal, so that swapped columns or a swapped day and
  // month would be noticed.
  this->AddAudit("2024-01-02", "2024-02-03", this->AllFulfilled());
  const int result = this->Show([&](Form& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), TypeParam::listCaption);
    EXPECT_EQ(f.width(), TypeParam::listWidth);
    std::vector<std::string> header{"", " Letzte Änderung", " Revisions Datum"};
    // The captions are added until there is one for each question: 11 cells ending at 3.1 for
    // GAP/GSP, 15 ending at 5.1 for AU.
    for (const char* number :
         {"1.1", "1.2", "1.3", "1.4", "1.5", "2.1", "2.2", "3.1", "4.1", "4.2", "4.3", "5.1"})
      if (header.size() < 3 + TypeParam::QuestionIDs().size())
        header.push_back(std::string(number) + " erfüllt");
    EXPECT_EQ(this->Row(f.sgRevision, 0), header);
    EXPECT_EQ(this->Row(f.sgRevision, 1)[1], "03.02.2024") << "the last change before the audit date";
    EXPECT_EQ(this->Row(f.sgRevision, 1)[2], "02.01.2024");
  });
  // The callback leaves the list open, and closing it then counts as cancelled.
  EXPECT_EQ(result, mrCancel);
}

TYPED_TEST(AuditList, EveryAuditWithAnswersIsOneRowOfItsAnswerWords) {
  using Form = typename TypeParam::List;
  using Stored = typename TestFixture::Stored;
  struct Audit {
    const char* revDate;
    const char* lastChanged;
    std::vector<Stored> answers;
    std::vector<std::string> words;  // expected; none: not listed
  };
  struct Case {
    const char* name;
    std::vector<Audit> audits;
  };
  const std::vector<Stored> all = this->AllFulfilled();
  std::vector<std::string> allYes(all.size(), "ja");
  std::vector<Stored> secondOpen = all;
  // Index 1 is question 12, so "nein" is expected in the second answer cell and "ja" in the
  // others.
  secondOpen[1].answer = "0";
  std::vector<std::string> secondNein = allYes;
  secondNein[1] = "nein";
  // Words follow the order of the stored answers and not the question numbers: an audit with only
  // questions 13 and 31 fills the first two answer cells. An answer that is neither 0 nor 1 still
  // takes up its cell, so the "1" of question 14 stands in the fourth.
  const Case cases[] = {
      {"every answer", {{"2024-01-02", "2024-01-03", secondOpen, secondNein}}},
      {"fewer answers fill from the left",
       {{"2024-01-02",
         "2024-01-03",
         {{13, "0", "x", "2024-05-01"}, {31, "1", "", "1899-12-30"}},
         {"nein", "ja"}}}},
      {"values other than 0 and 1 show empty",
       {{"2024-01-02",
         "2024-01-03",
         {{11, "2", "", ""}, {12, "", "", ""}, {13, "-1", "", ""}, {14, "1", "", ""}},
         {"", "", "", "ja"}}}},
      {"dates not set show empty", {{nullptr, nullptr, {{11, "1", "", ""}}, {"ja"}}}},
      {"an audit without answers is not listed",
       {{"2024-01-02", "2024-01-03", {}, {}}, {"2024-02-02", "2024-02-03", {{11, "0", "", ""}}, {"nein"}}}},
      {"by audit number, whatever the dates",
       {{"2024-09-09", "2024-09-10", {{11, "1", "", ""}}, {"ja"}},
        {"2023-01-01", "2023-01-02", {{11, "0", "", ""}}, {"nein"}}}},
  };
  for (const Case& c : cases) {
    this->ClearAudits();
    std::vector<std::vector<std::string>> expected;
    for (const Audit& a : c.audits) {
      const int32_t id = this->AddAudit(a.revDate, a.lastChanged, a.answers);
      // The audit is in the database but gets no expected row, so the comparison fails if the list
      // shows it.
      if (a.answers.empty()) continue;
      const auto date = [](const char* stored) {
        if (!stored) return std::string();
        const std::string s(stored);
        // Turns "2024-01-03" into "03.01.2024" by position: day from 8, month from 5, year from 0.
        return s.substr(8, 2) + "." + s.substr(5, 2) + "." + s.substr(0, 4);
      };
      auto row = this->Expected(std::to_string(id), "", "", a.words);
      // Set afterwards because the stored dates may be null, which the helper turns into an empty
      // cell.
      row[1] = date(a.lastChanged);
      row[2] = date(a.revDate);
      expected.push_back(row);
    }
    this->Show([&](Form& f) {
      EXPECT_TRUE(f.sgRevision->isVisible()) << c.name;
      // Compares whole rows in order, which covers number of rows, padding and sorting by ID in
      // one go.
      EXPECT_EQ(this->DataRows(f.sgRevision), expected) << c.name;
    });
  }
}

TYPED_TEST(AuditList, WithoutAuditsOnlyNeuWorks) {
  using Form = typename TypeParam::List;
  struct Case {
    const char* name;
    std::function<void()> setup;
  };
  // The three cases look alike to the user: nothing to show, the grid hidden and no message, even
  // when the query fails.
  const Case cases[] = {
      {"no audit", [] {}},
      {"an audit without answers", [this] { this->AddAudit("2024-01-02", "2024-01-03", {}); }},
      {"a failing query",  // the last case: the table stays away
       [] { TestFixture::Exec(std::string("ALTER TABLE ") + TypeParam::answers + " RENAME TO Saved"); }},
  };
  for (const Case& c : cases) {
    this->ClearAudits();
    this->responder.Clear();
    c.setup();
    this->Show([&](Form& f) {
      EXPECT_FALSE(f.sgRevision->isVisible()) << c.name;
      // The button and the double click are both tried, and neither may open a checklist without a
      // row. The count is 0 because the list itself is not recorded while it is open.
      f.btnAendern->click();
      f.sgRevisionDblClick();
      EXPECT_EQ(this->responder.Forms().size(), 0u) << c.name << ": no checklist";
      EXPECT_TRUE(this->BoxTexts().empty()) << c.name;
      // The rest saves an audit, which cannot work with the answers table renamed.
      if (std::string(c.name) == "a failing query") return;

      this->ExpectChecklist([](typename TypeParam::Checklist& checklist) {
        // "Neu" passes 0, so OK creates an audit with every answer at "ja".
        EXPECT_EQ(checklist.RevisionID, 0);
        checklist.btnOK->click();
      });
      f.btnNeu->click();
      EXPECT_TRUE(f.sgRevision->isVisible()) << c.name << ": the first audit shows the grid";
      // The caption row and the new audit. In the second case the audit without answers stays
      // unlisted, so the count is 2 there as well.
      EXPECT_EQ(f.sgRevision->RowCount(), 2) << c.name;
      EXPECT_EQ(f.sgRevision->Cells(3, 1), "ja") << c.name;
    });
  }
}

TYPED_TEST(AuditList, AendernEnterAndDoubleClickOpenTheAuditOfTheRowAndEscapeCloses) {
  using Form = typename TypeParam::List;
  this->AddAudit("2024-01-02", "2024-01-03", this->AllFulfilled());
  // The list sorts by ID, so this second audit is row 2; its ID tells whether the chosen row was
  // opened and not simply the first.
  const int32_t id = this->AddAudit("2024-02-02", "2024-02-03", this->AllFulfilled());
  const std::function<void(Form&)> opens[] = {
      [](Form& f) { f.btnAendern->click(); },
      [](Form& f) { f.sgRevisionDblClick(); },
      [](Form& f) {
        Activate(f);
        f.sgRevision->setFocus();
        // The key goes to the grid and must open the checklist without also closing the list.
        QTest::keyClick(f.sgRevision, Qt::Key_Return);
      },
  };
  for (const auto& open : opens) {
    this->Show([&](Form& f) {
      f.sgRevision->SetRow(2);
      this->ExpectChecklist([&](typename TypeParam::Checklist& checklist) {
        EXPECT_EQ(checklist.RevisionID, id);
        checklist.Question(11).rbRevisionNo->setChecked(true);
        checklist.Question(11).edtRevision->setText("Benennung");
        checklist.btnOK->click();
      });
      open(f);
      // Column 3 is the first answer, question 11, which the checklist has just stored as "Nein".
      EXPECT_EQ(f.sgRevision->Cells(3, 2), "nein") << "the list is read again";
      EXPECT_TRUE(f.isVisible()) << "Enter opens, never closes";
      // Puts the answers back to 1, so that "nein" in the next round can only come from that
      // round's own save.
      this->Exec(std::string("UPDATE ") + TypeParam::answers + " SET Answer = 1");
    });
  }
  this->Show([&](Form& f) {
    Activate(f);
    f.sgRevision->setFocus();
    QTest::keyClick(f.sgRevision, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
  });
  // Three rounds with a list and a checklist each make 6, and the list closed by Escape is the
  // seventh. The responder is not cleared in between.
  EXPECT_EQ(this->responder.Forms().size(), 7u) << "three checklists, four lists";
}

TYPED_TEST(AuditList, ColumnsGrowToTheirWidestTextAndNeverShrink) {
  using Form = typename TypeParam::List;
  const int32_t id = this->AddAudit("2024-01-02", "2024-01-03", {{11, "0", "", ""}});
  this->Show([&](Form& f) {
    // Widths are taken from the texts as they are drawn, so the window has to be painted before
    // they can be measured.
    f.grab();
    TMultiStringGrid* grid = f.sgRevision;
    const int nein = grid->ColWidths(3);
    // The wider of caption and word plus 10 pixels: texts of 70 and 24 pixels would give a column
    // of 80.
    EXPECT_EQ(nein,
              std::max(grid->Canvas()->TextWidth("1.1 erfüllt"), grid->Canvas()->TextWidth("nein")) + 10);
    // The first column has an empty caption, so the audit number alone sets its width.
    EXPECT_EQ(grid->ColWidths(0), grid->Canvas()->TextWidth(std::to_string(id)) + 10);

    this->Exec(std::string("UPDATE ") + TypeParam::answers + " SET Answer = 1");
    // Reads the changed answers into the same open grid. Opening a new window would start with
    // fresh widths and show nothing about shrinking.
    f.LoadRevisions();
    f.grab();
    EXPECT_EQ(grid->Cells(3, 1), "ja");
    // The shorter "ja" is drawn by now, yet the width reached before is kept.
    EXPECT_EQ(grid->ColWidths(3), nein);
  });
}

}  // namespace
