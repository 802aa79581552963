// Application-wide values set at start-up.
#pragma once

#include <string>

namespace ov {

// The caption of plain messages and error boxes ("Octaview File reader").
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// The help file every help request names.
const std::string& ApplicationHelpFile();
void SetApplicationHelpFile(const std::string& path);

}  // namespace ov
