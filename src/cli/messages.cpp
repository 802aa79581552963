/*
 * Turns octaview-list's failures into one line on standard error and an exit status. ReportFailure
 * rethrows the exception being handled and sorts it by type. It hands each case to Fail, using
 * IoMessage to add a readable reason to bare "I/O error N" texts. A broken pipe instead ends the
 * process by SIGPIPE.
 */
#include "cli/messages.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/text.h"

namespace ov {

const char kStdinName[] = "(standard input)";
const char kStdoutName[] = "(standard output)";

int Fail(const std::string& path, const std::string& message, int status) {
  if (path.empty()) {
    std::fprintf(stderr, "octaview-list: %s\n", message.c_str());
  } else {
    std::fprintf(stderr, "octaview-list: %s: %s\n", Shown(path).c_str(), message.c_str());
  }
  return status;
}

std::string IoMessage(const EInOutError& e, const char* sharing) {
  std::string text = e.Message();
  // Only texts that start with "I/O error " get a reason; any other message is returned unchanged.
  if (text.rfind("I/O error ", 0) != 0) return text;
  std::string reason;
  if (e.SysErrno() != 0) {
    reason = std::strerror(e.SysErrno());
    // strerror's "Permission denied" becomes "(permission denied)" after the code.
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  } else if (e.ErrorCode() == 32) {
    reason = sharing;
  }
  return reason.empty() ? text : text + " (" + reason + ")";
}

int ReportFailure(const std::string& inputName, int status) {
  try {
    // The rethrow needs an active exception, so outside a catch block it ends in std::terminate.
    throw;
  } catch (const EInOutError& e) {
    if (e.SysErrno() == EPIPE) {
      // The reader has gone (e.g. `| head`): end as quietly as cat would.
      std::signal(SIGPIPE, SIG_DFL);
      std::raise(SIGPIPE);
      // Reached only if the raised SIGPIPE does not end the process; 141 is the shell's 128 +
      // SIGPIPE.
      return 141;
    }
    return Fail(e.Path() == "-" ? kStdoutName : e.Path(), IoMessage(e), status);
  } catch (const EOutOfMemory& e) {
    return Fail(inputName, e.Message(), status);
  } catch (const std::bad_alloc&) {
    // A plain bad_alloc gets the same text as EOutOfMemory.
    return Fail(inputName, EOutOfMemory().Message(), status);
  } catch (const Exception& e) {
    return Fail("", e.Message(), status);
  }
}

}  // namespace ov
