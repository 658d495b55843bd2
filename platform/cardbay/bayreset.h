// For tests of the bay: loading a bay file again within one process.
#pragma once

namespace cardbay {

// Forgets the loaded bay, closing its images and releasing its locks; the next call of
// DoCS or of a ZORP function loads the bay anew (from CARDBAY as it is then).
void ReloadBay();

}  // namespace cardbay
