#pragma once
// File-system paths as objects: a path with its validity, existence tests,
// and the directory kind that is created with its parents, emptied, removed
// and listed. Backslashes in a path reach the system as '/', as the
// program's own paths are written with either.
#include <vector>

#include "Qvstring.h"

namespace qvt {

class QVAbstractFile {
 public:
  explicit QVAbstractFile(QVStringA path);
  virtual ~QVAbstractFile() = default;

  virtual void SetPath(const QVStringA& path);
  virtual bool Exists(const QVStringA& path);
  virtual bool IsDirectory(const QVStringA& path);
  virtual bool Remove(const QVStringA& path) = 0;
  virtual bool Clear(const QVStringA& path) = 0;
  virtual bool Create(const QVStringA& path) = 0;
  virtual void Assign(const QVStringA& path);
  virtual QVStringA GetPath();
  virtual void SetPathSeparator(const QVStringA& separator);
  virtual QVStringA GetPathSeparator();
  virtual void SetDriveSeparator(const QVStringA& separator);
  virtual QVStringA GetDriveSeparator();
  virtual bool IsValid();

  // On the object's own path; false without touching the system when the
  // path is not valid.
  bool Exists();
  bool Create();
  bool Clear();

  // The validity test: drive paths ("D:\x"), network paths ("\\server\x")
  // and POSIX paths, absolute ("/x") or relative to the working folder
  // ("Druck/x", "./x"), with their forbidden characters.
  static bool IsValidPath(const QVStringA& path);

 protected:
  // Shared by every object; "\" and ":" at first.
  static QVStringA& PathSeparator();
  static QVStringA& DriveSeparator();
  // What ends a folder part of path: "/" for a path written with slashes only,
  // else the class-wide separator.
  static QVStringA FolderEnd(const QVStringA& path);

 private:
  QVStringA path_;
  bool valid_ = false;
};

class QVDir : public QVAbstractFile {
 public:
  enum EntryKinds : unsigned { FilesOnly = 1, DirectoriesOnly = 2 };

  explicit QVDir(const QVStringA& path) : QVAbstractFile(path) {}

  void SetPath(const QVStringA& path) override { QVAbstractFile::SetPath(path); }
  // Remove and Clear do nothing (false) when the object's own folder does
  // not exist; otherwise they work on the given path and are true only when
  // everything went: the whole tree (Remove) or everything below the folder
  // (Clear).
  bool Remove(const QVStringA& path) override;
  bool Clear(const QVStringA& path) override;
  // Creates the folder with its missing parents; true when it is a folder
  // afterwards. A drive root ("D:\") is never created.
  bool Create(const QVStringA& path) override;
  using QVAbstractFile::Clear;
  using QVAbstractFile::Create;

  // Appends the names of the folder's entries that match mask ("*" when
  // empty); kinds 0 all, FilesOnly, DirectoriesOnly (wins over FilesOnly).
  // False, with entries unchanged, when the folder cannot be listed.
  bool GetEntries(std::vector<QVStringA>& entries, const QVStringA& mask, unsigned kinds);

 private:
  bool DeleteTree(const QVStringA& path, bool removeFolder);
};

}  // namespace qvt
