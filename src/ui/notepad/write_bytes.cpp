#include "ui/notepad/write_bytes.h"

#include <sys/stat.h>

#include "platform/errors.h"
#include "ui/notepad/listing_text.h"
#include "document/text_snapshot.h"

namespace ov {

namespace {

// The reader's progress into the job's control: Stop is heard while the
// listing is read, and no longer once bytes go out.
class ControlProgress : public ProgressSink {
 public:
  explicit ControlProgress(TaskControl& control) : control_(control) {}
  int64_t GetMin() override { return min_; }
  void SetMin(int64_t value) override { min_ = value; }
  int64_t GetMax() override { return max_; }
  void SetMax(int64_t value) override { max_ = std::max(value, min_); }
  void SetStatus(const std::string& text) override {
    // Reading is the first half of the bar, writing the second.
    writing_ = text != "Reading Listing";
    if (writing_) control_.SetStoppable(false);
  }
  void SetPosition(int64_t value) override {
    if (!writing_) control_.ThrowIfStopped();
    const int64_t span = std::max<int64_t>(1, max_ - min_);
    control_.SetProgress((writing_ ? span : 0) + value - min_, 2 * span);
  }
  void Repaint() override {}

 private:
  TaskControl& control_;
  int64_t min_ = 0;
  int64_t max_ = 1;
  bool writing_ = false;
};

}  // namespace

WrittenBytes WriteBytes(const TextSnapshot& text, const std::string& path, BytesPlacement placement,
                        bool hexAsItIs, TaskControl& control) {
  // The listing's own file would change under the text being read.
  struct stat st;
  const FileIdentity& opened = text.Opened();
  if (!text.Path().empty() && ::stat(path.c_str(), &st) == 0 && st.st_dev == opened.device &&
      st.st_ino == opened.inode) {
    throw Exception(path + " is the listing open here; its bytes go into another file. Nothing was written");
  }
  BytesOutput out;
  out.path = path;
  out.placement = placement;
  ControlProgress progress(control);
  return WriteListingBytes(DocumentListingText(text), text.Size(), out, hexAsItIs, progress);
}

std::string WrittenText(const WrittenBytes& written, const std::string& name) {
  return std::to_string(written.count) + " bytes written to " + name + " at offset " + std::to_string(written.offset);
}

}  // namespace ov
