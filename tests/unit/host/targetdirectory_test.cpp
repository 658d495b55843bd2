// Target directories of the copy from a card: reached, made and written through the
// directory held, never through a link, and only plain files opened for writing.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "host/datafile.h"
#include "host/filetime.h"
#include "host/targetdirectory.h"
#include "scratchdirectory.h"

namespace fs = std::filesystem;
using host::TargetDirectory;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file fails each comparison
// with text.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the file or replaces what it holds; the stream ends with the statement, so the text is in
// the file before the next step looks at it.
void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A socket bound at the path, closed again: the name stays, a socket file.
void MakeSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // Strictly less leaves room for the ending null that strcpy adds: a long temporary path fails
  // here instead of running past sun_path.
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Writes the text through a stream the directory opened, and closes it.
void WriteAndClose(std::FILE* file, const std::string& text) {
  ASSERT_NE(file, nullptr);
  // The length goes over as a uint16_t, so a text must stay below 65536 bytes. The result expected
  // is 1 for "a" and for "over" alike: it is not a count of bytes.
  EXPECT_EQ(host::WriteDataBlock(file, text.data(), static_cast<uint16_t>(text.size())), 1);
  host::CloseDataFile(file);
}

// Two directories side by side: target, held as top_, and outside, where links made in the tests
// lead, so that whatever escapes through a link shows up there. top_ is declared after scratch_
// and is therefore destroyed first, before the directory tree is removed.
class TargetDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(scratch_.path() / "target");
    fs::create_directory(scratch_.path() / "outside");
    ASSERT_EQ(TargetDirectory::Top(Target().string(), &top_), TargetDirectory::FOUND);
    ASSERT_TRUE(top_.IsHeld());
  }

  fs::path Target() const { return scratch_.path() / "target"; }
  fs::path Outside() const { return scratch_.path() / "outside"; }

  hosttest::ScratchDirectory scratch_;
  TargetDirectory top_;
};

TEST_F(TargetDirectoryTest, TheTopIsFoundOrMadeAndALinkToItIsFollowed) {
  TargetDirectory made;
  EXPECT_EQ(TargetDirectory::Top((scratch_.path() / "new").string(), &made), TargetDirectory::MADE);
  EXPECT_TRUE(made.IsHeld());
  EXPECT_TRUE(fs::is_directory(scratch_.path() / "new"));
  // The user named the top: a link there leads where he chose.
  fs::create_directory_symlink(Outside(), scratch_.path() / "chosen");
  TargetDirectory chosen;
  EXPECT_EQ(TargetDirectory::Top((scratch_.path() / "chosen").string(), &chosen),
            TargetDirectory::FOUND);
  std::FILE* file = nullptr;
  ASSERT_NE(chosen.CreateNewFile("A.TXT", &file), host::NO_DATA_FILE);
  WriteAndClose(file, "a");
  EXPECT_EQ(Read(Outside() / "A.TXT"), "a");

  // Top makes the last directory of a path, not the ones above it: with "missing" absent, nothing
  // is made and nothing held.
  TargetDirectory none;
  EXPECT_EQ(TargetDirectory::Top((scratch_.path() / "missing" / "new").string(), &none),
            TargetDirectory::NOT_MADE);
  EXPECT_FALSE(none.IsHeld());
  // A file at the top's name is found, but nothing can be made in it.
  Write(scratch_.path() / "plain", "plain");
  TargetDirectory plain;
  EXPECT_EQ(TargetDirectory::Top((scratch_.path() / "plain").string(), &plain),
            TargetDirectory::FOUND);
  EXPECT_FALSE(plain.IsHeld());
  // The variable still has the address of the stream closed above, so the null expected next shows
  // that a failing call clears it.
  EXPECT_EQ(plain.CreateNewFile("A.TXT", &file), host::NO_DATA_FILE);
  EXPECT_EQ(file, nullptr);
}

TEST_F(TargetDirectoryTest, EnteringTellsWhatStandsAtTheNameAndFollowsNoLink) {
  fs::create_directory(Target() / "dir");
  Write(Target() / "file", "file");
  fs::create_directory_symlink(Outside(), Target() / "to-dir");
  fs::create_symlink(Outside() / "never", Target() / "to-nothing");
  ASSERT_EQ(::mkfifo((Target() / "fifo").c_str(), 0600), 0);
  struct EnterCase {
    const char* name;
    TargetDirectory::Reach reach;
    bool held;
  };
  // Reach and held answer different questions: FOUND says that something stands at the name, held
  // that it is a directory which can be worked in. So file and fifo are FOUND but not held, and a
  // link is LINK whether or not it leads anywhere.
  const EnterCase cases[] = {
      {"dir", TargetDirectory::FOUND, true},    {"new", TargetDirectory::MADE, true},
      {"file", TargetDirectory::FOUND, false},  {"fifo", TargetDirectory::FOUND, false},
      {"to-dir", TargetDirectory::LINK, false}, {"to-nothing", TargetDirectory::LINK, false},
  };
  for (const EnterCase& c : cases) {
    TargetDirectory entered;
    EXPECT_EQ(top_.Enter(c.name, &entered), c.reach) << c.name;
    EXPECT_EQ(entered.IsHeld(), c.held) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(Target() / "new"));
  EXPECT_TRUE(fs::is_empty(Outside()));
  EXPECT_FALSE(fs::exists(Outside() / "never"));

  // Inside what is not held nothing is found or made.
  TargetDirectory file;
  // FOUND alone is no leave to go on: a caller has to ask IsHeld, since the calls made below on
  // what is not held fail and leave the file as it was.
  ASSERT_EQ(top_.Enter("file", &file), TargetDirectory::FOUND);
  TargetDirectory below;
  EXPECT_EQ(file.Enter("sub", &below), TargetDirectory::NOT_MADE);
  EXPECT_EQ(file.Holds("sub"), 0);
  std::FILE* stream = nullptr;
  EXPECT_EQ(file.OpenFileForWriting("sub", &stream), host::NO_DATA_FILE);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(Read(Target() / "file"), "file");
}

TEST_F(TargetDirectoryTest, ADirectorySwappedForALinkIsStillTheOneEntered) {
  // The directory is entered, then moved aside, and a link to a directory outside the
  // target takes its name: whatever follows goes into the directory entered.
  TargetDirectory sub;
  ASSERT_EQ(top_.Enter("sub", &sub), TargetDirectory::MADE);
  Write(Target() / "sub" / "OLD.TXT", "old");
  // A rename changes the name, not the directory: sub goes on meaning the directory now called
  // moved, while a path through target/sub will end in outside once the link is made.
  fs::rename(Target() / "sub", Target() / "moved");
  fs::create_directory_symlink(Outside(), Target() / "sub");

  std::FILE* file = nullptr;
  ASSERT_NE(sub.CreateNewFile("NEW.TXT", &file), host::NO_DATA_FILE);
  WriteAndClose(file, "new");
  ASSERT_NE(sub.OpenFileForWriting("OLD.TXT", &file), host::NO_DATA_FILE);
  WriteAndClose(file, "over");
  EXPECT_EQ(sub.Holds("OLD.TXT"), 1);
  TargetDirectory deep;
  EXPECT_EQ(sub.Enter("DEEP", &deep), TargetDirectory::MADE);
  ASSERT_NE(deep.CreateNewFile("C.TXT", &file), host::NO_DATA_FILE);
  WriteAndClose(file, "c");

  EXPECT_TRUE(fs::is_empty(Outside()));
  EXPECT_EQ(Read(Target() / "moved" / "NEW.TXT"), "new");
  EXPECT_EQ(Read(Target() / "moved" / "OLD.TXT"), "over");
  EXPECT_EQ(Read(Target() / "moved" / "DEEP" / "C.TXT"), "c");
  // A link put at the name of the directory's entry is not entered later either.
  TargetDirectory again;
  // The object sub was entered before the swap, but top_ looks the name up anew and meets the
  // link.
  EXPECT_EQ(top_.Enter("sub", &again), TargetDirectory::LINK);
}

TEST_F(TargetDirectoryTest, OnlyAPlainWritableFileIsOpenedForWriting) {
  Write(Target() / "plain", "old contents");
  Write(Target() / "read-only", "kept");
  fs::permissions(Target() / "read-only", fs::perms::owner_read);
  Write(Outside() / "outside", "outside");
  fs::create_symlink(Outside() / "outside", Target() / "to-file");
  fs::create_symlink(Outside() / "never", Target() / "to-nothing");
  fs::create_directory(Target() / "dir");
  ASSERT_EQ(::mkfifo((Target() / "fifo").c_str(), 0600), 0);
  MakeSocket(Target() / "socket");
  // A device needs the right to make one; the same one as the null device.
  const bool device = ::mknod((Target() / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;

  for (const char* name :
       {"read-only", "to-file", "to-nothing", "dir", "fifo", "socket", "device"}) {
    if (std::string(name) == "device" && !device) continue;
    std::FILE* file = reinterpret_cast<std::FILE*>(this);  // must be overwritten
    // A FIFO opened to write would wait for a reader: the call returning is half the test.
    EXPECT_EQ(top_.OpenFileForWriting(name, &file), host::NO_DATA_FILE) << name;
    EXPECT_EQ(file, nullptr) << name;
    EXPECT_EQ(top_.CreateNewFile(name, &file), host::NO_DATA_FILE) << name;
    EXPECT_EQ(file, nullptr) << name;
  }
  // Refusing is not enough: the refused calls must also have left contents, link targets and file
  // kinds as they were.
  EXPECT_EQ(Read(Target() / "read-only"), "kept");
  EXPECT_EQ(Read(Outside() / "outside"), "outside");
  EXPECT_FALSE(fs::exists(Outside() / "never"));
  EXPECT_TRUE(fs::is_fifo(Target() / "fifo"));
  EXPECT_TRUE(fs::is_socket(Target() / "socket"));
  EXPECT_TRUE(fs::is_symlink(Target() / "to-nothing"));
  if (device) {
    EXPECT_TRUE(fs::is_character_file(Target() / "device"));
  } else {
    std::printf("no device made here: that case was not run\n");
  }
  // Holds asks whether something is there, not whether it can be written: a FIFO and a socket
  // count.
  for (const char* name : {"plain", "fifo", "socket", "to-file"})
    EXPECT_EQ(top_.Holds(name), 1) << name;
  EXPECT_EQ(top_.Holds("to-nothing"), 0);  // a link counts as what it leads to
  EXPECT_EQ(top_.Holds("missing"), 0);

  // A plain file is truncated; a missing one is made.
  std::FILE* file = nullptr;
  ASSERT_NE(top_.OpenFileForWriting("plain", &file), host::NO_DATA_FILE);
  // The stream handed out must have O_NONBLOCK clear, so that it blocks as usual; close-on-exec
  // keeps the descriptor from programs the process starts.
  EXPECT_EQ(fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fileno(file), F_GETFD) & FD_CLOEXEC, 0);
  WriteAndClose(file, "new");
  // The text "old contents" is longer than "new": without truncation this would read "new
  // contents".
  EXPECT_EQ(Read(Target() / "plain"), "new");
  ASSERT_NE(top_.OpenFileForWriting("made", &file), host::NO_DATA_FILE);
  WriteAndClose(file, "made");
  EXPECT_EQ(Read(Target() / "made"), "made");
}

TEST_F(TargetDirectoryTest, ADiscardedFileGoesFromTheDirectoryHeld) {
  TargetDirectory sub;
  ASSERT_EQ(top_.Enter("sub", &sub), TargetDirectory::MADE);
  std::FILE* file = nullptr;
  ASSERT_NE(sub.CreateNewFile("A.TXT", &file), host::NO_DATA_FILE);
  fs::rename(Target() / "sub", Target() / "moved");
  fs::create_directory_symlink(Outside(), Target() / "sub");
  // The same file name now stands in outside: a removal by path through target/sub would follow
  // the link and delete this one.
  Write(Outside() / "A.TXT", "outside");
  sub.DiscardCreatedFile(file, "A.TXT");
  EXPECT_TRUE(fs::is_empty(Target() / "moved"));
  EXPECT_EQ(Read(Outside() / "A.TXT"), "outside");
}

TEST_F(TargetDirectoryTest, DetailsGoToTheFileWritten) {
  std::FILE* file = nullptr;
  ASSERT_NE(top_.CreateNewFile("A.TXT", &file), host::NO_DATA_FILE);
  ASSERT_EQ(host::WriteDataBlock(file, "a", 1), 1);
  // The file written is renamed while its stream is open, and its old name becomes a link to
  // another file. Details set by following the name would land on outside; they have to go to the
  // open file to reach moved.
  fs::rename(Target() / "A.TXT", Target() / "moved");
  Write(Outside() / "outside", "outside");
  fs::create_symlink(Outside() / "outside", Target() / "A.TXT");
  // The two dates differ in the month alone: bits 5 to 8 hold 2 in 0x3A42 and 3 in 0x3A62, so
  // 2009-02-02 against 2009-03-02. The time is the same for both, so the date is what tells them
  // apart.
  ASSERT_NE(host::SetHostFileTime((Outside() / "outside").c_str(), 0x3A42, 0x6000), 0);
  const uint16_t date = 0x3A62;  // 2009-03-02
  const uint16_t time = 0x6000;  // 12:00:00
  top_.CloseFileWithDetails(file, "A.TXT", {date, time, 0x01});

  struct stat moved;
  ASSERT_EQ(::stat((Target() / "moved").c_str(), &moved), 0);
  // The third value, 0x01, must clear the write bits of owner, group and others; the owner's bit
  // checked on outside below shows that the link was not followed.
  EXPECT_EQ(moved.st_mode & 0222, 0u);
  uint16_t movedDate = 0;
  uint16_t movedTime = 0;
  ASSERT_NE(host::GetHostFileTime((Target() / "moved").c_str(), &movedDate, &movedTime), 0);
  EXPECT_EQ(movedDate, date);
  EXPECT_EQ(movedTime, time);
  struct stat outside;
  ASSERT_EQ(::stat((Outside() / "outside").c_str(), &outside), 0);
  EXPECT_NE(outside.st_mode & S_IWUSR, 0u);
  uint16_t outsideDate = 0;
  uint16_t outsideTime = 0;
  ASSERT_NE(host::GetHostFileTime((Outside() / "outside").c_str(), &outsideDate, &outsideTime), 0);
  EXPECT_EQ(outsideDate, 0x3A42);
}

}  // namespace
