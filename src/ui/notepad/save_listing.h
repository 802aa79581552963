// Save Listing As for a live listing: the listing shown, written by the
// listing job octaview-list runs, as a job a worker runs. Free of Qt.
#pragma once

#include <string>

#include "ui/notepad/task_control.h"

namespace ov {

class LiveListing;

// Writes the listing of `shown`'s whole file, in its encoding and naming the
// file as its header does, to `path`. Once begun it runs to its end. Raises
// ov::Exception when the file changed since it was opened (its listing
// would no longer be the one shown), when `path` is that file, or when a
// file fails.
void SaveListing(const LiveListing& shown, const std::string& path, TaskControl& control);

}  // namespace ov
