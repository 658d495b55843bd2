// A host directory that a copy from a card writes into, held open for as long as the copy
// works inside it. Every entry is looked at, made and opened relative to the directory
// held, never again through its path and never through a link: a directory swapped for a
// link while the copy runs cannot lead it out of the tree it entered. Only plain files are
// opened for writing; a FIFO, socket or device at a file's name is left unopened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/datafile.h"

namespace host {

class TargetDirectory {
 public:
  // How a directory was reached.
  enum Reach {
    FOUND,     // something stood at the name already (if not a directory, nothing is held)
    MADE,      // the directory was made
    LINK,      // a symbolic link stands at the name (on Windows: a reparse point); not entered
    NOT_MADE,  // nothing stood there, and the directory could not be made
  };

  // Holds nothing: every entry named in it is missing, and nothing can be made in it.
  TargetDirectory() = default;
  ~TargetDirectory();
  TargetDirectory(TargetDirectory&& other) noexcept;
  TargetDirectory& operator=(TargetDirectory&& other) noexcept;
  TargetDirectory(const TargetDirectory&) = delete;
  TargetDirectory& operator=(const TargetDirectory&) = delete;

  // The top of a copy, named as the user gave it (links on the way are followed: the
  // user chose them), made when missing; its parent must exist. An empty path holds
  // nothing. Never LINK.
  static Reach Top(const std::string& path, TargetDirectory* directory);

  // The directory `name` inside this one, made when missing. A link at the name is not
  // followed (LINK, nothing held), nor one put there after the look.
  Reach Enter(const std::string& name, TargetDirectory* directory) const;

  // True while a directory is held.
  bool IsHeld() const;

  // 1 when something stands at the name (a link counts as what it leads to), else 0.
  uint16_t Holds(const std::string& name) const;

  // Makes the file in this directory and opens it as OpenDataFile does for writing, only
  // where the name holds nothing yet: an entry of any kind there, a link included (even
  // one that leads nowhere), fails the call and stays as it is.
  uint16_t CreateNewFile(const std::string& name, std::FILE** file) const;

  // Opens the file in this directory for writing, never through a link: a plain file at
  // the name is truncated, a missing one made. A link, a directory, a FIFO, a socket or a device at
  // the name is not opened for writing (no wait for a reader, nothing reached through it),
  // and a read-only file is not written; the call fails and leaves it as it is.
  uint16_t OpenFileForWriting(const std::string& name, std::FILE** file) const;

  // Closes a stream CreateNewFile made and removes the file from this directory again.
  void DiscardCreatedFile(std::FILE* file, const std::string& name) const;

  // Closes a stream opened here after giving the file its details, as
  // CloseDataFileWithDetails does, on the open file itself. A null stream is passed over.
  void CloseFileWithDetails(std::FILE* file, const std::string& name,
                            const DataFileDetails& details) const;

 private:
  // What the host holds the directory by: a descriptor on POSIX, a handle on Windows;
  // NOT_HELD when nothing.
  static constexpr intptr_t NOT_HELD = -1;
  intptr_t held_ = NOT_HELD;
  // The directory's path, for the hosts that open entries by their full path while every
  // directory on the way is held against being renamed or removed.
  std::string path_;

  void Release();
};

}  // namespace host
