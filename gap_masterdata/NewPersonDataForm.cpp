/*
 * Lets the user enter or correct an inspector's name, roles and six kinds of training, and stores
 * them through Person on OK. The two functions at the end open the dialog and set the person or
 * the first-start mode before it is shown, because FormShow reads both to load and fill the
 * controls. The training rows share one set of row methods, and a row's index is also its
 * permission ID when loading and saving. A change of the last training date carries on to the
 * required date, the planned date and the overdue colour. On the first start the dialog insists on
 * a default inspector, or takes a restored database instead.
 */
#include "NewPersonDataForm.h"

#include "Application.h"
#include "Controls.h"
#include "DateConvert.h"
#include "DateTime.h"
#include "FailureCause.h"
#include "GuiTypes.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"
#include "Vumobackup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>

TfrmNewPersonDataForm* frmNewPersonDataForm = nullptr;
// Kept outside the form so that the first-start notice appears once per program run, even if the
// dialog is created again.
bool firstStartNoticePending = true;

namespace {

// The repeat training falls three years later: 9996 gives 9999, the last four-digit year, while
// 9997 would give 10000.
constexpr int kLastYearWithRepeat = 9996;

// Caption of the bold training check boxes.
TCheckBox* TrainingCheckBox(const char* name, const char* caption, QWidget* parent) {
  TCheckBox* box = NewCheckBox(parent, name, caption, 8, 10, 130);
  QFont font = box->font();
  font.setBold(true);
  box->setFont(font);
  return box;
}

TDateTimePicker* TrainingPicker(const char* name, int left, QWidget* parent) {
  TDateTimePicker* picker = NewDatePicker(parent, name, left, 8, 105);
  // Pickers start hidden and appear through showTrainingControls once their row is ticked.
  picker->hide();
  return picker;
}

QLabel* TrainingLabel(const char* name, QWidget* parent) {
  QLabel* label = NewLabel(parent, name, QString(), 272, 8, 120, 21);
  label->setAlignment(Qt::AlignCenter);
  // Without the filled background the colour set by setTrainingLabelColor would not show.
  label->setAutoFillBackground(true);
  label->hide();
  return label;
}

// Only the keys that toggle a check box are role keys: Tab, the arrows,
// Escape and Enter move or close and must leave both roles alone.
bool TogglesCheckBox(const QEvent* event) {
  // The cast is valid for key events alone, so the caller has to check the event type first.
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Space || key == Qt::Key_Select;
}

}  // namespace

// A last training on 15 March 2021 gives "3/2024"; the month has no leading zero.
std::string RequiredTrainingText(TDateTime lastTraining) {
  return std::to_string(MonthOf(lastTraining)) + "/" + std::to_string(YearOf(lastTraining) + 3);
}

// The day is set to the first of the month, so 15 March 2021 gives 1 March 2024. It also keeps 29
// February from producing a day the target year lacks.
TDateTime RequiredTrainingDate(TDateTime lastTraining) {
  return EncodeDate(YearOf(lastTraining) + 3, MonthOf(lastTraining), 1);
}

// The whole due month still counts as in time. After a training in March 2021, 31 March 2024 is
// not overdue, 1 April 2024 is, and so is January 2025 by its year alone.
bool TrainingOverdue(TDateTime lastTraining, TDateTime today) {
  const int dueYear = YearOf(lastTraining) + 3;
  const int year = YearOf(today);
  return year > dueYear || (year == dueYear && MonthOf(today) > MonthOf(lastTraining));
}

// The controls have to exist first, as both later calls use them.
TfrmNewPersonDataForm::TfrmNewPersonDataForm(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  connectHandlers();
  setFirstStartMode(false);
}

void TfrmNewPersonDataForm::createComponents() {
  setObjectName("frmNewPersonDataForm");
  setWindowTitle("Personaldaten");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(595, 594);
  setKeyPreview(true);

  gbPersonData = new QGroupBox("Personaldaten", this);
  gbPersonData->setObjectName("gbPersonData");
  gbPersonData->setGeometry(8, 4, 579, 164);
  lblName = NewLabel(gbPersonData, "lblName", "Name:", 12, 22, 200);
  edtName = new TEdit(gbPersonData);
  edtName->setObjectName("edtName");
  edtName->setGeometry(12, 37, 200, 21);
  lblFirstName = NewLabel(gbPersonData, "lblFirstName", "Vorname:", 12, 64, 200);
  edtFirstName = new TEdit(gbPersonData);
  edtFirstName->setObjectName("edtFirstName");
  edtFirstName->setGeometry(12, 79, 200, 21);
  lblIdentString = NewLabel(gbPersonData, "lblIdentString", "Prüfer-Kennung im Gerät:", 12, 106, 200);
  lblIdentString->setWordWrap(true);
  edtIdentString = new TEdit(gbPersonData);
  edtIdentString->setObjectName("edtIdentString");
  edtIdentString->setGeometry(12, 121, 200, 21);
  edtIdentString->setToolTip("Gibt an wie der Prüfername im Gerät hinterlegt ist");

  gbPersonData1 = new QGroupBox("Funktion", gbPersonData);
  gbPersonData1->setObjectName("gbPersonData1");
  gbPersonData1->setGeometry(228, 16, 339, 64);
  rbPerson = new TRadioButton("Verantwortl. Person", gbPersonData1);
  rbPerson->setObjectName("rbPerson");
  rbPerson->setGeometry(10, 18, 150, 17);
  rbFachkraft = new TRadioButton("Fachkraft", gbPersonData1);
  rbFachkraft->setObjectName("rbFachkraft");
  rbFachkraft->setGeometry(10, 40, 150, 17);
  rbFachkraft->setChecked(true);
  cbDefaultChecker = new TCheckBox("Standard Prüfer", gbPersonData1);
  cbDefaultChecker->setObjectName("cbDefaultChecker");
  cbDefaultChecker->setGeometry(180, 29, 150, 17);
  cbDefaultChecker->setToolTip(
      "Der Standard Prüfer wird eingetragen, wenn kein Prüfername vom Gerät übermittelt wird. Der "
      "Standardprüfer "
      "muss eine Verantwortliche Person sein.");

  gbPersonData2 = new QGroupBox("Abgasuntersuchung", gbPersonData);
  gbPersonData2->setObjectName("gbPersonData2");
  gbPersonData2->setGeometry(228, 88, 166, 64);
  cbBeauftragter = new TCheckBox("Beauftragter", gbPersonData2);
  cbBeauftragter->setObjectName("cbBeauftragter");
  cbBeauftragter->setGeometry(10, 18, 150, 17);
  cbStellvertreter = new TCheckBox("stellv. Beauftragter", gbPersonData2);
  cbStellvertreter->setObjectName("cbStellvertreter");
  cbStellvertreter->setGeometry(10, 40, 150, 17);

  gbPersonData3 = new QGroupBox("GAP / GSP", gbPersonData);
  gbPersonData3->setObjectName("gbPersonData3");
  gbPersonData3->setGeometry(401, 88, 166, 64);
  cbGAPBeauftragter = new TCheckBox("Beauftragter", gbPersonData3);
  cbGAPBeauftragter->setObjectName("cbGAPBeauftragter");
  cbGAPBeauftragter->setGeometry(10, 18, 150, 17);
  cbGAPStellvertreter = new TCheckBox("stellv. Beauftragter", gbPersonData3);
  cbGAPStellvertreter->setObjectName("cbGAPStellvertreter");
  cbGAPStellvertreter->setGeometry(10, 40, 150, 17);

  gbPracticeData = new QGroupBox("Schulungsdaten", this);
  gbPracticeData->setObjectName("gbPracticeData");
  gbPracticeData->setGeometry(8, 174, 579, 364);
  lblLetzteSchulung = NewLabel(gbPracticeData, "lblLetzteSchulung", "Letzte Schulung", 150, 32, 110);
  lblVorgeschriebeneSchulung = NewLabel(gbPracticeData, "lblVorgeschriebeneSchulung",
                                        "     Vorgeschriebene    Wiederholungsschulung", 282, 18, 120, 30);
  lblVorgeschriebeneSchulung->setWordWrap(true);
  lblGeplanteSchulung = NewLabel(gbPracticeData, "lblGeplanteSchulung",
                                 "             Geplante      Wiederholungsschulung", 404, 18, 120, 30);
  lblGeplanteSchulung->setWordWrap(true);

  // Object names and caption of one training row, from left to right.
  struct RowSpec {
    const char* panel;
    const char* check;
    const char* caption;
    const char* last;
    const char* label;
    const char* planned;
  };
  // The order is fixed by the permission IDs 0 to 5: FormShow uses a stored ID as the row index
  // and btnOKClick stores the index as the ID. Moving a line here would attach stored trainings to
  // another kind.
  const RowSpec specs[6] = {
      {"pnlSchoolOtto", "cbOtto", "Otto", "dtpLetzteSchulungOtto", "lblOtto", "dtpGeplanteSchulungOtto"},
      {"pnlSchoolDiesel75", "cbDiesel7", "Diesel bis 7,5 t", "dtpLetzteSchulungDiesel7", "lblDiesel7",
       "dtpGeplanteSchulungDiesel7"},
      {"pnlSchoolDiesel28", "cbDiesel2", "Diesel über 2,8 t", "dtpLetzteSchulungDiesel2", "lblDiesel2",
       "dtpGeplanteSchulungDiesel2"},
      {"pnlSchoolKrad", "cbKraftrad", "Kraftrad", "dtpLetzteSchulungKraftrad", "lblKraftrad",
       "dtpGeplanteSchulungKraftrad"},
      {"pnlSchoolGAP", "cbGAP", "GAP", "dtpLetzteSchulungGAP", "lblGAP", "dtpGeplanteSchulungGAP"},
      {"pnlSchoolGSP", "cbGSP", "GSP", "dtpLetzteSchulungGSP", "lblGSP", "dtpGeplanteSchulungGSP"},
  };
  for (int i = 0; i < 6; ++i) {
    auto* panel = new QWidget(gbPracticeData);
    panel->setObjectName(specs[i].panel);
    // Rows are 50 pixels apart, from 56 for the first to 306 for the last, which ends at 346 and
    // so fits into the box height of 364.
    panel->setGeometry(4, 56 + i * 50, 571, 40);
    TTrainingRow& row = rows[size_t(i)];
    row.panel = panel;
    row.check = TrainingCheckBox(specs[i].check, specs[i].caption, panel);
    row.last = TrainingPicker(specs[i].last, 146, panel);
    row.label = TrainingLabel(specs[i].label, panel);
    row.planned = TrainingPicker(specs[i].planned, 410, panel);
    setTrainingLabelColor(i, clBtnHighlight);
  }
  // The named members point to the same widgets as the rows, so a change through either one is
  // seen by both.
  pnlSchoolOtto = rows[0].panel, cbOtto = rows[0].check, dtpLetzteSchulungOtto = rows[0].last;
  lblOtto = rows[0].label, dtpGeplanteSchulungOtto = rows[0].planned;
  pnlSchoolDiesel75 = rows[1].panel, cbDiesel7 = rows[1].check, dtpLetzteSchulungDiesel7 = rows[1].last;
  lblDiesel7 = rows[1].label, dtpGeplanteSchulungDiesel7 = rows[1].planned;
  pnlSchoolDiesel28 = rows[2].panel, cbDiesel2 = rows[2].check, dtpLetzteSchulungDiesel2 = rows[2].last;
  lblDiesel2 = rows[2].label, dtpGeplanteSchulungDiesel2 = rows[2].planned;
  pnlSchoolKrad = rows[3].panel, cbKraftrad = rows[3].check, dtpLetzteSchulungKraftrad = rows[3].last;
  lblKraftrad = rows[3].label, dtpGeplanteSchulungKraftrad = rows[3].planned;
  pnlSchoolGAP = rows[4].panel, cbGAP = rows[4].check, dtpLetzteSchulungGAP = rows[4].last;
  lblGAP = rows[4].label, dtpGeplanteSchulungGAP = rows[4].planned;
  pnlSchoolGSP = rows[5].panel, cbGSP = rows[5].check, dtpLetzteSchulungGSP = rows[5].last;
  lblGSP = rows[5].label, dtpGeplanteSchulungGSP = rows[5].planned;

  pnlButtons = new QWidget(this);
  pnlButtons->setObjectName("pnlButtons");
  pnlButtons->setGeometry(0, 544, 595, 50);
  btnOK = new QPushButton("&OK", pnlButtons);
  btnOK->setObjectName("btnOK");
  btnOK->setGeometry(12, 12, 75, 25);
  btnAbbrechen = new QPushButton("&Abbrechen", pnlButtons);
  btnAbbrechen->setObjectName("btnAbbrechen");
  btnAbbrechen->setGeometry(96, 12, 75, 25);
  btnImportBackup = new QPushButton("Datensicherung Einspielen", pnlButtons);
  btnImportBackup->setObjectName("btnImportBackup");
  btnImportBackup->setGeometry(417, 12, 166, 25);
  // Qt lets Enter press an auto-default button in a dialog; switching that off keeps Enter in a
  // field from triggering one of these.
  for (QPushButton* button : {btnOK, btnAbbrechen, btnImportBackup}) button->setAutoDefault(false);

  const QWidget* order[] = {edtName,
                            edtFirstName,
                            edtIdentString,
                            rbFachkraft,
                            rbPerson,
                            cbDefaultChecker,
                            cbGAPBeauftragter,
                            cbGAPStellvertreter,
                            cbBeauftragter,
                            cbStellvertreter,
                            dtpGeplanteSchulungOtto,
                            dtpLetzteSchulungOtto,
                            cbOtto,
                            cbDiesel7,
                            dtpGeplanteSchulungDiesel7,
                            dtpLetzteSchulungDiesel7,
                            cbDiesel2,
                            dtpGeplanteSchulungDiesel2,
                            dtpLetzteSchulungDiesel2,
                            cbKraftrad,
                            dtpGeplanteSchulungKraftrad,
                            dtpLetzteSchulungKraftrad,
                            cbGAP,
                            dtpGeplanteSchulungGAP,
                            dtpLetzteSchulungGAP,
                            cbGSP,
                            dtpGeplanteSchulungGSP,
                            dtpLetzteSchulungGSP,
                            btnAbbrechen,
                            btnOK,
                            btnImportBackup};
  // Each call links one neighbouring pair, so the sequence in the array becomes the complete tab
  // chain. A new control has to be entered at its place there.
  for (size_t i = 1; i < std::size(order); ++i)
    setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
}

void TfrmNewPersonDataForm::connectHandlers() {
  ConnectHandler(btnOK, &QPushButton::clicked, this, &TfrmNewPersonDataForm::btnOKClick);
  ConnectHandler(btnAbbrechen, &QPushButton::clicked, this, &TfrmNewPersonDataForm::btnAbbrechenClick);
  ConnectHandler(btnImportBackup, &QPushButton::clicked, this, &TfrmNewPersonDataForm::btnImportBackupClick);
  ConnectHandler(rbFachkraft, &TRadioButton::OnClick, this, &TfrmNewPersonDataForm::rbFachkraftClick);
  ConnectHandler(rbPerson, &TRadioButton::OnClick, this, &TfrmNewPersonDataForm::rbPersonClick);
  // The role boxes are watched by event filter because the partner box is cleared on the press
  // itself, before the pressed box changes its state.
  for (QWidget* box : {static_cast<QWidget*>(cbBeauftragter), static_cast<QWidget*>(cbStellvertreter),
                       static_cast<QWidget*>(cbGAPBeauftragter), static_cast<QWidget*>(cbGAPStellvertreter)})
    box->installEventFilter(this);

  using F = TfrmNewPersonDataForm;
  // The four handler tables run parallel to rows; entry i of each must belong to row i.
  void (F::*clicks[6])() = {&F::cbOttoClick,     &F::cbDiesel7Click, &F::cbDiesel2Click,
                            &F::cbKraftradClick, &F::cbGAPClick,     &F::cbGSPClick};
  void (F::*changes[6])() = {&F::dtpLetzteSchulungOttoChange,    &F::dtpLetzteSchulungDiesel7Change,
                             &F::dtpLetzteSchulungDiesel2Change, &F::dtpLetzteSchulungKraftradChange,
                             &F::dtpLetzteSchulungGAPChange,     &F::dtpLetzteSchulungGSPChange};
  void (F::*lastExits[6])() = {&F::dtpLetzteSchulungOttoExit,    &F::dtpLetzteSchulungDiesel7Exit,
                               &F::dtpLetzteSchulungDiesel2Exit, &F::dtpLetzteSchulungKraftradExit,
                               &F::dtpLetzteSchulungGAPExit,     &F::dtpLetzteSchulungGSPExit};
  void (F::*plannedExits[6])() = {&F::dtpGeplanteSchulungOttoExit,    &F::dtpGeplanteSchulungDiesel7Exit,
                                  &F::dtpGeplanteSchulungDiesel2Exit, &F::dtpGeplanteSchulungKraftradExit,
                                  &F::dtpGeplanteSchulungGAPExit,     &F::dtpGeplanteSchulungGSPExit};
  for (size_t i = 0; i < 6; ++i) {
    ConnectHandler(rows[i].check, &TCheckBox::OnClick, this, clicks[i]);
    ConnectHandler(rows[i].last, &TDateTimePicker::OnChange, this, changes[i]);
    // The member pointers are copied for the lambdas, since the tables are local and gone when the
    // signals arrive.
    auto lastExit = lastExits[i];
    auto plannedExit = plannedExits[i];
    ConnectExit(rows[i].last, [this, lastExit] { (this->*lastExit)(); });
    ConnectExit(rows[i].planned, [this, plannedExit] { (this->*plannedExit)(); });
  }
}

// The constructor calls this with false, and the first-start opener calls it again with true
// before showing. Import is offered in that mode alone.
void TfrmNewPersonDataForm::setFirstStartMode(bool firstStart) {
  FirstStartMode = firstStart;
  btnImportBackup->setVisible(firstStart);
  btnImportBackup->setEnabled(firstStart);
}

// The palette is copied, changed in the one role that paints the background, and set back, which
// keeps the label's other colours.
void TfrmNewPersonDataForm::setTrainingLabelColor(int row, TColor color) {
  QLabel* label = rows[size_t(row)].label;
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, ColorToQColor(color));
  label->setPalette(palette);
}

void TfrmNewPersonDataForm::setRequiredTrainingLabel(int row) {
  const TDateTime last = QDateToDate(rows[size_t(row)].last->date());
  rows[size_t(row)].label->setText(QString::fromStdString(RequiredTrainingText(last)));
}

// The check box itself is not touched, so a hidden row can still be ticked to bring its controls
// back.
void TfrmNewPersonDataForm::showTrainingControls(int row, bool shown) {
  const TTrainingRow& r = rows[size_t(row)];
  r.last->setVisible(shown);
  r.label->setVisible(shown);
  r.planned->setVisible(shown);
}

void TfrmNewPersonDataForm::FormShow() {
  // Starts from the plain role, with the default inspector box cleared and disabled, before any
  // stored role is applied.
  rbFachkraftClick();

  const QDate today = DateToQDate(Date());
  for (TTrainingRow& row : rows) {
    row.last->setDate(today);
    row.planned->setDate(today);
  }
  // A new person starts with today as last training and the first of the same month three years on
  // as planned date. Stored permissions replace these values further down.
  for (int i = 0; i < 6; ++i) {
    setRequiredTrainingLabel(i);
    rows[size_t(i)].planned->setDate(DateToQDate(RequiredTrainingDate(Date())));
  }

  Person.ID = PersonID;
  const bool loaded = PersonID != 0 && Person.Load();
  // The dialog closes instead of showing empty fields, which would look like a new person although
  // a stored one was asked for.
  if (PersonID != 0 && !loaded) {
    CloseAfterFailedLoad("Die Prüferdaten konnten nicht geladen werden.");
    return;
  }
  if (loaded) {
    edtName->setText(QString::fromStdString(Person.Lastname));
    edtFirstName->setText(QString::fromStdString(Person.Surname));
    edtIdentString->setText(QString::fromStdString(Person.IdentString));
    if (Person.IsDefault > 0) cbDefaultChecker->setChecked(true);
    if (Person.AUResponsiblePerson != 0) {
      rbPerson->setChecked(true);
    } else {
      rbFachkraft->setChecked(true);
      // Called directly because the button is already checked from the start, so setting it again
      // need not raise a click. It also clears a default mark set a few lines above, as that mark
      // requires a responsible person.
      rbFachkraftClick();
    }
    if (Person.AUAssignedPerson == 1) cbBeauftragter->setChecked(true);
    if (Person.AUAssignedPerson == 2) cbStellvertreter->setChecked(true);
    if (Person.GAPAssignedPerson == 1) cbGAPBeauftragter->setChecked(true);
    if (Person.GAPAssignedPerson == 2) cbGAPStellvertreter->setChecked(true);
    for (const TAUCheckPermission& permission : Person.GetPermissions()) {
      // An ID outside 0 to 5 has no row and would index past the array.
      if (permission.AUPermID < 0 || permission.AUPermID > 5) continue;
      TTrainingRow& row = rows[size_t(permission.AUPermID)];
      row.check->setChecked(true);
      // The last date goes in before the planned one: its change handler computes a planned date,
      // which could overwrite the stored one if the order were reversed.
      row.last->setDate(DateToQDate(permission.LastTraining));
      row.planned->setDate(DateToQDate(permission.NextTraining));
    }
  }
  // The labels were first set for today's date and now have to follow the loaded dates.
  for (int i = 0; i < 6; ++i) setRequiredTrainingLabel(i);

  // A missing or non-numeric setting counts as 0, so GAP and GSP appear just for the value 1.
  // Hiding does not untick: btnOKClick still saves ticked rows that are hidden, so stored GAP
  // trainings survive while the option is off.
  const bool gapActivated = StrToIntDef(Trim(GetConfigValue("GAPActivated")), 0) == 1;
  for (TCheckBox* check : {cbGAP, cbGSP}) {
    const int row = check == cbGAP ? AUPermGAP : AUPermGSP;
    check->setVisible(gapActivated);
    showTrainingControls(row, gapActivated && check->isChecked());
  }
  gbPersonData3->setVisible(gapActivated);

  updateTrainingLabelColors();

  // This comes last so that no earlier step clears the default mark again, and the role is chosen
  // first because the default box belongs to the responsible person.
  if (FirstStartMode) {
    rbPerson->setChecked(true);
    cbDefaultChecker->setChecked(true);
  }
}

// Recolours all six rows from their last training dates, so it has to run after those dates are
// set.
void TfrmNewPersonDataForm::updateTrainingLabelColors() {
  const TDateTime today = Date();
  for (int i = 0; i < 6; ++i) {
    const TDateTime last = QDateToDate(rows[size_t(i)].last->date());
    setTrainingLabelColor(i, TrainingOverdue(last, today) ? clRed : clBtnHighlight);
  }
}

// Unticking hides the dates without resetting them; ticking again during the same session shows
// them as they were.
void TfrmNewPersonDataForm::trainingRowClick(int row) {
  showTrainingControls(row, rows[size_t(row)].check->isChecked());
}

// Every change recomputes the planned date, replacing one chosen by hand: a new last training of
// 15 March 2021 plans 1 March 2024. Beyond the year limit the planned date stays and the user is
// asked for a valid date, while label and colours are still updated.
void TfrmNewPersonDataForm::lastTrainingChange(int row) {
  const TTrainingRow& r = rows[size_t(row)];
  const TDateTime last = QDateToDate(r.last->date());
  setRequiredTrainingLabel(row);
  if (YearOf(last) <= kLastYearWithRepeat)
    r.planned->setDate(DateToQDate(RequiredTrainingDate(last)));
  else
    MessageDlg("Bitte geben Sie ein gültiges Datum ein.", mtInformation, mbOK);
  updateTrainingLabelColors();
}

// Checked on leaving the field, so that dates passed through while typing do not raise the
// message. Today itself is accepted.
void TfrmNewPersonDataForm::lastTrainingExit(int row) {
  const TTrainingRow& r = rows[size_t(row)];
  const QDate today = DateToQDate(Date());
  if (r.last->date() <= today) return;
  MessageDlg("Der Termin der letzten Schulung darf nicht in der Zukunft liegen.", mtInformation, mbOK);
  r.last->setDate(today);
  // The dependent label, planned date and colour are refreshed here directly, without relying on
  // the picker to report a date set by code.
  lastTrainingChange(row);
  r.last->setFocus();
}

// The same day as the last training is allowed. With a last training on 10 May, a planned 9 May is
// moved to 11 May and the focus returns to the field.
void TfrmNewPersonDataForm::plannedTrainingExit(int row) {
  const TTrainingRow& r = rows[size_t(row)];
  if (r.planned->date() >= r.last->date()) return;
  MessageDlg("Der Termin für die geplante Schulung darf nicht vor dem Termin der letzten Schulung liegen.",
             mtInformation, mbOK);
  r.planned->setDate(r.last->date().addDays(1));
  r.planned->setFocus();
}

bool TfrmNewPersonDataForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The type test must stay in front of TogglesCheckBox, which casts the event to a key event.
  if (type == QEvent::MouseButtonPress || (type == QEvent::KeyPress && TogglesCheckBox(event))) {
    const bool mouse = type == QEvent::MouseButtonPress;
    if (watched == cbBeauftragter)
      mouse ? cbBeauftragterMouseDown() : cbBeauftragterKeyDown();
    else if (watched == cbStellvertreter)
      mouse ? cbStellvertreterMouseDown() : cbStellvertreterKeyDown();
    else if (watched == cbGAPBeauftragter)
      mouse ? cbGAPBeauftragterMouseDown() : cbGAPBeauftragterKeyDown();
    else if (watched == cbGAPStellvertreter)
      mouse ? cbGAPStellvertreterMouseDown() : cbGAPStellvertreterKeyDown();
  }
  // The event is passed on, so the pressed box still toggles normally. Pressing a ticked box thus
  // unticks it, and the pair ends up with neither set.
  return TVumoForm::eventFilter(watched, event);
}

// A pair's boxes exclude each other; both may be clear.
void TfrmNewPersonDataForm::cbBeauftragterMouseDown() { cbStellvertreter->setChecked(false); }
void TfrmNewPersonDataForm::cbBeauftragterKeyDown() { cbStellvertreter->setChecked(false); }
void TfrmNewPersonDataForm::cbStellvertreterMouseDown() { cbBeauftragter->setChecked(false); }
void TfrmNewPersonDataForm::cbStellvertreterKeyDown() { cbBeauftragter->setChecked(false); }
void TfrmNewPersonDataForm::cbGAPBeauftragterMouseDown() { cbGAPStellvertreter->setChecked(false); }
void TfrmNewPersonDataForm::cbGAPBeauftragterKeyDown() { cbGAPStellvertreter->setChecked(false); }
void TfrmNewPersonDataForm::cbGAPStellvertreterMouseDown() { cbGAPBeauftragter->setChecked(false); }
void TfrmNewPersonDataForm::cbGAPStellvertreterKeyDown() { cbGAPBeauftragter->setChecked(false); }

// Enables the default box without ticking it; that remains the user's choice.
void TfrmNewPersonDataForm::rbPersonClick() { cbDefaultChecker->setEnabled(true); }

// Clearing as well as disabling matters: with the box unticked, btnOKClick ends in ClearDefault,
// so a person changed to this role does not stay the default inspector.
void TfrmNewPersonDataForm::rbFachkraftClick() {
  cbDefaultChecker->setEnabled(false);
  cbDefaultChecker->setChecked(false);
}

void TfrmNewPersonDataForm::btnOKClick() {
  // Each early return below leaves this value in place, which keeps the dialog open.
  setModalResult(mrNone);
  // Names made up of blanks count as empty, in line with the trimmed values stored below.
  if (Trim(edtFirstName->text().toStdString()).empty() || Trim(edtName->text().toStdString()).empty()) {
    MessageDlg("Bitte Namen und Vornamen der Person eintragen.", mtInformation, mbOK);
    return;
  }
  if (FirstStartMode && !cbDefaultChecker->isChecked()) {
    MessageDlg(
        "Damit Sie VUMO verwenden können, muss zuerst ein Standardprüfer angelegt werden.\n"
        "Sollten Sie später noch andere Benutzer anlegen wollen, finden Sie hierfür eine Option unter "
        "Einstellungen->Personaldaten",
        mtInformation, mbOK);
    return;
  }

  // An unread stored row is neither new nor known: no second row of it.
  const TLoadResult stored = Person.Load();
  if (stored.IsFailed()) {
    MessageDlg(WithFailureCause(Person.ID != 0 ? "Aktualisierung der Personendaten fehlgeschlagen."
                                               : "Eintragen der Personendaten fehlgeschlagen."),
               mtError, mbOK);
    return;
  }
  // Decides between update and insert further down: a stored row is updated, a missing one
  // inserted.
  const bool found = static_cast<bool>(stored);
  // The assignments follow the load, which would otherwise replace the typed values. Surname holds
  // the first name here and Lastname the family name, as in FormShow.
  Person.Surname = Trim(edtFirstName->text().toStdString());
  Person.Lastname = Trim(edtName->text().toStdString());
  Person.IdentString = Trim(edtIdentString->text().toStdString());
  Person.AUResponsiblePerson = rbFachkraft->isChecked() ? 0 : 1;
  // Coded as 2 for the deputy, 1 for the assigned person and 0 for neither, the same values
  // FormShow reads back. Should both boxes be ticked, the deputy wins.
  Person.AUAssignedPerson = cbStellvertreter->isChecked() ? 2 : cbBeauftragter->isChecked() ? 1 : 0;
  Person.GAPAssignedPerson = cbGAPStellvertreter->isChecked() ? 2 : cbGAPBeauftragter->isChecked() ? 1 : 0;
  // The list is rebuilt from the ticked rows, so unticking a training removes its permission and
  // nothing is added twice.
  Person.ClearPermissions();
  for (int i = 0; i < 6; ++i) {
    const TTrainingRow& row = rows[size_t(i)];
    if (!row.check->isChecked()) continue;
    TAUCheckPermission permission;
    permission.AUPermID = i;
    permission.LastTraining = QDateToDate(row.last->date());
    permission.NextTraining = QDateToDate(row.planned->date());
    Person.AddPermission(permission);
  }

  // A failed save keeps the dialog open with what was typed: the first start
  // must not go on without its default inspector. A save whose Persons row
  // was written already is an update on the next try.
  const char* failure = found ? "Aktualisierung der Personendaten fehlgeschlagen."
                              : "Eintragen der Personendaten fehlgeschlagen.";
  const bool saved = found ? Person.UpdateRecord() : Person.InsertRecord();
  if (!saved) {
    MessageDlg(WithFailureCause(failure), mtError, mbOK);
    return;
  }
  // The default mark is changed only after the person has been saved. An unticked box actively
  // removes the mark instead of leaving it alone.
  if (!(cbDefaultChecker->isChecked() ? Person.SetDefault() : Person.ClearDefault())) {
    MessageDlg(WithFailureCause(failure), mtError, mbOK);
    return;
  }
  setModalResult(mrOk);
}

void TfrmNewPersonDataForm::btnAbbrechenClick() { setModalResult(mrCancel); }

void TfrmNewPersonDataForm::FormKeyPress(char16_t& key) {
  // 27 is Escape. Setting the key to 0 marks it as handled, and clicking the button sends it down
  // the same path as a mouse click.
  if (key == 27) {
    key = 0;
    btnAbbrechen->click();
  }
}

void TfrmNewPersonDataForm::paintEvent(QPaintEvent* event) {
  TVumoForm::paintEvent(event);
  // The notice opens after the paint, never inside it.
  if (FirstStartMode && firstStartNoticePending && !noticeQueued) {
    // Several paints can occur before the queued call runs; this flag lets only the first of them
    // queue one.
    noticeQueued = true;
    // With the form as context object, Qt drops the queued call if the form is destroyed before it
    // runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
          noticeQueued = false;
          RunGuarded([this] { FormPaint(); });
        },
        Qt::QueuedConnection);
  }
}

void TfrmNewPersonDataForm::FormPaint() {
  // Tested again because the state may have changed between queueing and running.
  if (!FirstStartMode || !firstStartNoticePending) return;
  // Cleared before the message opens: its event loop can repaint this form, and paintEvent would
  // then queue the notice a second time.
  firstStartNoticePending = false;
  MessageDlg(
      "Sie starten VUMO zum ersten Mal!\n\n"
      "Damit Sie VUMO verwenden können, muss zuerst ein Standardprüfer angelegt werden.\n\n"
      "Sollten Sie eine Datensicherung einspielen wollen, klicken Sie bitte auf den Knopf \"Datensicherung "
      "einspielen\" unten rechts\n\n"
      "Bei einem Klick auf \"Abbrechen\" beendet sich das Programm.",
      mtInformation, mbOK);
}

void TfrmNewPersonDataForm::btnImportBackupClick() {
  TFileDialogInfo info;
  info.filter = "Datenbankdateien (*.db);;Alle Dateien (*)";
  std::string source;
  // Cancelling the file choice returns to the dialog with nothing changed.
  if (!SelectFile(info, source)) return;

  int32_t result = 0;
  {
    // The inner block ends the wait cursor before any message or closing follows. Pending events
    // are processed first so that the screen can update before the restore occupies the thread.
    const TWaitCursor wait;
    ProcessMessages();
    result = RestoreDatabase(source, false);
  }
  // In place, but the database does not open on it: the restore has told
  // so and where the replaced one is; the start ends, as nothing can be
  // stored any more.
  if (result == kRestoreInstalledNotReopened) {
    setModalResult(mrCancel);
    return;
  }
  // After any other failure the dialog stays open, so another file can be tried or an inspector
  // entered by hand.
  if (result != 0) {
    MessageDlg("Es trat ein Fehler beim Importieren der Datensicherung auf.", mtInformation, mbOK);
    return;
  }
  // A restored database counts as success without saving the fields of this dialog, so the default
  // inspector check in btnOKClick is not applied on this path.
  setModalResult(mrOk);
}

// True after a saved default inspector or a restored backup alike; the caller cannot tell the two
// apart from the result.
bool ShowFirstStartInspectorDialog() {
  const int result = ShowModalForm(
      frmNewPersonDataForm, [] { return new TfrmNewPersonDataForm(nullptr); },
      [](TfrmNewPersonDataForm& form) { form.setFirstStartMode(true); });
  return result == mrOk;
}

// Cancel also gives true, since every result other than mrNone does; the return value therefore
// does not tell whether anything was saved.
bool ShowPersonDialog(QWidget* owner, int32_t personId) {
  const int result = ShowModalForm(
      frmNewPersonDataForm, [owner] { return new TfrmNewPersonDataForm(owner); },
      [personId](TfrmNewPersonDataForm& form) { form.PersonID = personId; });
  return result != mrNone;
}
