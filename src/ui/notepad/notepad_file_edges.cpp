// The Notepad and its file at the edges: a save that was interrupted, and a
// reload that keeps the view.
#include <fcntl.h>

#include <algorithm>

#include "document/text_document.h"
#include "platform/durable_replace.h"
#include "platform/fd.h"
#include "ui/common/dialogs.h"
#include "ui/notepad/disk_guard.h"
#include "ui/notepad/notepad.h"
#include "ui/notepad/text_view.h"
#include "ui_notepad.h"

namespace {

const char kInterruptedSaveQuestion[] =
    "A save of this file was interrupted; open the complete text that was being saved?";

}  // namespace

void NotepadWindow::OpenOfferingInterruptedSave(const std::string& path) {
  const std::string kept = ov::FindInterruptedSave(path);
  if (kept.empty() || dialogs_.MessageDlg(kInterruptedSaveQuestion) != ov::mrYes) {
    Open(path);
    return;
  }
  OpenInterruptedSave(path, kept);
}

void NotepadWindow::OpenInterruptedSave(const std::string& path, const std::string& kept) {
  // The text comes from the kept copy, read through its own descriptor: the
  // save that completes it may remove or reuse that name meanwhile.
  Open(kept);
  path_ = path;
  document_->MarkUnsaved();
  ui_->txtText->SetDocument(document_.get());
  setWindowModified(true);
  // Save writes to `path`: the guard holds that file as it is now, and a
  // save recreates it as it was should it be deleted meanwhile.
  guard_->Holds(path, ov::IdentityOfPath(path));
  attributes_ = {};
  if (const ov::UniqueFd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)}) {
    attributes_ = ov::RecordAttributes(fd.Get());
  }
  ShowTitle();
  CursorMoved();
}

void NotepadWindow::KeepTopLine(int64_t topOffset) {
  ov::TextView* text = ui_->txtText;
  const auto show = [this, text, topOffset, shown = document_->Version()] {
    if (shown != document_->Version()) return;
    text->SetTopLine(document_->LineOf(ov::Offset(std::min(topOffset, document_->Size()))));
  };
  show();
  // Lines still being found may not reach that far yet: once they all are.
  if (!document_->LinesComplete()) {
    auto* once = new QObject(this);
    connect(text, &ov::TextView::linesComplete, once, [show, once] {
      show();
      once->deleteLater();
    });
  }
}
