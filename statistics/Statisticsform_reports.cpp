// The single reports of the statistics window: one dataset, one builder,
// one project each, run through one sequence.
#include "Statisticsform.h"

#include "Treportdatasets.h"
#include "Treportqueries.h"
#include "Treportrun.h"
#include "Tvumoconfiguration.h"

#include <optional>
#include <span>

// What a button asks before its report is built.
struct TReportChoice {
  // A report without a choose step gets these defaults unchanged: months 1 to 12 and audit 0.
  int firstMonth = 1;
  int lastMonth = 12;
  int auditID = 0;
};

// One row of kSingleReports. Button and dataset are pointers to members, so the constant table
// needs no window; connectSingleReports and SingleReportClick bind them to the instance with
// this->*.
struct TSingleReport {
  QPushButton* TfrmStatistics::*button;
  const char* project;
  // Rows may share a dataset: four special-issue reports use VTZuSonderabgaenge and both audit
  // checklists use VTRevision. What the table holds from an earlier click may therefore belong to
  // another report.
  std::unique_ptr<TVirtualTable> TfrmStatistics::*dataSet;
  // Asks the user first; nothing when the report needs no choice. No
  // value: the click ends there.
  std::optional<TReportChoice> (*choose)(TfrmStatistics& window);
  // Fills the dataset and sets the report's variables; false: nothing to
  // print. A report whose builder is missing has none and stays disabled.
  bool (*build)(TfrmStatistics& window, TReportManager& manager, const TReportChoice& choice);
};

namespace {

using F = TfrmStatistics;

std::string Number(int value) { return std::to_string(value); }

// The builders of these lists find nothing without raising; the engine's
// result tells an empty list.
bool SpecialIssues(F& window, TReportManager& manager, int badgeTypeID) {
  manager.FillZuSonderabgaenge(window.Year, badgeTypeID);
  return true;
}

// Only the exact text "1": the window's own switch reads it as a number.
void SetGapActivated(F& window) {
  window.ReportVariables["Globals.GAPActivated"] = GetConfigValue("GAPActivated") == "1" ? "1" : "0";
}

// No path returns an empty value, so after this question the click goes on to the report.
std::optional<TReportChoice> AskMonths(F& window) {
  TReportChoice choice;
  window.SelectMonthRange(choice.firstMonth, choice.lastMonth);
  // The title tells the months a list covers.
  window.ReportVariables["Variables.FirstMonth"] = Number(choice.firstMonth);
  window.ReportVariables["Variables.LastMonth"] = Number(choice.lastMonth);
  return choice;
}

// The selected audit of the list, its date kept for the checklist; none
// selected: the box, and nothing is printed.
std::optional<TReportChoice> ChooseAudit(F& window, TComboBox* list, const char* project) {
  // The result is dereferenced unchecked, so project must be a name FindReportKind knows. It must
  // also equal the project in the row that uses this chooser, or the message and the variable
  // would come from another report kind.
  const TReportKind& kind = *FindReportKind(project);
  // The index is -1 for an empty list as well as for one without a selection.
  if (list->currentIndex() < 0) {
    MessageDlg(kind.NoChoiceMessage, mtInformation, mbOK);
    return std::nullopt;
  }
  TReportChoice choice;
  // The entry carries the audit's ID as item data and its date as text; toInt gives 0 if the data
  // is no number.
  choice.auditID = list->currentData().toInt();
  window.ReportVariables[kind.Variables.at(0)] = list->currentText().toStdString();
  return choice;
}

std::optional<TReportChoice> ChooseAUAudit(F& window) {
  return ChooseAudit(window, window.cmbRevisionSelect, "Revision.lst");
}

std::optional<TReportChoice> ChooseGAPAudit(F& window) {
  return ChooseAudit(window, window.cmbGAPGSPRevisionSelect, "GAPGSPRevision.lst");
}

// The click handlers keep references to these rows, which works because the array lives as long as
// the program. The lambdas capture nothing, so they convert to plain function pointers; what a
// builder needs has to arrive through its three parameters. Each row names its own button, since a
// second row for the same button would connect a second handler to it.
const TSingleReport kSingleReports[] = {
    {&F::btnPruefuebersicht, "Pruefuebersicht.lst", &F::VTPruefuebersicht, AskMonths,
     [](F& w, TReportManager& m, const TReportChoice& c) {
       // The filler's own result counts here: false ends the run with nothing to print, while rows
       // that return true leave an empty list to the engine.
       return m.FillPruefuebersicht(w.Year, c.firstMonth, c.lastMonth);
     }},
    {&F::btnBestandsnachweisNachweissiegel, "PlakettenbestandNachweissiegel.lst",
     &F::VTPlakettenbestandNachweissiegel, nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) {
       int stock[3] = {}, badgeYear[3] = {};
       m.FillPlakettenbestandNachweissiegel(w.Year, stock[0], stock[1], stock[2], badgeYear[0], badgeYear[1],
                                            badgeYear[2]);
       for (int i = 0; i < 3; ++i) {
         // The index is part of the variable name: i = 1 sets Plakettenbestand.Bestand_Vorjahr1
         // and Globals.Jahreszahl_Jahr1.
         w.ReportVariables["Plakettenbestand.Bestand_Vorjahr" + Number(i)] = Number(stock[i]);
         w.ReportVariables["Globals.Jahreszahl_Jahr" + Number(i)] = Number(badgeYear[i]);
       }
       return true;
     }},
    {&F::btnSonderabgaengeNachweissiegel, "NachweissiegelZuSonderabgaenge.lst", &F::VTZuSonderabgaenge,
     nullptr, [](F& w, TReportManager& m, const TReportChoice&) { return SpecialIssues(w, m, 2); }},
    {&F::btnBestandsnachweisKFZKlebesiegel, "PlakettenbestandKFZKlebesiegel.lst",
     &F::VTPlakettenbestandKFZKlebesiegel, nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) {
       int stock = 0;
       m.FillPlakettenbestandKFZKlebesiegel(w.Year, stock);
       // There is one stock only, so the name has no index. PlakettenbestandGAPGSP.lst uses the
       // same variable, so each of the two builders has to set it again.
       w.ReportVariables["Plakettenbestand.Bestand_Vorjahr"] = Number(stock);
       return true;
     }},
    {&F::btnSonderabgaengeKFZKlebesiegel, "KFZKlebesiegelZuSonderabgaenge.lst", &F::VTZuSonderabgaenge,
     nullptr, [](F& w, TReportManager& m, const TReportChoice&) { return SpecialIssues(w, m, 3); }},
    {&F::btnVerklebteSiegel, "VerklebteKFZKlebesiegel.lst", &F::VTVerklebteKlebesiegel, nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) {
       m.FillVerklebteKlebesiegel(w.Year);
       return true;
     }},
    {&F::btnFreieSiegelnummern, "FreieKFZKlebesiegel.lst", &F::VTFreieKFZKlebesiegel, nullptr,
     [](F&, TReportManager& m, const TReportChoice&) {
       // The filler takes no year, though SingleReportClick still wants an accepted one before it
       // gets here.
       m.FillFreieKFZKlebesiegel();
       return true;
     }},
    {&F::btnBestandsnachweisFeinstaub, "PlakettenbestandFeinstaub.lst", &F::VTPlakettenbestandFeinstaub,
     nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) {
       int stock[3] = {};
       m.FillPlakettenbestandFeinstaub(w.Year, stock[0], stock[1], stock[2]);
       // These names start at 2: stock[0] goes to Bestand2, stock[1] to Bestand3 and stock[2] to
       // Bestand4.
       for (int i = 0; i < 3; ++i)
         w.ReportVariables["Plakettenbestand.Bestand" + Number(i + 2)] = Number(stock[i]);
       return true;
     }},
    {&F::btnSonderabgaengeFeinstaub, "FeinstaubZuSonderabgaenge.lst", &F::VTZuSonderabgaenge, nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) { return SpecialIssues(w, m, 4); }},
    {&F::btnVerklebteFeinstaub, "VerklebteFeinstaub.lst", &F::VTVerklebteFeinstaub, nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) {
       m.FillVerklebteFeinstaub(w.Year);
       return true;
     }},
    {&F::btnRevision, "Revision.lst", &F::VTRevision, ChooseAUAudit,
     [](F&, TReportManager& m, const TReportChoice& c) {
       m.FillRevision(c.auditID);
       return true;
     }},
    {&F::btnSchulungsplan, "Schulungsplan.lst", &F::VTSchulungsplan, nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) {
       SetGapActivated(w);
       m.FillSchulungsplan(w.Year);
       return true;
     }},
    {&F::btnPersonaldaten, "Personaldaten.lst", &F::VTPersonaldaten, nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) {
       SetGapActivated(w);
       m.FillPersonaldaten();
       return true;
     }},
    {&F::Button2, "Pruefmittelliste.lst", &F::VTPruefmittelliste, nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) {
       m.FillPruefmittelliste(w.Year);
       return true;
     }},
    {&F::btnGAPGSPRevision, "GAPGSPRevision.lst", &F::VTRevision, ChooseGAPAudit,
     [](F&, TReportManager& m, const TReportChoice& c) {
       m.FillGAPGSPRevision(c.auditID);
       return true;
     }},
    {&F::btnGAPGSPSonderAbgaengePlaketten, "GAPGSPPlakettenZuSonderabgaenge.lst", &F::VTZuSonderabgaenge,
     nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) {
       m.FillGAPGSPPlakettenZuSonderabgaenge(w.Year);
       return true;
     }},
    {&F::btnGAPGSPBestandsnachweisPlaketten, "PlakettenbestandGAPGSP.lst", &F::VTPlakettenbestandGAPGSP,
     nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) {
       int stock = 0;
       m.FillPlakettenbestandGAPGSP(w.Year, stock);
       w.ReportVariables["Plakettenbestand.Bestand_Vorjahr"] = Number(stock);
       return true;
     }},
    {&F::btnGAPGSPMaengelstatistik, "MaengelStatistikGAPGSP.lst", &F::VTMaengelstatistikGAPGSP, nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) {
       m.FillMaengelstatistikGAPGSP(w.Year);
       return true;
     }},
    {&F::btnGAPGSPPruefuebersicht, "GAPGSPPruefuebersicht.lst", &F::VTPruefuebersichtGAPGSP, AskMonths,
     [](F& w, TReportManager& m, const TReportChoice& c) {
       return m.FillGAPGSPPruefuebersicht(w.Year, c.firstMonth, c.lastMonth);
     }},
    {&F::btnPruefnachweiseGAPGSP, "PruefnachweiseGAPGSP.lst", &F::VTPruefnachweiseGAPGSP, nullptr,
     [](F& w, TReportManager& m, const TReportChoice&) { return m.FillPruefnachweiseGAPGSP(w.Year); }},
};

}  // namespace

// Five reports have click handlers of their own and are connected directly; the others come from
// kSingleReports. The buttons must exist by now, since they are dereferenced here.
void TfrmStatistics::connectSingleReports() {
  ConnectHandler(btnMaengelstatistik, &QPushButton::clicked, this, &F::btnMaengelstatistikClick);
  ConnectHandler(btnPruefnachweiseOtto, &QPushButton::clicked, this, &F::btnPruefnachweiseOttoClick);
  ConnectHandler(btnPruefnachweiseDieselBis35t, &QPushButton::clicked, this,
                 &F::btnPruefnachweiseDieselBis35tClick);
  ConnectHandler(btnPruefnachweiseDieselUeber35t, &QPushButton::clicked, this,
                 &F::btnPruefnachweiseDieselUeber35tClick);
  ConnectHandler(btnPruefnachweiseKraftrad, &QPushButton::clicked, this, &F::btnPruefnachweiseKraftradClick);
  // The lambda below captures report, so it has to be a reference to the table row; a copy would
  // end with the loop pass and leave the handler with a dangling reference.
  for (const TSingleReport& report : kSingleReports) {
    QPushButton* button = this->*report.button;
    // A row without a builder gets neither an enabled button nor a handler, so SingleReportClick
    // can call build without checking it.
    button->setEnabled(report.build != nullptr);
    if (report.build)
      ConnectHandler(button, &QPushButton::clicked, this,
                     [&report](F* form) { form->SingleReportClick(report); });
  }
}

// Takes one row from click to print: year, question, dataset, then RunReport with callbacks for
// filling, printing and wording the result. Both early returns leave CurrentDataSet as it was.
void TfrmStatistics::SingleReportClick(const TSingleReport& report) {
  // Checked first, so that no question appears for a year that is not accepted.
  if (!YearAccepted()) return;
  TReportChoice choice;
  if (report.choose) {
    const std::optional<TReportChoice> chosen = report.choose(*this);
    if (!chosen) return;
    choice = *chosen;
  }
  // The member pointer selects the window's unique_ptr and the outer star its table, which must
  // have been created by now.
  TVirtualTable& dataSet = *(this->*report.dataSet);
  CurrentDataSet = &dataSet;
  // The filling callback holds the local choice by reference, so it may run only while this method
  // is active.
  RunReport({*FindReportKind(report.project), LL, dataSet,
             [&](TReportManager& manager) {
               ReportCompany = ReadReportCompany();
               return report.build(*this, manager, choice);
             },
             [this](const std::string& projectFile) { return PrintReport(projectFile); },
             [this](int result) { return ReportPrinter::ResultText(result, LL.GetErrorText(result)); },
             true});
}
