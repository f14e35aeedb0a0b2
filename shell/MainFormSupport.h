#pragma once
// Reading the configuration map from the main window's units.
#include <string>

// The key's value in the configuration map, the empty text when the map
// lacks it (the map itself is left as it is).
std::string ConfigValueOrEmpty(const std::string& key);
