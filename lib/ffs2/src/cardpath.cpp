/*
 * Upper-cases card paths and splits them into directory, name and extension, working on text
 * alone.
 */
#include "ffs2/cardpath.h"

namespace ffs2 {

namespace {

bool IsDrivePrefix(std::string_view text) {
  return text.size() == 2 && text[1] == ':';
}

}  // namespace

// Only a to z change; other bytes pass through whatever the locale.
std::string UpperCasePath(std::string_view path) {
  std::string upper(path);
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return upper;
}

SplitCardPath SplitPath(std::string_view path) {
  SplitCardPath split;
  std::string_view last = path;
  const size_t slash = path.rfind('\\');
  if (slash != std::string_view::npos) {
    // The root keeps its backslash: "A:\F.TXT" gives "A:\", while "\DIR\F.TXT" gives "\DIR".
    const std::string_view before = path.substr(0, slash);
    split.directory =
        std::string(before.empty() || IsDrivePrefix(before) ? path.substr(0, slash + 1) : before);
    last = path.substr(slash + 1);
  }
  // The last dot counts: "A.B.TXT" splits into "A.B" and "TXT".
  const size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) {
    split.name = std::string(last);
  } else {
    split.name = std::string(last.substr(0, dot));
    split.extension = std::string(last.substr(dot + 1));
  }
  return split;
}

}  // namespace ffs2
