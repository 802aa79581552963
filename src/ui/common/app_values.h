// Application-wide values set at start-up, and the font substitutes the
// windows were designed with.
#pragma once

#include <string>

namespace ov {

// The caption of plain messages and error boxes ("Octaview File reader").
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// The help file every help request names.
const std::string& ApplicationHelpFile();
void SetApplicationHelpFile(const std::string& path);

// Maps the Windows fonts the windows were designed with onto installed ones
// ("MS Sans Serif" and "Arial" to Liberation Sans). Safe to call repeatedly.
void InstallFontSubstitutes();

}  // namespace ov
