// The data-file routines and the page allocator of the host layer.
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
#include "host/pages.h"

namespace {

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "datafile-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name.data();
  }
  void TearDown() override {
    if (file_ != nullptr) host::CloseDataFile(file_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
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
    std::FILE* file = reinterpret_cast<std::FILE*>(&file_);  // must be overwritten
    EXPECT_EQ(host::OpenDataFile(Path(c.name).c_str(), c.forWriting, &file), host::NO_DATA_FILE)
        << c.name << " " << c.forWriting;
    EXPECT_EQ(file, nullptr) << c.name;
  }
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
  ASSERT_NE(host::OpenDataFile("/dev/null", 0, &device), host::NO_DATA_FILE);
  EXPECT_EQ(host::GetDataFileLength(device), host::UNKNOWN_FILE_LENGTH);
  host::CloseDataFile(device);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::FILE* pipeStream = fdopen(ends[0], "rb");
  EXPECT_EQ(host::GetDataFileLength(pipeStream), host::UNKNOWN_FILE_LENGTH);
  host::CloseDataFile(pipeStream);
  close(ends[1]);
  EXPECT_EQ(host::GetDataFileLength(nullptr), host::UNKNOWN_FILE_LENGTH);
}

TEST_F(DataFileTest, AFifoWithoutWriterOpensAtOnceAndHasNoLength) {
  // A copy of a host tree meets one among its files: it must not wait for a writer.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  ASSERT_NE(host::OpenDataFile(Path("fifo").c_str(), 0, &file_), host::NO_DATA_FILE);
  EXPECT_EQ(host::GetDataFileLength(file_), host::UNKNOWN_FILE_LENGTH);
}

TEST_F(DataFileTest, AReadOnlyFileIsNeverOpenedForWriting) {
  // Also for the superuser, whom the permissions alone would not stop.
  Write("kept.bin", "old");
  ASSERT_EQ(chmod(Path("kept.bin").c_str(), 0444), 0);
  EXPECT_EQ(host::OpenDataFile(Path("kept.bin").c_str(), 1, &file_), host::NO_DATA_FILE);
  EXPECT_EQ(Read("kept.bin"), "old");
  ASSERT_NE(host::OpenDataFile(Path("kept.bin").c_str(), 0, &file_), host::NO_DATA_FILE);
}

TEST_F(DataFileTest, NoFollowRefusesALinkAtTheNameAndLeavesBothEnds) {
  // The copy from a card opens so: a link standing in its target must not carry the
  // write outside, neither into an existing file nor into a new one where it leads.
  Write("outside.bin", "outside");
  std::filesystem::create_directory(Path("outside-dir"));
  std::filesystem::create_symlink(Path("outside.bin"), Path("to-file"));
  std::filesystem::create_symlink(Path("never.bin"), Path("to-nothing"));
  std::filesystem::create_directory_symlink(Path("outside-dir"), Path("to-dir"));
  for (const char* link : {"to-file", "to-nothing", "to-dir"}) {
    for (const uint16_t forWriting : {uint16_t{1}, uint16_t{0}}) {
      std::FILE* file = reinterpret_cast<std::FILE*>(&file_);  // must be overwritten
      EXPECT_EQ(host::OpenDataFileNoFollow(Path(link).c_str(), forWriting, &file),
                host::NO_DATA_FILE)
          << link << " " << forWriting;
      EXPECT_EQ(file, nullptr) << link;
      EXPECT_TRUE(std::filesystem::is_symlink(Path(link))) << link;
    }
  }
  EXPECT_EQ(Read("outside.bin"), "outside");
  EXPECT_FALSE(std::filesystem::exists(Path("never.bin")));
  EXPECT_TRUE(std::filesystem::is_empty(Path("outside-dir")));

  // A plain name opens as OpenDataFile opens it: created, or truncated.
  Write("data.bin", "old contents");
  ASSERT_NE(host::OpenDataFileNoFollow(Path("data.bin").c_str(), 1, &file_), host::NO_DATA_FILE);
  EXPECT_EQ(host::WriteDataBlock(file_, "new", 3), 1);
  host::CloseDataFile(file_);
  file_ = nullptr;
  EXPECT_EQ(Read("data.bin"), "new");
  ASSERT_NE(host::OpenDataFileNoFollow(Path("made.bin").c_str(), 1, &file_), host::NO_DATA_FILE);
  EXPECT_EQ(Read("made.bin"), "");
}

TEST_F(DataFileTest, LengthsThatDoNotFit32BitsCannotBeTold) {
  struct LengthCase {
    uint64_t length;
    uint32_t expected;
  };
  const LengthCase cases[] = {
      {0xFFFFFFFEull, 0xFFFFFFFEu},
      {0xFFFFFFFFull, host::UNKNOWN_FILE_LENGTH},
      {0x100000010ull, host::UNKNOWN_FILE_LENGTH},  // not its low 32 bits, 16
  };
  for (const LengthCase& c : cases) {
    Write("sparse.bin", "");
    std::filesystem::resize_file(Path("sparse.bin"), c.length);  // sparse: no disk used
    std::FILE* file = nullptr;
    ASSERT_NE(host::OpenDataFile(Path("sparse.bin").c_str(), 0, &file), host::NO_DATA_FILE);
    EXPECT_EQ(host::GetDataFileLength(file), c.expected) << c.length;
    host::CloseDataFile(file);
  }
}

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
  EXPECT_EQ(host::GetDataFileLength(file_), 3u);
}

TEST_F(DataFileTest, FullDeviceFailsTheBlockThatMeetsIt) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ASSERT_NE(host::OpenDataFile("/dev/full", 1, &file_), host::NO_DATA_FILE);
  // One byte would sit in the stream's buffer; the block still reports the failure.
  EXPECT_EQ(host::WriteDataBlock(file_, "x", 1), 0);
}

TEST(Pages, AllocatedPagesAreWritableThroughout) {
  constexpr uint32_t SIZE = 0x8000;
  auto* pages = static_cast<uint8_t*>(host::AllocatePages(SIZE));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pages) % 4096, 0u);
  for (uint32_t i = 0; i < SIZE; ++i) pages[i] = static_cast<uint8_t>(i);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < SIZE; ++i) sum += pages[i];
  EXPECT_EQ(sum, (SIZE / 256) * (255 * 256 / 2));
  host::FreePages(pages, SIZE);
  host::FreePages(nullptr, SIZE);
  EXPECT_EQ(host::AllocatePages(0), nullptr);
}

}  // namespace
