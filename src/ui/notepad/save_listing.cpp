#include "ui/notepad/save_listing.h"

#include "document/live_listing.h"
#include "engine/listing_job.h"
#include "platform/errors.h"

namespace ov {

namespace {

// The job's progress into the control: the segments written of all.
class ListingProgress : public ProgressSink {
 public:
  explicit ListingProgress(TaskControl& control) : control_(control) {}
  int64_t GetMin() override { return min_; }
  void SetMin(int64_t value) override { min_ = value; }
  int64_t GetMax() override { return max_; }
  void SetMax(int64_t value) override { max_ = std::max(value, min_); }
  void SetStatus(const std::string&) override {}
  void SetPosition(int64_t value) override { control_.SetProgress(value - min_, max_ - min_); }
  void Repaint() override {}

 private:
  TaskControl& control_;
  int64_t min_ = 0;
  int64_t max_ = 1;
};

}  // namespace

void SaveListing(const LiveListing& shown, const std::string& path, TaskControl& control) {
  // A listing file once begun is no use half written.
  control.SetStoppable(false);
  if (shown.FileChanged()) {
    throw Exception(shown.Path() + " was changed on disk by another program after it was opened, so its "
                    "listing is no longer the one shown. Nothing was written");
  }
  ListingJob job;
  job.inputPath = shown.Path();
  job.listingPath = path;
  job.shownName = shown.Path();
  job.encoding = shown.Encoding();
  ListingProgress progress(control);
  // The bytes shown, though the file grew since: as many as it held then.
  RunListingJob(job, progress, [&](std::optional<int64_t>& limit) {
    limit = shown.ByteCount();
    return true;
  });
}

}  // namespace ov
