// Where the program keeps its settings: beside its own executable.
#pragma once

#include <string>

namespace ov {

// Folder of the running executable (from /proc/self/exe), always ending in
// "/". Built afresh at each call; nothing is cached. Should the link be
// unreadable, "./" is returned so that settings fall back to the current
// folder instead of failing.
std::string AppDir();

// AppDir() + "Octaview.INI"
std::string SettingsFilePath();

}  // namespace ov
