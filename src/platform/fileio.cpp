#include "platform/fileio.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/file_kind.h"
#include "platform/read_stream.h"
#include "platform/text.h"

namespace ov {

namespace {

// What a path names, in the words of the refusal; empty for a file, a folder
// (which the open itself refuses) or a block device where one is allowed.
std::string RefusedKind(mode_t mode, bool blockDeviceAllowed) {
  const FileKind kind = KindOfMode(mode);
  if (kind == FileKind::Regular || kind == FileKind::Folder) return std::string();
  if (kind == FileKind::BlockDevice && blockDeviceAllowed) return std::string();
  return KindWithArticle(kind);
}

// Refuses `path` when it names a special file, without opening it: opening
// some devices has effects of its own.
void RefuseSpecialBeforeOpening(const std::string& path, bool blockDeviceAllowed) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;  // the open reports what is wrong
  const std::string kind = RefusedKind(st.st_mode, blockDeviceAllowed);
  if (!kind.empty()) throw ENotAFile(path, kind);
}

// The look before opening can be raced; the open never blocks, and what was
// opened is checked again. Closes `fd` and raises on a refusal. Leaves the
// descriptor blocking again for the reads and writes that follow.
void CheckOpened(UniqueFd& fd, const std::string& path, bool blockDeviceAllowed) {
  struct stat st;
  int err = ::fstat(fd.Get(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  const std::string kind = err != 0 ? std::string() : RefusedKind(st.st_mode, blockDeviceAllowed);
  if (err == 0 && kind.empty()) {
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
  }
  if (err == 0 && kind.empty()) return;
  fd.Reset();
  if (!kind.empty()) throw ENotAFile(path, kind);
  RaiseIoError(err, path);
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
  RefuseSpecialBeforeOpening(path, true);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) RaiseIoError(errno, path);
  CheckOpened(fd, path, true);
  fd_ = std::move(fd);
}

InputFile::~InputFile() = default;

int64_t InputFile::Size() const {
  struct stat st;
  if (::fstat(fd_.Get(), &st) != 0) RaiseIoError(errno, path_);
  return SizeOfOpenFile(fd_.Get(), st, path_);
}

bool InputFile::SizeIsUnknown() const {
  struct stat st;
  if (::fstat(fd_.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size == 0) return true;
  struct statfs fs;
  if (::fstatfs(fd_.Get(), &fs) != 0) return false;
  // The kernel's own file systems, whose files are made as they are read.
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
      return true;
    default:
      return false;
  }
}

void InputFile::CopyToTemporaryFile(int64_t upTo) {
  UniqueFd copy = TemporaryFile();
  std::vector<uint8_t> block(std::size_t{64} << 10);
  for (int64_t left = upTo < 0 ? INT64_MAX : upTo; left > 0;) {
    const std::size_t got =
        ReadSome(fd_.Get(), block.data(), static_cast<std::size_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size()))), path_);
    if (got == 0) break;
    if (const int err = WriteAll(copy.Get(), block.data(), got)) RaiseTemporaryFolderError(err);
    left -= static_cast<int64_t>(got);
  }
  if (::lseek(copy.Get(), 0, SEEK_SET) < 0) RaiseTemporaryFolderError(errno);
  fd_ = std::move(copy);
}

int KernelBlockDeviceSize(int fd, uint64_t* bytes) { return ::ioctl(fd, BLKGETSIZE64, bytes) == 0 ? 0 : errno; }

int64_t SizeOfOpenFile(int fd, const struct stat& st, const std::string& path, BlockDeviceSizer sizer) {
  // A block device's st_size is 0; its capacity comes from the driver.
  if (!S_ISBLK(st.st_mode)) return static_cast<int64_t>(st.st_size);
  uint64_t bytes = 0;
  if (const int err = sizer(fd, &bytes)) RaiseIoError(err, path);
  if (bytes > static_cast<uint64_t>(INT64_MAX)) RaiseIoError(EFBIG, path);
  return static_cast<int64_t>(bytes);
}

void ReadExactly(int fd, uint8_t* into, std::size_t n, const std::string& name) {
  while (n > 0) {
    const ssize_t got = ReadRetrying(fd, into, n);
    if (got < 0) RaiseIoError(errno, name);
    if (got == 0) throw EInOutError(100, 0, name);
    into += got;
    n -= static_cast<std::size_t>(got);
  }
}

void InputFile::SkipTo(int64_t offset) {
  if (::lseek(fd_.Get(), static_cast<off_t>(offset), SEEK_SET) < 0) RaiseIoError(errno, path_);
}

void InputFile::Close() {
  if (const int err = fd_.Close()) RaiseIoError(err, path_);
}

int64_t MeasureFile(const std::string& path) {
  InputFile file(path);
  int64_t size = file.Size();
  file.Close();
  return size;
}

bool NamesSameFile(int fd, const std::string& path) {
  struct stat a, b;
  if (::fstat(fd, &a) != 0 || ::stat(path.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void RefuseStandardOutputAsInput(int inputFd, const std::string& shownName) {
  // Standard output closed: the input took its number, and writing to it
  // fails (EBADF) as to any closed output.
  if (inputFd == STDOUT_FILENO) return;
  struct stat in, out;
  if (::fstat(inputFd, &in) != 0 || ::fstat(STDOUT_FILENO, &out) != 0) return;
  if (S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    throw Exception(Shown(shownName) + ": input file is output file");
  }
}

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void RefuseAsListing(const std::string& path) { RefuseSpecialBeforeOpening(path, false); }

namespace {

// Writes to `owned`, closed with the sink, or else to `standardFd`, which
// stays open.
class DescriptorSink final : public ByteSink {
 public:
  DescriptorSink(std::string path, UniqueFd owned, int standardFd)
      : path_(std::move(path)), owned_(std::move(owned)), fd_(owned_ ? owned_.Get() : standardFd) {}
  void Put(const char* data, std::size_t n) override {
    if (const int err = WriteAll(fd_, data, n)) RaiseIoError(err, path_);
  }
  void Close() override {
    fd_ = -1;
    if (const int err = owned_.Close()) RaiseIoError(err, path_);
  }
  // A listing file ends empty; standard output keeps what it has sent.
  void Discard() noexcept override {
    if (owned_) (void)!::ftruncate(owned_.Get(), 0);
  }

 private:
  std::string path_;
  UniqueFd owned_;
  int fd_;
};

// Processors this process may run on.
int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

// With a second processor, a writer thread copies one 1 MiB buffer into the
// file while the listing fills the next. Measured on a 2-processor machine
// (64 MiB into tmpfs, 11 runs each, alternating), that took 0.92 s against
// 1.14 s from the listing's own thread when the other processor was free,
// and the same (0.99 against 0.98 s) with another process busy on it; timing
// both ways as the listing is written and keeping the faster lost to either
// (1.04 s free, 1.27 s busy). With one processor the thread could only add
// its switches.
constexpr std::size_t kListingBufferBytes = std::size_t{1} << 20;

std::unique_ptr<BufferedWriter> WriterTo(std::string path, UniqueFd owned, int standardFd) {
  return std::make_unique<BufferedWriter>(
      std::make_unique<DescriptorSink>(std::move(path), std::move(owned), standardFd), kListingBufferBytes,
      UsableProcessors() > 1 ? BufferedWriter::Handover::kWriterThread : BufferedWriter::Handover::kCaller);
}

}  // namespace

UniqueFd OpenToWriteInPlace(const std::string& path, bool& created, bool mayCreate) {
  RefuseAsListing(path);
  // Made here, or there before: only a file made here is the caller's to
  // remove again.
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  created = false;
  UniqueFd fd;
  if (mayCreate) {
    fd.Reset(::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666));
    created = static_cast<bool>(fd);
  }
  if (!fd && (!mayCreate || errno == EEXIST)) fd.Reset(::open(path.c_str(), kFlags));
  // A link to a file still to be made: made through the link, and left to
  // stand as the caller's.
  if (!fd && mayCreate && errno == ENOENT) fd.Reset(::open(path.c_str(), kFlags | O_CREAT, 0666));
  if (!fd) {
    const int err = errno;
    // A FIFO without a reader or a socket that appeared since the look.
    if (err == ENXIO) RefuseAsListing(path);
    RaiseIoError(err, path);
  }
  CheckOpened(fd, path, false);
  // An open-file-description lock, so two writers in one process exclude
  // each other too, and it goes with the descriptor's close.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd.Get(), F_OFD_SETLK, &lock) != 0) {
    const int err = errno;
    // A file system without locks still gets its listing.
    if (err != EINVAL && err != ENOLCK && err != EOPNOTSUPP) {
      if (created) ::unlink(path.c_str());
      if (err == EAGAIN || err == EACCES) throw EInOutError(32, 0, path);
      RaiseIoError(err, path);
    }
  }
  return fd;
}

std::unique_ptr<BufferedWriter> CreateOutputFile(const std::string& path) {
  // The listing's name becomes a line of the settings file and is handed to
  // the editor: one with a line break is refused wherever it comes from.
  if (HoldsLineBreak(path)) throw Exception(LineBreakInNameText(path));
  // Not emptied on opening: only once it is known to be a file that no one
  // else is writing.
  bool created = false;
  UniqueFd fd = OpenToWriteInPlace(path, created);
  if (::ftruncate(fd.Get(), 0) != 0) RaiseIoError(errno, path);
  return WriterTo(path, std::move(fd), STDOUT_FILENO);
}

std::unique_ptr<BufferedWriter> NullDeviceOutput(const std::string& path) {
  // Linux's null device is character device 1:3, by any name.
  const auto isNull = [](const struct stat& st) { return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3); };
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !isNull(st)) return nullptr;
  // Nothing to lock or empty there. What was opened is checked again: the
  // name may have changed since the look.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd || ::fstat(fd.Get(), &st) != 0 || !isNull(st)) return nullptr;
  return WriterTo(path, std::move(fd), STDOUT_FILENO);
}

std::unique_ptr<BufferedWriter> StandardOutputFile() { return WriterTo("-", UniqueFd(), STDOUT_FILENO); }

}  // namespace ov
