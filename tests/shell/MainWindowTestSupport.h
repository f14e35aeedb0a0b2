#pragma once
// The main window shown as the start shows it: the database check that the
// first show starts has given its verdict, and the messages posted then ran.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "MainForm.h"

// The start's jobs have ended (at the start, or after a restore).
inline void AwaitStartJobs(TfrmMain& main) {
  QElapsedTimer waited;
  waited.start();
  while (main.StartJobsRunning() && waited.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_FALSE(main.StartJobsRunning()) << "the start's jobs did not end";
}

inline void ShowAndAwaitStart(TfrmMain& main) {
  main.show();
  QElapsedTimer waited;
  waited.start();
  while (!main.DatabaseChecked() && waited.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(main.DatabaseChecked()) << "no verdict of the database check";
  AwaitStartJobs(main);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}
