// Error classes of the host platform, with the message texts the user sees.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace ov {

// Base of every error the program reports in its error box.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// File input and output failure, carrying a Windows-style error code: every
// Linux error maps to a code the window has a text for (IoCodeForErrno).
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code, int sysErrno = 0, std::string path = {})
      : Exception(TextFor(code)), code_(code), errno_(sysErrno), path_(std::move(path)) {}
  int ErrorCode() const { return code_; }
  // The Linux errno behind the failure, 0 when there was none (end of file).
  int SysErrno() const { return errno_; }
  // The file that failed, as it was named; empty when unknown. Not part of
  // the message: the window shows the text alone.
  const std::string& Path() const { return path_; }

  static std::string TextFor(int code);

 protected:
  // For a subclass whose message is its own text, naming the file itself.
  struct OwnText {};
  EInOutError(OwnText, int code, std::string message, int sysErrno = 0)
      : Exception(std::move(message)), code_(code), errno_(sysErrno) {}

 private:
  int code_;
  int errno_;
  std::string path_;
};

// A path that names no file to read or write but a FIFO, a socket or a
// device: opening or reading it could block for ever or never end, so it is
// refused before a byte moves. The message names the path and its kind; the
// code is 5, as Windows denies access to such names. The path is shown as
// Shown (platform/text.h) shows it.
class ENotAFile : public EInOutError {
 public:
  ENotAFile(const std::string& path, const std::string& kind);
};

// A fault of the temporary folder, where a stream's bytes wait until they
// are listed: the message names the folder and says where it came from
// (TMPDIR, or /tmp when that is unset), then the system's reason, since
// the fault is the folder's and not the stream's.
class ETemporaryFolder : public EInOutError {
 public:
  ETemporaryFolder(int sysErrno, const std::string& folder, bool fromTmpdir);
};

// The plain message for a name holding CR or LF, which no line of the
// settings file or the listing may take. The name is shown as Shown
// (platform/text.h) shows it.
std::string LineBreakInNameText(const std::string& path);

// A text that is not a number.
class EConvertError : public Exception {
 public:
  explicit EConvertError(const std::string& text)
      : Exception("'" + text + "' is not a valid integer value") {}
};

// A refused operation on a control, e.g. a progress range turned inside out.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
  static EInvalidOperation PropertyOutOfRange(const std::string& className) {
    return EInvalidOperation(className + " property out of range");
  }
};

class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// The text an error box shows: a full stop is added when the message is not
// empty and its last character sorts after '.'.
std::string ErrorBoxText(const std::string& message);

// Windows code for a Linux errno met while opening or using `path`.
// ENOENT becomes 3 (path not found) when the folder part is missing; an
// errno with no Windows counterpart becomes 31 (general failure).
int IoCodeForErrno(int err, const std::string& path);

// Raise EInOutError for errno `err` met on `path`, naming `path`.
[[noreturn]] void RaiseIoError(int err, const std::string& path);

}  // namespace ov
