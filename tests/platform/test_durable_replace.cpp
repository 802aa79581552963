// A save changes what a file holds and nothing else about it: hard links,
// owner, group, mode, ACLs and extended attributes survive, whether the
// routine renames a new file over it or rewrites it in place. The files'
// attributes are read with getfacl and getfattr, which share nothing with
// the code under test.
#include "platform/durable_replace.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

TEST(DurableReplace, AnotherUsersSaveKeepsTheOwner) {
  OV_NEEDS_ROOT();
  // Root's file, writable by its group, in a folder that the saver (nobody)
  // owns: a new file would be nobody's, so it is rewritten in place.
  TempDir dir;
  const std::string folder = dir / "nobodys";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(chown(folder.c_str(), ov::test::kNobody, ov::test::kNobody), 0);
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

}  // namespace
