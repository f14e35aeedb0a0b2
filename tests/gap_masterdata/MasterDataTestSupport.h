#pragma once
// What the master data window tests share: a fresh program folder with its
// configuration loaded, the main window's date settings, a fixed today and
// the dialog responder; helpers that read the stored rows back.
#include "DateTime.h"
#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "FormatSettings.h"
#include "Tdbtoolkit_old.h"
#include "platform/gui/WindowTestSupport.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class MasterDataTest : public ::testing::Test {
 protected:
  MasterDataTest() : dates('-', "yyyy/mm/dd") {
    folder.LoadConfiguration();
    SetToday(2025, 3, 14);
  }
  ~MasterDataTest() override { SetClock({}); }

  static void SetToday(int year, int month, int day) {
    const TDateTime today = EncodeDate(year, month, day);
    SetClock([today] { return today; });
  }

  static TDBRowList Rows(const std::string& sql) {
    TDBRowList rows;
    TDBToolkit().Select(sql, rows);
    return rows;
  }
  static void Exec(const std::string& sql) { ASSERT_TRUE(TDBToolkit().Exec(sql)) << sql; }

  // The texts of the boxes shown so far.
  std::vector<std::string> BoxTexts() const { return ::BoxTexts(responder); }

  TestProgramFolder folder;
  TDateFormatScope dates;
  TDialogResponder responder;
};
