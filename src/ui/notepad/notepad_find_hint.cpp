// Find tells what it did not search: a text search that found nothing looks
// for the same thing as bytes, and the reverse, and offers that mode.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/text_document.h"
#include "listing/byte_search.h"
#include "ui/common/dialogs.h"
#include "ui/notepad/background_task.h"
#include "ui/notepad/find.h"
#include "ui/notepad/notepad.h"

void NotepadWindow::OfferOtherFindMode(const std::string& text, bool forward) {
  const bool wasBytes = findBytes_;
  const std::string notFound = wasBytes ? "Cannot find the bytes " + text : "Cannot find \"" + text + "\"";
  std::string why;
  const std::optional<std::vector<uint8_t>> pattern = ov::ParseBytePattern(text, why);
  const auto& place = places_.Of(*document_);
  // Bytes need a listing to be read from, and a pattern that reads as bytes.
  if (!wasBytes && (!place || !pattern)) {
    dialogs_.ShowMessage(notFound);
    return;
  }
  auto snapshot = document_->Snapshot();
  const bool matchCase = findMatchCase_;
  std::optional<ov::ListingPlace> listed;
  if (place) listed = *place;
  ov::ByteQuery query;
  if (pattern) query.pattern = *pattern;
  query.count = false;
  // A job of its own on the one runner, the window answering meanwhile. The
  // search itself has ended (operationEnded said so); this only adds words.
  const bool started = task_->Start(
      QStringLiteral("Looking for \"%1\" %2...")
          .arg(QString::fromStdString(text), wasBytes ? QStringLiteral("as text") : QStringLiteral("as bytes")),
      [snapshot, wasBytes, text, matchCase, listed, query](ov::TaskControl& control) {
        if (wasBytes) return ov::SearchText(*snapshot, text, matchCase, 0, control) >= 0;
        return ov::FindBytes(*snapshot, *listed, query, control).at >= 0;
      },
      SameText(),
      [this, wasBytes, notFound, forward, text](bool foundOtherwise) {
        if (!foundOtherwise) {
          dialogs_.ShowMessage(notFound);
          return;
        }
        const std::string question =
            wasBytes ? notFound + ", but the text holds \"" + text + "\".\nLook for it as text?"
                     : notFound + ", but the listed bytes hold it.\nLook for it as bytes?";
        // The user may have asked for another search meanwhile.
        if (dialogs_.MessageDlg(question) != ov::mrYes || findBytes_ != wasBytes || findText_.toStdString() != text) {
          return;
        }
        findBytes_ = !wasBytes;
        FindAgain(forward);
      },
      [this, notFound](std::exception_ptr) { dialogs_.ShowMessage(notFound); });
  if (!started) dialogs_.ShowMessage(notFound);
}
