/*
 * Saves by streaming bytes into ReplaceContents. Normally that is the whole text; for a chosen
 * copy of a text whose file was changed in place, it is the salvage plan's bytes. The note
 * ReplaceContents returns is joined with a sentence naming the lines a cut took.
 */
#include "ui/notepad/save_text.h"

#include <cstdint>

#include "document/text_snapshot.h"
#include "platform/text.h"

namespace ov {

namespace {

std::string Joined(const std::string& a, const std::string& b) {
  // Either note may be empty; a line break goes between two non-empty ones only.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "\n" + b;
}

}  // namespace

std::string GoneLinesText(const TextSnapshot& text, const std::string& copy) {
  const TextSnapshot::Salvage plan = text.PlanSalvage();
  if (plan.gone.empty()) return std::string();
  std::string lines;
  int64_t count = 0;
  for (std::size_t i = 0; i < plan.gone.size(); ++i) {
    // Lines counted from 1: that of the range's first byte, and that of its last byte (second is
    // one past it).
    const int64_t first = text.LineOf(Offset(plan.gone[i].first)).Get() + 1;
    const int64_t last = text.LineOf(Offset(plan.gone[i].second - 1)).Get() + 1;
    // The separators read as a list: for ranges 3 to 5, 7 and 9, a comma before 7 and " and "
    // before 9; that makes a count of 5 lines.
    if (i > 0) lines += i + 1 == plan.gone.size() ? " and " : ", ";
    lines += first == last ? std::to_string(first) : std::to_string(first) + " to " + std::to_string(last);
    count += last - first + 1;
  }
  return std::string(count == 1 ? "Line " : "Lines ") + lines + " of the text " + (count == 1 ? "was" : "were") +
         " no longer in " + Shown(text.Path()) + " (another program cut it), so " + Shown(copy) +
         " holds the rest of the text without " + (count == 1 ? "it." : "them.");
}

std::string SaveText(const TextSnapshot& text, const std::string& path, bool evenIfChanged,
                     const FileAttributes& whenGone) {
  // The salvage path is taken only when the user chose it and the text still reads a file that
  // changed. Otherwise the whole text is streamed, passing the same flag on.
  if (evenIfChanged && text.ReadsOriginal() && text.OriginalChanged()) {
    const TextSnapshot::Salvage plan = text.PlanSalvage();
    const std::string note =
        ReplaceContents(path, static_cast<std::uint64_t>(plan.size),
                        [&](const ContentSink& put) { text.WriteSalvage(plan, put); }, whenGone);
    return Joined(note, GoneLinesText(text, path));
  }
  // Streamed from the text, which may read the very file being replaced:
  // the replace routine touches the file only once it has every byte.
  return ReplaceContents(
      path, static_cast<std::uint64_t>(text.Size()),
      [&](const ContentSink& put) { text.WriteContents(put, evenIfChanged); }, whenGone);
}

}  // namespace ov
