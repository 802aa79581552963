// The document driven by the input: a file's bytes, then edits, undo and
// redo, each checked against the same edits on a std::string, with reads of
// lines, columns and characters, a snapshot that must not move, and Find
// against a plain search.
//
// Input: a length byte L, then L bytes of the file (fewer when the input
// ends), then commands of a byte each with their operands.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/text_document.h"
#include "document/text_find.h"
#include "listing/utf8.h"
#include "platform/fd.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "model: %s\n", what);
    std::abort();
  }
}

class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(std::size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The file the document opens, written anew for each input.
const std::string& FilePath() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz-document.XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    return std::string(name);
  }();
  return path;
}

void CheckLines(const ov::TextSource& t, const std::string& model) {
  Check(t.Size() == static_cast<int64_t>(model.size()), "size");
  Check(t.Bytes(ov::Offset(0), t.Size()) == model, "bytes");
  int64_t line = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = model.find('\n', start);
    std::size_t end = lf == std::string::npos ? model.size() : lf;
    if (lf != std::string::npos && end > start && model[end - 1] == '\r') --end;
    Check(t.LineStart(ov::LineNumber(line)) == ov::Offset(static_cast<int64_t>(start)), "line start");
    Check(t.LineTextEnd(ov::LineNumber(line)) == ov::Offset(static_cast<int64_t>(end)), "line text end");
    Check(t.LineOf(ov::Offset(static_cast<int64_t>(start))) == ov::LineNumber(line), "line of its start");
    // Each character's column leads back to it.
    for (ov::Offset at(static_cast<int64_t>(start)); at < ov::Offset(static_cast<int64_t>(end));) {
      const ov::Column column = t.ColumnOf(at);
      Check(t.OffsetOfColumn(ov::LineNumber(line), column) == at, "offset of a column");
      const ov::Offset next = t.NextChar(at);
      Check(next > at && t.PreviousChar(next) == at, "next and previous character");
      at = next;
    }
    if (lf == std::string::npos) break;
    start = lf + 1;
    ++line;
  }
  Check(t.LineCount() == line + 1, "line count");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::string original = in.Bytes(in.Byte());
  {
    const int fd = ::open(FilePath().c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || ov::WriteAll(fd, original.data(), original.size()) != 0) std::abort();
    ::close(fd);
  }
  ov::TextDocument d;
  d.Open(FilePath());
  Check(d.WaitForLines(nullptr), "wait for lines");
  std::string model = original;
  std::vector<std::string> undo{model}, redo;
  // Edits as the view makes them: text valid in the document's encoding,
  // put in and taken out between characters.
  const bool utf8 = d.Encoding() == ov::ListingEncoding::Utf8;
  const auto inside = [&](int64_t at) {
    return utf8 && at > 0 && at < static_cast<int64_t>(model.size()) &&
           ov::IsUtf8Continuation(static_cast<unsigned char>(model[static_cast<std::size_t>(at)]));
  };
  for (int commands = 0; !in.Empty() && commands < 64; ++commands) {
    const auto snapshot = d.Snapshot();
    const std::string was = model;
    const uint8_t op = in.Byte();
    const auto size = static_cast<int64_t>(model.size());
    int64_t at = size ? in.Byte() % (size + 1) : 0;
    while (inside(at)) --at;
    switch (op % 5) {
      case 0: {
        std::string bytes = in.Bytes(in.Byte() % 16);
        // Kept from merging with the edit before, which would undo as one.
        if (bytes.size() <= 4 && bytes.find('\n') == std::string::npos) bytes += '\n';
        if (utf8 && !ov::IsValidUtf8(bytes.data(), bytes.size())) {
          for (char& c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
          }
        }
        d.Insert(ov::Offset(at), bytes, ov::Offset(at));
        model.insert(static_cast<std::size_t>(at), bytes);
        break;
      }
      case 1: {
        int64_t n = std::min<int64_t>(in.Byte() % 32, size - at);
        while (inside(at + n)) ++n;
        d.Erase(ov::Offset(at), n, ov::Offset(at));
        if (at < size) model.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
        break;
      }
      case 2:
        Check(d.Undo().has_value() == (undo.size() > 1), "undo");
        if (undo.size() > 1) {
          redo.push_back(model);
          undo.pop_back();
          model = undo.back();
        }
        break;
      case 3:
        Check(d.Redo().has_value() == !redo.empty(), "redo");
        if (!redo.empty()) {
          model = redo.back();
          redo.pop_back();
          undo.push_back(model);
        }
        break;
      case 4: {
        const std::string pattern = in.Bytes(1 + in.Byte() % 4);
        if (pattern.empty()) continue;  // the input ended
        ov::FindOptions options;
        options.matchCase = true;
        options.backward = (op & 0x80) != 0;
        const ov::FindResult r = ov::FindText(*snapshot, pattern, options, ov::Offset(at));
        // A plain search of the same bytes, with the same wrap.
        std::size_t want = std::string::npos;
        const auto from = static_cast<std::size_t>(at);
        if (!options.backward) {
          want = model.find(pattern, from);
          if (want == std::string::npos) want = model.find(pattern);
        } else {
          want = from == 0 ? std::string::npos : model.rfind(pattern, from - 1);
          if (want == std::string::npos) want = model.rfind(pattern);
        }
        Check(r.found == (want != std::string::npos), "find: found");
        Check(!r.found || r.at == ov::Offset(static_cast<int64_t>(want)), "find: where");
        continue;
      }
    }
    if (op % 5 < 2 && model != was) {
      undo.push_back(model);
      redo.clear();
    }
    Check(snapshot->Bytes(ov::Offset(0), snapshot->Size()) == was, "a snapshot moved");
    CheckLines(d, model);
  }
  return 0;
}
