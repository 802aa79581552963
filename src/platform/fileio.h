// Files as the program uses them: an input read from its start and a listing
// written through a BufferedWriter. Every failure raises EInOutError with the
// Windows code that matches the Linux error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "platform/buffered_writer.h"
#include "platform/fd.h"

namespace ov {

// Opens take no chance on what a path names: they never block (a FIFO without
// a writer, a terminal, a device), and a FIFO, socket or character device is
// refused with ENotAFile before anything is read, created or emptied.

// Fills `into` with exactly n bytes from descriptor fd; a read error raises
// its code and an input that ends first code 100, both naming `name`.
void ReadExactly(int fd, uint8_t* into, std::size_t n, const std::string& name);

class InputFile {
 public:
  // Opens an existing file or block device for reading only.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The length in bytes; a block device's capacity.
  int64_t Size() const;
  // True when that length says nothing of what the file holds: a file of
  // /proc, sysfs and their kind, which states 0 or a page and is read to
  // its end instead, as cat and cmp read it, and an empty file, which may be
  // one of those elsewhere (a FUSE mount) and reads the same either way.
  bool SizeIsUnknown() const;
  // Fills buf with exactly n bytes; a file that ends first raises code 100.
  void ReadExact(uint8_t* buf, std::size_t n) { ReadExactly(fd_.Get(), buf, n, path_); }
  // Reading goes on from byte `offset` (from 0).
  void SkipTo(int64_t offset);
  void Close();
  int Fd() const { return fd_.Get(); }
  const std::string& Path() const { return path_; }
  // Reads the file to its end, or its first `upTo` bytes when that is not
  // negative, into an unnamed temporary file that takes its place from
  // then on: measured and read as often as needed. For a file whose size is
  // unknown. A fault of the temporary file raises ETemporaryFolder.
  void CopyToTemporaryFile(int64_t upTo);

 private:
  std::string path_;
  UniqueFd fd_;
};

// Asks the kernel for a block device's capacity in bytes (BLKGETSIZE64).
// Returns 0, or an errno.
using BlockDeviceSizer = int (*)(int fd, uint64_t* bytes);
int KernelBlockDeviceSize(int fd, uint64_t* bytes);

// The size of the open `fd` whose status is `st`: st_size for a file, the
// sizer's answer for a block device. Raises for `path` when that fails.
int64_t SizeOfOpenFile(int fd, const struct stat& st, const std::string& path,
                       BlockDeviceSizer sizer = KernelBlockDeviceSize);

// The size in bytes of the file at `path`, opened for reading just for that.
int64_t MeasureFile(const std::string& path);

// True when `path` names the very file open as `fd` (same device and inode,
// through any link). False when `path` does not exist.
bool NamesSameFile(int fd, const std::string& path);

// Raises when standard output is the very regular file open as `inputFd`
// (`>> input` in a shell): written there, the listing would grow the input
// as it is read. `shownName` is the input as messages name it.
void RefuseStandardOutputAsInput(int inputFd, const std::string& shownName);

// True when `path` names an existing file that is not a folder.
bool FileExists(const std::string& path);

// Raises ENotAFile when `path` names what a listing is never written to: a
// FIFO, socket or device. Looks without opening; any other path passes.
void RefuseAsListing(const std::string& path);

// A regular file opened for writing where it stands, created when missing
// (`created` says so) unless `mayCreate` is false (then a missing file raises
// File not found), and never emptied, locked for writing like a listing
// file (a second writer fails with code 32). Only a regular file is taken;
// nothing that names a FIFO, socket or device is opened.
UniqueFd OpenToWriteInPlace(const std::string& path, bool& created, bool mayCreate = true);

// A listing file: created, or emptied when it exists. Only a regular file is
// taken, under a name without a line break. It stays locked for writing
// until closed: a second writer of the same file, in this or another
// process, fails at once with the sharing violation (code 32) and empties
// nothing. Readers are not hindered. Full buffers are written on a writer
// thread while the next one fills; Close closes the file.
std::unique_ptr<BufferedWriter> CreateOutputFile(const std::string& path);
// A writer to the null device when `path` names it (checked again once
// open), else nullptr: a listing thrown away, to see that an input reads.
std::unique_ptr<BufferedWriter> NullDeviceOutput(const std::string& path);
// The process's standard output, written the same way; Close flushes it but
// leaves it open.
std::unique_ptr<BufferedWriter> StandardOutputFile();

}  // namespace ov
