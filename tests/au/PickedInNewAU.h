#pragma once
// A stored vehicle picked in a new AU: what the AU entry then shows of it.
#include "AUVehicleSelectForm.h"
#include "DialogResponder.h"
#include "NewAUDataForm.h"
#include "platform/gui/WindowTestSupport.h"

#include <string>

struct TPickedInNewAU {
  bool picked = false;
  std::string plate;
  bool noRegistration = true;
  bool plateEnabled = false;
};

// Opens a new AU, picks the only vehicle listed and cancels.
inline TPickedInNewAU PickInNewAU(TDialogResponder& responder) {
  TPickedInNewAU shown;
  responder.AnswerForm([&](QDialog& form) {
    auto& f = static_cast<TfrmNewAUDataForm&>(form);
    Activate(f);
    responder.AnswerForm([&](QDialog& picker) {
      shown.picked = static_cast<TfrmAUVehicleSelectForm&>(picker).sgVehicleSelect->RowCount() == 2;
      static_cast<TfrmAUVehicleSelectForm&>(picker).btnOk->click();
    });
    f.BitBtn1->click();
    shown.plate = f.edtLicensePlate->text().toStdString();
    shown.noRegistration = f.cbxNoRegistration->isChecked();
    shown.plateEnabled = f.edtLicensePlate->isEnabled();
    f.btnAbbrechen->click();
  });
  OpenAUEntryDialog(nullptr, 0);
  return shown;
}
