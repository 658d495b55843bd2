// File attributes on POSIX: read-only is an owner without write permission, hidden is a
// name that starts with a dot; system and archive have no POSIX form and are dropped.
#include <string>

#include <sys/stat.h>

#include "host/fileattributes.h"
#include "posixfiledetails.h"

namespace host {
namespace {

constexpr uint8_t READ_ONLY = 0x01;
constexpr uint8_t HIDDEN = 0x02;
constexpr mode_t ALL_WRITE = S_IWUSR | S_IWGRP | S_IWOTH;

bool IsDotName(const char* path) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  name = name.substr(name.rfind('/') + 1);
  return name.size() > 1 && name[0] == '.' && name != "..";
}

}  // namespace

uint8_t AttributesOfMode(mode_t mode, const char* path) {
  uint8_t attributes = 0;
  if ((mode & S_IWUSR) == 0) attributes |= READ_ONLY;
  if (IsDotName(path)) attributes |= HIDDEN;
  return attributes;
}

mode_t ModeWithAttributes(mode_t mode, uint8_t attributes) {
  mode &= 07777;
  if ((attributes & READ_ONLY) != 0) return mode & ~ALL_WRITE;
  return mode | S_IWUSR;
}

uint16_t GetHostFileAttributes(const char* path, uint8_t* attributes) {
  *attributes = 0;
  struct stat info;
  if (::stat(path, &info) != 0) return 0;
  *attributes = AttributesOfMode(info.st_mode, path);
  return 1;
}

uint16_t SetHostFileAttributes(const char* path, uint8_t attributes) {
  struct stat info;
  if (::stat(path, &info) != 0) return 0;
  return ::chmod(path, ModeWithAttributes(info.st_mode, attributes)) == 0 ? 1 : 0;
}

}  // namespace host
