/*
 * Wraps a POSIX file descriptor as a stream with positioned and sequential access. Open stores the
 * descriptor in an owning pointer whose deleter closes it, so Close, a new Open and destruction
 * release it the same way. Most calls get it through Descriptor(), which throws when no file is
 * open; failures of the system calls are returned as values, with the reason in errno.
 */
#include "Qvstream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileSystem.h"
#include "Qvexception.h"

namespace qvt {

namespace {

size_t Chunk(std::uint32_t count) { return static_cast<size_t>(count); }

// An error becomes 0, so callers cannot tell it from an end of file by the count alone. The cast
// loses nothing, as no more than the 32-bit count is transferred.
std::uint32_t Transferred(ssize_t n) { return n < 0 ? 0 : static_cast<std::uint32_t>(n); }

}  // namespace

void QVFileStream::FileDeleter::operator()(int* fd) const {
  if (!fd) return;
  const int saved = errno;  // a failed open's reason must survive the close
  if (*fd >= 0) ::close(*fd);
  errno = saved;
  delete fd;
}

int QVFileStream::Descriptor() const {
  if (!handle_.Get()) throw QVException(QVStringA("Invalid operation"));
  return *handle_.Get();
}

bool QVFileStream::Open(const QVStringA& path, unsigned flags) {
  int access = O_RDONLY;
  const bool read = flags & (OpenReadWrite | OpenRead);
  const bool write = flags & (OpenReadWrite | OpenWrite);
  if (read && write)
    access = O_RDWR;
  else if (write)
    access = O_WRONLY;
  // Log files lie in folders others may write: a link planted there must
  // not lead the write elsewhere.
  int mode = access | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  // Read-write access creates a missing file, write access alone does not. With OpenCreateNew an
  // entry already there makes the open fail with EEXIST.
  if (flags & OpenReadWrite) mode |= O_CREAT;
  if (flags & OpenCreateNew) mode |= O_CREAT | O_EXCL;
  const int fd = OpenFile(path.CStr(), mode, kFileMode);
  if (fd < 0) {
    // A failed open also closes the file held before.
    handle_ = QVUniquePtr<int, FileDeleter>();
    return false;
  }
  if (flags & OpenSequentialScan) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  int* holder = nullptr;
  try {
    // No owner holds the descriptor yet, so it must be closed by hand if this allocation throws.
    holder = new int(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  handle_ = QVUniquePtr<int, FileDeleter>(holder);
  return true;
}

void QVFileStream::Close() { handle_ = QVUniquePtr<int, FileDeleter>(); }

std::int64_t QVFileStream::Seek(std::int64_t offset, unsigned origin) {
  const int fd = Descriptor();
  int whence;
  switch (origin) {
    case FromBegin:
      whence = SEEK_SET;
      break;
    case FromCurrent:
      whence = SEEK_CUR;
      break;
    case FromEnd:
      whence = SEEK_END;
      break;
    default:
      // An unknown origin leaves the position alone and fails in the same way as lseek.
      errno = EINVAL;
      return -1;
  }
  const off_t position = ::lseek(fd, static_cast<off_t>(offset), whence);
  return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

std::int64_t QVFileStream::GetPosition() { return Seek(0, FromCurrent); }

std::int64_t QVFileStream::GetSize() {
  struct stat st {};
  if (::fstat(Descriptor(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::uint32_t QVFileStream::Read(void* buffer, std::uint32_t count) {
  return Transferred(::read(Descriptor(), buffer, Chunk(count)));
}

std::uint32_t QVFileStream::ReadAt(std::int64_t position, void* buffer, std::uint32_t count) {
  const std::int64_t current = GetPosition();
  const std::uint32_t n =
      Transferred(::pread(Descriptor(), buffer, Chunk(count), static_cast<off_t>(position)));
  Seek(current, FromBegin);
  return n;
}

std::uint32_t QVFileStream::Write(const void* buffer, std::uint32_t count) {
  return Transferred(::write(Descriptor(), buffer, Chunk(count)));
}

// Unlike Write, returns 0 instead of throwing when no file is open, and leaves the file position
// where it was.
std::uint32_t QVFileStream::WriteAt(std::int64_t position, const void* buffer, std::uint32_t count) {
  if (!handle_.Get()) return 0;
  return Transferred(::pwrite(*handle_.Get(), buffer, Chunk(count), static_cast<off_t>(position)));
}

// Compares with the effective user, under whose rights files are created; false when nothing is
// open.
bool QVFileStream::IsOwnRegularFile() const {
  struct stat st {};
  return handle_.Get() && ::fstat(*handle_.Get(), &st) == 0 && S_ISREG(st.st_mode) &&
         st.st_uid == ::geteuid();
}

// The current position becomes the size: at 100, a file of 250 bytes is cut to 100, and one of 40
// is extended with zero bytes.
bool QVFileStream::SetEndOfFile() {
  const int fd = Descriptor();
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  return position >= 0 && ::ftruncate(fd, position) == 0;
}

}  // namespace qvt
