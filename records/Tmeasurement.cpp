/*
 * Turns the measured values of an AU into column texts and back. Writing fills the field list
 * afresh before the insert, while reading fetches the row by ID and converts column by column.
 */
#include "Tmeasurement.h"

#include "Strings.h"

TMeasurement::TMeasurement() { TableName = "Measurements"; }

void TMeasurement::ToFields() {
  SetIntField("IdleRPM", IdleRPM);
  // Widened to double only for the conversion to text; Load narrows the value back to float.
  SetField("IgnitionTiming", FloatToStr(static_cast<double>(IgnitionTiming)));
  SetField("CloseAngle", FloatToStr(static_cast<double>(CloseAngle)));
  SetField("IdleCOEmission", FloatToStr(IdleCOEmission));
  SetIntField("IncIdleRPM", IncIdleRPM);
  SetField("IncIdleLambda", FloatToStr(IncIdleLambda));
  SetField("IncIdleCO", FloatToStr(IncIdleCO));
  SetIntField("ClosedLoop", ClosedLoop);
  SetIntField("CheckReady", CheckReady);
  SetIntField("ErrorMemory", ErrorMemory);
  SetIntField("Regulation", Regulation);
  SetField("Opacity", FloatToStr(Opacity));
  SetField("AccTime", FloatToStr(AccTime));
}

bool TMeasurement::InsertRecord() {
  ClearFields();
  ToFields();
  return Insert();
}

TLoadResult TMeasurement::Load() {
  if (const TLoadResult row = LoadByID(); !row) return row;
  // Older AUs left values out (empty text or NULL): those read as 0, what
  // else is no number still raises.
  const auto real = [this](const char* column) {
    // Empty text is caught first because StrToFloat would raise on it.
    const std::string text = FieldText(column);
    return text.empty() ? 0.0 : StrToFloat(text);
  };
  const auto whole = [this](const char* column) {
    const std::string text = FieldText(column);
    return text.empty() ? 0 : StrToInt(text);
  };
  // Conversion runs in this order and may raise part way: with IdleRPM "850" and a malformed
  // IgnitionTiming, IdleRPM is already 850 while the members after it keep their old values.
  IdleRPM = whole("IdleRPM");
  IgnitionTiming = static_cast<float>(real("IgnitionTiming"));
  CloseAngle = static_cast<float>(real("CloseAngle"));
  IdleCOEmission = real("IdleCOEmission");
  IncIdleRPM = whole("IncIdleRPM");
  IncIdleLambda = real("IncIdleLambda");
  IncIdleCO = real("IncIdleCO");
  ClosedLoop = whole("ClosedLoop");
  CheckReady = whole("CheckReady");
  ErrorMemory = whole("ErrorMemory");
  Regulation = whole("Regulation");
  Opacity = real("Opacity");
  AccTime = real("AccTime");
  return TLoadResult::Loaded;
}
