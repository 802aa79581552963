/*
 * Keeps the application title and help file path in function-local strings, each built on its
 * first use, so a read before any set gives an empty string; also registers Liberation Sans for
 * two Windows font names.
 */
#include "ui/common/app_values.h"

#include <QFont>

namespace ov {

namespace {
std::string& TitleStore() {
  static std::string title;
  return title;
}
std::string& HelpFileStore() {
  static std::string path;
  return path;
}
}  // namespace

const std::string& ApplicationTitle() { return TitleStore(); }
void SetApplicationTitle(const std::string& title) { TitleStore() = title; }
const std::string& ApplicationHelpFile() { return HelpFileStore(); }
void SetApplicationHelpFile(const std::string& path) { HelpFileStore() = path; }

void InstallFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

}  // namespace ov
