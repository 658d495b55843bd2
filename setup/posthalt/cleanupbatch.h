#pragma once

#include <string>

namespace posthalt {

// Name of the clean-up batch file inside the temporary directory.
extern const char kCleanupBatchName[];

// Name of the RunOnce value that runs the clean-up batch file at the next logon.
extern const char kRunOnceValueName[];

// The batch file's full path: the temporary directory, with one trailing backslash
// removed, joined to the batch file's name by a backslash.
std::string CleanupBatchPath(const std::string& tempDirectory);

// The batch file's text with "\n" line ends (the file is written in text mode, which stores
// CR LF): erase the program file if it exists, then erase the batch file itself. The paths
// come in the code page the batch file is read in; their bytes are kept as they are.
std::string CleanupBatchText(const std::string& programPath, const std::string& batchPath);

// The command line stored in the RunOnce value: the batch path in double quotes, so a
// temporary directory with blanks in it cannot run another program at the next logon.
std::string RunOnceCommand(const std::string& batchPath);

}  // namespace posthalt
