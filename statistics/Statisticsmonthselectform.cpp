/*
 * Asks for the whole year or a range of its months and gives the answer as two month numbers. The
 * radio buttons decide: while rbComplete is checked, the getters ignore both lists. Showing the
 * window presets both lists to the current month, and Ok closes it only when a chosen range is in
 * order.
 */
#include "Statisticsmonthselectform.h"

#include "DateTime.h"
#include "MonthNames.h"

TfrmStatisticsMonthSelect::TfrmStatisticsMonthSelect(QWidget* owner) : TVumoForm(owner) {
  // Has to come first: the connections below use the controls it creates.
  createComponents();
  using F = TfrmStatisticsMonthSelect;
  ConnectHandler(btnOk, &QPushButton::clicked, this, &F::btnOkClick);
  ConnectHandler(cmbMonthFrom, &TComboBox::OnChange, this, &F::cmbMonthFromChange);
  ConnectHandler(cmbMonthTo, &TComboBox::OnChange, this, &F::cmbMonthToChange);
}

void TfrmStatisticsMonthSelect::createComponents() {
  setObjectName("frmStatisticsMonthSelect");
  setWindowTitle("Statistik-Zeitraum");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(361, 126);
  setKeyPreview(true);

  // The group box only frames; the choices lie over it as the window's own.
  GroupBox1 = new QGroupBox("Statistik erzeugen über...", this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(8, 8, 345, 81);
  Label1 = NewLabel(GroupBox1, "Label1", "bis", 222, 48, 20);

  auto months = [this](const char* name, int left, int index) {
    auto* box = new TComboBox(this);
    box->setObjectName(name);
    box->setGeometry(left, 53, 89, 21);
    // The getters take index + 1 as the month, so kMonthNames must run in calendar order.
    for (const TMonthName& month : kMonthNames) box->addItem(QString::fromUtf8(month.full));
    box->setCurrentIndex(index);
    return box;
  };
  cmbMonthFrom = months("cmbMonthFrom", 135, 0);
  cmbMonthTo = months("cmbMonthTo", 250, 11);
  // The two choices must exclude each other, since the getters ask rbComplete alone and the list
  // handlers set rbRange alone.
  rbComplete = new TRadioButton("gesamtes Jahr", this);
  rbComplete->setObjectName("rbComplete");
  rbComplete->setGeometry(24, 32, 97, 17);
  rbComplete->setChecked(true);
  rbRange = new TRadioButton("Zeitraum von", this);
  rbRange->setObjectName("rbRange");
  rbRange->setGeometry(24, 55, 97, 17);
  btnOk = new QPushButton("&Ok", this);
  btnOk->setObjectName("btnOk");
  btnOk->setGeometry(149, 95, 75, 25);
  btnOk->setDefault(true);
  setTabOrder(cmbMonthFrom, cmbMonthTo);
  setTabOrder(cmbMonthTo, rbComplete);
  setTabOrder(rbComplete, rbRange);
  setTabOrder(rbRange, btnOk);
}

int TfrmStatisticsMonthSelect::GetMonthFrom() const {
  return rbComplete->isChecked() ? 1 : cmbMonthFrom->currentIndex() + 1;
}

int TfrmStatisticsMonthSelect::GetMonthTo() const {
  return rbComplete->isChecked() ? 12 : cmbMonthTo->currentIndex() + 1;
}

void TfrmStatisticsMonthSelect::FormShow() {
  // Set from code, so the choice stays on the whole year.
  const int month = MonthOf(Date());
  // In May, month 5 selects index 4 in both lists.
  cmbMonthFrom->setCurrentIndex(month - 1);
  cmbMonthTo->setCurrentIndex(month - 1);
}

void TfrmStatisticsMonthSelect::FormKeyPress(char16_t& key) {
  if (key == 27) setModalResult(mrAbort);
}

void TfrmStatisticsMonthSelect::btnOkClick() {
  // The lists only matter for a range: the whole year is always a valid choice.
  if (rbRange->isChecked() && cmbMonthFrom->currentIndex() > cmbMonthTo->currentIndex()) {
    // June to March ends here, as index 5 is above 2; equal months pass as a range of one. The
    // window stays open because no modal result is set.
    MessageDlg("Anfangsdatum liegt nach dem Enddatum!", mtError, mbOK);
    return;
  }
  setModalResult(mrOk);
}

// Without this, a month picked while rbComplete is checked would not reach the getters.
void TfrmStatisticsMonthSelect::cmbMonthFromChange() { rbRange->setChecked(true); }

void TfrmStatisticsMonthSelect::cmbMonthToChange() { rbRange->setChecked(true); }
