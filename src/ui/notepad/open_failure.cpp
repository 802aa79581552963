#include "ui/notepad/open_failure.h"

#include <cerrno>

#include "platform/errors.h"
#include "platform/file_kind.h"
#include "platform/text.h"

namespace ov {

void NamingTheFile(const std::string& path, const std::function<void()>& read) {
  try {
    read();
  } catch (const ENotAFile&) {
    throw;  // names the file and its kind already
  } catch (const EInOutError& e) {
    // The open of a folder succeeds; reading it is what fails.
    if (e.SysErrno() == EISDIR) throw ENotAFile(path, KindWithArticle(FileKind::Folder));
    throw Exception(Shown(path) + ": " + e.Message());
  }
}

}  // namespace ov
