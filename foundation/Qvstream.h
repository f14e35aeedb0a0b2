#pragma once
// Byte streams with 64-bit positions; the file stream works on one file
// descriptor with single read and write calls.
#include <cstdint>

#include "Qvptr.h"
#include "Qvstring.h"
#include "Qvsyserror.h"

namespace qvt {

class QVStream {
 public:
  // Seek origins.
  enum Origin : unsigned { FromBegin = 0, FromCurrent = 1, FromEnd = 2 };

  virtual ~QVStream() = default;
  // The new position, -1 on failure.
  virtual std::int64_t Seek(std::int64_t offset, unsigned origin) = 0;
  virtual std::int64_t GetPosition() = 0;
  virtual std::int64_t GetSize() = 0;
  virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
  virtual std::uint32_t ReadAt(std::int64_t position, void* buffer, std::uint32_t count) = 0;
  virtual std::uint32_t Write(const void* buffer, std::uint32_t count) = 0;
  virtual std::uint32_t WriteAt(std::int64_t position, const void* buffer, std::uint32_t count) = 0;
  virtual bool SetEndOfFile() = 0;
};

class QVFileStream : public QVStream {
 public:
  // Open flags.
  enum : unsigned {
    OpenReadWrite = 0x01,  // read and write; creates a missing file
    OpenRead = 0x02,
    OpenWrite = 0x04,
    // POSIX has no share modes: other programs may always open the file,
    // so the three share bits are accepted and change nothing.
    OpenShareRead = 0x10,
    OpenShareWrite = 0x20,
    OpenShareDelete = 0x40,
    OpenSequentialScan = 0x100,  // read-ahead hint
    // Creates the file and fails when anything stands at the path already.
    OpenCreateNew = 0x200,
  };

  // The descriptor's holder; index 0 stands for "no file open".
  struct FileDeleter {
    void operator()(int* fd) const;
  };

  QVFileStream() = default;
  ~QVFileStream() override = default;

  // False, with no file open, when the file cannot be opened; the reason is
  // GetLastErrorText(). A symbolic link at the path is never followed, an
  // open never waits (a FIFO without reader fails), and a file made here
  // gets kFileMode (FileSystem.h).
  bool Open(const QVStringA& path, unsigned flags);
  void Close();

  // All but WriteAt throw QVException "Invalid operation" while no file is open.
  std::int64_t Seek(std::int64_t offset, unsigned origin) override;
  std::int64_t GetPosition() override;
  std::int64_t GetSize() override;
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::uint32_t ReadAt(std::int64_t position, void* buffer, std::uint32_t count) override;
  std::uint32_t Write(const void* buffer, std::uint32_t count) override;
  // 0 when no file is open.
  std::uint32_t WriteAt(std::int64_t position, const void* buffer, std::uint32_t count) override;
  bool SetEndOfFile() override;
  // The open file is a regular file of the running user.
  bool IsOwnRegularFile() const;

 private:
  int Descriptor() const;

  QVUniquePtr<int, FileDeleter> handle_;
};

}  // namespace qvt
