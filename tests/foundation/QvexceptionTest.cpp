/*
 * Checks that a QVException keeps its message through formatting, throwing, catching by a base and
 * copying. The message is built in the constructor, printf style, and read back with what(). The
 * string class throws the derived types itself.
 */
#include "Qvexception.h"

#include <gtest/gtest.h>

using qvt::QVStringA;

TEST(QVException, MessageIsFormattedPrintfStyle) {
  struct Case {
    const char* name;
    qvt::QVException error;
    const char* expected;
  };
  // Without arguments the text is taken as it is, so the lone percent sign in "100%" is not read
  // as the start of a format.
  const Case cases[] = {
      {"number", qvt::QVException(QVStringA("Failed to write %u bytes!"), 12u), "Failed to write 12 bytes!"},
      {"text", qvt::QVException(QVStringA("Datei %s fehlt"), "VUMO.db"), "Datei VUMO.db fehlt"},
      {"plain", qvt::QVException(QVStringA("Invalid")), "Invalid"},
      {"plain keeps percent", qvt::QVException(QVStringA("100%")), "100%"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.error.what(), c.expected) << c.name;
}

TEST(QVException, ChildrenAreCaughtByTheBase) {
  try {
    throw qvt::QVERangeError(QVStringA("invalid string position"));
  } catch (const qvt::QVException& e) {
    EXPECT_STREQ(e.what(), "invalid string position");
  }
  EXPECT_THROW(QVStringA().ThrowRangeError(), qvt::QVERangeError);
  EXPECT_THROW(QVStringA().ThrowConvertError(), qvt::QVEConvertError);
  EXPECT_THROW(QVStringA().ThrowConvertError(), std::exception);
}

TEST(QVException, CopyKeepsTheMessage) {
  const QVStringA message("invalid argument in string");
  const qvt::QVEConvertError original(message);
  // Both objects are still alive when read, so copying must not take the text away from the
  // original.
  const qvt::QVEConvertError copy(original);
  EXPECT_STREQ(copy.what(), "invalid argument in string");
  EXPECT_STREQ(original.what(), "invalid argument in string");
}
