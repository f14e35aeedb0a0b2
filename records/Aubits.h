#pragma once
// The bits of an AU's two bit sets: AUResultBitMask (one bit per test point
// found faulty) and IncompleteMask (what the record still lacks). The values
// are stored in the database and must never change.
#include <cstdint>

// Bits of TAU::AUResultBitMask.
enum EAUResultBits : uint32_t {
  rbIdleSpeed = 0x1,
  rbRaisedIdleLambda = 0x2,
  rbIgnitionTiming = 0x4,
  rbDwellAngle = 0x8,
  rbIdleCO = 0x10,
  rbRaisedIdleSpeed = 0x20,
  rbRaisedIdleCO = 0x40,
  rbClosedLoop = 0x80,
  rbReadiness = 0x100,
  rbFaultMemory = 0x200,
  rbGovernedSpeed = 0x400,
  rbOpacity = 0x800,
  rbAccelerationTime = 0x1000,
  rbVisualCheck = 0x2000,
  rbFunctionCheck = 0x4000,  // set along with every function-check defect
  rbUnnamed15 = 0x8000,      // set by nothing here; old data may carry it
  rbLampVisualCheck = 0x20000,
  rbLampActivation = 0x40000,
  rbLampStatus = 0x80000,
  rbOBDFailed = 0x100000,  // set along with readiness, fault memory and no communication
  rbProbeSignals = 0x200000,
  rbNoCommunication = 0x400000,
};

// Bits of TAU::IncompleteMask.
enum EIncompleteMask : uint32_t {
  imNoInspector = 0x1,
  imInvalidVIN = 0x2,
  imNoLicensePlate = 0x4,
  imUnknownVehicleGroup = 0x8,
  imInvalidInitialRegistration = 0x10,
  imIncompleteKBA2 = 0x20,
  imIncompleteKBA3 = 0x40,
  imInvalidResult = 0x80,
  imInvalidPlateAssigned = 0x100,
  imImplausiblePlateUntil = 0x200,
  imGlueBadgeMissing = 0x400,
  imRepairWithoutFailure = 0x1000000,
  imSetAside = 0x2000000,  // set by no operation; the AU list leaves such records out
};
