#include <windows.h>

#include <algorithm>
#include <vector>

#include "imagefile.h"
#include "processid.h"

namespace cardbay {
namespace {

// The exclusive lock covers one byte far beyond any image: a lock on the data itself
// would also refuse this process's own reads and writes through its other handle.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

std::string Reason() {
  return "system error " + std::to_string(GetLastError());
}

HANDLE AsHandle(intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

HANDLE OpenShared(const std::string& path, DWORD access, DWORD disposition) {
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED position = {};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

bool WriteAll(HANDLE file, const uint8_t* data, uint32_t length, uint64_t offset) {
  while (length > 0) {
    OVERLAPPED position = At(offset);
    DWORD done = 0;
    if (!WriteFile(file, data, length, &done, &position) || done == 0) return false;
    data += done;
    length -= done;
    offset += done;
  }
  return true;
}

// Makes the filled image under a temporary name and moves it into place, so that another
// process never sees a half-filled image. Every byte is written, zeros too: the blocks are
// then allocated, so a disk without the room refuses the image now, not a write later.
bool CreateFilled(const std::string& path, uint32_t size, uint8_t fill) {
  std::string temporary = path + ".new" + std::to_string(ProcessId());
  HANDLE file = OpenShared(temporary, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::vector<uint8_t> chunk(64 * 1024, fill);
  for (uint64_t done = 0; ok && done < size; done += chunk.size()) {
    uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(chunk.size(), size - done));
    ok = WriteAll(file, chunk.data(), length, done);
  }
  DWORD error = GetLastError();
  CloseHandle(file);
  // Another process may have created the image meanwhile; its image is as good as ours.
  if (ok && !MoveFileExA(temporary.c_str(), path.c_str(), 0) &&
      GetLastError() != ERROR_ALREADY_EXISTS) {
    error = GetLastError();
    ok = false;
  }
  DeleteFileA(temporary.c_str());
  SetLastError(error);
  return ok;
}

}  // namespace

ImageFile::~ImageFile() {
  Close();
}

bool ImageFile::OpenOrCreate(const std::string& path, uint32_t size, uint8_t fill,
                             std::string* error) {
  Close();
  failed_ = false;
  failureShown_ = false;
  HANDLE file = OpenShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
    if (!CreateFilled(path, size, fill)) {
      *error = "cannot create image '" + path + "': " + Reason();
      return false;
    }
    file = OpenShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  }
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot open image '" + path + "': " + Reason();
    return false;
  }
  LARGE_INTEGER length;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length)) {
    CloseHandle(file);
    *error = "image '" + path + "' is not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(length.QuadPart) != size) {
    CloseHandle(file);
    *error = "image '" + path + "' is " + std::to_string(length.QuadPart) +
             " bytes long, not the card size " + std::to_string(size);
    return false;
  }
  path_ = path;
  handle_ = reinterpret_cast<intptr_t>(file);
  size_ = size;
  return true;
}

void ImageFile::Close() {
  Unlock();
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
  handle_ = -1;
  size_ = 0;
  pages_.Clear();
}

bool ImageFile::ReadFromFile(uint32_t offset, uint8_t* data, uint32_t length) {
  uint64_t at = offset;
  while (length > 0) {
    OVERLAPPED position = At(at);
    DWORD done = 0;
    // Past the end of the file: FALSE with ERROR_HANDLE_EOF, or nothing read.
    if (!ReadFile(AsHandle(handle_), data, length, &done, &position) || done == 0) return false;
    data += done;
    length -= done;
    at += done;
  }
  return true;
}

bool ImageFile::WriteToHandle(intptr_t handle, uint64_t offset, const uint8_t* data,
                              uint32_t length) {
  return WriteAll(AsHandle(handle), data, length, offset);
}

bool ImageFile::FileReaches(uint64_t end) {
  LARGE_INTEGER length;
  return GetFileSizeEx(AsHandle(handle_), &length) && static_cast<uint64_t>(length.QuadPart) >= end;
}

// The system does not tell.
bool ImageFile::InMemory(uint32_t) {
  return true;
}

bool ImageFile::Lock() {
  if (lockHandle_ != -1) return true;
  if (handle_ == -1) return false;
  // A handle of its own: closing it releases the lock.
  HANDLE file = OpenShared(path_, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED range = {};
  range.OffsetHigh = kLockOffsetHigh;
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
    CloseHandle(file);
    return false;
  }
  lockHandle_ = reinterpret_cast<intptr_t>(file);
  WriteOutHeldHere();
  pages_.Clear();
  return true;
}

void ImageFile::Unlock() {
  // While the lock is held: no other process writes the image before the bytes held back.
  WriteOutHeldHere();
  ReportUnshownFailure();
  if (lockHandle_ != -1) CloseHandle(AsHandle(lockHandle_));
  lockHandle_ = -1;
  pages_.Clear();
}

}  // namespace cardbay
