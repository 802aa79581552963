#include "document/text_replace.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/text_snapshot.h"

namespace ov {

namespace {

// The pieces of [begin, end) of `text`, their LFs counted through the
// pass's checkpoints (an unedited file's one piece has no count yet).
void AppendSlice(const TextSnapshot& text, int64_t begin, int64_t end, std::vector<Piece>& out) {
  const PieceTable& table = *text.Table();
  if (begin >= end) return;
  for (std::size_t i = table.PieceAt(begin); i < table.Pieces().size(); ++i) {
    const int64_t s = table.PieceStart(i);
    if (s >= end) break;
    const Piece& p = table.Pieces()[i];
    const int64_t from = std::max(begin, s) - s, to = std::min(end, s + p.length) - s;
    Piece part = p;
    part.start += from;
    part.length = to - from;
    part.newlines = text.PieceNewlinesBefore(p, to) - text.PieceNewlinesBefore(p, from);
    if (!out.empty() && out.back().added == part.added && out.back().start + out.back().length == part.start) {
      out.back().length += part.length;
      out.back().newlines += part.newlines;
    } else {
      out.push_back(std::move(part));
    }
  }
}

}  // namespace

ReplacePlan PlanReplaceAll(const TextSnapshot& text, std::string_view pattern, std::string_view with, bool matchCase,
                           const std::atomic<bool>* stop, const FindProgress& progress) {
  ReplacePlan plan;
  plan.version = text.Version();
  const int64_t size = text.Size();
  const auto n = static_cast<int64_t>(pattern.size());
  if (n == 0) return plan;
  // One block holds the replacement; every replaced match is a piece of it.
  Piece replacement;
  if (!with.empty()) {
    auto block = std::make_shared<AddedBytes>(with);
    replacement.newlines = block->NewlinesIn(0, static_cast<int64_t>(with.size()));
    replacement.added = std::move(block);
    replacement.length = static_cast<int64_t>(with.size());
  }
  FindOptions options;
  options.matchCase = matchCase;
  options.wrap = false;
  std::vector<Piece> pieces;
  int64_t at = 0, touchedFrom = 0, lastEnd = 0;
  for (;;) {
    const FindResult found = FindInRange(text, pattern, options, Offset(at), Offset(size), stop,
                                         [&](int64_t searched, int64_t) {
                                           if (progress) progress(std::min(size, at + searched), size);
                                         });
    if (found.stopped) {
      plan.stopped = true;
      return plan;
    }
    if (!found.found) break;
    const int64_t match = found.at.Get();
    AppendSlice(text, at, match, pieces);
    if (replacement.length > 0) pieces.push_back(replacement);
    if (plan.count == 0) plan.firstAt = match;
    ++plan.count;
    at = match + n;
    // Where the text after stands: offsets shift by the replacement's length.
    lastEnd = at + plan.count * (replacement.length - n);
    if (plan.count == 1) touchedFrom = match;
  }
  if (plan.count == 0) return plan;
  AppendSlice(text, at, size, pieces);
  plan.table = std::make_shared<const PieceTable>(PieceTable::Of(std::move(pieces)));
  // The widest line: the text's own, and those the replacements touched,
  // measured here rather than by the window.
  TextSnapshot::Parts parts = text.PartsFor(plan.table);
  const TextSnapshot after(std::move(parts));
  plan.widest = std::max(text.WidestLine(), after.WidestLineIn(Offset(touchedFrom), Offset(lastEnd)));
  return plan;
}

}  // namespace ov
