/*
 * Builds the statistics window and serves its single reports. The constructor creates the controls
 * first, then the memory datasets, and then connects the handlers that need both. The year typed
 * or stepped in edtYear is carried to Year at each change, and YearAccepted decides whether it may
 * be used. For a single report, LL calls back into LLDefineVariables and LLDefineFields, which
 * read ReportCompany, ReportVariables and CurrentDataSet, so these must be set before PrintReport.
 * Printouts of several parts take the ReportPrinter path instead and share only the designer
 * checkbox with it.
 */
#include "Statisticsform.h"

#include "DateTime.h"
#include "Lists.h"
#include "Reportprinter.h"
#include "Statisticsmonthselectform.h"
#include "Strings.h"
#include "Tcompany.h"
#include "Tdbtoolkit_old.h"
#include "Treportdatasets.h"
#include "Treportrun.h"
#include "Tvumoconfiguration.h"

#include <QApplication>
#include <QValidator>

TfrmStatistics* frmStatistics = nullptr;

void OpenStatisticsWindow(QWidget* owner) {
  ShowModalForm(frmStatistics, [owner] { return new TfrmStatistics(owner); });
}

namespace {

// Both bounds are inclusive and serve the up-down control as well as YearAccepted, so the arrows
// cannot offer a year that the check refuses.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2099;

// Keeps only the digits of what reaches the field, also of a pasted text.
class TYearValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Rewrites input and pos in place, which QValidator allows, so unwanted characters vanish
  // instead of the whole entry being refused. For "x20,1 7" with the cursor at its end (7), the
  // text becomes "2017" and the cursor 4.
  State validate(QString& input, int& pos) const override {
    QString digits;
    int cursor = 0;
    for (int i = 0; i < input.size(); ++i) {
      // isDigit is also true for the digits of other scripts; the comparison with '9' keeps the
      // ASCII ones alone.
      if (!input[i].isDigit() || input[i].unicode() > '9') continue;
      // Only kept digits left of the cursor count, so the cursor stays beside the same digit after
      // the others are dropped.
      if (i < pos) ++cursor;
      digits += input[i];
    }
    // Four digits at most, counted after the others are dropped, so that a
    // pasted "x20,1 7" still gives 2017.
    if (digits.size() > 4) return Invalid;
    // Written only after the length check, so a refused entry leaves input and pos as they came.
    input = digits;
    pos = cursor;
    // An empty field and a part of a year such as "20" pass too, or the user could not type or
    // delete digit by digit. The range is checked on leaving the field.
    return Acceptable;
  }
};

// The buttons of a group stand one below the other.
QPushButton* GroupButton(QGroupBox* group, const char* name, const QString& caption, int row) {
  // Row 0 starts at 20 and each further row 30 lower, so row 4 lies at 140. The width leaves 10 on
  // both sides and is read from the group, which must have its size by then.
  QPushButton* button = NewButton(group, name, caption, 10, 20 + row * 30, group->width() - 20);
  // Enter presses the focused one, as Space does.
  button->setAutoDefault(true);
  return button;
}

// The page is made without a parent; addTab hands it to the tab widget, which then owns it. Pages
// appear in the order of the calls.
QWidget* NewPage(QTabWidget* tabs, const char* name, const QString& caption) {
  auto* page = new QWidget;
  page->setObjectName(name);
  tabs->addTab(page, caption);
  return page;
}

}  // namespace

// The "1900" that createComponents writes comes before OnChange is connected, so it does not reach
// Year, which stays 0 until the field changes later.
TfrmStatistics::TfrmStatistics(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  // Pairs each dataset member with the name its columns are created by. A dataset without an entry
  // here would stay a null pointer.
  for (auto [member, name] : {std::pair{&VTPruefuebersicht, "VTPruefuebersicht"},
                              {&VTPlakettenbestandNachweissiegel, "VTPlakettenbestandNachweissiegel"},
                              {&VTPlakettenbestandKFZKlebesiegel, "VTPlakettenbestandKFZKlebesiegel"},
                              {&VTPlakettenbestandFeinstaub, "VTPlakettenbestandFeinstaub"},
                              {&VTZuSonderabgaenge, "VTZuSonderabgaenge"},
                              {&VTVerklebteFeinstaub, "VTVerklebteFeinstaub"},
                              {&VTVerklebteKlebesiegel, "VTVerklebteKlebesiegel"},
                              {&VTFreieKFZKlebesiegel, "VTFreieKFZKlebesiegel"},
                              {&VTRevision, "VTRevision"},
                              {&VTSchulungsplan, "VTSchulungsplan"},
                              {&VTPersonaldaten, "VTPersonaldaten"},
                              {&VTPruefmittelliste, "VTPruefmittelliste"},
                              {&VTPlakettenbestandGAPGSP, "VTPlakettenbestandGAPGSP"},
                              {&VTPruefuebersichtGAPGSP, "VTPruefuebersichtGAPGSP"},
                              {&VTMaengelstatistikGAPGSP, "VTMaengelstatistikGAPGSP"},
                              {&VTPruefnachweiseGAPGSP, "VTPruefnachweiseGAPGSP"}})
    *member = CreateReportDataSet(name);
  // The callbacks capture this, which holds as long as LL is a member of the same window.
  LL.OnDefineVariables = [this](TReportComponent& sender, bool design, int& percentage, bool& last) {
    LLDefineVariables(sender, design, percentage, last);
  };
  LL.OnDefineFields = [this](TReportComponent& sender, bool design, int& percentage, bool& last) {
    LLDefineFields(sender, design, percentage, last);
  };

  using F = TfrmStatistics;
  edtYear->OnKeyPress = [this](char16_t& key) { edtYearKeyPress(key); };
  ConnectHandler(edtYear, &TEdit::OnChange, this, &F::edtYearChange);
  ConnectExit(edtYear, [this] { edtYearExit(); });
  ConnectHandler(btnClose, &QPushButton::clicked, this, [](F* form) { form->setModalResult(mrCancel); });
  connectSingleReports();

  // Needs the combo box from createComponents, as does the second list below.
  FillRevisionList(cmbRevisionSelect, TAuditKind::AU);
  // createPages has hidden these controls. Any value but 1, and text that is no number, leaves
  // them hidden and the GAP/GSP audits unread.
  if (StrToIntDef(GetConfigValue("GAPActivated"), 0) == 1) {
    for (QWidget* control : std::initializer_list<QWidget*>{grpFahrzeugeGAPGSP, btnPruefnachweiseGAPGSP,
                                                            grpPlakettenGAPGSP, grpRevisionGAPGSP})
      control->setVisible(true);
    FillRevisionList(cmbGAPGSPRevisionSelect, TAuditKind::GAPGSP);
  }
}

TfrmStatistics::~TfrmStatistics() = default;

// The window has a fixed size, and its three strips fill the height exactly: 41 for the year, 261
// for the tabs and 41 for the close button make 343. Changing one strip means moving those below
// it.
void TfrmStatistics::createComponents() {
  setObjectName("frmStatistics");
  setWindowTitle("Statistiken");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(559, 343);
  // Lets FormKeyPress see Escape while a control inside the window has the focus.
  setKeyPreview(true);

  Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  Panel3->setGeometry(0, 0, 559, 41);
  lblYear = NewLabel(Panel3, "lblYear", "Statistiken erzeugen für das Jahr", 8, 14, 180);
  edtYear = NewEdit(Panel3, "edtYear", 192, 10, 41);
  // The field is the validator's parent and deletes it.
  edtYear->setValidator(new TYearValidator(edtYear));
  edtYear->setText("1900");
  udYearUpDown = new TUpDown(Panel3);
  udYearUpDown->setObjectName("udYearUpDown");
  udYearUpDown->setGeometry(233, 10, 16, 21);
  udYearUpDown->Min = kFirstYear;
  udYearUpDown->Max = kLastYear;
  // Stepping up from 2099 leads to 1900, and down from 1900 to 2099.
  udYearUpDown->Wrap = true;
  // The arrows read and write the field's text and keep no year of their own, so a typed year is
  // the one they step from.
  udYearUpDown->SetAssociate(
      [this] { return edtYear->text().toStdString(); },
      [this](const std::string& text) { edtYear->setText(QString::fromStdString(text)); });
  chkOpenInDesigner = NewCheckBox(Panel3, "chkOpenInDesigner", "im Designer öffnen", 280, 12, 140);
  // Hidden but still asked by PrintReport and RunReportPrinter, so it must exist, and unchecked it
  // means a normal printout.
  chkOpenInDesigner->setVisible(false);

  pcTabs = new QTabWidget(this);
  pcTabs->setObjectName("pcTabs");
  pcTabs->setGeometry(4, 41, 551, 261);
  // Comes after pcTabs is made, since every page is added to it.
  createPages();
  pcTabs->setCurrentIndex(0);

  Panel4 = new QWidget(this);
  Panel4->setObjectName("Panel4");
  Panel4->setGeometry(0, 302, 559, 41);
  btnClose = new QPushButton("S&chließen", Panel4);
  btnClose->setObjectName("btnClose");
  btnClose->setGeometry(476, 8, 75, 25);
  setTabOrder(edtYear, pcTabs);
}

// Creates every page whatever the configuration says. The GAP/GSP controls are merely hidden, so
// their pointers are valid and the constructor has only to show them.
void TfrmStatistics::createPages() {
  QWidget* page = NewPage(pcTabs, "tsStatistiken", "Statistiken / Prüfnachweise");
  // The height of a group of GroupButton rows is 22 plus 30 for each button: two need 82, four 142
  // and five 172. A further button needs a taller group.
  grpFahrzeugeAU = NewGroupBox(page, "grpFahrzeugeAU", "AU Fahrzeuge", 8, 8, 250, 82);
  btnMaengelstatistik = GroupButton(grpFahrzeugeAU, "btnMaengelstatistik", "Mängelstatistik", 0);
  btnPruefuebersicht = GroupButton(grpFahrzeugeAU, "btnPruefuebersicht", "Prüfungsübersicht", 1);
  grpFahrzeugeGAPGSP = NewGroupBox(page, "grpFahrzeugeGAPGSP", "GAP/GSP Fahrzeuge", 8, 98, 250, 82);
  btnGAPGSPMaengelstatistik =
      GroupButton(grpFahrzeugeGAPGSP, "btnGAPGSPMaengelstatistik", "Mängelstatistik", 0);
  btnGAPGSPPruefuebersicht =
      GroupButton(grpFahrzeugeGAPGSP, "btnGAPGSPPruefuebersicht", "Prüfungsübersicht", 1);
  grpFahrzeugeGAPGSP->setVisible(false);
  GroupBox9 = NewGroupBox(page, "GroupBox9", "Prüfnachweisblätter", 270, 8, 265, 172);
  btnPruefnachweiseOtto = GroupButton(GroupBox9, "btnPruefnachweiseOtto", "Prüfnachweise OTTO", 0);
  btnPruefnachweiseDieselBis35t =
      GroupButton(GroupBox9, "btnPruefnachweiseDieselBis35t", "Prüfnachweise Diesel bis 3,5t", 1);
  btnPruefnachweiseDieselUeber35t =
      GroupButton(GroupBox9, "btnPruefnachweiseDieselUeber35t", "Prüfnachweise Diesel über 3,5t", 2);
  btnPruefnachweiseKraftrad =
      GroupButton(GroupBox9, "btnPruefnachweiseKraftrad", "Prüfnachweise Kraftrad", 3);
  btnPruefnachweiseGAPGSP = GroupButton(GroupBox9, "btnPruefnachweiseGAPGSP", "Prüfnachweise GAP/GSP", 4);
  // Stands in the last row, so hiding it leaves no gap between the other buttons.
  btnPruefnachweiseGAPGSP->setVisible(false);

  page = NewPage(pcTabs, "tsSiegel", "Siegel");
  GroupBox3 = NewGroupBox(page, "GroupBox3", "AU-Nachweissiegel", 6, 8, 130, 82);
  btnBestandsnachweisNachweissiegel =
      GroupButton(GroupBox3, "btnBestandsnachweisNachweissiegel", "Bestandsnachweis", 0);
  btnSonderabgaengeNachweissiegel =
      GroupButton(GroupBox3, "btnSonderabgaengeNachweissiegel", "Zu-/Sonderabgänge", 1);
  GroupBox4 = NewGroupBox(page, "GroupBox4", "KFZ-Klebesiegel", 140, 8, 130, 142);
  btnBestandsnachweisKFZKlebesiegel =
      GroupButton(GroupBox4, "btnBestandsnachweisKFZKlebesiegel", "Bestandsnachweis", 0);
  btnSonderabgaengeKFZKlebesiegel =
      GroupButton(GroupBox4, "btnSonderabgaengeKFZKlebesiegel", "Zu-/Sonderabgänge", 1);
  btnVerklebteSiegel = GroupButton(GroupBox4, "btnVerklebteSiegel", "Verklebte Siegel", 2);
  btnFreieSiegelnummern = GroupButton(GroupBox4, "btnFreieSiegelnummern", "Freie Siegelnummern", 3);
  GroupBox5 = NewGroupBox(page, "GroupBox5", "Feinstaubplaketten", 274, 8, 130, 112);
  btnBestandsnachweisFeinstaub =
      GroupButton(GroupBox5, "btnBestandsnachweisFeinstaub", "Bestandsnachweis", 0);
  btnSonderabgaengeFeinstaub = GroupButton(GroupBox5, "btnSonderabgaengeFeinstaub", "Zu-/Sonderabgänge", 1);
  btnVerklebteFeinstaub = GroupButton(GroupBox5, "btnVerklebteFeinstaub", "Verklebte Plaketten", 2);
  grpPlakettenGAPGSP = NewGroupBox(page, "grpPlakettenGAPGSP", "GAP/GSP-Plaketten", 408, 8, 130, 82);
  btnGAPGSPBestandsnachweisPlaketten =
      GroupButton(grpPlakettenGAPGSP, "btnGAPGSPBestandsnachweisPlaketten", "Bestandsnachweis", 0);
  btnGAPGSPSonderAbgaengePlaketten =
      GroupButton(grpPlakettenGAPGSP, "btnGAPGSPSonderAbgaengePlaketten", "Zu-/Sonderabgänge", 1);
  grpPlakettenGAPGSP->setVisible(false);

  page = NewPage(pcTabs, "tsRevision", "Revision");
  GroupBox6 = NewGroupBox(page, "GroupBox6", "AU Revision", 8, 8, 260, 106);
  Label1 = NewLabel(GroupBox6, "Label1", "Revision auswählen:", 10, 24, 240);
  cmbRevisionSelect = new TComboBox(GroupBox6);
  cmbRevisionSelect->setObjectName("cmbRevisionSelect");
  cmbRevisionSelect->setGeometry(10, 40, 240, 21);
  // Placed by hand and not through GroupButton, as the label and the list take up the space of the
  // first rows.
  btnRevision = new QPushButton("Prüfliste zur internen AU-Revision", GroupBox6);
  btnRevision->setObjectName("btnRevision");
  btnRevision->setGeometry(10, 70, 240, 25);
  grpRevisionGAPGSP = NewGroupBox(page, "grpRevisionGAPGSP", "GAP/GSP Revision", 276, 8, 260, 106);
  Label2 = NewLabel(grpRevisionGAPGSP, "Label2", "Revision auswählen:", 10, 24, 240);
  cmbGAPGSPRevisionSelect = new TComboBox(grpRevisionGAPGSP);
  cmbGAPGSPRevisionSelect->setObjectName("cmbGAPGSPRevisionSelect");
  cmbGAPGSPRevisionSelect->setGeometry(10, 40, 240, 21);
  btnGAPGSPRevision = new QPushButton("Prüfliste zur internen GAP/GSP-Revision", grpRevisionGAPGSP);
  btnGAPGSPRevision->setObjectName("btnGAPGSPRevision");
  btnGAPGSPRevision->setGeometry(10, 70, 240, 25);
  grpRevisionGAPGSP->setVisible(false);

  page = NewPage(pcTabs, "tsPersonen", "Personen");
  GroupBox7 = NewGroupBox(page, "GroupBox7", "Personen", 8, 8, 200, 82);
  btnPersonaldaten = GroupButton(GroupBox7, "btnPersonaldaten", "Personaldaten", 0);
  btnSchulungsplan = GroupButton(GroupBox7, "btnSchulungsplan", "Schulungsplan", 1);

  page = NewPage(pcTabs, "tsGeraete", "Geräte");
  GroupBox8 = NewGroupBox(page, "GroupBox8", "Geräte", 8, 8, 200, 52);
  Button2 = GroupButton(GroupBox8, "Button2", "Prüfmittelliste", 0);
}

// Appends to the list without clearing it, so it is meant to run once for each list. The rows keep
// the order in which LoadAuditDates gives them.
void TfrmStatistics::FillRevisionList(TComboBox* list, TAuditKind kind) {
  std::vector<TAuditDate> rows;
  // A list that cannot be read stays empty, as one without audits.
  if (!LoadAuditDates(TDBToolkit(), kind, rows) || rows.empty()) return;
  // The audit's id travels as the item's data, so the chosen audit can be found by id and not by
  // its date text, which need not be unique.
  for (const TAuditDate& row : rows) list->addItem(QString::fromStdString(row.date), row.id);
  // Reached with one row at least, so index 0 exists.
  list->setCurrentIndex(0);
}

// Each showing starts from the current year. It goes in through the field, from where
// edtYearChange takes it, so that the text and Year agree.
void TfrmStatistics::FormShow() { edtYear->setText(QString::number(YearOf(Date()))); }

void TfrmStatistics::FormKeyPress(char16_t& key) {
  // 27 is Escape, which closes the window as the close button does.
  if (key == 27) setModalResult(mrCancel);
}

void TfrmStatistics::edtYearKeyPress(char16_t& key) {
  // 8 is Backspace. Any other key that is no digit is swallowed by setting it to 0; pasted text is
  // left to the validator.
  if ((key < u'0' || key > u'9') && key != 8) key = 0;
}

// Follows every keystroke, so while 2017 is being typed Year passes through 2, 20 and 201. Code
// that prints must therefore ask YearAccepted first.
void TfrmStatistics::edtYearChange() { Year = StrToIntLeading(edtYear->text().toStdString()); }

// Relies on the focus having already moved to the control being entered; that is how the close
// button is recognised.
void TfrmStatistics::edtYearExit() {
  // Closing the window needs no valid year.
  if (QApplication::focusWidget() == btnClose) return;
  if (YearAccepted()) return;
  MessageDlg("Bitte ein gültiges Jahr zur Erstellung der Statistik eingeben.", mtError, mbOK);
  edtYear->setFocus();
}

// 1900 and 2099 pass, 1899 and 2100 do not. The initial 0 and a half-typed year fail as well.
bool TfrmStatistics::YearAccepted() const { return Year >= kFirstYear && Year <= kLastYear; }

// Called back by LL while it prints or designs. It reads ReportCompany as it stands and does not
// load it, so whoever starts the report must have filled it before.
void TfrmStatistics::LLDefineVariables(TReportComponent& sender, bool, int&, bool&) {
  const TCompany& company = ReportCompany;
  sender.DefineVariable("Globals.VUMOVersion", GetProgramVersion(0));
  sender.DefineVariable("Globals.Kontrollnummer", company.AUControlNumber);
  sender.DefineVariable("Globals.Jahr", std::to_string(Year));
  // The setting 1 gives the prefix GSP, anything else GAP: a number 123 becomes "GSP-123" or
  // "GAP-123".
  sender.DefineVariable(
      "Globals.KontrollnummerGAPGSP",
      std::string(StrToIntDef(company.GAPorGSP, 0) == 1 ? "GSP" : "GAP") + "-" + company.GAPControlNumber);
  DefineCompanyVariables(sender, company);
  for (const auto& [name, value] : ReportVariables) sender.DefineVariable(name, value);
}

void TfrmStatistics::LLDefineFields(TReportComponent& sender, bool, int& percentage, bool& isLastRecord) {
  // Without a dataset the report is ended at once, instead of a null pointer being followed.
  // CurrentDataSet owns nothing; the dataset it points to must outlive the printing.
  if (!CurrentDataSet) {
    isLastRecord = true;
    return;
  }
  DefineFieldsFromRecord(sender, *CurrentDataSet, percentage, isLastRecord);
}

// Both modes share this one call, so the report data must be ready before it in the designer too.
int TfrmStatistics::PrintReport(const std::string& projectFile) {
  return PrintOrDesignReport(LL, projectFile, "Statistik", chkOpenInDesigner->isChecked(), this);
}

int TfrmStatistics::RunReportPrinter(ReportPrinter& printer) {
  return chkOpenInDesigner->isChecked() ? printer.Design(nullptr) : printer.Print(nullptr);
}

// The full year is set before anything can fail, so a cancelled dialog and one that could not be
// made both leave 1 and 12. The caller cannot tell these from a confirmed full year and goes on
// printing.
void TfrmStatistics::SelectMonthRange(int& firstMonth, int& lastMonth) {
  firstMonth = 1;
  lastMonth = 12;
  std::unique_ptr<TfrmStatisticsMonthSelect> dialog;
  // Any exception from building the dialog ends here and becomes the message below, so it does not
  // break off the report.
  try {
    dialog = std::make_unique<TfrmStatisticsMonthSelect>(this);
  } catch (...) {
    dialog.reset();
  }
  if (!dialog) {
    MessageDlg("Formular konnte nicht erstellt werden.", mtError, mbOK);
    return;
  }
  if (dialog->ShowModal() != mrOk) return;
  // Read while the dialog still exists; it is deleted when the method returns.
  firstMonth = dialog->GetMonthFrom();
  lastMonth = dialog->GetMonthTo();
}
