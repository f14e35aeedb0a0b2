#pragma once
// SIGTERM, SIGINT and SIGHUP as a request to end the program the ordinary
// way: the handler runs on the main thread from the event loop, never inside
// the signal.
#include <functional>

// Installs handler for the three signals (once per process; a later call
// replaces the handler). Needs the application object.
bool OnTerminationSignal(std::function<void()> handler);
