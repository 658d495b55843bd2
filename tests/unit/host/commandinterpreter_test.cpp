// Starting the command interpreter that runs FORMAT: COMSPEC first, then cmd.exe from the
// current directory, then along PATH; the arguments it gets; what it inherits.
#include "host/commandinterpreter.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs the command interpreter launcher against small shell scripts that stand in for the real
// interpreter. Each test gets its own temporary directory as current directory, with a "path"
// subdirectory at the front of PATH, and places scripts where the launcher should or should not
// find them. The scripts record what they were given in files there, which the test reads after
// the call. COMSPEC, PATH and the current directory belong to the process, so SetUp saves them and
// TearDown puts them back.
class CommandInterpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "interpreter-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name.data();
    std::filesystem::create_directory(dir_ + "/path");
    // Has to be read before the next line changes it.
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    SaveVariable("COMSPEC", &comspec_);
    SaveVariable("PATH", &path_);
    ::setenv("PATH", (dir_ + "/path:/usr/bin:/bin").c_str(), 1);
  }

  void TearDown() override {
    RestoreVariable("COMSPEC", comspec_);
    RestoreVariable("PATH", path_);
    // Leaves the temporary directory before it is deleted.
    std::filesystem::current_path(previousDir_);
    // The overload taking an error code does not throw on a failed removal, so cleanup cannot end
    // the test program.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // A script that appends its name and arguments, one line, to ran.log.
  void Script(const std::string& relativePath, const std::string& name, mode_t mode = 0755) {
    const std::string path = dir_ + "/" + relativePath;
    // The shell's printf repeats its format for each argument, so a script named "path" called
    // with /c and "FORMAT E:" logs "path|/c|FORMAT E:". An argument split at its space would show
    // as an extra bar.
    std::ofstream(path) << "#!/bin/sh\nprintf '" << name << "' >> '" << dir_
                        << "/ran.log'\nprintf '|%s' \"$@\" >> '" << dir_ << "/ran.log'\necho >> '"
                        << dir_ << "/ran.log'\n";
    ::chmod(path.c_str(), mode);
  }

  // Gives an empty string when no script ran and the log does not exist.
  std::string Ran() const {
    std::ifstream log(dir_ + "/ran.log");
    return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  }

  static void SaveVariable(const char* name, std::pair<bool, std::string>* saved) {
    // The text is copied at once, since a later setenv or unsetenv may invalidate the pointer. The
    // flag keeps an unset variable apart from an empty one.
    const char* value = std::getenv(name);
    *saved = {value != nullptr, value ? value : ""};
  }
  static void RestoreVariable(const char* name, const std::pair<bool, std::string>& saved) {
    if (saved.first) {
      ::setenv(name, saved.second.c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  std::string dir_;
  std::filesystem::path previousDir_;
  std::pair<bool, std::string> comspec_;
  std::pair<bool, std::string> path_;
};

TEST_F(CommandInterpreter, FindsTheInterpreterInItsOrder) {
  // As a mode in the table, 0 means that the script is not created at all.
  constexpr mode_t NONE = 0;
  constexpr mode_t RUNNABLE = 0755;
  constexpr mode_t NOT_RUNNABLE = 0644;
  const struct {
    const char* name;
    const char* comspec;  // null: not set; else relative to the test directory ("" empty)
    mode_t comspecScript;
    mode_t inCurrentDirectory;
    bool onPath;
    const char* ran;
  } table[] = {
      {"COMSPEC", "shell", RUNNABLE, RUNNABLE, true, "comspec|/c|FORMAT E:\n"},
      {"COMSPEC not set", nullptr, NONE, RUNNABLE, true, "current|/c|FORMAT E:\n"},
      {"COMSPEC empty", "", NONE, RUNNABLE, true, "current|/c|FORMAT E:\n"},
      {"COMSPEC not found", "missing", NONE, RUNNABLE, true, "current|/c|FORMAT E:\n"},
      {"COMSPEC may not be run", "shell", NOT_RUNNABLE, RUNNABLE, true, "current|/c|FORMAT E:\n"},
      {"COMSPEC in a missing directory", "missing/shell", NONE, NONE, true, "path|/c|FORMAT E:\n"},
      {"along PATH", nullptr, NONE, NONE, true, "path|/c|FORMAT E:\n"},
      {"current directory's may not be run", nullptr, NONE, NOT_RUNNABLE, true,
       "path|/c|FORMAT E:\n"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    // Files of the previous row would change which interpreter is found, and the scripts append to
    // the log, so both are cleared.
    std::filesystem::remove(dir_ + "/ran.log");
    std::filesystem::remove(dir_ + "/shell");
    std::filesystem::remove(dir_ + "/cmd.exe");
    std::filesystem::remove(dir_ + "/path/cmd.exe");
    if (row.comspecScript != NONE) Script("shell", "comspec", row.comspecScript);
    if (row.inCurrentDirectory != NONE) Script("cmd.exe", "current", row.inCurrentDirectory);
    if (row.onPath) Script("path/cmd.exe", "path");
    if (row.comspec == nullptr) {
      ::unsetenv("COMSPEC");
    } else {
      // An empty entry must stay empty; joined to the directory it would name the directory
      // itself.
      const std::string value = row.comspec[0] ? dir_ + "/" + row.comspec : "";
      ::setenv("COMSPEC", value.c_str(), 1);
    }
    EXPECT_TRUE(host::RunCommandInterpreter("FORMAT E:"));
    // The log is read straight after the call, so the call must have waited for the script. The
    // exact match also fails if a second interpreter ran.
    EXPECT_EQ(Ran(), row.ran);
  }
}

// PATH is cut down to the empty "path" directory, so no cmd.exe of the machine can be found. The
// second call adds a COMSPEC that names a missing file.
TEST_F(CommandInterpreter, NoInterpreterAnywhereIsReported) {
  ::unsetenv("COMSPEC");
  ::setenv("PATH", (dir_ + "/path").c_str(), 1);
  EXPECT_FALSE(host::RunCommandInterpreter("FORMAT E:"));
  ::setenv("COMSPEC", (dir_ + "/missing").c_str(), 1);
  EXPECT_FALSE(host::RunCommandInterpreter("FORMAT E:"));
}

// The result says whether an interpreter was started, not how it ended: exit status 3 still gives
// true.
TEST_F(CommandInterpreter, ExitStatusIsNotLookedAt) {
  const std::string path = dir_ + "/failing";
  std::ofstream(path) << "#!/bin/sh\nexit 3\n";
  ::chmod(path.c_str(), 0755);
  ::setenv("COMSPEC", path.c_str(), 1);
  EXPECT_TRUE(host::RunCommandInterpreter("FORMAT E:"));
}

// This process ignores a closed pipe; the interpreter must not inherit that.
TEST_F(CommandInterpreter, InterpreterGetsTheDefaultPipeSignal) {
  const std::string path = dir_ + "/shell";
  // $$ is the script's own process number, and the SigIgn line of its /proc status holds the
  // ignored signals as a hexadecimal mask. The script finds awk through the PATH set in SetUp.
  std::ofstream(path) << "#!/bin/sh\nawk '/^SigIgn:/ { print $2 }' /proc/$$/status > '" << dir_
                      << "/ignored'\n";
  ::chmod(path.c_str(), 0755);
  ::setenv("COMSPEC", path.c_str(), 1);
  struct sigaction ignore {};
  // An ignored signal stays ignored across exec, whereas a handler would be reset to the default,
  // so only SIG_IGN can show the inheritance.
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ::sigaction(SIGPIPE, &ignore, &previous);
  // Kept in a variable so that SIGPIPE is restored before an assertion can leave the test.
  const bool started = host::RunCommandInterpreter("FORMAT E:");
  ::sigaction(SIGPIPE, &previous, nullptr);
  ASSERT_TRUE(started);
  std::ifstream file(dir_ + "/ignored");
  std::string mask;
  file >> mask;
  // An empty mask means the script recorded nothing, and stoull would throw on it.
  ASSERT_FALSE(mask.empty());
  const unsigned long long ignored = std::stoull(mask, nullptr, 16);
  // Signal n is bit n - 1 of the mask; SIGPIPE is 13 on Linux, which makes it bit 12, 0x1000.
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << mask;
}

}  // namespace
