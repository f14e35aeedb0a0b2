/*
 * Asks for a test device and hands back its text. SelectTestDevice first checks that there are
 * devices, then shows the form, which reads the list again to fill its box, and takes the choice
 * when the dialog finishes.
 */
#include "GeraeteauswahlForm.h"

#include "Lists.h"
#include "Tdbtoolkit_old.h"

TfrmGeraeteauswahl* frmGeraeteauswahl = nullptr;

std::string SelectTestDevice(QWidget* owner) {
  std::vector<TDeviceChoice> rows;
  // No devices and a failed read are treated alike: the caller gets an empty text and sees no
  // dialog.
  if (LoadDeviceChoices(TDBToolkit(), rows) <= 0) return {};
  std::string device;
  ShowModalForm(
      frmGeraeteauswahl, [owner] { return new TfrmGeraeteauswahl(owner); },
      [&device](TfrmGeraeteauswahl& form) {
        // Read when the picker has closed, whatever closed it.
        QObject::connect(&form, &QDialog::finished, &form,
                         [&device, &form] { device = form.getSelectedDevice(); });
      });
  return device;
}

TfrmGeraeteauswahl::TfrmGeraeteauswahl(QWidget* owner) : TVumoForm(owner) {
  // This adds "<keine Angabe>" as entry 0, so it has to run before fillDevices appends the
  // devices.
  createComponents();
  fillDevices();
  ConnectHandler(btnOK, &QPushButton::clicked, this,
                 [](TfrmGeraeteauswahl* form) { form->setModalResult(mrOk); });
}

void TfrmGeraeteauswahl::createComponents() {
  setObjectName("frmGeraeteauswahl");
  setWindowTitle("Geräteauswahl");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(360, 89);
  setKeyPreview(true);

  Label1 = NewLabel(this, "Label1", "Bitte wählen Sie das Gerät, mit welchem die AUK durchgeführt wurde:", 8,
                    8, 344);
  cmbGeraet = new TComboBox(this);
  cmbGeraet->setObjectName("cmbGeraet");
  cmbGeraet->setGeometry(8, 27, 344, 21);
  cmbGeraet->addItem("<keine Angabe>");
  cmbGeraet->setCurrentIndex(0);
  btnOK = new QPushButton("&Ok", this);
  btnOK->setObjectName("btnOK");
  btnOK->setGeometry(142, 57, 75, 25);
  btnOK->setAutoDefault(false);
  setTabOrder(cmbGeraet, btnOK);
}

void TfrmGeraeteauswahl::fillDevices() {
  std::vector<TDeviceChoice> rows;
  if (LoadDeviceChoices(TDBToolkit(), rows) <= 0) return;
  for (const TDeviceChoice& row : rows)
    cmbGeraet->addItem(QString::fromStdString(row.manufacturer + " " + row.name));
}

std::string TfrmGeraeteauswahl::getSelectedDevice() const {
  // Index 0 is "<keine Angabe>" and -1 means no selection; both give an empty text.
  if (cmbGeraet->currentIndex() <= 0) return {};
  return cmbGeraet->currentText().toStdString();
}

void TfrmGeraeteauswahl::FormKeyPress(char16_t& key) {
  if (key == 27) {
    key = 0;
    // SelectTestDevice does not look at this result: the entry shown in the box is returned after
    // Escape too.
    setModalResult(mrAbort);
  }
}
