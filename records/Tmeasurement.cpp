#include "Tmeasurement.h"

#include "Strings.h"

TMeasurement::TMeasurement() { TableName = "Measurements"; }

void TMeasurement::ToFields() {
  SetIntField("IdleRPM", IdleRPM);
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

bool TMeasurement::Load() {
  if (!LoadByID()) return false;
  const auto real = [this](const char* column) { return StrToFloat(FieldText(column)); };
  IdleRPM = FieldInt("IdleRPM");
  IgnitionTiming = static_cast<float>(real("IgnitionTiming"));
  CloseAngle = static_cast<float>(real("CloseAngle"));
  IdleCOEmission = real("IdleCOEmission");
  IncIdleRPM = FieldInt("IncIdleRPM");
  IncIdleLambda = real("IncIdleLambda");
  IncIdleCO = real("IncIdleCO");
  ClosedLoop = FieldInt("ClosedLoop");
  CheckReady = FieldInt("CheckReady");
  ErrorMemory = FieldInt("ErrorMemory");
  Regulation = FieldInt("Regulation");
  Opacity = real("Opacity");
  AccTime = real("AccTime");
  return true;
}
