// View > Byte Offsets from 0: byte numbers as offsets, as xxd and file
// format documents give them, wherever the Notepad shows one.
#include "document/text_document.h"
#include "platform/errors.h"
#include "settings/inifile.h"
#include "settings/settings_keys.h"
#include "ui/common/reaction.h"
#include "ui/notepad/byte_margin.h"
#include "ui/notepad/notepad.h"
#include "ui/notepad/values_panel.h"
#include "ui_notepad.h"

bool NotepadWindow::ReadOffsetsFromZero() const {
  if (settingsPath_.empty()) return false;
  return ov::TIniFile(settingsPath_).ReadString(ov::kNotepadSection, ov::kOffsetsFromZeroKey, "0") == "1";
}

void NotepadWindow::ApplyOffsetsFromZero(bool fromZero) {
  offsetsFromZero_ = fromZero;
  ui_->mnuOffsetsFromZero->setChecked(fromZero);
  margin_->SetFromZero(fromZero);
  values_->SetFromZero(fromZero);
  // The status bar, the values and the byte search's words anew.
  if (byteSearch_.At() >= 0) {
    if (const auto& place = places_.Of(*document_)) {
      ov::ByteMatch match;
      match.at = byteSearch_.At();
      // The count (when known) stays; only "Match at byte N" names a byte.
      if (!byteSearch_.CountKnown()) byteSearch_.Found(match, ShownByte(place->firstByte));
    }
  }
  ShowByteSearch();
  CursorMoved();
}

void NotepadWindow::SetOffsetsFromZero(bool fromZero) {
  ApplyOffsetsFromZero(fromZero);
  if (settingsPath_.empty()) return;
  ov::RunReaction(dialogs_, [&] {
    ov::TIniFile(settingsPath_).WriteString(ov::kNotepadSection, ov::kOffsetsFromZeroKey, fromZero ? "1" : "0");
  });
}

void NotepadWindow::mnuOffsetsFromZeroClick() { SetOffsetsFromZero(ui_->mnuOffsetsFromZero->isChecked()); }
