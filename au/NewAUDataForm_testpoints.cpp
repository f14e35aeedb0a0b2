// The AU entry dialog's test points: which boxes the vehicle group shows, how
// "n.i.O." and "i.O." move the overall result, the loading of a stored AU's
// defect bits and the checks the OK handler asks.
#include "NewAUDataForm.h"

#include "DateConvert.h"
#include "DateTime.h"
#include "Vumofunctions.h"

#include <algorithm>

namespace {

// The first limit is compared with the first registration, the second with the AU date.
const TDateTime k2006 = EncodeDate(2006, 1, 1);
const TDateTime k2010 = EncodeDate(2010, 1, 1);

// Seven points, the largest number in a box, start at 42 and end with a row at 42 + 6 * 19 = 156,
// which fits the box height of 206.
constexpr int kPointTop = 42;
constexpr int kPointStep = 19;

}  // namespace

// Builds the group boxes with their radios and points, then lists the function boxes for the
// checks and sets the starting state. The boxes of one side lie on top of each other, so the right
// pair must be chosen through ShowOnlyTestBoxes.
void TfrmNewAUDataForm::createTestPoints(QWidget* area) {
  auto newBox = [&](QGroupBox*& box, const char* name, const char* caption, int left, int width) {
    box = new QGroupBox(caption, area);
    box->setObjectName(name);
    box->setGeometry(left, 0, width, 206);
    // The handlers that switch boxes go through this list. A box left out of it would stay visible
    // over the others.
    testBoxes_.push_back(box);
  };
  auto newRadios = [](QGroupBox* box, TRadioButton*& io, const char* ioName, TRadioButton*& nio,
                      const char* nioName) {
    io = new TRadioButton("i.O.", box);
    io->setObjectName(ioName);
    io->setGeometry(10, 18, 60, 17);
    nio = new TRadioButton("n.i.O.", box);
    nio->setObjectName(nioName);
    nio->setGeometry(80, 18, 70, 17);
    // Set on the fresh radio, so a new entry starts without a fault in any box.
    io->setChecked(true);
  };
  struct TPointDef {
    // A reference to the form's own pointer: newPoints creates the check box and stores it in the
    // member through this.
    TCheckBox*& box;
    const char* name;
    const char* caption;
  };
  // Places the points from top to bottom in the order of the list, so the order given in the calls
  // is the order on the screen.
  auto newPoints = [](QGroupBox* box, std::initializer_list<TPointDef> points) {
    int top = kPointTop;
    for (const TPointDef& p : points) {
      p.box = NewCheckBox(box, p.name, p.caption, 10, top, box->width() - 16);
      top += kPointStep;
    }
  };

  // The visual check on the left.
  newBox(gb_VC_Standard, "gb_VC_Standard", "Sichtprüfung", 0, 200);
  newRadios(gb_VC_Standard, rbVisualCheckIO, "rbVisualCheckIO", rbVisualCheckNIO, "rbVisualCheckNIO");
  newPoints(gb_VC_Standard,
            {{gb_VC_Standart_cbxSichtpruefungMIL, "gb_VC_Standart_cbxSichtpruefungMIL", "Sichtprüfung MIL"}});
  newBox(gb_VC_KFZ_OBD, "gb_VC_KFZ_OBD", "Sichtkontrolle und Funktionsprüfung MIL", 0, 200);
  newRadios(gb_VC_KFZ_OBD, rb_VC_IO_KOGK_OBD, "rb_VC_IO_KOGK_OBD", rb_VC_NIO_KOGK_OBD, "rb_VC_NIO_KOGK_OBD");
  newPoints(gb_VC_KFZ_OBD,
            {{cb_VC_CLEngine_KOGK_OBD, "cb_VC_CLEngine_KOGK_OBD", "Sichtprüfung MIL"},
             {cb_VC_StatusLamp_KOGK_OBD, "cb_VC_StatusLamp_KOGK_OBD", "Status Kontrollleuchte"},
             {cb_VC_ControlLamp_KOGK_OBD, "cb_VC_ControlLamp_KOGK_OBD", "Ansteuerung Kontrollleuchte"}});

  // The function check on the right; the readiness checks come first, as
  // they stay shown under "i.O." as well.
  const int left = 208;
  const int width = 240;
  newBox(gb_FC_KFZOttoUKat, "gb_FC_KFZOttoUKat", "Funktionsprüfung", left, width);
  newRadios(gb_FC_KFZOttoUKat, rb_FC_IO_KOUK, "rb_FC_IO_KOUK", rb_FC_NIO_KOUK, "rb_FC_NIO_KOUK");
  newPoints(gb_FC_KFZOttoUKat, {{cb_FC_IdleRPM_KOUK, "cb_FC_IdleRPM_KOUK", "Leerlaufdrehzahl"},
                                {cb_FC_IgnitionTiming_KOUK, "cb_FC_IgnitionTiming_KOUK", "Zündzeitpunkt"},
                                {cb_FC_CloseAngle_KOUK, "cb_FC_CloseAngle_KOUK", "Schließwinkel"},
                                {cb_FC_IdleCO_KOUK, "cb_FC_IdleCO_KOUK", "CO Gehalt bei Leerlauf"}});
  newBox(gb_FC_KFZOttoGKat, "gb_FC_KFZOttoGKat", "Funktionsprüfung", left, width);
  newRadios(gb_FC_KFZOttoGKat, rb_FC_IO_KOGK, "rb_FC_IO_KOGK", rb_FC_NIO_KOGK, "rb_FC_NIO_KOGK");
  newPoints(gb_FC_KFZOttoGKat,
            {{cb_FC_IdleRPM_KOGK, "cb_FC_IdleRPM_KOGK", "Leerlaufdrehzahl"},
             {cb_FC_IgnitionTiming_KOGK, "cb_FC_IgnitionTiming_KOGK", "Zündzeitpunkt (falls darstellbar)"},
             {cb_FC_IdleCO_KOGK, "cb_FC_IdleCO_KOGK", "CO-Gehalt bei Leerlauf"},
             {cb_FC_IncIdleCO_KOGK, "cb_FC_IncIdleCO_KOGK", "CO-Gehalt bei erhöhtem Leerlauf"},
             {cb_FC_IncIdleLambda_KOGK, "cb_FC_IncIdleLambda_KOGK", "Lambda-Werte bei erhöhtem Leerlauf"},
             {cb_FC_CircleCheck_KOGK, "cb_FC_CircleCheck_KOGK", "Regelkreisprüfung"}});
  newBox(gb_FC_KFZOttoGKat_OBD, "gb_FC_KFZOttoGKat_OBD", "Funktionsprüfung", left, width);
  newRadios(gb_FC_KFZOttoGKat_OBD, rb_FC_IO_KOGK_OBD, "rb_FC_IO_KOGK_OBD", rb_FC_NIO_KOGK_OBD,
            "rb_FC_NIO_KOGK_OBD");
  // The readiness box is entered in functionBoxes_ apart from the points. It therefore stays
  // visible under "i.O." and does not count as a defect in HasMarkedDefect.
  newPoints(
      gb_FC_KFZOttoGKat_OBD,
      {{cb_FC_ReadyCheck_KOGK_OBD, "cb_FC_ReadyCheck_KOGK_OBD", "Prüfbereitschaft"},
       {cb_FC_CommInterrupt_KOGK_OBD, "cb_FC_CommInterrupt_KOGK_OBD", "kein Kommunikationsaufbau"},
       {cb_FC_Sond_KOGK_OBD, "cb_FC_Sond_KOGK_OBD", "Signale Regelsonden"},
       {cb_FC_ErrorMemory_KOGK_OBD, "cb_FC_ErrorMemory_KOGK_OBD", "Fehlerspeicher"},
       {cb_FC_IdleRPM_KOGK_OBD, "cb_FC_IdleRPM_KOGK_OBD", "Leerlaufdrehzahl"},
       {cb_FC_IncIdleCO_KOGK_OBD, "cb_FC_IncIdleCO_KOGK_OBD", "CO-Gehalt bei erhöhtem Leerlauf"},
       {cb_FC_IncIdleLambda_KOGK_OBD, "cb_FC_IncIdleLambda_KOGK_OBD", "Lambda-Werte bei erhöhtem Leerlauf"}});
  newBox(gb_FC_KFZDiesel35, "gb_FC_KFZDiesel35", "Funktionsprüfung", left, width);
  newRadios(gb_FC_KFZDiesel35, rb_FC_IO_KD35, "rb_FC_IO_KD35", rb_FC_NIO_KD35, "rb_FC_NIO_KD35");
  newPoints(gb_FC_KFZDiesel35, {{cb_FC_IdleRPM_KD35, "cb_FC_IdleRPM_KD35", "Leerlaufdrehzahl"},
                                {cb_FC_Regulation_KD35, "cb_FC_Regulation_KD35", "Abregeldrehzahl"},
                                {cb_FC_Opacity_KD35, "cb_FC_Opacity_KD35", "Trübungswert"},
                                {cb_FC_AccTime_KD35, "cb_FC_AccTime_KD35", "Beschleunigungszeit"}});
  newBox(gb_FC_KFZDiesel35_OBD, "gb_FC_KFZDiesel35_OBD", "Funktionsprüfung", left, width);
  newRadios(gb_FC_KFZDiesel35_OBD, rb_FC_IO_KD35_OBD, "rb_FC_IO_KD35_OBD", rb_FC_NIO_KD35_OBD,
            "rb_FC_NIO_KD35_OBD");
  newPoints(gb_FC_KFZDiesel35_OBD,
            {{cb_FC_CheckReady_KD35_OBD, "cb_FC_CheckReady_KD35_OBD", "Prüfbereitschaft"},
             {cb_FC_CommInterrupt_KD35_OBD, "cb_FC_CommInterrupt_KD35_OBD", "kein Kommunikationsaufbau"},
             {cb_FC_ErrorMemory_KD35_OBD, "cb_FC_ErrorMemory_KD35_OBD", "Fehlerspeicher"},
             {cb_FC_IdleRPM_KD35_OBD, "cb_FC_IdleRPM_KD35_OBD", "Leerlaufdrehzahl"},
             {cb_FC_Regulation_KD35_OBD, "cb_FC_Regulation_KD35_OBD", "Abregeldrehzahl"},
             {cb_FC_Opacity_KD35_OBD, "cb_FC_Opacity_KD35_OBD", "Trübungswert"},
             {cb_FC_AccTime_KD35_OBD, "cb_FC_AccTime_KD35_OBD", "Beschleunigungszeit"}});
  newBox(gb_FC_MotorcycleUKat, "gb_FC_MotorcycleUKat", "Funktionsprüfung", left, width);
  newRadios(gb_FC_MotorcycleUKat, rb_FC_IO_MCUK, "rb_FC_IO_MCUK", rb_FC_NIO_MCUK, "rb_FC_NIO_MCUK");
  newPoints(gb_FC_MotorcycleUKat, {{cb_FC_IdleRPM_MCUK, "cb_FC_IdleRPM_MCUK", "Leerlaufdrehzahl"},
                                   {cb_FC_IdleCO_MCUK, "cb_FC_IdleCO_MCUK", "CO-Gehalt bei Leerlauf"}});
  newBox(gb_FC_MotorcycleGKat, "gb_FC_MotorcycleGKat", "Funktionsprüfung", left, width);
  newRadios(gb_FC_MotorcycleGKat, rb_FC_IO_MCGK, "rb_FC_IO_MCGK", rb_FC_NIO_MCGK, "rb_FC_NIO_MCGK");
  newPoints(gb_FC_MotorcycleGKat,
            {{cb_FC_IncIdleRPM_MCGK, "cb_FC_IncIdleRPM_MCGK", "Erhöhte Leerlaufdrehzahl"},
             {cb_FC_IncIdleCO_MCGK, "cb_FC_IncIdleCO_MCGK", "CO-Gehalt bei erhöhtem Leerlauf"}});

  // In the order in which the checks ask them.
  functionBoxes_ = {
      {gb_FC_KFZDiesel35,
       rb_FC_IO_KD35,
       rb_FC_NIO_KD35,
       {cb_FC_IdleRPM_KD35, cb_FC_Regulation_KD35, cb_FC_Opacity_KD35, cb_FC_AccTime_KD35},
       nullptr},
      {gb_FC_KFZDiesel35_OBD,
       rb_FC_IO_KD35_OBD,
       rb_FC_NIO_KD35_OBD,
       {cb_FC_IdleRPM_KD35_OBD, cb_FC_Regulation_KD35_OBD, cb_FC_Opacity_KD35_OBD, cb_FC_AccTime_KD35_OBD,
        cb_FC_ErrorMemory_KD35_OBD, cb_FC_CommInterrupt_KD35_OBD},
       cb_FC_CheckReady_KD35_OBD},
      {gb_FC_KFZOttoGKat,
       rb_FC_IO_KOGK,
       rb_FC_NIO_KOGK,
       {cb_FC_IdleRPM_KOGK, cb_FC_IgnitionTiming_KOGK, cb_FC_IdleCO_KOGK, cb_FC_IncIdleLambda_KOGK,
        cb_FC_IncIdleCO_KOGK, cb_FC_CircleCheck_KOGK},
       nullptr},
      {gb_FC_KFZOttoGKat_OBD,
       rb_FC_IO_KOGK_OBD,
       rb_FC_NIO_KOGK_OBD,
       {cb_FC_IdleRPM_KOGK_OBD, cb_FC_IncIdleLambda_KOGK_OBD, cb_FC_IncIdleCO_KOGK_OBD, cb_FC_Sond_KOGK_OBD,
        cb_FC_ErrorMemory_KOGK_OBD, cb_FC_CommInterrupt_KOGK_OBD},
       cb_FC_ReadyCheck_KOGK_OBD},
      {gb_FC_KFZOttoUKat,
       rb_FC_IO_KOUK,
       rb_FC_NIO_KOUK,
       {cb_FC_IdleRPM_KOUK, cb_FC_IgnitionTiming_KOUK, cb_FC_CloseAngle_KOUK, cb_FC_IdleCO_KOUK},
       nullptr},
      {gb_FC_MotorcycleGKat,
       rb_FC_IO_MCGK,
       rb_FC_NIO_MCGK,
       {cb_FC_IncIdleRPM_MCGK, cb_FC_IncIdleCO_MCGK},
       nullptr},
      {gb_FC_MotorcycleUKat, rb_FC_IO_MCUK, rb_FC_NIO_MCUK, {cb_FC_IdleRPM_MCUK, cb_FC_IdleCO_MCUK}, nullptr},
  };
  // As the form starts: the Otto box without catalyst, its points hidden
  // under "i.O.", and the standard visual check.
  for (const TFunctionBox& f : functionBoxes_)
    for (TCheckBox* point : f.points) point->hide();
  // The points of the OBD visual check belong to no entry of functionBoxes_, so the loop above
  // does not reach them.
  for (TCheckBox* point : {cb_VC_CLEngine_KOGK_OBD, cb_VC_StatusLamp_KOGK_OBD, cb_VC_ControlLamp_KOGK_OBD})
    point->hide();
  gb_VC_Standart_cbxSichtpruefungMIL->hide();
  ShowOnlyTestBoxes(gb_FC_KFZOttoUKat, gb_VC_Standard);
}

// Shows the two given boxes and hides the rest. Ticks and radios in the hidden boxes keep their
// state, which is why the checks ask for isHidden before they read a box.
void TfrmNewAUDataForm::ShowOnlyTestBoxes(QGroupBox* functionBox, QGroupBox* visualBox) {
  for (QGroupBox* box : testBoxes_) box->setVisible(box == functionBox || box == visualBox);
}

// Shows or hides the "i.O." and "n.i.O." choice of the standard visual check. The chosen radio is
// not changed by this.
void TfrmNewAUDataForm::ShowVisualCheckChoice(bool show) {
  gb_VC_Standard->setTitle(show ? "Sichtprüfung MIL" : "");
  rbVisualCheckIO->setVisible(show);
  rbVisualCheckNIO->setVisible(show);
  // Showing or hiding the radios triggers no click, so the handler is called by hand to bring the
  // MIL box in line with them.
  rbVisualCheckIOClick();
}

// Offers the visual check choice for cars of groups 2, 4 and 5 under guideline 5 if first
// registered from 1.1.2006 on, that day included. All conditions must hold; otherwise the choice
// is hidden. It has to be asked again whenever one of them changes.
void TfrmNewAUDataForm::ApplyMILCheckRule() {
  const int32_t group = GroupByIndex();
  const bool show = IsGuideline5() && QDateToDate(dtpInitialRegistration->date()) >= k2006 &&
                    rbKFZ->isChecked() && (group == 2 || group == 4 || group == 5);
  ShowVisualCheckChoice(show);
}

// Serves both radios. With "n.i.O." chosen, the MIL box is shown and keeps its tick; with "i.O."
// it is unticked and hidden, so no old tick can reach the stored bits.
void TfrmNewAUDataForm::rbVisualCheckIOClick() {
  if (!rbVisualCheckNIO->isChecked()) gb_VC_Standart_cbxSichtpruefungMIL->setChecked(false);
  gb_VC_Standart_cbxSichtpruefungMIL->setVisible(!rbVisualCheckIO->isChecked());
}

// Switches between car and motorcycle, in both directions. The list of groups is filled first,
// because the selection of item 0 further down refers to the new list.
void TfrmNewAUDataForm::rbKFZClick() {
  FillVehicleGroups();
  // Clears away the boxes of the other vehicle kind; the matching function box is shown again in
  // the branches below.
  for (QGroupBox* box : testBoxes_) box->setVisible(box == gb_VC_Standard);
  ShowVisualCheckChoice(false);
  gb_VC_Standard->show();
  if (!rbKFZ->isChecked()) {
    ShowBadgeValidity(false);
    ShowValidityYears(rbDontPassed->isChecked());
    gb_FC_MotorcycleUKat->show();
    cbVehicleGroup->setCurrentIndex(0);
  } else {
    lblInitialRegistration->show();
    dtpInitialRegistration->show();
    gb_FC_KFZOttoUKat->show();
    cbVehicleGroup->setCurrentIndex(0);
    // A car shows either the badge month and year or, under guideline 5, the validity in years.
    // After a failed AU under guideline 5 neither is shown.
    const bool is5 = IsGuideline5();
    ShowBadgeValidity(!is5);
    ShowValidityYears(is5 && !rbDontPassed->isChecked());
  }
}

// Sets up the dialog for the newly selected group: boxes first, then interval, result and the
// rules that depend on the date. The later steps read the group from the combo box and the state
// of the boxes, so they follow the switch.
void TfrmNewAUDataForm::cbVehicleGroupChange() {
  const int index = cbVehicleGroup->currentIndex();
  if (!rbKFZ->isChecked()) {
    if (index == 0) ShowOnlyTestBoxes(gb_FC_MotorcycleUKat, gb_VC_Standard);
    if (index == 1) ShowOnlyTestBoxes(gb_FC_MotorcycleGKat, gb_VC_Standard);
  } else {
    // The OBD visual check is reset from the loaded AU, not from what was chosen on the screen
    // before the change of group.
    if (LoadedAU.AU.AUResultBitMask & rbVisualCheck)
      rb_VC_NIO_KOGK_OBD->setChecked(true);
    else
      rb_VC_NIO_KOGK_OBD->Uncheck();
    // The index is one less than the car group, so index 2 is group 3. Indexes 2, 5 and 6 use the
    // OBD visual check, the others up to 6 the standard one. Outside 0 to 6 the boxes stay as they
    // are.
    switch (index) {
      case 0:
        ShowOnlyTestBoxes(gb_FC_KFZOttoUKat, gb_VC_Standard);
        break;
      case 1:
        ShowOnlyTestBoxes(gb_FC_KFZOttoGKat, gb_VC_Standard);
        break;
      case 2:
        ShowOnlyTestBoxes(gb_FC_KFZOttoGKat_OBD, gb_VC_KFZ_OBD);
        break;
      case 3:
      case 4:
        ShowOnlyTestBoxes(gb_FC_KFZDiesel35, gb_VC_Standard);
        break;
      case 5:
      case 6:
        ShowOnlyTestBoxes(gb_FC_KFZDiesel35_OBD, gb_VC_KFZ_OBD);
        break;
      default:
        break;
    }
  }
  // The group is part of the vehicle search, so MatchVehicle must drop an earlier pick and ask
  // again if several vehicles fit.
  DataChanged = 1;
  if (index >= 0) edtAuTimeLf5->setText(QString::number(DueIntervalYears(SelectedGroupID())));
  // A "passed" chosen for the old group may contradict the boxes of the new one; the handler
  // checks it against the new group.
  rbPassedClick();
  ApplyAUDate();
  // Must follow ApplyAUDate, which also shows or hides the visual check choice, but by the AU date
  // alone. The later call decides.
  ApplyMILCheckRule();
  ApplyMILCheckRule();
}

// Shared by the radio handlers: "n.i.O." shows the points and sets the overall result to not
// passed, "i.O." hides them and may set it to passed. While ShowCount is 0 the points still follow
// the radio, but the result is left alone.
void TfrmNewAUDataForm::TestBoxClick(TRadioButton* io, const std::vector<TCheckBox*>& points,
                                     bool moveResultOnIO) {
  if (!io->isChecked()) {
    for (TCheckBox* point : points) point->show();
    if (ShowCount != 0) rbDontPassed->setChecked(true);
  } else {
    // Hiding does not untick: going back to "n.i.O." brings the earlier ticks into view again.
    for (TCheckBox* point : points) point->hide();
    // An "n.i.O." in a shown visual check holds the result back: a function check returning to
    // "i.O." must not turn it into passed.
    const bool visualCheckOpen = !rbVisualCheckIO->isHidden() && !rbVisualCheckIO->isChecked();
    if (ShowCount != 0 && moveResultOnIO && !visualCheckOpen) rbPassed->setChecked(true);
  }
}

void TfrmNewAUDataForm::rb_FC_IO_MCUKClick() {
  TestBoxClick(rb_FC_IO_MCUK, {cb_FC_IdleRPM_MCUK, cb_FC_IdleCO_MCUK}, true);
}

void TfrmNewAUDataForm::rb_FC_IO_MCGKClick() {
  TestBoxClick(rb_FC_IO_MCGK, {cb_FC_IncIdleRPM_MCGK, cb_FC_IncIdleCO_MCGK}, true);
}

void TfrmNewAUDataForm::rb_FC_IO_KOUKClick() {
  TestBoxClick(rb_FC_IO_KOUK,
               {cb_FC_IdleRPM_KOUK, cb_FC_IgnitionTiming_KOUK, cb_FC_CloseAngle_KOUK, cb_FC_IdleCO_KOUK},
               true);
}

void TfrmNewAUDataForm::rb_FC_IO_KOGKClick() {
  TestBoxClick(rb_FC_IO_KOGK,
               {cb_FC_IdleRPM_KOGK, cb_FC_IgnitionTiming_KOGK, cb_FC_IdleCO_KOGK, cb_FC_IncIdleLambda_KOGK,
                cb_FC_IncIdleCO_KOGK, cb_FC_CircleCheck_KOGK},
               true);
}

// The readiness box is not handed over, so it stays visible when the other points are hidden.
void TfrmNewAUDataForm::rb_FC_IO_KOGK_OBDClick() {
  TestBoxClick(rb_FC_IO_KOGK_OBD,
               {cb_FC_IdleRPM_KOGK_OBD, cb_FC_IncIdleLambda_KOGK_OBD, cb_FC_IncIdleCO_KOGK_OBD,
                cb_FC_Sond_KOGK_OBD, cb_FC_ErrorMemory_KOGK_OBD, cb_FC_CommInterrupt_KOGK_OBD},
               true);
}

void TfrmNewAUDataForm::rb_FC_IO_KD35Click() {
  TestBoxClick(rb_FC_IO_KD35,
               {cb_FC_IdleRPM_KD35, cb_FC_Regulation_KD35, cb_FC_Opacity_KD35, cb_FC_AccTime_KD35}, true);
}

void TfrmNewAUDataForm::rb_FC_IO_KD35_OBDClick() {
  TestBoxClick(rb_FC_IO_KD35_OBD,
               {cb_FC_IdleRPM_KD35_OBD, cb_FC_Regulation_KD35_OBD, cb_FC_Opacity_KD35_OBD,
                cb_FC_AccTime_KD35_OBD, cb_FC_ErrorMemory_KD35_OBD, cb_FC_CommInterrupt_KD35_OBD},
               true);
  ApplyMILCheckRule();
}

// Passes false because the function check beside it may still stand at "n.i.O."; with true, "i.O."
// here would set the overall result to passed regardless.
void TfrmNewAUDataForm::rb_VC_IO_KOGK_OBDClick() {
  TestBoxClick(rb_VC_IO_KOGK_OBD,
               {cb_VC_CLEngine_KOGK_OBD, cb_VC_StatusLamp_KOGK_OBD, cb_VC_ControlLamp_KOGK_OBD}, false);
  ApplyMILCheckRule();
}

// A click on readiness leaves the overall result alone, in line with HasMarkedDefect, where it is
// no defect.
void TfrmNewAUDataForm::cb_FC_CheckReady_KD35_OBDClick() { ApplyMILCheckRule(); }

void TfrmNewAUDataForm::cb_FC_ReadyCheck_KOGK_OBDClick() { ApplyMILCheckRule(); }

// For an AU dated before 2010, a click on "passed" is turned back to "not passed" if the boxes of
// the selected group show a fault. From 1.1.2010 on the choice stands. It is also called after a
// change of group, not just on a click.
void TfrmNewAUDataForm::rbPassedClick() {
  if (ShowCount != 0 && QDateToDate(dtpAUDate->date()) < k2010 && cbVehicleGroup->currentIndex() >= 0) {
    const bool mil = gb_VC_Standart_cbxSichtpruefungMIL->isChecked();
    bool choose = false;
    switch (SelectedGroupID()) {
      case 1:
        choose = mil || rb_FC_NIO_KOUK->isChecked();
        break;
      case 2:
        choose = mil || rb_FC_NIO_KOGK->isChecked();
        break;
      case 3:
        // Groups with OBD have an exception. "n.i.O." with readiness as the single tick lets
        // "passed" stand; readiness together with the error memory, or "n.i.O." with nothing
        // ticked, leads to "not passed".
        if (rb_VC_NIO_KOGK_OBD->isChecked() || rb_FC_NIO_KOGK_OBD->isChecked()) {
          const bool readinessOnly =
              cb_FC_ReadyCheck_KOGK_OBD->isChecked() &&
              !AnyTicked({cb_FC_ErrorMemory_KOGK_OBD, cb_FC_CommInterrupt_KOGK_OBD, cb_FC_IncIdleCO_KOGK_OBD,
                          cb_FC_Sond_KOGK_OBD, cb_FC_IncIdleLambda_KOGK_OBD, cb_FC_IdleRPM_KOGK_OBD});
          if (readinessOnly) return;
          choose = true;
        }
        break;
      case 4:
      case 5:
        // Groups 4 and 5 share one function box, as groups 6 and 7 share the OBD one below.
        choose = mil || rb_FC_NIO_KD35->isChecked();
        break;
      case 6:
      case 7:
        if (rb_VC_NIO_KOGK_OBD->isChecked() || rb_FC_NIO_KD35_OBD->isChecked()) {
          const bool readinessOnly =
              cb_FC_CheckReady_KD35_OBD->isChecked() &&
              !AnyTicked({cb_FC_CommInterrupt_KD35_OBD, cb_FC_ErrorMemory_KD35_OBD, cb_FC_AccTime_KD35_OBD,
                          cb_FC_Opacity_KD35_OBD, cb_FC_Regulation_KD35_OBD, cb_FC_IdleRPM_KD35_OBD});
          if (readinessOnly) return;
          choose = true;
        }
        break;
      // Motorcycle groups start at 100, matching item 0 of their list.
      case 100:
        choose = mil || rb_FC_NIO_MCUK->isChecked();
        break;
      case 101:
        choose = mil || rb_FC_NIO_MCGK->isChecked();
        break;
      default:
        break;
    }
    if (choose) rbDontPassed->setChecked(true);
  }
  // Counterpart of rbDontPassedClick. Motorcycles get no validity years here.
  if (IsGuideline5()) ShowValidityYears(rbKFZ->isChecked());
}

// Turns the stored bits back into ticks and then sets the radios to match, as the bits do not hold
// the radios themselves. The vehicle kind and group must be selected beforehand, because they
// decide which rows of the table apply.
void TfrmNewAUDataForm::LoadTestPoints() {
  const uint32_t mask = LoadedAU.AU.AUResultBitMask;
  const int index = cbVehicleGroup->currentIndex();
  const bool car = rbKFZ->isChecked();
  // The group by the selected index: KFZ index + 1, Kraftrad index + 100.
  const int32_t group = index < 0 ? 0 : car ? index + 1 : index + 100;
  // The MIL box of the standard visual check follows its own rule below.
  for (const TTestPointBits& row : TestPointTable())
    if (row.read != TPointRead::MILShown && (mask & row.bit) &&
        std::find(row.groups.begin(), row.groups.end(), group) != row.groups.end())
      Named<TCheckBox>(row.point)->setChecked(true);
  if (!car) {
    // A ticked point implies "n.i.O."; without that radio the point would be ignored by the checks
    // on OK.
    if (AnyTicked({cb_FC_IdleRPM_MCUK, cb_FC_IdleCO_MCUK})) rb_FC_NIO_MCUK->setChecked(true);
    if (AnyTicked({cb_FC_IncIdleRPM_MCGK, cb_FC_IncIdleCO_MCGK})) rb_FC_NIO_MCGK->setChecked(true);
  } else {
    if (index == 0) {
      if (mask & rbVisualCheck)
        rb_VC_NIO_KOGK_OBD->setChecked(true);
      else
        rb_VC_NIO_KOGK_OBD->Uncheck();
    }
    // Indexes 1, 3 and 4 are groups 2, 4 and 5, the same ones that ApplyMILCheckRule names. The
    // "n.i.O." radio has to be set along with the tick, or the call at the end would clear the
    // tick again through rbVisualCheckIOClick.
    if (index == 1 || index == 3 || index == 4) {
      if (mask & rbLampVisualCheck) rbVisualCheckNIO->setChecked(true);
      gb_VC_Standart_cbxSichtpruefungMIL->setChecked((mask & rbLampVisualCheck) != 0);
    }
    for (const TFunctionBox& f : functionBoxes_)
      if (f.box != gb_FC_MotorcycleUKat && f.box != gb_FC_MotorcycleGKat && AnyTicked(f.points))
        f.nio->setChecked(true);
    if (AnyTicked({cb_VC_CLEngine_KOGK_OBD, cb_VC_StatusLamp_KOGK_OBD, cb_VC_ControlLamp_KOGK_OBD}))
      rb_VC_NIO_KOGK_OBD->setChecked(true);
  }
  // Comes last, as it settles the visibility of the MIL box from the radios set above.
  ApplyMILCheckRule();
}

// Returns false when a shown check stands at "n.i.O." without a tick to explain it, and true also
// when nothing stands at "n.i.O.". It judges whether the entry is complete, whereas
// HasMarkedDefect judges whether there is a defect.
bool TfrmNewAUDataForm::NIOHasDefect() const {
  const std::vector<TCheckBox*> obdVisual{cb_VC_CLEngine_KOGK_OBD, cb_VC_StatusLamp_KOGK_OBD,
                                          cb_VC_ControlLamp_KOGK_OBD};
  // The visual check is asked on its own, so ticks in the function box cannot make up for a
  // missing one here.
  if (!gb_VC_KFZ_OBD->isHidden() && rb_VC_NIO_KOGK_OBD->isChecked() && !AnyTicked(obdVisual)) return false;
  for (const TFunctionBox& f : functionBoxes_) {
    if (f.box == gb_FC_MotorcycleUKat) continue;
    // The first shown box at "n.i.O." decides. ShowOnlyTestBoxes leaves one function box visible,
    // so no later one is missed. The readiness pointer is null for boxes without OBD and is tested
    // before use.
    if (!f.box->isHidden() && f.nio->isChecked())
      return AnyTicked(f.points) || (f.readiness && f.readiness->isChecked());
  }
  return !(!gb_FC_MotorcycleUKat->isHidden() && rb_FC_NIO_MCUK->isChecked() &&
           !AnyTicked({cb_FC_IdleRPM_MCUK, cb_FC_IdleCO_MCUK}));
}

// Looks for a tick that counts as a defect in the shown boxes, first in the visual check and then
// in the function check. Readiness is left out, so an AU with nothing else ticked can still be
// passed.
bool TfrmNewAUDataForm::HasMarkedDefect() const {
  if (!gb_VC_KFZ_OBD->isHidden() && rb_VC_NIO_KOGK_OBD->isChecked()) {
    if (AnyTicked({cb_VC_CLEngine_KOGK_OBD, cb_VC_StatusLamp_KOGK_OBD, cb_VC_ControlLamp_KOGK_OBD}))
      return true;
  } else if (!gb_VC_Standard->isHidden() && gb_VC_Standart_cbxSichtpruefungMIL->isChecked()) {
    // In the standard visual check the tick itself counts; the radio need not be asked, because
    // rbVisualCheckIOClick clears the tick under "i.O.".
    return true;
  }
  // An OBD visual check at "n.i.O." without a tick also arrives here, so a defect in the function
  // box still counts.
  for (const TFunctionBox& f : functionBoxes_)
    if (!f.box->isHidden() && f.nio->isChecked()) return AnyTicked(f.points);
  return false;
}

// Tells ValidateEntries which wording to use when no defect is marked. Readiness counts here just
// with "n.i.O." chosen in a shown OBD box, since its check box stays visible under "i.O." too and
// may carry a tick there.
bool TfrmNewAUDataForm::IsReadyCheckMarked() const {
  if (!gb_FC_KFZDiesel35_OBD->isHidden() && rb_FC_NIO_KD35_OBD->isChecked() &&
      cb_FC_CheckReady_KD35_OBD->isChecked())
    return true;
  return !gb_FC_KFZOttoGKat_OBD->isHidden() && rb_FC_NIO_KOGK_OBD->isChecked() &&
         cb_FC_ReadyCheck_KOGK_OBD->isChecked();
}
