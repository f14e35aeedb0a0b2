#pragma once
// File and folder functions on native paths (build them with JoinPath).
// All report failure by false and never throw.
#include <string>
#include <string_view>
#include <vector>

// A regular file (or a link to one) exists at path.
bool FileExists(const std::string& path);

// A folder (or a link to one) exists at path.
bool DirectoryExists(const std::string& path);

// Creates one folder; false when it exists already or its parent is missing.
bool CreateDir(const std::string& path);

// Copies a file. failIfExists: refuses an existing target. Otherwise an
// existing target is replaced whole (written beside it, then renamed), but a
// read-only target is refused. The copy gets the default file permissions.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);

// Deletes a file (not a folder).
bool DeleteFile(const std::string& path);

// Outcome of MoveFile.
enum class TMoveResult { Moved, TargetExists, Failed };

// Moves or renames a file; never replaces an existing target (TargetExists).
TMoveResult MoveFile(const std::string& from, const std::string& to);

// Moves the file into folder under its own name or, when that is taken, the
// first free "name(1).ext", "name(2).ext" …; the new path goes to movedTo.
bool MoveFileToFreeName(const std::string& from, const std::string& folder, std::string* movedTo = nullptr);

// The file exists but carries no write permission for us (the read-only mark).
bool FileIsReadOnly(const std::string& path);

// One entry of a folder listing.
struct TFindEntry {
  std::string Name;  // without folder
  bool IsDirectory = false;
};

// Entries of folder whose names match mask ('*' any run, '?' one character,
// letters compared without case, "*.*" all), sorted by name without case;
// "." and ".." never. A missing folder gives an empty list.
std::vector<TFindEntry> FindFiles(const std::string& folder, std::string_view mask);

// The matching rule of FindFiles.
bool MatchesMask(std::string_view name, std::string_view mask);
