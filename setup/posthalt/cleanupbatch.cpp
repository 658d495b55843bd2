#include "posthalt/cleanupbatch.h"

namespace posthalt {

const char kCleanupBatchName[] = "posthalt.bat";
const char kRunOnceValueName[] = "posthalt_del";

namespace {

// The command interpreter expands %NAME% inside a batch file even between double quotes;
// a doubled percent sign is read as one, so a path with "%" in it names the same file.
std::string BatchLiteral(const std::string& path) {
  std::string literal;
  literal.reserve(path.size());
  for (char c : path) {
    if (c == '%') literal += '%';
    literal += c;
  }
  return literal;
}

}  // namespace

std::string CleanupBatchPath(const std::string& tempDirectory) {
  std::string directory = tempDirectory;
  if (!directory.empty() && directory.back() == '\\') directory.pop_back();
  return directory + "\\" + kCleanupBatchName;
}

std::string CleanupBatchText(const std::string& programPath, const std::string& batchPath) {
  const std::string program = BatchLiteral(programPath);
  const std::string batch = BatchLiteral(batchPath);
  return "@if exist \"" + program + "\" erase /F /Q \"" + program + "\"\n" + "@erase /F /Q \"" +
         batch + "\"\n" + "\n";
}

std::string RunOnceCommand(const std::string& batchPath) {
  return "\"" + batchPath + "\"";
}

}  // namespace posthalt
