/*
 * Holds the fixed table that ties each check box of the AU entry to its result bits, per vehicle
 * group. A bit alone does not identify a point, since rbIdleSpeed stands in rows of several
 * groups; within one group each bit occurs once, so group and bit together lead to a single box.
 * New rows must keep that, or a stored bit would tick two boxes.
 */
#include "Autestpoints.h"

// For example, cb_FC_ErrorMemory_KOGK_OBD stands for 0x200 and is written with 0x4000 and
// 0x100000, together 0x104200. On loading, only the 0x200 decides whether the box is ticked; the
// other two are shared with further points and cannot tell which one was meant.
const std::vector<TTestPointBits>& TestPointTable() {
  constexpr uint32_t fc = rbFunctionCheck;  // every function-check defect
  // The probe signals row carries fc without this, so that defect alone does not set rbOBDFailed
  // although its box belongs to the OBD group 3.
  constexpr uint32_t obd = rbOBDFailed;     // readiness, fault memory, no communication
  constexpr uint32_t vc = rbVisualCheck;    // every visual-check defect
  using R = TPointRead;
  // Built on the first call and kept until the program ends, so callers may hold the reference and
  // the pointers in it. The component names are plain strings: the compiler does not notice when
  // one no longer matches its component. A row has a radio name exactly when it is read as
  // NIOChosen; the other two kinds carry nullptr.
  static const std::vector<TTestPointBits> table = {
      {{3, 6, 7}, R::NIOChosen, "rb_VC_NIO_KOGK_OBD", "cb_VC_CLEngine_KOGK_OBD", rbLampVisualCheck, vc},
      {{3, 6, 7}, R::NIOChosen, "rb_VC_NIO_KOGK_OBD", "cb_VC_StatusLamp_KOGK_OBD", rbLampStatus, vc},
      {{3, 6, 7}, R::NIOChosen, "rb_VC_NIO_KOGK_OBD", "cb_VC_ControlLamp_KOGK_OBD", rbLampActivation, vc},
      {{1, 2, 4, 5}, R::MILShown, nullptr, "gb_VC_Standart_cbxSichtpruefungMIL", rbLampVisualCheck, vc},
      {{1}, R::NIOChosen, "rb_FC_NIO_KOUK", "cb_FC_IdleRPM_KOUK", rbIdleSpeed, fc},
      {{1}, R::NIOChosen, "rb_FC_NIO_KOUK", "cb_FC_IgnitionTiming_KOUK", rbIgnitionTiming, fc},
      {{1}, R::NIOChosen, "rb_FC_NIO_KOUK", "cb_FC_CloseAngle_KOUK", rbDwellAngle, fc},
      {{1}, R::NIOChosen, "rb_FC_NIO_KOUK", "cb_FC_IdleCO_KOUK", rbIdleCO, fc},
      {{2}, R::NIOChosen, "rb_FC_NIO_KOGK", "cb_FC_IdleRPM_KOGK", rbIdleSpeed, fc},
      {{2}, R::NIOChosen, "rb_FC_NIO_KOGK", "cb_FC_IgnitionTiming_KOGK", rbIgnitionTiming, fc},
      {{2}, R::NIOChosen, "rb_FC_NIO_KOGK", "cb_FC_IdleCO_KOGK", rbIdleCO, fc},
      {{2}, R::NIOChosen, "rb_FC_NIO_KOGK", "cb_FC_IncIdleCO_KOGK", rbRaisedIdleCO, fc},
      {{2}, R::NIOChosen, "rb_FC_NIO_KOGK", "cb_FC_IncIdleLambda_KOGK", rbRaisedIdleLambda, fc},
      {{2}, R::NIOChosen, "rb_FC_NIO_KOGK", "cb_FC_CircleCheck_KOGK", rbClosedLoop, fc},
      {{3}, R::NIOChosen, "rb_FC_NIO_KOGK_OBD", "cb_FC_CommInterrupt_KOGK_OBD", rbNoCommunication, fc | obd},
      {{3}, R::Always, nullptr, "cb_FC_ReadyCheck_KOGK_OBD", rbReadiness, fc | obd},
      {{3}, R::NIOChosen, "rb_FC_NIO_KOGK_OBD", "cb_FC_Sond_KOGK_OBD", rbProbeSignals, fc},
      {{3}, R::NIOChosen, "rb_FC_NIO_KOGK_OBD", "cb_FC_ErrorMemory_KOGK_OBD", rbFaultMemory, fc | obd},
      {{3}, R::NIOChosen, "rb_FC_NIO_KOGK_OBD", "cb_FC_IdleRPM_KOGK_OBD", rbIdleSpeed, fc},
      {{3}, R::NIOChosen, "rb_FC_NIO_KOGK_OBD", "cb_FC_IncIdleCO_KOGK_OBD", rbRaisedIdleCO, fc},
      {{3}, R::NIOChosen, "rb_FC_NIO_KOGK_OBD", "cb_FC_IncIdleLambda_KOGK_OBD", rbRaisedIdleLambda, fc},
      {{4, 5}, R::NIOChosen, "rb_FC_NIO_KD35", "cb_FC_IdleRPM_KD35", rbIdleSpeed, fc},
      {{4, 5}, R::NIOChosen, "rb_FC_NIO_KD35", "cb_FC_Regulation_KD35", rbGovernedSpeed, fc},
      {{4, 5}, R::NIOChosen, "rb_FC_NIO_KD35", "cb_FC_Opacity_KD35", rbOpacity, fc},
      {{4, 5}, R::NIOChosen, "rb_FC_NIO_KD35", "cb_FC_AccTime_KD35", rbAccelerationTime, fc},
      {{6, 7},
       R::NIOChosen,
       "rb_FC_NIO_KD35_OBD",
       "cb_FC_CommInterrupt_KD35_OBD",
       rbNoCommunication,
       fc | obd},
      {{6, 7}, R::Always, nullptr, "cb_FC_CheckReady_KD35_OBD", rbReadiness, fc | obd},
      {{6, 7}, R::NIOChosen, "rb_FC_NIO_KD35_OBD", "cb_FC_ErrorMemory_KD35_OBD", rbFaultMemory, fc | obd},
      {{6, 7}, R::NIOChosen, "rb_FC_NIO_KD35_OBD", "cb_FC_IdleRPM_KD35_OBD", rbIdleSpeed, fc},
      {{6, 7}, R::NIOChosen, "rb_FC_NIO_KD35_OBD", "cb_FC_Regulation_KD35_OBD", rbGovernedSpeed, fc},
      {{6, 7}, R::NIOChosen, "rb_FC_NIO_KD35_OBD", "cb_FC_Opacity_KD35_OBD", rbOpacity, fc},
      {{6, 7}, R::NIOChosen, "rb_FC_NIO_KD35_OBD", "cb_FC_AccTime_KD35_OBD", rbAccelerationTime, fc},
      {{100}, R::NIOChosen, "rb_FC_NIO_MCUK", "cb_FC_IdleRPM_MCUK", rbIdleSpeed, fc},
      {{100}, R::NIOChosen, "rb_FC_NIO_MCUK", "cb_FC_IdleCO_MCUK", rbIdleCO, fc},
      {{101}, R::NIOChosen, "rb_FC_NIO_MCGK", "cb_FC_IncIdleRPM_MCGK", rbRaisedIdleSpeed, fc},
      {{101}, R::NIOChosen, "rb_FC_NIO_MCGK", "cb_FC_IncIdleCO_MCGK", rbRaisedIdleCO, fc},
  };
  return table;
}
