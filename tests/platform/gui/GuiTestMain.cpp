// Test entry of every window test: widgets run offscreen unless the caller
// chose a platform, under the program's application object and font.
#include "Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  VumoApplication app(argc, argv);
  SetApplicationFont();
  return RUN_ALL_TESTS();
}
