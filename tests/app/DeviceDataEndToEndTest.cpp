// The test devices in the real program on a virtual display, driven by
// keyboard as a user would: "Einstellungen" -> "Gerätedaten", "Neu", name
// and maker typed, OK; then "Wart. bestätigen" on the new device.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "ProgramFolderSupport.h"
#include "Tdbtoolkit_old.h"
#include "VirtualDisplay.h"

namespace {

constexpr auto kDeadline = kDisplayDeadline;

std::string DateText(int year, int month, int day) {
  char text[32];  // room for any int, as the compiler counts
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

class DeviceDataEndToEnd : public ::testing::Test {
 protected:
  DeviceDataEndToEnd() {
    dir = folder.Dir();
    InstallWorkshop(folder);
  }

  std::vector<std::string> Environment() const { return display.ProgramEnvironment(dir); }

  TDBRowList WaitForDevices(const std::function<bool(const TDBRowList&)>& done) {
    return WaitForRows(folder, "SELECT * FROM Devices", done, kDisplayDeadline);
  }

  TestProgramFolder folder;
  std::string dir;
  VirtualDisplay display;
};

TEST_F(DeviceDataEndToEnd, NewDeviceIsListedAndItsMaintenanceConfirmedWithOneClick) {
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int year = local.tm_year + 1900, month = local.tm_mon + 1;
  const std::string today = DateText(year, month, local.tm_mday);
  // Six months on from this month, on its first day.
  const int k = year * 12 + month - 1 + 6;
  const std::string confirmedNext = DateText(k / 12, k % 12 + 1, 1);

  TChildProcess program({VUMO_PROGRAM}, Environment());
  ASSERT_TRUE(program.Started());
  ASSERT_FALSE(display.FocusWindow("VUMO Version 5", program).empty()) << "no main window";
  // "Einstellungen": Personaldaten, Betriebsdaten, Gerätedaten.
  display.Xdotool("key alt+i");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  display.Xdotool("key Down Down Return");
  const std::string list = display.FocusWindow("Gerätedaten", program);
  ASSERT_FALSE(list.empty()) << "no device list";

  display.Xdotool("key alt+n");
  ASSERT_FALSE(display.FocusWindow("Gerätedaten", program, list).empty()) << "no entry dialog";
  // The name has the focus first, then the maker.
  display.Xdotool("type --delay 20 'AMX 5000'");
  display.Xdotool("key Tab");
  display.Xdotool("type --delay 20 Bosch");
  display.Xdotool("key alt+o");

  const TDBRowList entered = WaitForDevices([](const TDBRowList& rows) { return !rows.empty(); });
  ASSERT_EQ(entered.size(), 1u) << "the device was not stored";
  EXPECT_EQ(entered[0].at("DevName"), "AMX 5000");
  EXPECT_EQ(entered[0].at("Manufacturer"), "Bosch");
  EXPECT_EQ(entered[0].at("IntervalService"), "6");
  EXPECT_EQ(entered[0].at("NextService"), today);

  // The list shows the new device in its first row, the current one.
  ASSERT_FALSE(display.FocusWindow("Gerätedaten", program).empty());
  display.Xdotool("key alt+w");
  const TDBRowList confirmed = WaitForDevices(
      [&](const TDBRowList& rows) { return rows.size() == 1 && rows[0].at("NextService") == confirmedNext; });
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0].at("LastService"), today);
  EXPECT_EQ(confirmed[0].at("NextService"), confirmedNext);
  EXPECT_EQ(confirmed[0].at("NextCalibrate"), today) << "the calibration stays";

  display.Xdotool("key Escape");
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDeadline));
  EXPECT_TRUE(program.ExitedWith(0));
}

}  // namespace
