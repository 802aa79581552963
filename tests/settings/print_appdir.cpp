// Prints AppDir(), SettingsFilePath() and ListingDir(), one a line, so tests
// can see what a copy of a program placed anywhere would use.
#include <cstdio>

#include "settings/appdir.h"

int main() {
  std::printf("%s\n%s\n%s\n", ov::AppDir().c_str(), ov::SettingsFilePath().c_str(), ov::ListingDir().c_str());
  return 0;
}
