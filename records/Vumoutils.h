#pragma once
// Small helpers that several windows share: text replacement, the autostart
// entry, array membership and the AU control-number format. The folder picker
// is the dialog service's SelectDirectory; the system proxy is GetSystemProxy
// of platform/net.
#include <string>

// The user's autostart folder, the folder the configuration dialog passes.
constexpr int CSIDL_STARTUP = 7;

// Every occurrence of from replaced by to, left to right, without overlap;
// the inserted text is never searched again, and an empty from replaces
// nothing.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);

// Writes the autostart entry name + ".desktop" into the special folder (only
// CSIDL_STARTUP is known), starting target in target's folder; a present
// entry is replaced. Failures are silent: then no entry is written.
void CreateShellLink(const std::string& target, const std::string& name, int specialFolder);
// Deletes the entry name + ".desktop" in the special folder; a missing entry
// or any other failure is silent.
void DeleteShellLink(const std::string& name, int specialFolder);

// Whether value equals (case-sensitive) one of array[0] to array[lastIndex];
// false for a negative lastIndex, without reading the array.
bool IsInArray(const std::string& value, const std::string array[], int lastIndex);
bool IsInArray(int value, const int array[], int lastIndex);

// The whole text is an AU control number: two capital letters, then 1, 2, 4
// and 1 or 2 digits, separated by "-" ("AB-1-23-4567-8").
bool IsValidControlNumber(const std::string& text);
