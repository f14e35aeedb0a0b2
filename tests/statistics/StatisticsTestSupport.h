#pragma once
// A program folder for the statistics window: the report projects below
// "\Reports\", the company record, a fixed clock in August 2019, the
// responder, and the window opened the way the menu opens it.
#include "DateTime.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "FormatSettings.h"
#include "ReportBuilderTestSupport.h"
#include "ReportForms.h"
#include "ReportTestSupport.h"
#include "Statisticsform.h"
#include "Tdbtoolkit_old.h"
#include "platform/gui/WindowTestSupport.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class StatisticsTest : public ::testing::Test {
 protected:
  StatisticsTest() {
    namespace fs = std::filesystem;
    fs::copy(fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports", folder.Dir() + "/Reports",
             fs::copy_options::recursive);
    SetClock([] { return EncodeDate(2019, 8, 14); });
  }
  ~StatisticsTest() override { SetClock({}); }

  static void AddCompany(const std::string& gapOrGsp = "1") {
    TDBToolkit().Exec(
        "INSERT INTO CompanyData (ID, Name, City, AUControlNumber, GAPControlNumber, GAPorGSP) VALUES "
        "(1, 'Autohaus Nord', 'Kiel', 'AB-1-23-4567-8', '4711', ?)",
        {gapOrGsp});
  }

  // Opens the window through its opener; act works on it, shown and active.
  void Open(const std::function<void(TfrmStatistics&)>& act) {
    responder.AnswerForm([&act](QDialog& d) {
      auto& window = static_cast<TfrmStatistics&>(d);
      Activate(window);
      act(window);
    });
    OpenStatisticsWindow(nullptr);
  }

  // The variables of the next report, as its designer shows them.
  std::vector<std::pair<std::string, std::string>> DesignedVariables(TfrmStatistics& window,
                                                                     QPushButton* button) {
    std::vector<std::pair<std::string, std::string>> variables;
    window.chkOpenInDesigner->setChecked(true);
    responder.AnswerForm([&variables](QDialog& d) {
      const QTreeWidget* list = static_cast<TfrmReportDesigner&>(d).lvVariables;
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        variables.emplace_back(list->topLevelItem(i)->text(0).toStdString(),
                               list->topLevelItem(i)->text(1).toStdString());
    });
    button->click();
    window.chkOpenInDesigner->setChecked(false);
    return variables;
  }

  std::vector<std::string> BoxTexts() const { return ::BoxTexts(responder); }

  TestProgramFolder folder;
  TDateFormatScope dates{'-', "yyyy/mm/dd"};
  TDialogResponder responder;
};

// The stock movements of 2019 (AU seals; glue seals, one of them given to
// au; particulate badges, one issued to vehicle) and two audits with a
// measure each, of 2017 and 2018.
inline void AddStockAndAudits(int au, int vehicle) {
  AddAUBadge(AddMovement(2, 37, "2019-02-01"), 0, 2019);
  const int glue = AddMovement(3, 23, "2019-04-02");
  AddGlueBadge(glue, AddMovement(3, -1, "2019-12-24", 0, 6), au, 0, "K", 124);
  AddGlueBadge(glue, 0, 0, 0, "K", 125);
  AddParticleBadge(AddMovement(4, 19, "2019-05-03"), 3);
  AddParticleBadge(AddMovement(4, -1, "2019-05-05", 0, 6), 4, vehicle, 1, 1, "0603");
  for (const auto& [date, measure] :
       {std::pair{"2017-05-02", "Alte Massnahme"}, {"2018-03-03", "Fachkraft benennen"}}) {
    const int audit = InsertRow("INSERT INTO Revisions (RevDate) VALUES (?)", {date});
    InsertRow(
        "INSERT INTO RevisionAnswers (RevisionID, QuestionID, Answer, Comment, NextExamination) "
        "VALUES (?, 11, 0, ?, '2018-04-01')",
        {audit, measure});
  }
}
