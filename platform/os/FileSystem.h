#pragma once
// File and folder functions on native paths (build them with JoinPath).
// All report failure by false and never throw.
//
// Every path is reached by one rule, the only way this program opens,
// resolves or creates a file or folder: name by name from the root, each
// name opened through the folder before it without following a link. A
// link is followed only where it stands in a folder that only root or this
// user can change (the installation's own: a mount, another disk, a folder
// the administrator put elsewhere); a link standing where others could have
// put it, anywhere on the path, is refused and nothing is done. What was
// opened is then used through its descriptor alone (openat, renameat,
// unlinkat). The last name of a file is never followed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The mode of every file the program makes, less the umask: its owner and
// its group read and write it, nobody else does (a shared installation's
// data are personal data).
inline constexpr unsigned kFileMode = 0660;

// A regular file (or a link to one) exists at path. Only a look: what it
// says is no way to the file, which is opened by the rule.
bool FileExists(const std::string& path);

// A folder (or a link to one) exists at path; only a look, as FileExists.
bool DirectoryExists(const std::string& path);

// The German line that tells why a path is not used: the link that names
// the folder on its way stands where others could have put it.
std::string PlantedLinkText(const std::string& link);

// False when folder, or a folder above it, stands but we have no right to
// reach its entries (the group's folders for a user outside the group);
// true otherwise, also where nothing stands.
bool MayEnterFolder(const std::string& folder);

// Where the permission bits stop this user on the way to path: the first
// folder above it that may not be entered, else path itself when it stands
// and refuses what access asks (R_OK, W_OK, X_OK, as access() takes them);
// empty when nothing is refused, also where nothing stands.
std::string RefusedByPermissions(const std::string& path, int access);

// What stands at path when it is no regular file itself, in German ("ein
// Ordner", "eine Pipe (FIFO)", "ein Verweis auf \"/x\"", "ein Verweis auf
// \"/x\", wo nichts steht", ...); empty for a regular file and where nothing
// stands.
std::string WhatStandsAt(const std::string& path);

// Creates one folder; false when it exists already or its parent is missing.
bool CreateDir(const std::string& path);

// Copies a file. failIfExists: refuses an existing target. Otherwise an
// existing target is replaced whole (WriteFileWhole), but a read-only target
// is refused. The copy gets kFileMode. copied, when
// given, counts the bytes written so far, for another thread to show the
// progress; once cancelled is set, the copy stops and fails, and nothing of
// it is left under the target's name. A source that is no regular file is
// not even opened for long: a FIFO cannot hold the copy, and a link there
// is not followed.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists,
              std::atomic<std::uint64_t>* copied = nullptr, const std::atomic<bool>* cancelled = nullptr);

// Writes the bytes of the regular file from into the descriptor out; fails
// once cancelled is set.
bool CopyFileInto(const std::string& from, int out, std::atomic<std::uint64_t>* copied = nullptr,
                  const std::atomic<bool>* cancelled = nullptr);

// Writes the whole content of path: write fills a fresh temporary file made
// in path's folder under a random name, created exclusively (never a name in
// use, never through a link) with kFileMode; flushed, it
// is renamed over path. So path holds either its old content or the whole
// new one, a link at path is replaced and not followed, and no other file
// changes. A folder or a read-only file at path is refused. error, when
// given, receives the errno of a failure.
bool WriteFileWhole(const std::string& path, const std::function<bool(int descriptor)>& write,
                    int* error = nullptr);

// Opens the file at path with open(2)'s flags (O_RDONLY, O_CREAT, O_EXCL,
// O_APPEND …): its folder reached by the rule, its last name never followed
// (O_NOFOLLOW and O_CLOEXEC are added). The descriptor, or -1 with errno set
// (ELOOP for a link at the name or one planted on the way).
int OpenFile(const std::string& path, int flags, unsigned mode = kFileMode);

// Writes all bytes to the descriptor, going on after an interruption.
bool WriteAll(int descriptor, std::string_view bytes);

// Writes bytes as the whole content of path (WriteFileWhole).
bool WriteFileReplacing(const std::string& path, std::string_view bytes, int* error = nullptr);

// Whether both paths name the same file or folder: the same file itself
// when both exist (links and other names of it included), else the same
// resolved path (links, "..", doubled separators). False for an empty path.
bool IsSameFile(const std::string& a, const std::string& b);

// Which file stands at path now (its device and number, links followed):
// another file put in its place has another identity, though its name,
// size and time be the same. Empty where nothing stands.
std::string FileIdentity(const std::string& path);

// What a file the program writes for the user is: a backup of the database
// may replace a file of a backup folder, any other output never does.
enum class TOutputKind { Document, Backup };

// A folder whose files only a backup may replace, beside the program
// folder's "Backups" (the configured backup folder). Process-wide.
void AddBackupFolder(const std::string& folder);

// Why a file the user chose for the program to write must not be written,
// in German; empty when it may. Refused: a path whose folder the rule does
// not reach for a link planted on it (PlantedLinkText); anything in the program folder's
// DB (the database, its journal, its lock), also reached through a link or
// as another name of one of its files; anything at path that is no regular
// file (a folder, a device, a pipe, a socket); the program, the files the
// installation lays out beside it (the guide, the licence page, the desktop
// entry) and an existing entry of the program's own folders (Backups, Icons,
// Log, Reports, ZQTAB), also through a link,
// except that a backup may replace a file of a backup folder; and, for any
// other output, an existing file of a backup folder.
std::string RefusedOutputFile(const std::string& path, TOutputKind kind = TOutputKind::Document);

// WriteFileWhole for a file written for the user: refused as
// RefusedOutputFile says, checked again right before the rename, and the
// folder checked is the folder written. refusal, when given, receives the
// reason of a refusal (empty otherwise); error the errno of a failure.
bool WriteOutputFile(const std::string& path, TOutputKind kind,
                     const std::function<bool(int descriptor)>& write, std::string* refusal = nullptr,
                     int* error = nullptr);

// Deletes from folder the temporary files the replacing writes above leave
// when the process dies in them, those older than this process; their
// number.
int RemoveStaleWriteFiles(const std::string& folder);

// Renames from over to, replacing a file there, and makes it durable;
// false for a folder at to or when from is gone.
bool RenameOver(const std::string& from, const std::string& to);

// Deletes a file (not a folder).
bool DeleteFile(const std::string& path);

// Outcome of MoveFile.
enum class TMoveResult { Moved, TargetExists, Failed };

// Moves or renames a file; never replaces an existing target (TargetExists).
TMoveResult MoveFile(const std::string& from, const std::string& to);

// Moves the file into folder under its own name or, when that is taken, the
// first free "name(1).ext", "name(2).ext" …, the name shortened where the
// number would make it too long; the new path goes to movedTo.
bool MoveFileToFreeName(const std::string& from, const std::string& folder, std::string* movedTo = nullptr);

// The file exists but carries no write permission for us (the read-only mark).
bool FileIsReadOnly(const std::string& path);

// One entry of a folder listing.
struct TFindEntry {
  std::string Name;          // without folder
  bool IsDirectory = false;  // a folder or a link to one
  bool IsLink = false;       // a symbolic link, whatever it points to
};

// Entries of folder whose names match mask ('*' any run, '?' one character,
// letters compared without case, "*.*" all), sorted by name without case;
// "." and ".." never. A missing folder gives an empty list.
std::vector<TFindEntry> FindFiles(const std::string& folder, std::string_view mask);

// The matching rule of FindFiles.
bool MatchesMask(std::string_view name, std::string_view mask);

// What an entry is, looked at without following a symbolic link.
enum class TEntryKind { Missing, Regular, Directory, Link, Other };
TEntryKind EntryKind(const std::string& path);

// An entry looked at once, without following a symbolic link: what it is,
// its size and its time of change (size -1 and time 0 where nothing stands).
struct TEntryLook {
  TEntryKind kind = TEntryKind::Missing;
  int64_t size = -1;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  // As SecondsSinceModified.
  double SecondsSinceModified() const;
};
TEntryLook LookAt(const std::string& path);

// The folder a path is in: "." for a bare name, "/" for one in the root.
std::string FolderOf(const std::string& path);

// The last name of a path (the whole of a bare name).
std::string NameOf(const std::string& path);

// Where path leads by the rule, every link on it resolved (its last name's
// too): each one the installation set, standing in a folder that only its
// owner may change (no write for group or others), that owner root or this
// user. Empty when a link stands in a folder others may write (a name a
// member of a shared group could have planted), or nothing stands there.
// For texts that name a place; never to be opened again by that text.
std::string ResolvedThroughOwnLinks(const std::string& path);

// The bytes the user may still write on the file system of folder; -1 when
// it cannot be told.
int64_t FreeSpace(const std::string& folder);

// Makes the entries of a folder (a rename into it) durable.
bool SyncFolder(const std::string& path);

// A folder opened once by the rule; its entries are reached by name
// relative to it (openat, renameat, unlinkat), so a folder renamed or
// replaced by a link meanwhile is not followed: the folder opened stays the
// one worked in. A name is one path component.
class TFolder {
 public:
  // PlantedLink: a link on the way stands where others could have put it.
  enum class EOpen { Opened, Missing, NotFolder, PlantedLink, Failed };

  TFolder() = default;
  ~TFolder();
  TFolder(const TFolder&) = delete;
  TFolder& operator=(const TFolder&) = delete;

  // The folder at path by the rule (a link at its own name too); NotFolder
  // for a file on the way.
  EOpen Open(const std::string& path);
  // The folder name in parent, made first when missing and create is set;
  // NotFolder for a link there (wherever it points) or a file.
  EOpen Open(const TFolder& parent, const std::string& name, bool create);
  // The link the last Open(path) refused (PlantedLink), by the path that
  // names it; for PlantedLinkText.
  const std::string& PlantedLink() const { return planted; }
  void Close();
  bool IsOpen() const { return fd >= 0; }
  int Descriptor() const { return fd; }
  // The path it was opened by, for texts.
  const std::string& Path() const { return path; }
  // Where the opened folder is now, found from the folder itself; empty when
  // it cannot be told.
  std::string PathNow() const;
  // The path of an entry through the held descriptor
  // ("/proc/self/fd/N/name"), for a library that opens files by name (the
  // database engine, which opens the files beside one too): while the
  // folder is open it reaches this folder, whatever stands at its name.
  std::string EntryPath(const std::string& name) const;
  // Device and inode number, as one text: the folder's identity.
  std::string Identity() const;

  // FindFiles on this folder.
  std::vector<TFindEntry> Find(std::string_view mask) const;
  // LookAt on an entry.
  TEntryLook Look(const std::string& name) const;
  // MoveFile from name here to toName in to.
  TMoveResult Move(const std::string& name, const TFolder& to, const std::string& toName) const;
  // MoveFileToFreeName from name here into to.
  bool MoveToFreeName(const std::string& name, const TFolder& to, std::string* movedTo = nullptr) const;
  // Deletes a file (not a folder).
  bool Delete(const std::string& name) const;
  // Makes the folder's entries durable.
  bool Sync() const;
  // Writes bytes as the whole content of name, as WriteFileWhole does:
  // through a fresh temporary file made here, renamed over name, durable.
  bool WriteWhole(const std::string& name, std::string_view bytes) const;

 private:
  int fd = -1;
  std::string path;
  std::string planted;
};

// A folder only this user may enter, made in a folder the whole group
// writes (prefix + six random characters) and held open from then on. Its
// entries are reached through EntryPath, a path through the held descriptor
// ("/proc/self/fd/N/name"): another member who renames the folder or puts a
// link at its name re-points nothing, so what is written, read and deleted
// there is always the program's own.
class TPrivateFolder {
 public:
  TPrivateFolder() = default;
  ~TPrivateFolder();  // Remove
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;

  // False when no such folder could be made, or it is not ours alone.
  bool Make(const std::string& parent, const std::string& prefix);
  bool IsOpen() const { return fd >= 0; }
  // The held folder's entry name (one path component).
  std::string EntryPath(const std::string& name) const;
  // Deletes the folder's files, then the folder, also when another member
  // moved it to another name in parent (a link put in its place goes, not
  // what it names); it is let go in any case.
  void Remove();
  // Deletes from parent the folders of prefix + six characters that a process
  // of this user left when it ended with one made, and such a folder moved to
  // another name (one of ours alone that carries the mark Make puts in it):
  // each entered through its descriptor, never through a link, and only
  // when it is ours. A link under prefix + six characters (a member's, put
  // where ours was) goes too, not what it names.
  static void RemoveLeftovers(const std::string& parent, const std::string& prefix);

 private:
  int parentFd = -1;
  int fd = -1;
  std::string name;
};

// Whether path is an entry of a held folder (TPrivateFolder::EntryPath): it
// must be used as it stands, never resolved to the folder's name.
bool IsHeldFolderPath(const std::string& path);

// A file opened for reading only when it is a regular file: never through a
// symbolic link, and a FIFO, socket or device is not even opened, so nothing
// can block.
class TRegularFile {
 public:
  enum class EOpen { Opened, Missing, NotRegular, Failed };

  TRegularFile() = default;
  ~TRegularFile();
  TRegularFile(const TRegularFile&) = delete;
  TRegularFile& operator=(const TRegularFile&) = delete;

  EOpen Open(const std::string& path);
  EOpen Open(const TFolder& folder, const std::string& name);
  void Close();
  // Size in bytes at the time of opening, or -1.
  int64_t Size() const { return size; }
  // Size and time of change now, as LookAt tells them.
  TEntryLook Look() const;
  // The open file's descriptor, -1 when none is open; it stays the object's.
  int Descriptor() const { return fd; }
  // Reads the whole file; false when it cannot be read or its size is not
  // the one it had when it was opened.
  bool ReadAll(std::string& bytes) const;

 private:
  int fd = -1;
  int64_t size = -1;
};

// Seconds since the last change of the entry's content (negative for a time
// in the future); a large value when it cannot be told.
double SecondsSinceModified(const std::string& path);

// An exclusive lock (flock) on a lock file, held until Release or the end of
// the object; the system ends it with the process, however that ends.
class TFileLock {
 public:
  // NotRegular: a folder, link or other non-regular entry stands at the
  // path; Unopenable: the lock file exists but cannot be opened; Failed: it
  // cannot be created (a folder we may not write) or not be locked.
  enum class ETake { Taken, HeldElsewhere, NotRegular, Unopenable, Failed };

  TFileLock() = default;
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // Creates the file when missing (a link is never followed) and takes the
  // lock without waiting.
  ETake Take(const std::string& path);
  ETake Take(const TFolder& folder, const std::string& name);
  bool Held() const { return fd >= 0; }
  // Replaces the lock file's content: a note for a process that finds the
  // lock held. Only while held.
  bool WriteNote(std::string_view note);
  // The note in the lock file at path; empty when there is none.
  static std::string ReadNote(const std::string& path);
  void Release();

 private:
  int fd = -1;
};
