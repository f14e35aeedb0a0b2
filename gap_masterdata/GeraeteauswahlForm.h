#pragma once
// "Geräteauswahl": asks which test device an AU was made with, so that the
// proof can name it. The choice is the device's text alone.
#include "Controls.h"
#include "Forms.h"

#include <QLabel>
#include <QPushButton>

#include <string>

class TfrmGeraeteauswahl : public TVumoForm {
  Q_OBJECT

 public:
  // Lists "<keine Angabe>" and then every stored device, maker first.
  explicit TfrmGeraeteauswahl(QWidget* owner = nullptr);

  // The chosen device's text; empty for "<keine Angabe>".
  std::string getSelectedDevice() const;

  QLabel* Label1;
  TComboBox* cmbGeraet;
  QPushButton* btnOK;

 protected:
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  void fillDevices();
};

extern TfrmGeraeteauswahl* frmGeraeteauswahl;

// The AU list's question before a motorcycle proof: with at least one stored
// device the picker is shown modally (owner as owner) and its choice
// returned; without devices, or when the picker cannot be opened, the text
// is empty and nothing is shown.
std::string SelectTestDevice(QWidget* owner);
