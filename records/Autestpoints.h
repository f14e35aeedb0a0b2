#pragma once
// The test points of the AU entry and the result bits each stands for: one
// table that both the save (which bits a ticked point writes) and the load
// (which stored bit ticks a point) read. Points and radios are named by
// their component names.
#include <cstdint>
#include <vector>

#include "Aubits.h"

// When a ticked point's bits are written.
enum class TPointRead {
  Always,     // the readiness checks
  NIOChosen,  // while its box's "n.i.O." radio is chosen
  MILShown,   // while the MIL visual check is offered
};

struct TTestPointBits {
  std::vector<int32_t> groups;  // the vehicle groups that show the point
  TPointRead read;
  const char* nio;    // NIOChosen: the radio; else nullptr
  const char* point;  // the check box
  uint32_t bit;       // stands for the point: a stored AU with it ticks the point
  uint32_t along;     // written with bit when the point is ticked
};

// Every test point, in the order of its boxes.
const std::vector<TTestPointBits>& TestPointTable();
