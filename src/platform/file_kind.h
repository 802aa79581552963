// What kind of file a path names, in the words every message and dialog uses.
#pragma once

#include <string>
#include <sys/types.h>

namespace ov {

enum class FileKind { Regular, Folder, Fifo, Socket, CharacterDevice, BlockDevice, Other };

FileKind KindOfMode(mode_t mode);

// The kind as a noun: "FIFO (named pipe)", "socket", "character device", ...
// "file" and "folder" for the ordinary two.
std::string KindNoun(FileKind kind);

// The noun with its article, as a refusal says it: "a FIFO (named pipe)".
std::string KindWithArticle(FileKind kind);

// The noun as a column heading shows it, capitalised: "Character device".
std::string KindTitle(FileKind kind);

}  // namespace ov
