#include "platform/fileio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"

namespace ov {

InputFile::InputFile(const std::string& path) : path_(path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseIoError(errno, path);
  struct stat st;
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (err != 0) {
    ::close(fd);
    RaiseIoError(err, path);
  }
  fd_ = fd;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t InputFile::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) RaiseIoError(errno, path_);
  return static_cast<int64_t>(st.st_size);
}

void InputFile::ReadExact(uint8_t* buf, std::size_t n) {
  while (n > 0) {
    ssize_t got = ::read(fd_, buf, n);
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseIoError(errno, path_);
    }
    if (got == 0) throw EInOutError(100, 0, path_);
    buf += got;
    n -= static_cast<std::size_t>(got);
  }
}

void InputFile::Close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) RaiseIoError(errno, path_);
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

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

OutputFile::OutputFile(std::string path, int fd, bool owned)
    : path_(std::move(path)), fd_(fd), owned_(owned) {
  // The system copies one buffer while the listing fills the next.
  WriteInBackground();
}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) RaiseIoError(errno, path);
  return std::unique_ptr<OutputFile>(new OutputFile(path, fd, true));
}

std::unique_ptr<OutputFile> OutputFile::StandardOutput() {
  return std::unique_ptr<OutputFile>(new OutputFile("-", STDOUT_FILENO, false));
}

OutputFile::~OutputFile() {
  // Reached without Close only on a failure path: what is buffered is
  // dropped, and the writer lets go of the file before it is closed.
  StopWriting();
  if (owned_ && fd_ >= 0) ::close(fd_);
}

void OutputFile::Sink(const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t put = ::write(fd_, data, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      RaiseIoError(errno, path_);
    }
    data += put;
    n -= static_cast<std::size_t>(put);
  }
}

void OutputFile::Close() {
  Flush();
  StopWriting();
  int fd = fd_;
  fd_ = -1;
  if (owned_ && ::close(fd) != 0) RaiseIoError(errno, path_);
}

}  // namespace ov
