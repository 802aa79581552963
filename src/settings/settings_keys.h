// Every section and key of the settings file, named once for all who read
// or write it.
#pragma once

namespace ov {

// [Files]: the input and the listing the last Process named, each choice's
// first proposal.
inline constexpr char kFilesSection[] = "Files";
inline constexpr char kInputKey[] = "Input";
inline constexpr char kOutputKey[] = "Output";

// [Options]: the editor listings open in, and the listing's encoding
// ("Windows-1252" or "UTF-8", in any letter case; UTF-8 when unset).
inline constexpr char kOptionsSection[] = "Options";
inline constexpr char kEditorKey[] = "Editor";
inline constexpr char kEncodingKey[] = "Encoding";

// [Notepad]: the text's zoom, in font size steps from the listing font
// (a whole number; 0 when unset or unreadable), and byte numbers shown as
// offsets from 0 ("1") or counted from 1 ("0", the default).
inline constexpr char kNotepadSection[] = "Notepad";
inline constexpr char kZoomKey[] = "Zoom";
inline constexpr char kOffsetsFromZeroKey[] = "ByteOffsetsFromZero";

}  // namespace ov
