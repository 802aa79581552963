// Application-wide values set at start-up, and font substitutes for the
// Windows font names "MS Sans Serif" and "Arial".
#pragma once

#include <string>

namespace ov {

// The caption of plain messages and error boxes ("Octaview File reader").
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// The help file every help request names.
const std::string& ApplicationHelpFile();
void SetApplicationHelpFile(const std::string& path);

// Maps "MS Sans Serif" and "Arial" onto Liberation Sans. Safe to call
// repeatedly.
void InstallFontSubstitutes();

}  // namespace ov
