/*
 * Turns dotted version text into four numbers and back, and ranks versions by them. Parse takes
 * one component from each ReadComponent call, handing the position along, and the helper's
 * exception ends the reading; a failure leaves all four numbers at 0.
 */
#include "Qvversion.h"

#include "Qvexception.h"

namespace qvt {

namespace {

// Reads one number at pos; true when a "." follows. pos moves past that
// character in any case.
bool ReadComponent(const QVStringA& text, QVStringA::size_type& pos, std::uint32_t& component) {
  if (pos >= text.Length()) throw QVException(QVStringA("Invalid"));
  if (text[pos] < '0' || text[pos] > '9') throw QVException(QVStringA("Invalid"));
  const char* start = text.CStr() + pos;
  const char* end = nullptr;
  component = StrToUL(start, &end, 10);
  pos += static_cast<QVStringA::size_type>(end - start);
  const bool dot = pos < text.Length() && text[pos] == '.';
  ++pos;
  return dot;
}

}  // namespace

bool QVVersion::Parse(const QVStringA& text) {
  Clear();
  if (text.IsEmpty()) return false;
  try {
    QVStringA::size_type pos = 0;
    std::uint32_t* components[] = {&major_, &minor_, &release_, &build_};
    for (std::uint32_t* component : components)
      if (!ReadComponent(text, pos, *component)) return true;
  } catch (const QVException&) {
  }
  // A fifth component, or an unreadable one.
  Clear();
  return false;
}

QVStringA QVVersion::ToString(unsigned count) const {
  if (count == 0) count = 1;
  const std::uint32_t components[] = {major_, minor_, release_, build_};
  QVStringA text;
  for (unsigned i = 0; i < count && i < 4; ++i) {
    if (i > 0) text.Append(".");
    text.Append(Int64ToString(components[i]));
  }
  return text;
}

int QVVersion::Compare(const QVVersion& other) const {
  // The class declares its members in another order, so they are lined up here by weight; numbers
  // are compared, so 1.10 ranks above 1.9.
  const std::uint32_t mine[] = {major_, minor_, release_, build_};
  const std::uint32_t theirs[] = {other.major_, other.minor_, other.release_, other.build_};
  for (int i = 0; i < 4; ++i)
    if (mine[i] != theirs[i]) return mine[i] < theirs[i] ? -1 : 1;
  return 0;
}

}  // namespace qvt
