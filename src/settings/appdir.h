// Where the program keeps its settings: beside its own executable, or, for an
// installed copy, in the user's own configuration folder.
#pragma once

#include <string>

namespace ov {

// Folder of the running executable (from /proc/self/exe, links resolved),
// always ending in "/". Should the link be unreadable, "./" is returned so
// that settings fall back to the current folder instead of failing.
std::string ExecutableDir();

// Where an installed copy finds its marker, relative to the folder of its
// executable ("../share/octaview/installed" for the usual layout). The build
// derives it from the install layout, so a copy staged under DESTDIR or
// unpacked from a package finds it as well as one in its final place.
extern const char* const kInstalledMarker;

// From the marker's folder back to the executable's ("../../bin").
extern const char* const kMarkerToBinDir;

// True when `exeDir` (ending in "/") holds a program that `cmake --install`
// or the package put there: the marker is a regular file at its place, and
// the way back from it leads to `exeDir` itself. A copy in the build folder
// or one copied elsewhere by hand has no marker there.
bool IsInstalledCopy(const std::string& exeDir);

// The user's own settings folder, ${XDG_CONFIG_HOME:-$HOME/.config}/octaview/,
// ending in "/". Either argument may be null. A relative XDG_CONFIG_HOME is
// ignored, as the XDG base directory rules say; an empty or relative `home`
// counts as none. With no usable folder at all, the result is empty.
std::string UserSettingsDir(const char* xdgConfigHome, const char* home);

// The folder the settings live in, always ending in "/": the user's settings
// folder for an installed copy (HOME, else the password database, gives the
// home folder), the executable's folder for any other copy. Built afresh at
// each call; nothing is cached and nothing is created here: the first write
// of the settings file creates the folder.
std::string AppDir();

// The documents folder that the text of a user-dirs.dirs file names in its
// XDG_DOCUMENTS_DIR line ("$HOME/Path" with `home` put in, or "/Path"),
// without a trailing "/"; the last valid line counts, as when a shell reads
// the file. Empty when no line names one.
std::string DocumentsDirFromUserDirs(const std::string& text, const std::string& home);

// The folder the first listing is proposed in, always ending in "/": for an
// installed copy the user's documents folder (as xdg-user-dir DOCUMENTS
// names it), or the home folder when none is named, it is the home folder
// itself or it is not an existing folder; the executable's folder for any
// other copy, as AppDir(). The settings stay where AppDir() says: a listing
// is the user's to see, not hidden among settings. user-dirs.dirs is read
// only when it is a regular file, so nothing can block.
std::string ListingDir();

// AppDir() + "Octaview.INI"
std::string SettingsFilePath();

}  // namespace ov
