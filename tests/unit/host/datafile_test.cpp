// The data-file routines and the page allocator of the host layer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/datafile.h"
#include "host/fileattributes.h"
#include "host/filetime.h"
#include "host/pages.h"

namespace {

// Exercises opening, reading, writing, measuring and closing data files, the variants that also
// carry date, time and attributes, and the page allocator. Each file test works in a fresh
// temporary directory, where Write, Read and direct system calls prepare and inspect files
// independently of the routines under test. A stream kept in file_ is closed by TearDown, so a
// test that closes it itself must set file_ back to null. The Pages test needs no files and stands
// apart from the fixture.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "datafile-test-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, which takes a modifiable buffer with a
    // terminating zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name.data();
  }
  void TearDown() override {
    // Comes before the directory is removed, and also runs after a failed assertion has cut a test
    // short.
    if (file_ != nullptr) host::CloseDataFile(file_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // Opens the file anew, so it sees only what has reached the file and nothing still held in a
  // stream's buffer. A missing file reads as an empty string.
  std::string Read(const std::string& name) const {
    std::ifstream file(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  std::string dir_;
  std::FILE* file_ = nullptr;
};

TEST_F(DataFileTest, FileExistsForFilesAndDirectoriesOnly) {
  Write("data.bin", "x");
  std::filesystem::create_directory(Path("sub"));
  EXPECT_EQ(host::FileExists(Path("data.bin").c_str()), 1);
  EXPECT_EQ(host::FileExists(Path("sub").c_str()), 1);
  EXPECT_EQ(host::FileExists(Path("missing.bin").c_str()), 0);
  EXPECT_EQ(host::FileExists(Path("missing/data.bin").c_str()), 0);
}

// The third argument receives the stream, while the return value is its descriptor cut to 16 bits.
// A second argument of 1 opens for writing and empties an existing file.
TEST_F(DataFileTest, OpenForWritingTruncatesAndGivesTheDescriptor) {
  Write("data.bin", "old contents");
  const uint16_t descriptor = host::OpenDataFile(Path("data.bin").c_str(), 1, &file_);
  ASSERT_NE(file_, nullptr);
  EXPECT_EQ(descriptor, static_cast<uint16_t>(fileno(file_)));
  EXPECT_EQ(host::GetDataFileLength(file_), 0u);
  EXPECT_EQ(Read("data.bin"), "");
}

TEST_F(DataFileTest, OpenForReadingLeavesTheFileAlone) {
  Write("data.bin", "kept");
  ASSERT_NE(host::OpenDataFile(Path("data.bin").c_str(), 0, &file_), host::NO_DATA_FILE);
  char buffer[4];
  EXPECT_EQ(host::ReadDataBlock(file_, buffer, 4), 1);
  EXPECT_EQ(std::string(buffer, 4), "kept");
  EXPECT_EQ(host::WriteDataBlock(file_, "new!", 4), 0);  // a read stream takes no data
  host::CloseDataFile(file_);
  // Keeps TearDown from closing the stream a second time.
  file_ = nullptr;
  EXPECT_EQ(Read("data.bin"), "kept");
}

TEST_F(DataFileTest, FailedOpensGiveNoStream) {
  std::filesystem::create_directory(Path("sub"));
  struct OpenCase {
    const char* name;
    uint16_t forWriting;
  };
  const OpenCase cases[] = {
      {"missing.bin", 0},     // nothing to read
      {"nodir/data.bin", 1},  // no directory to create it in
      {"sub", 0},             // a directory is no data file, in either direction
      {"sub", 1},
  };
  for (const OpenCase& c : cases) {
    // A non-null pointer that is never used as a stream; it shows that a failed open stores null
    // instead of leaving the caller's variable alone.
    std::FILE* file = reinterpret_cast<std::FILE*>(&file_);  // must be overwritten
    EXPECT_EQ(host::OpenDataFile(Path(c.name).c_str(), c.forWriting, &file), host::NO_DATA_FILE)
        << c.name << " " << c.forWriting;
    EXPECT_EQ(file, nullptr) << c.name;
  }
  // The attempt to open the directory for writing must not have replaced or removed it.
  EXPECT_TRUE(std::filesystem::is_directory(Path("sub")));
}

TEST_F(DataFileTest, LengthOfPlainFilesOnly) {
  Write("data.bin", std::string(1234, 'a'));
  ASSERT_NE(host::OpenDataFile(Path("data.bin").c_str(), 0, &file_), host::NO_DATA_FILE);
  EXPECT_EQ(host::GetDataFileLength(file_), 1234u);
  host::CloseDataFile(file_);
  file_ = nullptr;

  // A device or a pipe has no length to tell.
  std::FILE* device = nullptr;
  // The open itself succeeds, so the unknown length below comes from the kind of file and not from
  // a failed open.
  ASSERT_NE(host::OpenDataFile("/dev/null", 0, &device), host::NO_DATA_FILE);
  EXPECT_EQ(host::GetDataFileLength(device), host::UNKNOWN_FILE_LENGTH);
  host::CloseDataFile(device);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // fdopen hands the read end to the stream, so closing the stream closes it. The write end is
  // still a plain descriptor and is closed by hand.
  std::FILE* pipeStream = fdopen(ends[0], "rb");
  EXPECT_EQ(host::GetDataFileLength(pipeStream), host::UNKNOWN_FILE_LENGTH);
  host::CloseDataFile(pipeStream);
  close(ends[1]);
  EXPECT_EQ(host::GetDataFileLength(nullptr), host::UNKNOWN_FILE_LENGTH);
}

TEST_F(DataFileTest, AFifoWithoutWriterOpensAtOnceAndHasNoLength) {
  // A copy of a host tree meets one among its files: it must not wait for a writer.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  // An ordinary blocking open for reading would wait here for a writer, so a mistake shows as a
  // hanging test and not as a failed check.
  ASSERT_NE(host::OpenDataFile(Path("fifo").c_str(), 0, &file_), host::NO_DATA_FILE);
  EXPECT_EQ(host::GetDataFileLength(file_), host::UNKNOWN_FILE_LENGTH);
}

TEST_F(DataFileTest, AReadOnlyFileIsNeverOpenedForWriting) {
  // Also for the superuser, whom the permissions alone would not stop.
  Write("kept.bin", "old");
  ASSERT_EQ(chmod(Path("kept.bin").c_str(), 0444), 0);
  EXPECT_EQ(host::OpenDataFile(Path("kept.bin").c_str(), 1, &file_), host::NO_DATA_FILE);
  // The old contents show that the refusal came before any truncation.
  EXPECT_EQ(Read("kept.bin"), "old");
  // Only writing is refused; the same file still opens for reading.
  ASSERT_NE(host::OpenDataFile(Path("kept.bin").c_str(), 0, &file_), host::NO_DATA_FILE);
}

TEST_F(DataFileTest, AFreeNameIsMadeAtOnceUnbufferedAndClosedOnExec) {
  // A name that holds nothing is made in one step; the stream writes straight through,
  // and the descriptor does not reach a program the run starts.
  std::FILE* file = reinterpret_cast<std::FILE*>(&file_);  // must be overwritten
  EXPECT_EQ(host::OpenDataFile(Path("nodir/new.bin").c_str(), 1, &file), host::NO_DATA_FILE);
  EXPECT_EQ(file, nullptr);
  const uint16_t descriptor = host::OpenDataFile(Path("new.bin").c_str(), 1, &file_);
  ASSERT_NE(descriptor, host::NO_DATA_FILE);
  EXPECT_EQ(descriptor, static_cast<uint16_t>(fileno(file_)));
  EXPECT_EQ(Read("new.bin"), "");
  EXPECT_EQ(host::WriteDataBlock(file_, "abc", 3), 1);
  EXPECT_EQ(Read("new.bin"), "abc");  // no stream buffer holds it back
  // The flag makes the system close the descriptor when a child process executes another program.
  EXPECT_NE(fcntl(fileno(file_), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(DataFileTest, LengthsThatDoNotFit32BitsCannotBeTold) {
  struct LengthCase {
    uint64_t length;
    uint32_t expected;
  };
  // 0xFFFFFFFE is the largest length that can be told. 0xFFFFFFFF would fit in 32 bits but is
  // already reported as unknown.
  const LengthCase cases[] = {
      {0xFFFFFFFEull, 0xFFFFFFFEu},
      {0xFFFFFFFFull, host::UNKNOWN_FILE_LENGTH},
      {0x100000010ull, host::UNKNOWN_FILE_LENGTH},  // not its low 32 bits, 16
  };
  for (const LengthCase& c : cases) {
    // Empties the file left by the previous row before it is extended again.
    Write("sparse.bin", "");
    std::filesystem::resize_file(Path("sparse.bin"), c.length);  // sparse: no disk used
    std::FILE* file = nullptr;
    ASSERT_NE(host::OpenDataFile(Path("sparse.bin").c_str(), 0, &file), host::NO_DATA_FILE);
    EXPECT_EQ(host::GetDataFileLength(file), c.expected) << c.length;
    host::CloseDataFile(file);
  }
}

// The result is 1 or 0, not a byte count. Of ten bytes the first block takes six; the second asks
// for six, finds four and counts as failed.
TEST_F(DataFileTest, BlocksCountOnlyWhenWhollyMoved) {
  Write("data.bin", "0123456789");
  ASSERT_NE(host::OpenDataFile(Path("data.bin").c_str(), 0, &file_), host::NO_DATA_FILE);
  char buffer[16];
  EXPECT_EQ(host::ReadDataBlock(file_, buffer, 6), 1);
  EXPECT_EQ(host::ReadDataBlock(file_, buffer, 6), 0);  // only 4 were left
  EXPECT_EQ(host::ReadDataBlock(nullptr, buffer, 1), 0);
  EXPECT_EQ(host::WriteDataBlock(nullptr, buffer, 1), 0);
}

TEST_F(DataFileTest, WrittenBlocksReachTheFileAtOnce) {
  ASSERT_NE(host::OpenDataFile(Path("out.bin").c_str(), 1, &file_), host::NO_DATA_FILE);
  EXPECT_EQ(host::WriteDataBlock(file_, "abc", 3), 1);
  // Seen by another reader before the stream is closed.
  EXPECT_EQ(Read("out.bin"), "abc");
  // The length is also available from a stream that is open for writing.
  EXPECT_EQ(host::GetDataFileLength(file_), 3u);
}

TEST_F(DataFileTest, FullDeviceFailsTheBlockThatMeetsIt) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // /dev/full can be opened, but each write to it fails as if the disk were full.
  ASSERT_NE(host::OpenDataFile("/dev/full", 1, &file_), host::NO_DATA_FILE);
  // One byte would sit in the stream's buffer; the block still reports the failure.
  EXPECT_EQ(host::WriteDataBlock(file_, "x", 1), 0);
}

constexpr uint8_t CARRIED_READ_ONLY = 0x01;
constexpr uint8_t CARRIED_HIDDEN = 0x02;
constexpr uint8_t CARRIED_SYSTEM = 0x04;
// An MS-DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day below: 29
// << 9 | 2 << 5 | 2 is 0x3A42.
constexpr uint16_t DATE_2009_02_02 = (2009 - 1980) << 9 | 2 << 5 | 2;
// The time holds hours from bit 11, minutes from bit 5 and seconds in steps of two, so 56 is
// stored as 28 and the word is 0x645C. The test times use even seconds because odd ones would not
// read back the same.
constexpr uint16_t TIME_12_34_56 = 12 << 11 | 34 << 5 | 56 / 2;
constexpr uint16_t DATE_2021_07_15 = (2021 - 1980) << 9 | 7 << 5 | 15;
constexpr uint16_t TIME_08_00_00 = 8 << 11;

// lstat reports on a link itself instead of following it. If it fails, the failure is recorded and
// a zeroed structure is returned.
struct stat StatusOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Sets access and modification time alike. The assertion leaves only this helper, so the calling
// test carries on after a failure.
void SetModificationSeconds(const std::string& path, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST_F(DataFileTest, DetailsReadAtTheOpenAreThoseOfTheName) {
  struct DetailsCase {
    const char* name;
    mode_t mode;
    uint16_t date;  // 0: the file is dated 2 January 1970, which has no MS-DOS form
    uint16_t time;
    size_t length;
    uint8_t attributes;
  };
  // Read-only is decided by the owner's write bit: 0464 counts as read-only although the group may
  // write. Hidden follows from the leading dot of the name.
  const DetailsCase cases[] = {
      {"plain.bin", 0644, DATE_2009_02_02, TIME_12_34_56, 10, 0},
      {"readonly.bin", 0444, DATE_2021_07_15, TIME_08_00_00, 0, CARRIED_READ_ONLY},
      {"groupwrite.bin", 0464, DATE_2021_07_15, TIME_08_00_00, 1, CARRIED_READ_ONLY},
      {".hidden", 0600, DATE_2009_02_02, TIME_12_34_56, 3, CARRIED_HIDDEN},
      {"old.bin", 0644, 0, 0, 5, 0},
  };
  for (const DetailsCase& c : cases) {
    const std::string path = Path(c.name);
    Write(c.name, std::string(c.length, 'd'));
    // The mode is set after the contents are written, since a read-only file could not be opened
    // for writing by an ordinary user.
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    if (c.date != 0) {
      ASSERT_NE(host::SetHostFileTime(path.c_str(), c.date, c.time), 0) << c.name;
    } else {
      // 86400 seconds is one day after the start of 1970. MS-DOS dates begin in 1980, so both
      // words are expected to be 0.
      SetModificationSeconds(path, 86400);
    }

    std::FILE* file = nullptr;
    uint32_t length = 0;
    host::DataFileDetails details;
    // Filled with a pattern so that the row expecting zeros passes only if the call writes them.
    details.date = details.time = 0xEEEE;
    ASSERT_NE(host::OpenDataFileWithDetails(path.c_str(), &file, &length, &details),
              host::NO_DATA_FILE)
        << c.name;
    EXPECT_EQ(length, c.length) << c.name;
    EXPECT_EQ(details.attributes, c.attributes) << c.name;
    EXPECT_EQ(details.date, c.date) << c.name;
    EXPECT_EQ(details.time, c.time) << c.name;
    // The attributes are fetched a second time by name, so both routes have to agree.
    uint8_t byName = 0xEE;
    ASSERT_EQ(host::GetHostFileAttributes(path.c_str(), &byName), 1) << c.name;
    EXPECT_EQ(details.attributes, byName) << c.name;
    char first = 0;
    if (c.length > 0) {
      // Shows that the stream is readable after the details were taken. The empty file is left out
      // because it has no byte to give.
      EXPECT_EQ(host::ReadDataBlock(file, &first, 1), 1) << c.name;
    }
    host::CloseDataFile(file);
  }
}

TEST_F(DataFileTest, OpenWithDetailsRefusesADirectoryAndReadsAFifoAsAFifo) {
  std::filesystem::create_directory(Path("sub"));
  std::FILE* file = reinterpret_cast<std::FILE*>(&file_);  // must be overwritten
  uint32_t length = 0;
  host::DataFileDetails details;
  EXPECT_EQ(host::OpenDataFileWithDetails(Path("sub").c_str(), &file, &length, &details),
            host::NO_DATA_FILE);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(host::OpenDataFileWithDetails(Path("missing").c_str(), &file, &length, &details),
            host::NO_DATA_FILE);
  EXPECT_EQ(file, nullptr);

  // Opened without waiting for a writer, but then read as a FIFO is read: waiting for data.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  ASSERT_NE(host::OpenDataFileWithDetails(Path("fifo").c_str(), &file_, &length, &details),
            host::NO_DATA_FILE);
  EXPECT_EQ(length, host::UNKNOWN_FILE_LENGTH);
  // A non-blocking open is a way not to wait for a writer, but the flag must be off afterwards.
  // Left on, a read would fail at once when a writer is connected but has sent nothing yet.
  EXPECT_EQ(fcntl(fileno(file_), F_GETFL) & O_NONBLOCK, 0);
}

TEST_F(DataFileTest, DetailsGivenAtTheCloseReadBackByName) {
  struct CloseCase {
    mode_t before;
    host::DataFileDetails details;
    mode_t after;
    bool timeSet;
  };
  // Setting read-only removes the write bits of owner, group and others, so 0664 becomes 0444.
  // Without it only the owner's write bit is added, so 0440 becomes 0640. Hidden and system leave
  // the mode alone, and the set-group-ID bit of 02640 survives.
  const CloseCase cases[] = {
      {0644, {DATE_2009_02_02, TIME_12_34_56, 0}, 0644, true},
      {0664, {DATE_2009_02_02, TIME_12_34_56, CARRIED_READ_ONLY}, 0444, true},  // time still given
      {0440, {DATE_2021_07_15, TIME_08_00_00, 0}, 0640, true},
      {0755, {DATE_2021_07_15, TIME_08_00_00, CARRIED_HIDDEN | CARRIED_SYSTEM}, 0755, true},
      {02640, {DATE_2021_07_15, TIME_08_00_00, 0}, 02640, true},
      {0600, {0, 0, CARRIED_READ_ONLY}, 0400, false},  // no moment: the time stays as it was
  };
  for (const CloseCase& c : cases) {
    const std::string path = Path("written.bin");
    std::FILE* file = nullptr;
    ASSERT_NE(host::OpenDataFile(path.c_str(), 1, &file), host::NO_DATA_FILE);
    ASSERT_EQ(host::WriteDataBlock(file, "contents", 8), 1);
    // Changed through the descriptor once the file is open and written, because OpenDataFile
    // refuses a read-only name. It also makes the starting mode independent of the process's
    // umask.
    ASSERT_EQ(fchmod(fileno(file), c.before), 0);
    // Has to follow the write, which would itself update the time. The old value lets the last row
    // tell an untouched time from a new one.
    SetModificationSeconds(path, 86400);
    host::CloseDataFileWithDetails(file, path.c_str(), c.details);

    EXPECT_EQ(Read("written.bin"), "contents");
    // The mask keeps the permission bits and the set-ID and sticky bits, and drops the file type.
    EXPECT_EQ(StatusOf(path).st_mode & 07777, c.after) << std::oct << c.before;
    uint16_t date = 0;
    uint16_t time = 0;
    if (c.timeSet) {
      ASSERT_NE(host::GetHostFileTime(path.c_str(), &date, &time), 0);
      EXPECT_EQ(date, c.details.date) << std::oct << c.before;
      EXPECT_EQ(time, c.details.time) << std::oct << c.before;
    } else {
      EXPECT_EQ(StatusOf(path).st_mtime, 86400);
    }
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // The next row creates the same name again and needs a new file, not one that still has this
    // row's mode and time.
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
  host::CloseDataFileWithDetails(nullptr, Path("none").c_str(), {});  // passed over
  EXPECT_FALSE(std::filesystem::exists(Path("none")));
}

TEST_F(DataFileTest, DetailsGoToTheFileWrittenNotToWhatTheNameLeadsToAtTheClose) {
  // A link put at the name while the copy writes must not carry the details outside.
  Write("outside.bin", "outside");
  ASSERT_EQ(chmod(Path("outside.bin").c_str(), 0644), 0);
  SetModificationSeconds(Path("outside.bin"), 86400);
  std::FILE* file = nullptr;
  const std::string path = Path("written.bin");
  ASSERT_NE(host::OpenDataFile(path.c_str(), 1, &file), host::NO_DATA_FILE);
  ASSERT_EQ(host::WriteDataBlock(file, "new", 3), 1);
  // The open stream stays with the file it was writing, now called moved.bin, while the old name
  // becomes a link to another file. Details applied by path would follow that link.
  ASSERT_EQ(rename(path.c_str(), Path("moved.bin").c_str()), 0);
  ASSERT_EQ(symlink(Path("outside.bin").c_str(), path.c_str()), 0);

  host::CloseDataFileWithDetails(file, path.c_str(),
                                 {DATE_2009_02_02, TIME_12_34_56, CARRIED_READ_ONLY});
  // The mode and time given to outside.bin above must be unchanged, though the name passed to the
  // close leads to it.
  EXPECT_EQ(StatusOf(Path("outside.bin")).st_mode & 07777, 0644u);
  EXPECT_EQ(StatusOf(Path("outside.bin")).st_mtime, 86400);
  // The read-only attribute reached the file that was written, under its new name.
  EXPECT_EQ(StatusOf(Path("moved.bin")).st_mode & 0222, 0u);
  uint16_t date = 0;
  uint16_t time = 0;
  ASSERT_NE(host::GetHostFileTime(Path("moved.bin").c_str(), &date, &time), 0);
  EXPECT_EQ(date, DATE_2009_02_02);
  EXPECT_EQ(time, TIME_12_34_56);
}

TEST(Pages, AllocatedPagesAreWritableThroughout) {
  constexpr uint32_t SIZE = 0x8000;
  auto* pages = static_cast<uint8_t*>(host::AllocatePages(SIZE));
  ASSERT_NE(pages, nullptr);
  // The block starts on a 4096-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pages) % 4096, 0u);
  for (uint32_t i = 0; i < SIZE; ++i) pages[i] = static_cast<uint8_t>(i);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < SIZE; ++i) sum += pages[i];
  // Each byte holds the low eight bits of its index, so 0x8000 bytes are 128 runs of 0 to 255.
  // Each run adds up to 32640, which makes 4177920 in total and still fits 32 bits.
  EXPECT_EQ(sum, (SIZE / 256) * (255 * 256 / 2));
  host::FreePages(pages, SIZE);
  // Freeing null is accepted and does nothing the test would notice, and asking for zero bytes
  // gives null, so the result of an empty request can be freed like any other.
  host::FreePages(nullptr, SIZE);
  EXPECT_EQ(host::AllocatePages(0), nullptr);
}

}  // namespace
