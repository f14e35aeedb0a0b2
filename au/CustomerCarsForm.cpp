/*
 * Asks for a month and a year and reports the customer vehicles whose AU falls due then. The
 * edits' change handlers turn the text into Month and Year, the exit handlers check the ranges,
 * and the button passes both numbers to the report. The same two numbers are given to the report
 * as variables, so its data and its heading values agree. The report's callbacks read the table
 * created in the constructor.
 */
#include "CustomerCarsForm.h"

#include "DateTime.h"
#include "Strings.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"
#include "Treportrun.h"
#include "Tvumoconfiguration.h"

TfrmCustomerCars* frmCustomerCars = nullptr;

namespace {

// Both the up-down control and the check on leaving the edit use these limits, so arrows and
// typing accept the same years.
constexpr int kFirstYear = 1990;
constexpr int kLastYear = 2099;
const char* const kTitle = "Fällige Kundenfahrzeuge";

// The key filter sees typed keys only; pasted text must be kept to digits
// as well.
void AcceptDigitsOnly(TEdit* edit, int maxLength) {
  edit->SetMaxLength(maxLength);
  edit->SetDigitsOnly();
}

// Setting the key to 0 discards it. 8 is backspace, which arrives as a character too and must
// pass, or typed digits could not be removed.
void DigitsAndBackspace(char16_t& key) {
  if (key != 8 && (key < u'0' || key > u'9')) key = 0;
}

}  // namespace

void OpenCustomerCarsWindow(QWidget* owner) {
  ShowModalForm(frmCustomerCars, [owner] { return new TfrmCustomerCars(owner); });
}

TfrmCustomerCars::TfrmCustomerCars(QWidget* owner)
    : TVumoForm(owner), VTKundenfahrzeuge(CreateReportDataSet("VTKundenfahrzeuge")) {
  createComponents();
  using F = TfrmCustomerCars;
  // Connected before FormShow writes today's date into the edits: Year and Month are assigned in
  // the change handlers, not in FormShow.
  ConnectHandler(edtJahr, &TEdit::OnChange, this, &F::edtJahrChange);
  ConnectHandler(edtMonat, &TEdit::OnChange, this, &F::edtMonatChange);
  edtJahr->OnKeyPress = [this](char16_t& key) { edtJahrKeyPress(key); };
  edtMonat->OnKeyPress = [this](char16_t& key) { edtMonatKeyPress(key); };
  ConnectExit(edtJahr, [this] { edtJahrExit(); });
  ConnectExit(edtMonat, [this] { edtMonatExit(); });
  ConnectHandler(btnDoStatistics, &QPushButton::clicked, this, &F::btnDoStatisticsClick);
  ConnectHandler(btnClose, &QPushButton::clicked, this, [](F* form) { form->setModalResult(mrCancel); });
  LL.OnDefineVariables = [this](TReportComponent& sender, bool design, int& percentage, bool& last) {
    LLDefineVariables(sender, design, percentage, last);
  };
  LL.OnDefineFields = [this](TReportComponent& sender, bool design, int& percentage, bool& last) {
    LLDefineFields(sender, design, percentage, last);
  };
}

TfrmCustomerCars::~TfrmCustomerCars() = default;

void TfrmCustomerCars::createComponents() {
  setObjectName("frmCustomerCars");
  setWindowTitle(kTitle);
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(337, 137);
  setKeyPreview(true);

  Label1 = NewLabel(this, "Label1", "Kunden, welche", 16, 16, 200);
  lblMonat = NewLabel(this, "lblMonat", "Monat", 16, 44, 40);
  edtMonat = NewEdit(this, "edtMonat", 60, 40, 33);
  AcceptDigitsOnly(edtMonat, 2);
  udMonat = new TUpDown(this);
  udMonat->setObjectName("udMonat");
  udMonat->setGeometry(93, 40, 16, 21);
  udMonat->Min = 1;
  udMonat->Max = 12;
  // With wrapping, a step up from 12 gives 1 and a step down from 1 gives 12. The year is not
  // carried along.
  udMonat->Wrap = true;
  // The up-down control reads and writes the edit's text through these two functions and is not
  // tied to the edit in any other way.
  udMonat->SetAssociate([this] { return edtMonat->text().toStdString(); },
                        [this](const std::string& text) { edtMonat->setText(QString::fromStdString(text)); });
  lblJahr = NewLabel(this, "lblJahr", "Jahr", 128, 44, 30);
  edtJahr = NewEdit(this, "edtJahr", 160, 40, 45);
  AcceptDigitsOnly(edtJahr, 4);
  udJahr = new TUpDown(this);
  udJahr->setObjectName("udJahr");
  udJahr->setGeometry(205, 40, 16, 21);
  udJahr->Min = kFirstYear;
  udJahr->Max = kLastYear;
  udJahr->Wrap = true;
  udJahr->SetAssociate([this] { return edtJahr->text().toStdString(); },
                       [this](const std::string& text) { edtJahr->setText(QString::fromStdString(text)); });
  Label2 = NewLabel(this, "Label2", "einen fälligen AU-Termin haben.", 16, 72, 250);

  btnDoStatistics = new QPushButton("Fällige Kundenfahrzeuge anzeigen", this);
  btnDoStatistics->setObjectName("btnDoStatistics");
  btnDoStatistics->setGeometry(16, 100, 209, 25);
  // In a Qt dialog an auto-default button can be triggered by Enter in an edit; switching this off
  // for both buttons leaves them to a deliberate press.
  btnDoStatistics->setAutoDefault(false);
  btnClose = new QPushButton("S&chließen", this);
  btnClose->setObjectName("btnClose");
  btnClose->setGeometry(240, 100, 81, 25);
  btnClose->setAutoDefault(false);
  chkOpenInDesigner = new TCheckBox("Designer", this);
  chkOpenInDesigner->setObjectName("chkOpenInDesigner");
  chkOpenInDesigner->setGeometry(240, 16, 81, 17);
  // Hidden here, yet PrintReport reads it to choose between designing and printing.
  chkOpenInDesigner->setVisible(false);

  setTabOrder(edtMonat, edtJahr);
  setTabOrder(edtJahr, btnDoStatistics);
  setTabOrder(btnDoStatistics, btnClose);
}

// Starts with the current month and year, read from one date value so that the two belong together
// even around midnight.
void TfrmCustomerCars::FormShow() {
  const TDateTime today = Date();
  edtJahr->setText(QString::number(YearOf(today)));
  edtMonat->setText(QString::number(MonthOf(today)));
  edtMonat->setFocus();
}

// Runs on each change, so while 2024 is typed Year passes through 2, 20 and 202. The range is
// therefore tested on leaving the edit and not here.
void TfrmCustomerCars::edtJahrChange() { Year = StrToIntLeading(edtJahr->text().toStdString()); }

void TfrmCustomerCars::edtMonatChange() { Month = StrToIntLeading(edtMonat->text().toStdString()); }

void TfrmCustomerCars::edtJahrKeyPress(char16_t& key) { DigitsAndBackspace(key); }

void TfrmCustomerCars::edtMonatKeyPress(char16_t& key) { DigitsAndBackspace(key); }

// A year outside 1990 to 2099 brings a message and puts the focus back into the edit; the number
// itself is not corrected.
void TfrmCustomerCars::edtJahrExit() {
  if (Year >= kFirstYear && Year <= kLastYear) return;
  MessageDlg("Bitte ein gültiges Jahr zur Erstellung der Statistik eingeben.", mtError, mbOK);
  edtJahr->setFocus();
}

void TfrmCustomerCars::edtMonatExit() {
  // Two digits allow values from 0 to 99, so 0 and 13 get past the edit's own limits and are
  // refused here.
  if (Month >= 1 && Month <= 12) return;
  MessageDlg("Bitte einen gültigen Monat zur Erstellung der Statistik eingeben.", mtError, mbOK);
  edtMonat->setFocus();
}

void TfrmCustomerCars::FormKeyPress(char16_t& key) {
  if (key == 27) setModalResult(mrCancel);
}

// Year and Month are read when RunReport calls the fill function, not when the edits are left.
void TfrmCustomerCars::btnDoStatisticsClick() {
  const TReportKind& kind = *FindReportKind("FaelligeKundenfahrzeuge.lst");
  RunReport({kind, LL, *VTKundenfahrzeuge,
             [this](TReportManager& manager) { return manager.FillFaelligeKundenfahrzeuge(Year, Month); },
             [this](const std::string& projectFile) { return PrintReport(projectFile); },
             [&kind](int result) {
               // An empty result is told in the report kind's own words; the other results get the
               // general texts of PrintResultText.
               return result == REPORT_NO_DATA ? kind.FalseMessage : PrintResultText(result);
             }});
}

int TfrmCustomerCars::PrintReport(const std::string& projectFile) {
  return PrintOrDesignReport(LL, projectFile, kTitle, chkOpenInDesigner->isChecked(), this);
}

std::string TfrmCustomerCars::PrintResultText(int result) {
  switch (result) {
    case REPORT_OK:
      return "Der Vorgang wurde erfolgreich abgeschlossen.";
    case REPORT_NO_PRINTER:
      return "Es wurde kein Drucker gefunden. Bitte installieren Sie mindestens einen Drucker auf diesem "
             "Computer.";
    case REPORT_NO_DATA:
      return "Keine Daten vorhanden.";
    case REPORT_CANCELLED:
      return "Der Vorgang wurde abgebrochen.";
    // The number is added so that a result without a text of its own can still be identified.
    default:
      return "Es ist ein unbekannter Fehler aufgetreten: " + std::to_string(result);
  }
}

// Supplies the chosen year and month as text; the names must match those used in the report
// layout.
void TfrmCustomerCars::LLDefineVariables(TReportComponent& sender, bool, int&, bool&) {
  sender.DefineVariable("Globals.VUMOVersion", GetProgramVersion(0));
  sender.DefineVariable("Globals.Jahr", std::to_string(Year));
  sender.DefineVariable("Globals.Monat", std::to_string(Month));
}

void TfrmCustomerCars::LLDefineFields(TReportComponent& sender, bool, int& percentage, bool& isLastRecord) {
  // Uses the table that was handed to RunReport. The progress and last-record values are
  // references and are passed through for the helper to set.
  DefineFieldsFromRecord(sender, *VTKundenfahrzeuge, percentage, isLastRecord);
}
