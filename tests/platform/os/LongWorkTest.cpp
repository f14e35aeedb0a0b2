#include "UserInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// What the wait window shows of long work: no share without a total, a
// share below 100 % until the work has ended, and each new step from
// nothing, whatever the step before it had done (a restore's check is said
// after its copy, which counted the same bytes once).
TEST(LongWorkShare, EachStepStartsFromNothing) {
  struct Case {
    const char* name;
    std::uint64_t total;
    std::uint64_t done;
    int percent;
    const char* shown;
  };
  const Case cases[] = {
      {"no total", 0, 5, -1, "Sicherung wird geprüft …"},
      {"nothing done yet", 200, 0, 0, "Sicherung wird geprüft … 0 %"},
      {"a quarter", 200, 50, 25, "Sicherung wird geprüft … 25 %"},
      {"all of it", 200, 200, 99, "Sicherung wird geprüft … 99 %"},
      {"more than the total", 200, 300, 99, "Sicherung wird geprüft … 99 %"},
  };
  TLongWork work;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    work.Say("Sicherung wird gelesen …", 100);
    work.done = 80;
    work.Say("Sicherung wird geprüft …", c.total);
    EXPECT_EQ(work.Percent(), c.total == 0 ? -1 : 0) << "the step before left off at 80";
    work.done += c.done;
    EXPECT_EQ(work.Percent(), c.percent);
    EXPECT_EQ(work.Shown(), c.shown);
  }
}

}  // namespace
