/*
 * Feeds command lines to TakeMountOptions and checks both of its results: the MountOptions it
 * fills and the arguments it leaves for FUSE. Parse builds the argument list, runs the call and
 * copies everything into a Parsed, so the tests hold no pointers into FUSE's memory. Refused
 * values are judged by the return value and the error text.
 */
#include "mountoptions.h"

#define FUSE_USE_VERSION 312
#include <fuse_opt.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
  bool ok = false;
  MountOptions options;
  std::string error;
  std::vector<std::string> left;  // what FUSE is handed on
};

// argv is taken by value because the pointers below need writable strings that outlive the call.
// The program name goes in first, since inserting it later could move the strings.
Parsed Parse(std::vector<std::string> argv) {
  argv.insert(argv.begin(), "ffs2mount");
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  struct fuse_args args = FUSE_ARGS_INIT(static_cast<int>(pointers.size()), pointers.data());
  Parsed parsed;
  parsed.ok = TakeMountOptions(&args, &parsed.options, &parsed.error);
  // Starts at 1 to leave out the program name.
  for (int i = 1; i < args.argc; ++i) parsed.left.push_back(args.argv[i]);
  // Frees the list only if option parsing has replaced it with an allocated one; the vector's own
  // pointers are left alone.
  fuse_opt_free_args(&args);
  return parsed;
}

TEST(MountOptionsTest, TheMountsOwnOptionsAreTakenAndTheRestHandedOn) {
  Parsed parsed =
      Parse({"-f", "-o", "ro,uid=1234,gid=56,umask=027,allow_other", "card.img", "/mnt/card"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.image, "card.img");
  EXPECT_TRUE(parsed.options.readOnly);
  EXPECT_EQ(parsed.options.uid, 1234u);
  EXPECT_EQ(parsed.options.gid, 56u);
  EXPECT_EQ(parsed.options.umask, 027u);
  // ro stays for the kernel; uid, gid and umask are the mount's alone.
  EXPECT_EQ(parsed.left, (std::vector<std::string>{"-o", "ro,allow_other", "-f", "/mnt/card"}));
}

TEST(MountOptionsTest, ThreadsAreCountedAndHandedOnToFuse) {
  Parsed parsed = Parse({"-o", "max_threads=4", "card.img", "/mnt"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.threads, 4u);
  EXPECT_EQ(parsed.left, (std::vector<std::string>{"-o", "max_threads=4", "/mnt"}));
  // Without the option the count is 1.
  EXPECT_EQ(Parse({"card.img", "/mnt"}).options.threads, 1u);
}

TEST(MountOptionsTest, DefaultsAreTheCallersOwn) {
  Parsed parsed = Parse({"card.img", "/mnt/card"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_FALSE(parsed.options.readOnly);
  EXPECT_EQ(parsed.options.uid, getuid());
  EXPECT_EQ(parsed.options.gid, getgid());
  // The process umask can only be read by setting it, so the old value is put back at once.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(parsed.options.umask, mask);
}

TEST(MountOptionsTest, HelpAndVersion) {
  EXPECT_TRUE(Parse({"--help"}).options.showHelp);
  EXPECT_TRUE(Parse({"-h"}).options.showHelp);
  EXPECT_TRUE(Parse({"--version"}).options.showVersion);
  EXPECT_TRUE(Parse({"-V"}).options.showVersion);
  EXPECT_FALSE(Parse({"card.img", "/mnt"}).options.showHelp);
}

TEST(MountOptionsTest, ValuesThatAreNoNumbersAreRefused) {
  // Each entry breaks one rule: 4294967296 is 2^32 and too big for 32 bits, 8 is no octal digit,
  // and octal 1000 lies just above 0777.
  const char* bad[] = {"uid=",    "uid=abc",        "uid=-1",        "uid=+5",
                       "uid=12x", "gid=4294967296", "umask=8",       "umask=1000",
                       "umask=",  "umask=-1",       "max_threads=0", "max_threads=many"};
  for (const char* option : bad) {
    Parsed parsed = Parse({"-o", option, "card.img", "/mnt"});
    EXPECT_FALSE(parsed.ok) << option;
    // The message has to quote the option as it was given, name and value.
    EXPECT_NE(parsed.error.find(option), std::string::npos) << parsed.error;
  }
}

}  // namespace
