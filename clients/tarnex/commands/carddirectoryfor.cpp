/*
 * Derives the card directory for a host path: a root stays a root, and other paths give the short
 * form of their last component. The root is tested first, since stripping its trailing separator
 * would make it look like a plain name.
 */
#include "commands/carddirectoryfor.h"

#include "ffs2/ffs2.h"
#include "host/shortname.h"

static_assert(host::SHORT_NAME_LENGTH <= ffs2::NAME_BYTES &&
                  host::SHORT_EXTENSION_LENGTH <= ffs2::EXTENSION_BYTES,
              "an 8.3 name fits the fields of a directory entry");

namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Length of the root the path starts with: 3 for "E:\", 1 for "\", else 0.
size_t RootLength(const std::string& path, std::string_view separators) {
  const auto isSeparator = [separators](char c) {
    return separators.find(c) != std::string_view::npos;
  };
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && isSeparator(path[2]))
    return 3;
  return !path.empty() && isSeparator(path[0]) ? 1 : 0;
}

}  // namespace

std::string CardDirectoryFor(const std::string& hostDirectory, std::string_view separators) {
  const size_t root = RootLength(hostDirectory, separators);
  const size_t lastKept = hostDirectory.find_last_not_of(separators);
  if (root != 0 && (lastKept == std::string::npos || lastKept < root)) {
    // Card paths separate with backslashes, whatever the host does.
    std::string cardRoot = hostDirectory.substr(0, root);
    cardRoot.back() = '\\';
    return cardRoot;
  }
  // Only an empty path gets here without a kept character, as separators alone count as a root.
  if (lastKept == std::string::npos) return std::string();
  const std::string path = hostDirectory.substr(0, lastKept + 1);
  const size_t separator = path.find_last_of(separators);
  return host::BasisShortName(separator == std::string::npos ? path : path.substr(separator + 1));
}
