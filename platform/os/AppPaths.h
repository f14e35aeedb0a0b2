#pragma once
// Where the program and the user's folders are. Paths are native ('/').
#include <string>
#include <string_view>

// Full path of the running executable (/proc/self/exe); empty when unknown.
std::string GetAppFileName();

// The program folder: $VUMO_APP_DIR when set, else the executable's folder;
// without a trailing separator (the root stays "/").
std::string GetAppDir();

// base + relative, where relative may be written with backslashes as the
// program's paths are ("\\DB\\VUMO.db"): they become '/', and exactly one
// separator joins the two. JoinPath(GetAppDir(), "\\DB\\VUMO.db").
std::string JoinPath(std::string_view base, std::string_view relative);

// folder + "/" + name, the name taken literally as one entry of the folder:
// a backslash in it stays a character. For names from a folder listing.
std::string JoinName(std::string_view folder, std::string_view name);

// Whether a listed name can only ever mean one entry of its folder: not
// empty, no "/", no "\" (which the program's own paths read as a separator)
// and no "..".
bool IsPlainName(std::string_view name);

// The user's home folder: $HOME, else the account's; empty when unknown.
std::string GetHomeDir();

// The user's autostart folder: $XDG_CONFIG_HOME/autostart, else
// ~/.config/autostart. Not created here.
std::string GetAutostartDir();
