// A save changes what a file holds and nothing else about it: hard links,
// owner, group, mode, ACLs and extended attributes survive, whether the
// routine renames a new file over it or rewrites it in place. The files'
// attributes are read with getfacl and getfattr, which share nothing with
// the code under test.
#include "platform/durable_replace.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/fd.h"
#include "support/as_nobody.h"
#include "support/in_child.h"
#include "support/temp_dir.h"

namespace {

using ov::test::ReadFile;
using ov::test::TempDir;
using ov::test::WriteFile;

// What a shell command prints; "<failed: CMD>" when it does not exit 0, so
// that a missing tool fails the comparison instead of passing it.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "<no popen>";
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  return ::pclose(pipe) == 0 ? out : "<failed: " + command + ">\n" + out;
}

// Everything a save must keep, as the system's own tools show it.
struct Looks {
  ino_t inode = 0;
  nlink_t links = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  std::string acl;         // getfacl
  std::string attributes;  // getfattr, every namespace, ACLs included
};

Looks LooksOf(const std::string& path) {
  Looks l;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    ADD_FAILURE() << "no file " << path;
    return l;
  }
  l.inode = st.st_ino;
  l.links = st.st_nlink;
  l.owner = st.st_uid;
  l.group = st.st_gid;
  l.mode = st.st_mode & 07777;
  l.acl = Shell("getfacl --omit-header --absolute-names '" + path + "'");
  l.attributes = Shell("getfattr --dump --match=- --encoding=hex --absolute-names '" + path + "'");
  // Past the first line, "# file: PATH".
  if (l.attributes.rfind("# file: ", 0) == 0) l.attributes.erase(0, l.attributes.find('\n') + 1);
  return l;
}

void ExpectSameExceptInode(const Looks& after, const Looks& before) {
  EXPECT_EQ(after.links, before.links);
  EXPECT_EQ(after.owner, before.owner);
  EXPECT_EQ(after.group, before.group);
  EXPECT_EQ(after.mode, before.mode) << std::oct << after.mode << " was " << before.mode;
  EXPECT_EQ(after.acl, before.acl);
  EXPECT_EQ(after.attributes, before.attributes);
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes that differ from place to place, so that a piece written at the
// wrong offset shows.
std::string Pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed * 13 + i / 251) % 256);
  return s;
}

// The message of the failure ReplaceContents throws; "" when it did not.
std::string FailureOf(const std::string& path, const std::string& content) {
  try {
    ov::ReplaceContents(path, content);
  } catch (const ov::Exception& e) {
    return e.Message();
  }
  return "";
}

// ---------------------------------------------------------------------------
// What the file is

TEST(DurableReplace, ASaveKeepsWhatTheFileIs) {
  // `prepare` runs with $F the file and $D its folder. A file that can be
  // carried over whole is renamed over (a new inode, so the path is the old
  // file or the new one at every moment); one with a second name is
  // rewritten in place.
  const struct {
    const char* what;
    const char* prepare;
    bool inPlace;
  } cases[] = {
      {"a plain file", "chmod 640 \"$F\"", false},
      {"a hard-linked file", "ln \"$F\" \"$D/other\"", true},
      {"an ACL entry", "chmod 644 \"$F\" && setfacl -m u:1234:rw \"$F\"", false},
      {"a user xattr", "setfattr -n user.origin -v listing \"$F\"", false},
      {"an ACL and an xattr on a hard-linked file",
       "setfacl -m u:1234:rw,g:4321:r \"$F\" && setfattr -n user.origin -v listing \"$F\" && "
       "ln \"$F\" \"$D/other\"",
       true},
      {"set-user-ID and another owner", "chown 1234:4321 \"$F\" && chmod 4754 \"$F\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (geteuid() != 0 && std::strstr(c.prepare, "chown") != nullptr) continue;  // root alone gives files away
    TempDir dir;
    const std::string path = dir / "listing.txt";
    WriteFile(path, Pattern(5000, 1));
    ASSERT_EQ(Shell("F='" + path + "' D='" + dir.Path() + "'; " + c.prepare), "");
    const std::vector<std::string> names = Names(dir.Path());
    const Looks before = LooksOf(path);

    // Longer, then shorter than what the file held.
    for (const std::string& content : {Pattern(9000, 2), Pattern(300, 3)}) {
      const ino_t inode = LooksOf(path).inode;
      ASSERT_EQ(FailureOf(path, content), "");
      EXPECT_EQ(ReadFile(path), content);
      const Looks after = LooksOf(path);
      ExpectSameExceptInode(after, before);
      if (c.inPlace) {
        EXPECT_EQ(after.inode, inode);
        EXPECT_EQ(ReadFile(dir / "other"), content) << "the second name lost the new text";
      } else {
        EXPECT_NE(after.inode, inode) << "rewritten in place, though all could be carried over";
      }
      EXPECT_EQ(Names(dir.Path()), names) << "a temporary file was left behind";
    }
  }
}

TEST(DurableReplace, TheAclsOwnEntriesAndTheGroupsRightsSurvive) {
  // Compared with what setfacl made, not only with itself: the named user
  // keeps rw, the owning group keeps r alone (a file without its ACL would
  // give the group the old mask, rw).
  TempDir dir;
  const std::string path = dir / "listing.txt";
  WriteFile(path, "old\n");
  ASSERT_EQ(Shell("chmod 640 '" + path + "' && setfacl -m u:1234:rw '" + path + "'"), "");
  ASSERT_EQ(FailureOf(path, "new\n"), "");
  EXPECT_EQ(LooksOf(path).acl, "user::rw-\nuser:1234:rw-\ngroup::r--\nmask::rw-\nother::---\n\n");
}

// A folder of nobody's in `dir`, where nobody may make files.
std::string NobodysFolder(const TempDir& dir) {
  const std::string folder = dir / "nobodys";
  EXPECT_EQ(mkdir(folder.c_str(), 0755), 0);
  EXPECT_EQ(chown(folder.c_str(), ov::test::kNobody, ov::test::kNobody), 0);
  return folder;
}

TEST(DurableReplace, AnotherUsersSaveKeepsTheOwner) {
  OV_NEEDS_ROOT();
  // Root's file, writable by its group, in a folder that the saver (nobody)
  // owns: a new file would be nobody's, so it is rewritten in place.
  TempDir dir;
  const std::string folder = NobodysFolder(dir);
  const std::string rootsFile = folder + "/roots.txt";
  WriteFile(rootsFile, "root's text\n");
  ASSERT_EQ(chown(rootsFile.c_str(), 0, ov::test::kNobody), 0);
  ASSERT_EQ(chmod(rootsFile.c_str(), 0664), 0);
  // nobody's own file with an ACL and an xattr: nobody may set both on a new
  // file of its own, so this one is still renamed over.
  const std::string ownFile = folder + "/own.txt";
  WriteFile(ownFile, "nobody's text\n");
  ASSERT_EQ(chown(ownFile.c_str(), ov::test::kNobody, ov::test::kNobody), 0);
  ASSERT_EQ(Shell("setfacl -m u:1234:r '" + ownFile + "' && setfattr -n user.origin -v own '" + ownFile + "'"), "");
  const Looks roots = LooksOf(rootsFile);
  const Looks own = LooksOf(ownFile);

  const std::string result = ov::test::AsNobody([&] {
    return FailureOf(rootsFile, "saved by nobody\n") + "|" + FailureOf(ownFile, "saved by its owner\n");
  });
  ASSERT_EQ(result, "|");
  EXPECT_EQ(ReadFile(rootsFile), "saved by nobody\n");
  EXPECT_EQ(LooksOf(rootsFile).inode, roots.inode);
  ExpectSameExceptInode(LooksOf(rootsFile), roots);
  EXPECT_EQ(ReadFile(ownFile), "saved by its owner\n");
  EXPECT_NE(LooksOf(ownFile).inode, own.inode);
  ExpectSameExceptInode(LooksOf(ownFile), own);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"own.txt", "roots.txt"}));

  // And the other way round: root saving nobody's file leaves it nobody's.
  ASSERT_EQ(FailureOf(ownFile, "saved by root\n"), "");
  ExpectSameExceptInode(LooksOf(ownFile), own);
}

// ---------------------------------------------------------------------------
// What is written

TEST(DurableReplace, InPlaceTheFileHoldsExactlyTheNewContents) {
  // A second name makes every save an in-place one. Whatever the file held
  // (and whatever another program appended to it since it was read), it
  // ends as the new contents, byte for byte.
  const struct {
    std::size_t oldSize, newSize;
  } cases[] = {{100000, 10}, {10, 100000}, {5000, 5000}, {5000, 0}, {0, 3 << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.oldSize) + " -> " + std::to_string(c.newSize));
    TempDir dir;
    const std::string path = dir / "log.txt";
    WriteFile(path, Pattern(c.oldSize, 4));
    ASSERT_EQ(link(path.c_str(), (dir / "other").c_str()), 0);
    ASSERT_EQ(Shell("echo appended by another program >> '" + path + "'"), "");
    const std::string content = Pattern(c.newSize, 5);
    ASSERT_EQ(FailureOf(path, content), "");
    EXPECT_TRUE(ReadFile(path) == content) << "the file is " << ReadFile(path).size() << " bytes";
    EXPECT_TRUE(ReadFile(dir / "other") == content);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"log.txt", "other"}));
  }
}

TEST(DurableReplace, AFileReplacedSinceItWasReadIsTheOneSaved) {
  // `mv incoming f` between the caller's read and its save: the save goes to
  // the file the path names now, and keeps what that file is. The file that
  // was read is left alone.
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "the incoming file has a second name" : "the incoming file has one name");
    TempDir dir;
    const std::string path = dir / "f";
    WriteFile(path, "what was read\n");
    ASSERT_EQ(link(path.c_str(), (dir / "read-earlier").c_str()), 0);
    const std::string incoming = dir / "incoming";
    WriteFile(incoming, "put there by another program\n");
    ASSERT_EQ(Shell("setfattr -n user.origin -v incoming '" + incoming + "'"), "");
    if (linked) {
      ASSERT_EQ(link(incoming.c_str(), (dir / "incoming-link").c_str()), 0);
    }
    const Looks current = LooksOf(incoming);
    ASSERT_EQ(rename(incoming.c_str(), path.c_str()), 0);

    ASSERT_EQ(FailureOf(path, "saved\n"), "");
    EXPECT_EQ(ReadFile(path), "saved\n");
    ExpectSameExceptInode(LooksOf(path), current);
    EXPECT_EQ(ReadFile(dir / "read-earlier"), "what was read\n");
    if (linked) {
      EXPECT_EQ(LooksOf(path).inode, current.inode);
      EXPECT_EQ(ReadFile(dir / "incoming-link"), "saved\n");
    }
  }
}

TEST(DurableReplace, AFileReplacedWhileTheSaveRunsIsLeftAlone) {
  // `mv incoming f` while the new contents are being made: neither the file
  // now at the path nor the one the save began with gets them.
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "rewritten in place" : "renamed over");
    TempDir dir;
    const std::string path = dir / "f";
    WriteFile(path, "what was read\n");
    if (linked) {
      ASSERT_EQ(link(path.c_str(), (dir / "read-earlier").c_str()), 0);
    }
    const ov::UniqueFd kept(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const std::string incoming = dir / "incoming";
    WriteFile(incoming, "put there by another program\n");
    try {
      ov::ReplaceContents(path, 6, [&](const ov::ContentSink& put) {
        put("saved\n", 6);
        ASSERT_EQ(rename(incoming.c_str(), path.c_str()), 0);
      });
      ADD_FAILURE() << "did not fail";
    } catch (const ov::EReplaceFailed& e) {
      EXPECT_EQ(e.Message(), "Unable to save " + path +
                                 ". The file on disk was left as it was: another program replaced it "
                                 "while it was being saved");
    }
    EXPECT_EQ(ReadFile(path), "put there by another program\n");
    char first[64] = {};
    EXPECT_EQ(pread(kept.Get(), first, sizeof first, 0), 14);
    EXPECT_STREQ(first, "what was read\n");
    EXPECT_EQ(Names(dir.Path()), linked ? (std::vector<std::string>{"f", "read-earlier"})
                                        : std::vector<std::string>{"f"});
  }
}

TEST(DurableReplace, AProducerMayReadTheFileBeingReplaced) {
  // The new contents are made from the file itself, read in odd-sized
  // pieces while the save runs: every byte one higher, then a tail. Were
  // the file touched before the producer finished, it would read new bytes.
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "rewritten in place" : "renamed over");
    TempDir dir;
    const std::string path = dir / "listing.txt";
    const std::string old = Pattern(300000, 6);
    WriteFile(path, old);
    if (linked) {
      ASSERT_EQ(link(path.c_str(), (dir / "other").c_str()), 0);
    }
    std::string expected = old;
    for (char& b : expected) b = static_cast<char>(static_cast<unsigned char>(b) + 1);
    expected += "tail";

    const ov::UniqueFd source(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(source);
    ov::ReplaceContents(path, expected.size(), [&](const ov::ContentSink& put) {
      char piece[4097];
      off_t at = 0;
      for (ssize_t n; (n = pread(source.Get(), piece, sizeof piece, at)) > 0; at += n) {
        for (ssize_t i = 0; i < n; ++i) piece[i] = static_cast<char>(static_cast<unsigned char>(piece[i]) + 1);
        put(piece, static_cast<std::size_t>(n));
      }
      put("tail", 4);
    });
    EXPECT_TRUE(ReadFile(path) == expected);
    if (linked) {
      EXPECT_TRUE(ReadFile(dir / "other") == expected);
    }
  }
}

// ---------------------------------------------------------------------------
// Failures

TEST(DurableReplace, AFailingProducerLeavesTheFileAsItWas) {
  const struct {
    const char* what;
    std::uint64_t size;
    ov::ContentProducer produce;
    const char* reason;
  } cases[] = {
      {"it throws", 10, [](const ov::ContentSink&) { throw ov::Exception("the text could not be read"); },
       "the text could not be read"},
      {"it hands over too little", 10, [](const ov::ContentSink& put) { put("12345", 5); },
       "the new contents did not come to the 10 bytes announced"},
      {"it hands over too much", 4, [](const ov::ContentSink& put) { put("12345", 5); },
       "the new contents did not come to the 4 bytes announced"},
      {"it swallows the refusal of too much", 4,
       [](const ov::ContentSink& put) {
         try {
           put("12345", 5);
         } catch (...) {
         }
       },
       "the new contents did not come to the 4 bytes announced"},
      {"it announces more than a file can hold", std::uint64_t{1} << 63,
       [](const ov::ContentSink& put) { put("1", 1); }, "File too large"},
  };
  for (const bool linked : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (linked ? ", hard-linked" : ""));
      TempDir dir;
      const std::string path = dir / "f";
      WriteFile(path, "as it was\n");
      if (linked) {
      ASSERT_EQ(link(path.c_str(), (dir / "other").c_str()), 0);
    }
      const std::vector<std::string> names = Names(dir.Path());
      try {
        ov::ReplaceContents(path, c.size, c.produce);
        ADD_FAILURE() << "did not fail";
      } catch (const ov::EReplaceFailed& e) {
        EXPECT_EQ(e.Message(), "Unable to save " + path + ". The file on disk was left as it was: " + c.reason);
        EXPECT_TRUE(e.FileUntouched());
        EXPECT_EQ(e.KeptCopy(), "");
      }
      EXPECT_EQ(ReadFile(path), "as it was\n");
      EXPECT_EQ(Names(dir.Path()), names);
    }
  }
}

TEST(DurableReplace, WhatIsNoFileIsRefusedWithoutBeingOpened) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string folder = dir / "folder";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  // Opening a FIFO without a reader for writing would block; the alarm of
  // the child ends a hang.
  const ov::test::ChildOutcome outcome = ov::test::InChild([&] { return FailureOf(fifo, "x"); }, 10);
  ASSERT_TRUE(outcome.finished) << outcome.how;
  EXPECT_NE(outcome.result.find("FIFO"), std::string::npos) << outcome.result;
  EXPECT_EQ(FailureOf(folder, "x"), folder + " is not a file");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"fifo", "folder"}));
}

TEST(DurableReplace, AFolderThatTakesNoNewFileIsRewrittenInPlaceAfterARoomCheck) {
  OV_NEEDS_ROOT();
  // nobody may write the file but not its folder: the complete new contents
  // go to $TMPDIR first. On a file system too small for them, the room
  // check fails the save before the file is touched.
  TempDir dir;
  const std::string small = dir / "small";
  ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
    GTEST_SKIP() << "mounting a small tmpfs was refused (" << std::strerror(errno)
                 << "); the full disk cannot be staged here";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount(path.c_str()); }
  } unmount{small};
  const std::string path = small + "/shared.txt";
  WriteFile(path, "as it was\n");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const std::string tmp = dir / "tmp";
  ASSERT_EQ(mkdir(tmp.c_str(), 0777), 0);
  ASSERT_EQ(chmod(tmp.c_str(), 0777), 0);
  const std::string tooLarge(1 << 20, 'x');

  const std::string result = ov::test::AsNobody([&] {
    if (access(small.c_str(), W_OK) == 0) return std::string("<the folder is writable>");
    setenv("TMPDIR", tmp.c_str(), 1);
    return FailureOf(path, tooLarge) + "|" + FailureOf(path, "fits\n");
  });
  EXPECT_EQ(result, "Unable to save " + path +
                        ". The file on disk was left as it was: there is no room on the disk for its "
                        "new contents|");
  EXPECT_EQ(ReadFile(path), "fits\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_TRUE(Names(tmp).empty()) << "a temporary copy was left in $TMPDIR";
  EXPECT_EQ(Names(small), std::vector<std::string>{"shared.txt"});
}

TEST(DurableReplace, AFileTheSaverMayNotWriteIsRefused) {
  OV_NEEDS_ROOT();
  // The folder would let nobody rename over it; its owner's wish stands.
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const std::string path = dir / "f";
  WriteFile(path, "as it was\n");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  const std::string result = ov::test::AsNobody([&] { return FailureOf(path, "new\n"); });
  EXPECT_EQ(result, "Unable to save " + path + ". The file on disk was left as it was: Permission denied");
  EXPECT_EQ(ReadFile(path), "as it was\n");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"f"});
}


// ---------------------------------------------------------------------------
// What a save stopped part-way leaves

// A pid that was a process of ours and is no more.
pid_t GonePid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status;
  waitpid(pid, &status, 0);
  return pid;
}

TEST(DurableReplace, ASaveKilledWhileWritingLeavesNothingBehind) {
  TempDir dir;
  const std::string path = dir / "f";
  WriteFile(path, "as it was\n");
  const std::string piece(1 << 20, 'n');
  const ov::test::ChildOutcome outcome = ov::test::InChild([&] {
    ov::ReplaceContents(path, 3 * piece.size(), [&](const ov::ContentSink& put) {
      put(piece.data(), piece.size());
      put(piece.data(), piece.size());
      raise(SIGKILL);
    });
    return std::string("not killed");
  });
  ASSERT_FALSE(outcome.finished) << outcome.result;
  EXPECT_EQ(ReadFile(path), "as it was\n");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"f"}) << "the killed save's temporary file stayed";
}

// Where no unnamed file can be made, a writer's temporary file has a name
// until it is renamed; one whose writer is gone is cleared by the next
// save, one whose writer lives is its own.
TEST(DurableReplace, TemporariesOfWritersThatAreGoneAreClearedByTheNextSave) {
  TempDir dir;
  const std::string path = dir / "f";
  WriteFile(path, "as it was\n");
  const std::string gone = ".f." + std::to_string(GonePid()) + "-3.tmp";
  const std::string living = ".f." + std::to_string(getpid()) + "-4000.tmp";
  for (const std::string& name : {gone, living, std::string(".g.1-1.tmp"), std::string(".f.tmp"), std::string("f.1-1.tmp")}) {
    WriteFile(dir / name, std::string(1000, 'x'));
  }
  ASSERT_EQ(FailureOf(path, "new\n"), "");
  EXPECT_EQ(ReadFile(path), "new\n");
  std::vector<std::string> left = {".f.tmp", ".g.1-1.tmp", "f", "f.1-1.tmp", living};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Names(dir.Path()), left);
}

// Ends this process at its first pwrite(2) of `fd` at byte `offset`, as a
// kill at that moment would (seccomp): a save stopped part-way, at a point
// no timing decides.
bool KillAtWrite(int fd, std::uint32_t offset) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 0, 5),
      // The low halves of the descriptor and the offset (little-endian).
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(fd), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[3])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, offset, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// An in-place save (the file has a second name) killed part-way: the file
// is half new, half old, and the complete new contents are found under the
// name FindInterruptedSave gives. The next save that completes removes them.
TEST(DurableReplace, AnInPlaceSaveStoppedPartWayIsFoundWhole) {
  TempDir dir;
  const std::string path = dir / "f";
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  const std::string before = Pattern(3 * kPiece, 6);
  const std::string after = Pattern(3 * kPiece, 7);
  WriteFile(path, before);
  ASSERT_EQ(link(path.c_str(), (dir / "other").c_str()), 0);
  ASSERT_EQ(ov::FindInterruptedSave(path), "");
  const ov::test::ChildOutcome outcome = ov::test::InChild([&] {
    // The file is the first descriptor the save opens: the lowest free one.
    const int next = dup(0);
    close(next);
    if (!KillAtWrite(next, kPiece)) return std::string("<no seccomp filter>");
    ov::ReplaceContents(path, after);
    return std::string("not stopped");
  });
  ASSERT_FALSE(outcome.finished) << outcome.result;
  const std::string now = ReadFile(path);
  ASSERT_EQ(now.size(), before.size());
  EXPECT_TRUE(now.compare(0, kPiece, after, 0, kPiece) == 0) << "the first piece is not the new one";
  EXPECT_TRUE(now.compare(kPiece, std::string::npos, before, kPiece) == 0) << "the rest is not the old one";
  const std::string kept = ov::FindInterruptedSave(path);
  ASSERT_EQ(kept, dir / ".f.interrupted-save");
  EXPECT_TRUE(ReadFile(kept) == after) << "the kept copy is not the complete new contents";
  EXPECT_EQ(ov::FindInterruptedSave(dir / "other"), "") << "another name is another file's";

  ASSERT_EQ(FailureOf(path, "done\n"), "");
  EXPECT_EQ(ov::FindInterruptedSave(path), "");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"f", "other"}));
}

// The Notepad records what its file is at open: deleted since, the file
// comes back with that mode, its extended attributes and ACL, not 0666
// less the umask.
TEST(DurableReplace, AFileDeletedSinceItWasRecordedComesBackAsItWas) {
  TempDir dir;
  const std::string path = dir / "notes.txt";
  WriteFile(path, "secret\n");
  ASSERT_EQ(Shell("chmod 640 '" + path + "' && setfacl -m u:1234:r '" + path + "' && setfattr -n user.origin -v notes '" +
                  path + "'"),
            "");
  const Looks before = LooksOf(path);
  ov::FileAttributes recorded;
  {
    const ov::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    recorded = ov::RecordAttributes(fd.Get());
  }
  ASSERT_TRUE(recorded.recorded);
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(ov::ReplaceContents(path, "saved again\n", recorded), "");
  EXPECT_EQ(ReadFile(path), "saved again\n");
  ExpectSameExceptInode(LooksOf(path), before);

  // Nothing recorded: a new file as any.
  ASSERT_EQ(unlink(path.c_str()), 0);
  const mode_t mask = umask(022);
  ASSERT_EQ(FailureOf(path, "new\n"), "");
  umask(mask);
  EXPECT_EQ(LooksOf(path).mode, 0644u);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"notes.txt"});
}

// Writing over a file clears its set-group-ID bit; its owner in its group
// sets it again. An owner outside the group cannot: the save says so
// instead of losing it without a word.
TEST(DurableReplace, ASetGroupIdBitIsKeptOrTheSaveSaysItCouldNotBe) {
  OV_NEEDS_ROOT();
  TempDir dir;
  const std::string folder = NobodysFolder(dir);
  const struct {
    const char* name;
    gid_t group;
    bool second;  // a second name: rewritten in place
    bool kept;
  } cases[] = {
      {"in its group", ov::test::kNobody, false, true},
      {"in its group, in place", ov::test::kNobody, true, true},
      {"outside its group", 0, false, false},
      {"outside its group, in place", 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/tool";
    unlink(path.c_str());
    unlink((folder + "/second").c_str());
    WriteFile(path, "as it was\n");
    ASSERT_EQ(chown(path.c_str(), ov::test::kNobody, c.group), 0);
    ASSERT_EQ(chmod(path.c_str(), 02775), 0);
    if (c.second) {
      ASSERT_EQ(link(path.c_str(), (folder + "/second").c_str()), 0);
    }
    const std::string note = ov::test::AsNobody([&] {
      try {
        return "said: " + ov::ReplaceContents(path, "new\n");
      } catch (const ov::Exception& e) {
        return "failed: " + e.Message();
      }
    });
    EXPECT_EQ(ReadFile(path), "new\n") << note;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, c.group);
    if (c.kept) {
      EXPECT_EQ(st.st_mode & 07777, 02775u);
      EXPECT_EQ(note, "said: ");
    } else {
      EXPECT_EQ(st.st_mode & 07777, 0775u);
      EXPECT_EQ(note,
                "said: Its set-group-ID bit could not be kept: writing over a file clears them, and only its owner "
                "(set-user-ID) or a member of its group (set-group-ID) may set them again.");
    }
    std::vector<std::string> names = {"tool"};
    if (c.second) names.insert(names.begin(), "second");
    EXPECT_EQ(Names(folder), names);
  }
}

// A file mounted over (as a container's /etc/hosts) cannot be renamed over
// (EBUSY): it is written where it stands.
TEST(DurableReplace, AFileMountedOverIsWrittenInPlace) {
  OV_NEEDS_ROOT();
  TempDir dir;
  const std::string source = dir / "hosts.real";
  const std::string path = dir / "hosts";
  WriteFile(source, "127.0.0.1 localhost\n");
  WriteFile(path, "");
  // In a mount namespace of its own, so the bind goes with the child.
  const ov::test::ChildOutcome outcome = ov::test::InChild([&] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return std::string("<cannot bind-mount: ") + std::strerror(errno) + ">";
    }
    const std::string failure = FailureOf(path, "saved\n");
    return failure + "|" + ReadFile(path);
  });
  ASSERT_TRUE(outcome.finished) << outcome.how;
  EXPECT_EQ(outcome.result, "|saved\n");
  EXPECT_EQ(ReadFile(source), "saved\n");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"hosts", "hosts.real"}));
}

}  // namespace
