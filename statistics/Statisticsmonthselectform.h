#pragma once
// "Statistik-Zeitraum": the whole year or a range of its months, asked for a
// test overview.
#include "Controls.h"
#include "Forms.h"

#include <QGroupBox>
#include <QPushButton>

class TfrmStatisticsMonthSelect : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmStatisticsMonthSelect(QWidget* owner = nullptr);

  // 1 and 12 for the whole year; otherwise the chosen months, 1 to 12.
  int GetMonthFrom() const;
  int GetMonthTo() const;

  void btnOkClick();
  void cmbMonthFromChange();
  void cmbMonthToChange();

  TComboBox* cmbMonthFrom;
  TComboBox* cmbMonthTo;
  TRadioButton* rbComplete;
  TRadioButton* rbRange;
  QGroupBox* GroupBox1;
  QLabel* Label1;
  QPushButton* btnOk;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
};
