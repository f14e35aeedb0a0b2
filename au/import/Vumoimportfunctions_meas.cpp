// The test objects of an AWN result: every failed item becomes a defect bit.
#include <tinyxml2.h>

#include <initializer_list>

#include "Vumoimportfunctions.h"

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

const char* Name(const XMLNode* node) { return node->Value() ? node->Value() : ""; }

bool Named(const XMLNode* node, const char* name) { return std::string(Name(node)) == name; }

// An absent attribute reads as the empty text.
std::string Attr(const XMLElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? value : "";
}

// Tells an absent attribute from an empty one, which Attr reads alike.
bool HasAttr(const XMLElement* element, const char* name) { return element->Attribute(name) != nullptr; }

// An element without OBJECT matches nothing, and the names compare exactly, case included.
bool IsObject(const XMLElement* element, std::initializer_list<const char*> objects) {
  const char* object = element->Attribute("OBJECT");
  if (!object) return false;
  for (const char* o : objects)
    if (std::string(object) == o) return true;
  return false;
}

const XMLElement* ValueOf(const XMLElement* meas) { return meas->FirstChildElement("VALUE"); }

// The item's result code; a missing VALUE is a missing value.
std::string RequiredResult(const XMLElement* meas) {
  const XMLElement* value = ValueOf(meas);
  if (!value) throw AwnNoValueException();
  return Attr(value, "RESULT");
}

// Throws AwnNoValueException both when VALUE is absent and when its RESULT is absent or empty, so
// a plain true or false means that a code was there.
bool RequiredFailed(const XMLElement* meas) { return IsAwnResultFailed(RequiredResult(meas)); }

// Every MEAS child whose OBJECT is one of the items ORs their bits when failed.
struct TItemBits {
  // Only views an array that lives until the end of the calling expression. The tables are
  // therefore written inside the call and must not be stored.
  std::initializer_list<const char*> objects;
  int32_t bits;
};

// A MEAS whose OBJECT is in no item is skipped even without a VALUE, while a listed one must carry
// a result or the reading ends with an exception.
int32_t FailedItems(const XMLElement* section, std::initializer_list<TItemBits> items) {
  int32_t mask = 0;
  for (const XMLElement* meas = section->FirstChildElement("MEAS"); meas;
       meas = meas->NextSiblingElement("MEAS")) {
    for (const TItemBits& item : items) {
      if (IsObject(meas, item.objects)) {
        if (RequiredFailed(meas)) mask |= item.bits;
        // Ends the search of the table, not of the section: the first matching item decides, and a
        // later MEAS with the same OBJECT is still read and ORed in.
        break;
      }
    }
  }
  return mask;
}

// A VALUE-less item is passed over; the bits go onto the AU.
void FailedItemsOntoAU(const XMLElement* parent, std::initializer_list<TItemBits> items, TAU& au) {
  for (const XMLElement* meas = parent->FirstChildElement("MEAS"); meas;
       meas = meas->NextSiblingElement("MEAS")) {
    for (const TItemBits& item : items) {
      if (IsObject(meas, item.objects)) {
        // ValueOf is asked first because RequiredFailed throws without a VALUE. A VALUE that is
        // there but has no RESULT still throws.
        if (ValueOf(meas) && RequiredFailed(meas)) au.SetResultBits(item.bits);
        break;
      }
    }
  }
}

// The defect bits are returned for the caller to store, but the TYPE flag goes straight onto the
// AU and is not reset here.
int32_t ObdControl(const XMLElement* section, TAU& au) {
  if (Attr(section, "TYPE") == "3") au.UsingErsatzverfahren = true;
  int32_t mask = 0;
  for (const XMLElement* child = section->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (Named(child, "SUMMARY")) {
      const XMLElement* meas = child->FirstChildElement("MEAS");
      // Only the first MEAS of the SUMMARY is looked at; when it is another object the SUMMARY
      // adds nothing.
      if (meas && IsObject(meas, {"OBD_CTRL"}) && RequiredFailed(meas)) mask |= rbOBDFailed;
      continue;
    }
    if (!Named(child, "STEP")) continue;
    if (IsObject(child, {"TROUBLE_CODES"})) {
      for (const XMLElement* meas = child->FirstChildElement("MEAS"); meas;
           meas = meas->NextSiblingElement("MEAS")) {
        if (!IsObject(meas, {"COUNT"})) continue;
        if (RequiredFailed(meas)) mask |= rbFaultMemory;
        break;  // only the first count counts
      }
    } else if (IsObject(child, {"PROBE_TEST"})) {
      for (const XMLElement* meas = child->FirstChildElement("MEAS"); meas;
           meas = meas->NextSiblingElement("MEAS")) {
        if (!IsObject(meas, {"VOLT", "CURRENT", "SPEED", "PROBE_SIGNAL", "LAMBDA"})) continue;
        const XMLElement* value = ValueOf(meas);
        if (!value) continue;
        const std::string result = Attr(value, "RESULT");
        // The test for empty comes first because IsAwnResultFailed throws on an empty code; a
        // probe signal without a result is passed over instead.
        if (!result.empty() && IsAwnResultFailed(result)) mask |= rbProbeSignals;
      }
    } else if (IsObject(child, {"READINESS"})) {
      for (const XMLElement* item = child->FirstChildElement(); item; item = item->NextSiblingElement()) {
        if (Named(item, "MEAS") && IsObject(item, {"PERFORMED_TESTS"})) {
          const XMLElement* value = ValueOf(item);
          if (!value) throw AwnNoValueException();
          // Here code "1" sets the bit, not the codes of IsAwnResultFailed. A VALUE without RESULT
          // is passed over, a missing VALUE is not.
          if (HasAttr(value, "RESULT") && Attr(value, "RESULT") == "1") mask |= rbReadiness;
        } else if (Named(item, "SUMMARY")) {
          const XMLElement* meas = item->FirstChildElement("MEAS");
          if (!meas || !IsObject(meas, {"READINESS"})) continue;
          const std::string result = RequiredResult(meas);
          if (result.empty()) throw AwnNoValueException();
          // Code "0" counts as failed here, which it does not in IsAwnResultFailed. As that
          // function is not used, the empty code is refused by hand above.
          if (result == "3" || result == "5" || result == "0") mask |= rbReadiness;
        }
      }
    }
  }
  return mask;
}

// Results take two ways out: the section's own opacity comes back in the mask, while acceleration
// time and everything found in a STEP are set on the AU directly.
int32_t GasBlast(const XMLElement* section, TAU& au) {
  int32_t mask = 0;
  for (const XMLElement* meas = section->FirstChildElement("MEAS"); meas;
       meas = meas->NextSiblingElement("MEAS")) {
    if (IsObject(meas, {"OPACITY"})) {
      if (!RequiredFailed(meas)) continue;
      // ValueOf cannot be null here, since RequiredFailed has already thrown for a missing VALUE.
      // Keep that order.
      const std::string type = Attr(ValueOf(meas), "TYPE");
      if (type == "AVG" || type == "DELTA") mask |= rbOpacity | rbFunctionCheck;
    } else if (IsObject(meas, {"ACCEL_TIME"})) {
      if (ValueOf(meas) && RequiredFailed(meas)) au.SetResultBits(rbAccelerationTime);
    }
  }
  for (const XMLElement* step = section->FirstChildElement("STEP"); step;
       step = step->NextSiblingElement("STEP")) {
    // Inside a STEP a failed OPACITY sets rbOpacity alone, whatever its TYPE; rbFunctionCheck
    // comes only from the loop above.
    FailedItemsOntoAU(step,
                      {{{"IDLE_SPEED"}, rbIdleSpeed},
                       {{"CUTOFF_SPEED"}, rbGovernedSpeed},
                       {{"OPACITY"}, rbOpacity},
                       {{"ACCEL_TIME"}, rbAccelerationTime}},
                      au);
  }
  return mask;
}

}  // namespace

// Every code other than "3" and "5" passes, "0" and unknown ones included; an empty code is an
// error, not a pass.
bool IsAwnResultFailed(const std::string& result) {
  if (result.empty()) throw AwnNoValueException();
  return result == "3" || result == "5";
}

// Picks the reader by OBJECT and returns its defect bits, which ReadResult ORs onto the AU. A
// wrong tag name, a missing or an unknown OBJECT gives 0 without an error. The flag behind
// repairedDefects is only ever raised to 1, so the caller must start it at 0; the pointer itself
// may be null.
int32_t ReadAwnMeasurements(const std::string& expectedName, const tinyxml2::XMLElement* element,
                            TAUInfo* info, int32_t* repairedDefects) {
  if (!element || !info || Name(element) != expectedName) return 0;
  const char* objectText = element->Attribute("OBJECT");
  if (!objectText) return 0;
  const std::string object = objectText;
  TAU& au = info->AU;

  if (object == "REPAIRED_DEFECTS") {
    int32_t mask = 0;
    // Each DEFECT carries an OBJECT like a section, so the same function reads it. The recursion
    // goes no deeper than the elements nest, which the parser limits.
    for (const XMLElement* defect = element->FirstChildElement("DEFECT"); defect;
         defect = defect->NextSiblingElement("DEFECT"))
      mask |= ReadAwnMeasurements("DEFECT", defect, info, repairedDefects);
    // A DEFECT with OBJECT FAST_IDLE whose CO has RESULT "3" yields rbRaisedIdleCO, so the flag
    // becomes 1 and ReadSummary turns an AUResult of 1 into 2.
    if (mask != 0 && repairedDefects) *repairedDefects = 1;
    return mask;
  }
  if (object == "VISUAL_INSPECTION") {
    // The very first child node must be the MEAS; ToElement gives null for a text or a comment,
    // and the section then counts as 0.
    const XMLNode* first = element->FirstChild();
    const XMLElement* meas = first ? first->ToElement() : nullptr;
    if (!meas || !Named(meas, "MEAS") || !IsObject(meas, {"VISUAL_INSPECTION"})) return 0;
    const XMLNode* valueNode = meas->FirstChild();
    const XMLElement* value = valueNode ? valueNode->ToElement() : nullptr;
    if (!value) throw AwnNoValueException();
    // The | binds tighter than the ?:, so a failure sets both bits.
    return IsAwnResultFailed(Attr(value, "RESULT")) ? rbVisualCheck | rbLampVisualCheck : 0;
  }
  if (object == "MIL") {
    // Every lamp item sets rbVisualCheck along with the bit that tells which check failed.
    return FailedItems(element, {{{"MI_VISUAL_INSPECTION"}, rbVisualCheck | rbLampVisualCheck},
                                 {{"MI_STATE"}, rbVisualCheck | rbLampStatus},
                                 {{"MI_CONTROL"}, rbVisualCheck | rbLampActivation}});
  }
  if (object == "CONDITIONING") {
    // SPEED means idle speed in this section; under FAST_IDLE the same name sets
    // rbRaisedIdleSpeed.
    return FailedItems(element, {{{"IGN_POINT"}, rbIgnitionTiming},
                                 {{"DWELL_ANGLE", "DWELL_RATION"}, rbDwellAngle},
                                 {{"IDLE_SPEED", "SPEED"}, rbIdleSpeed},
                                 {{"CUTOFF_SPEED"}, rbGovernedSpeed}});
  }
  if (object == "FAST_IDLE")
    return FailedItems(
        element,
        {{{"SPEED"}, rbRaisedIdleSpeed}, {{"CO"}, rbRaisedIdleCO}, {{"LAMBDA"}, rbRaisedIdleLambda}});
  if (object == "NATURAL_IDLE") return FailedItems(element, {{{"SPEED"}, rbIdleSpeed}, {{"CO"}, rbIdleCO}});
  if (object == "OBD_CTRL") return ObdControl(element, au);
  if (object == "CLOSED_LOOP_CTRL") {
    const XMLElement* summary = element->FirstChildElement("SUMMARY");
    // When a SUMMARY exists only its first MEAS counts, even if the section has a matching one of
    // its own.
    const XMLElement* meas = (summary ? summary : element)->FirstChildElement("MEAS");
    if (meas && IsObject(meas, {"CLOSED_LOOP_CTRL"}) && RequiredFailed(meas)) return rbClosedLoop;
    return 0;
  }
  if (object == "GAS_BLAST") return GasBlast(element, au);
  if (object == "DEFECTS") {
    for (const XMLElement* meas = element->FirstChildElement("MEAS"); meas;
         meas = meas->NextSiblingElement("MEAS")) {
      if (!IsObject(meas, {"REPAIRED_DEFECTS_NO5"})) continue;
      const XMLElement* value = ValueOf(meas);
      // HasAttr lets a VALUE without RESULT pass, but a RESULT written as empty text still throws.
      // A failure here raises the flag only; no defect bit is returned.
      if (value && HasAttr(value, "RESULT") && IsAwnResultFailed(Attr(value, "RESULT")) && repairedDefects)
        *repairedDefects = 1;
    }
    return 0;
  }
  return 0;
}
