#pragma once

namespace posthalt {

// Writes the clean-up batch file into the temporary directory and registers it to run once
// at the next logon, so that it erases this program's file and then itself.
void WriteCleanupScript();

}  // namespace posthalt
