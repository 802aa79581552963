// How octaview-list reports what went wrong: one line on standard error,
// naming the file that failed as it was given.
#pragma once

#include <string>

#include "platform/errors.h"

namespace ov {

// How the header and the messages name a hyphen.
extern const char kStdinName[];
extern const char kStdoutName[];

// "octaview-list: PATH: MESSAGE" (no PATH when empty); returns `status`.
int Fail(const std::string& path, const std::string& message, int status = 1);

// The window's text for an I/O error, with a reason after the codes that
// say nothing to a Unix user ("I/O error 32"); `sharing` is the reason for
// the sharing violation, which depends on what was being written.
std::string IoMessage(const EInOutError& e,
                      const char* sharing = "the listing is the input file, or another program is writing it");

// Reports the exception being handled (call it inside a catch block) and
// returns `status`; a closed pipe on standard output ends the program
// quietly, killed by SIGPIPE as cat would be. `inputName` is the file an
// out-of-memory failure is put down to.
int ReportFailure(const std::string& inputName, int status);

}  // namespace ov
