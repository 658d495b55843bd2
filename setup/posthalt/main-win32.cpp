#include <string>
#include <vector>

#include "posthalt/cleanupscript-win32.h"
#include "posthalt/closewindow-win32.h"
#include "posthalt/options.h"

// The arguments are taken as the platform splits them; no wildcard expansion.
extern "C" {
int _dowildcard = 0;
}

int main(int argc, char** argv) {
  using namespace posthalt;
  if (argc <= 1) return 0;
  const PosthaltOptions options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options.title.empty() && !options.path.empty()) CloseWindowAndRestart(options);
  WriteCleanupScript();
  return 0;
}
