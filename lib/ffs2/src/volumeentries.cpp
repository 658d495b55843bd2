// The façade's changes to directory entries: creating files and directories, removing,
// renaming, and changing attributes, date and time. Each is put in force by one write: a
// link, a switch to a replacement, or a cleared active bit.
#include "bitclearing.h"
#include "entrycopy.h"
#include "entryswitch.h"
#include "facadenames.h"
#include "ffs2/entryname.h"
#include "ffs2/entrystatus.h"
#include "ffs2/volume.h"
#include "volumestate.h"

namespace ffs2 {

namespace {

// Only builds the entry in memory; NewEntry gives it a place and writes it. The caller's `status`
// alone decides between file and directory, so the attributes must already agree with it.
DirectoryEntry NewDirectoryEntry(const std::string& component, uint16_t status, uint8_t attributes,
                                 uint16_t date, uint16_t time) {
  DirectoryEntry entry;
  entry.status = status;
  // With no sibling the entry can stand as the last of its directory's chain, which is where Link
  // puts it; a later Link fills the field in. With no primary a new file has no extents and a new
  // directory has no entries.
  entry.sibling = NO_ENTRY;
  entry.primary = NO_ENTRY;
  entry.secondary = NO_ENTRY;
  entry.attributes = attributes;
  entry.time = time;
  entry.date = date;
  entry.reserved = 0;
  entry.nameLength = NAME_LENGTH_WRITTEN;
  std::string name;
  std::string extension;
  SplitComponent(component, &name, &extension);
  FillNameFields(name, extension, entry.name, entry.extension);
  return entry;
}

// A copy of an entry in force that can be written as its replacement: nothing points on
// from it to a replacement yet.
DirectoryEntry ReplacementOf(const DirectoryEntry& entry) {
  // The copy keeps the sibling and primary pointers, so the rest of the directory and the file's
  // data or the directory's contents stay reachable through the replacement without being
  // rewritten.
  DirectoryEntry copy = entry;
  copy.secondary = NO_ENTRY;
  // The old entry's other status bits are kept, since they describe the pointers copied with them.
  // Bits can be set again here because the copy is written to newly allocated space, not over the
  // old entry.
  copy.status = static_cast<uint16_t>(copy.status | STATUS_SECONDARY_OPEN | STATUS_ACTIVE);
  return copy;
}

// Compares pointers, not names, from level 0 down. Rename uses it to keep a directory out of its
// own subtree: moving \A to \A\B\C finds A's pointer on the path of the target's parent and is
// refused.
bool OnPath(const DirectoryPath& path, EntryPointer entry) {
  for (uint16_t level = 0; level < path.Count(); ++level)
    if (path.Level(level) == entry) return true;
  return false;
}

}  // namespace

Error Volume::State::SwitchError(SwitchResult result) {
  switch (result) {
    case SwitchResult::Done: return Error::None;
    case SwitchResult::Broken: return Error::BadStructure;
    case SwitchResult::Failed: return Failure();
  }
  // Reached only by a value outside the three results, which is reported as a damaged structure
  // rather than as success.
  return Error::BadStructure;
}

// Puts an already written entry at the end of the directory's chain. With a remembered tail this
// takes one read and one write: after A is linked, linking B writes only A's sibling and makes B
// the tail. Otherwise LinkIntoDirectory does the work and the tail is remembered from then on.
Error Volume::State::Link(EntryPointer directory, EntryPointer entry) {
  const auto kept = tails_.find(directory);
  if (kept != tails_.end()) {
    // The tail the façade left is used while the card still shows it as the chain's end.
    DirectoryEntry last;
    if (!volume->ReadDirectoryEntry(kept->second, &last)) return Failure();
    // All four conditions matter: linking from a replaced entry would hang the new one on an entry
    // no longer in force, and writing over a sibling already set would lose the entries behind it.
    // The active bit is not asked for, because a removed entry stays in the chain and can still
    // carry the link.
    if (!IsReplaced(last.status) && last.sibling == NO_ENTRY &&
        (last.status & STATUS_SIBLING_OPEN) != 0 && EntryType(last.status) != ENTRY_INVALID) {
      LinkSibling(&last, entry);
      if (!volume->WriteDirectoryEntry(kept->second, last)) return Failure();
      kept->second = entry;
      return Error::None;
    }
    // Forgotten before the slower way is tried, so that a failure there leaves no outdated tail
    // behind.
    tails_.erase(kept);
  }
  volume->status = StatusOk;
  if (!volume->LinkIntoDirectory(directory, entry)) return Failure();
  tails_[directory] = entry;
  return Error::None;
}

// The entry is written in full before Link makes it reachable. If allocation or writing fails, the
// directory has not been touched.
Error Volume::State::NewEntry(const NewPlace& place, const DirectoryEntry& entry) {
  Changed();
  EntryPointer pointer = NO_ENTRY;
  uint16_t granted = 0;
  volume->status = StatusOk;
  if (!volume->Allocate(&pointer, DirectoryEntry::SIZE, true, &granted) ||
      !volume->WriteDirectoryEntry(pointer, entry))
    return Failure();
  return Link(place.parentPath.Current(), pointer);
}

// `entry` must already carry the sibling and primary of `old`, as ReplacementOf leaves them.
// `directory` serves only to keep the remembered tail right. On failure `*replacement` may already
// have been set, so its value means nothing then.
Error Volume::State::ReplaceEntry(EntryPointer directory, EntryPointer old,
                                  const DirectoryEntry& entry, EntryPointer* replacement) {
  Changed();
  uint16_t granted = 0;
  volume->status = StatusOk;
  if (!volume->Allocate(replacement, DirectoryEntry::SIZE, true, &granted) ||
      !volume->WriteDirectoryEntry(*replacement, entry))
    return Failure();
  return SwitchEntry(directory, old, *replacement);
}

Error Volume::State::SwitchEntry(EntryPointer directory, EntryPointer old,
                                 EntryPointer replacement) {
  Changed();
  if (const Error error = SwitchError(SwitchToReplacement(*volume, old, replacement));
      error != Error::None)
    return error;
  const auto kept = tails_.find(directory);
  // If the replaced entry was the remembered tail, its replacement is now the chain's end. This
  // happens only after a successful switch; with the old pointer kept, the next Link would find a
  // replaced entry and fall back to the slower way.
  if (kept != tails_.end() && kept->second == old) kept->second = replacement;
  return Error::None;
}

// The copy is not yet in force when this returns: the caller must switch an entry to it or link
// it. `named` supplies the name of the topmost copy and `sibling` the entry it goes on to.
Error Volume::State::CopyTree(const FoundEntry& source, const DirectoryEntry& named,
                              EntryPointer sibling, EntryPointer* copy) {
  Changed();
  volume->status = StatusOk;
  return ChainError(CopyEntryTree(*volume, source.pointer, source.entry, named, sibling, copy));
}

// The remembered tails need no change, because the entry loses its active bit but keeps its place
// in the chain.
Error Volume::State::Delete(EntryPointer entry) {
  Changed();
  return SwitchError(DeleteEntry(*volume, entry));
}

Error Volume::State::IsEmpty(EntryPointer directory, bool* empty) {
  DirectoryCursor cursor;
  DirectoryEntry entry;
  // FirstEntry returns 0 both for an empty directory and for a failure, and the status tells them
  // apart. An error left from an earlier call would make an empty directory look unreadable.
  volume->status = StatusOk;
  const uint16_t any = volume->FirstEntry(directory, &cursor, &entry);
  // A failed read must not count as empty, or RemoveDirectory and Rename would give up a directory
  // that still has entries. `*empty` is set only on success.
  if (any == 0 && (volume->status != StatusOk || media.ReadFailed())) return Failure();
  *empty = any == 0;
  return Error::None;
}

// Changes either the attributes or the date and time, as `attributes` says; the values for the
// other choice are ignored. What gets replaced depends on where the look is held: a directory's
// own entry, a file's directory entry, or one of the file's information entries.
Error Volume::State::ChangeLook(std::string_view path, bool attributes, uint8_t newAttributes,
                                uint16_t date, uint16_t time) {
  if (const Error error = Begin(); error != Error::None) return error;
  FoundEntry found;
  if (const Error error = Find(path, &found); error != Error::None) return error;
  if (found.isRoot) return Error::NotPermitted;
  const EntryPointer parent = found.parentPath.Current();
  // Generic because it is applied to directory entries and file information entries alike. It
  // captures by reference, so the directory bit taken out of `newAttributes` further down is
  // already gone when it runs for a file.
  const auto apply = [&](auto* entry) {
    if (attributes) {
      entry->attributes = newAttributes;
    } else {
      entry->date = date;
      entry->time = time;
    }
  };
  EntryPointer replacement = NO_ENTRY;
  if (found.IsDirectory()) {
    DirectoryEntry copy = ReplacementOf(found.entry);
    apply(&copy);
    // Set after the new values are applied, so a directory keeps its directory bit even when the
    // caller passes attributes of 0.
    copy.attributes = static_cast<uint8_t>(copy.attributes | ATTRIBUTE_DIRECTORY);
    return ReplaceEntry(parent, found.pointer, copy, &replacement);
  }
  FileMap* map = nullptr;
  if (const Error error = Map(found, &map); error != Error::None) return error;
  newAttributes = static_cast<uint8_t>(newAttributes & ~ATTRIBUTE_DIRECTORY);
  if (map->holderIsFile) {
    // The copy holds them from now on, also where no entry of the chain did.
    DirectoryEntry copy = ReplacementOf(found.entry);
    copy.status = static_cast<uint16_t>(copy.status | STATUS_CURRENT);
    // The look in force is taken from the map first and the change laid over it. Setting only the
    // attributes thus keeps the date and time the file shows, and the other way round.
    copy.attributes = map->attributes;
    copy.date = map->date;
    copy.time = map->time;
    apply(&copy);
    return ReplaceEntry(parent, found.pointer, copy, &replacement);
  }
  // The entry that holds the look is replaced by a copy with the new one.
  const EntryPointer holder = map->holder;
  // The holder's pointer was copied out of the map beforehand, and the map is not used after this
  // call.
  Changed();
  FileInfoEntry copy;
  if (!volume->ReadFileInfoEntry(holder, &copy)) return Failure();
  // The copy keeps the extent and next pointers, so the file's data stays where it is and the
  // chain goes on behind the replacement.
  copy.secondary = NO_ENTRY;
  copy.status = static_cast<uint16_t>(copy.status | STATUS_SECONDARY_OPEN);
  apply(&copy);
  uint16_t granted = 0;
  volume->status = StatusOk;
  if (!volume->Allocate(&replacement, FileInfoEntry::SIZE, true, &granted) ||
      !volume->WriteFileInfoEntry(replacement, copy))
    return Failure();
  // Switched directly rather than through SwitchEntry, since an entry of a file's extent chain is
  // never a directory's remembered tail.
  return SwitchError(SwitchToReplacement(*volume, holder, replacement));
}

Error Volume::CreateFile(std::string_view path, uint8_t attributes, uint16_t date, uint16_t time) {
  if (const Error error = state_->Begin(); error != Error::None) return error;
  NewPlace place;
  FoundEntry existing;
  if (const Error error = state_->PlaceNew(path, &place, &existing); error != Error::None)
    return error;
  // The directory bit is masked out so that the attributes cannot contradict the file status. The
  // file starts without extents; the first write of data appends them.
  const auto fileAttributes = static_cast<uint8_t>(attributes & ~ATTRIBUTE_DIRECTORY);
  return state_->NewEntry(
      place, NewDirectoryEntry(place.component, STATUS_NEW_FILE, fileAttributes, date, time));
}

Error Volume::MakeDirectory(std::string_view path, uint16_t date, uint16_t time) {
  if (const Error error = state_->Begin(); error != Error::None) return error;
  NewPlace place;
  FoundEntry existing;
  if (const Error error = state_->PlaceNew(path, &place, &existing); error != Error::None)
    return error;
  return state_->NewEntry(place, NewDirectoryEntry(place.component, STATUS_NEW_DIRECTORY,
                                                   ATTRIBUTE_DIRECTORY, date, time));
}

Error Volume::Remove(std::string_view path) {
  if (const Error error = state_->Begin(); error != Error::None) return error;
  FoundEntry found;
  if (const Error error = state_->Find(path, &found); error != Error::None) return error;
  // Tested before the kind of entry, so the root gives NotPermitted and not IsDirectory.
  if (found.isRoot) return Error::NotPermitted;
  if (found.IsDirectory()) return Error::IsDirectory;
  return state_->Delete(found.pointer);
}

Error Volume::RemoveDirectory(std::string_view path) {
  if (const Error error = state_->Begin(); error != Error::None) return error;
  FoundEntry found;
  if (const Error error = state_->Find(path, &found); error != Error::None) return error;
  if (found.isRoot) return Error::NotPermitted;
  if (!found.IsDirectory()) return Error::NotDirectory;
  // Starts as false, and the directory is deleted only after IsEmpty has succeeded and set it to
  // true.
  bool empty = false;
  if (const Error error = state_->IsEmpty(found.pointer, &empty); error != Error::None)
    return error;
  if (!empty) return Error::NotEmpty;
  return state_->Delete(found.pointer);
}

Error Volume::Rename(std::string_view from, std::string_view to) {
  if (const Error error = state_->Begin(); error != Error::None) return error;
  FoundEntry source;
  if (const Error error = state_->Find(from, &source); error != Error::None) return error;
  if (source.isRoot) return Error::NotPermitted;
  std::vector<std::string> components;
  if (!SplitFacadePath(to, &components)) return Error::BadName;
  if (components.empty()) return Error::NotPermitted;

  FoundEntry target;
  // NotFound is an expected answer here: it means the new name is free, and `target.parentPath`
  // then shows how far the walk came. Any other error ends the rename before anything is written.
  const Error lookup = state_->Find(to, &target);
  if (lookup != Error::None && lookup != Error::NotFound) return lookup;
  DirectoryEntry moved = ReplacementOf(source.entry);
  EntryPointer replacement = NO_ENTRY;
  if (lookup == Error::None) {
    if (target.pointer == source.pointer) return Error::None;
    if (source.IsDirectory() && !target.IsDirectory()) return Error::NotDirectory;
    if (!source.IsDirectory() && target.IsDirectory()) return Error::IsDirectory;
    if (source.IsDirectory()) {
      // Otherwise the copy would be placed beneath the source, and deleting the source would take
      // the copy out of reach with it.
      if (OnPath(target.parentPath, source.pointer)) return Error::BadName;
      bool empty = false;
      if (const Error error = state_->IsEmpty(target.pointer, &empty); error != Error::None)
        return error;
      if (!empty) return Error::NotEmpty;
    }
    // A copy of the source under the target's name takes the target's place; then the
    // source goes. A cut between leaves both names, never neither.
    EntryPointer copy = NO_ENTRY;
    // The copy is given the target's sibling because it takes the target's place in the chain;
    // without it the entries after the target would be lost to the directory.
    if (const Error error = state_->CopyTree(source, target.entry, target.entry.sibling, &copy);
        error != Error::None)
      return error;
    if (const Error error = state_->SwitchEntry(target.parentPath.Current(), target.pointer, copy);
        error != Error::None)
      return error;
    return state_->Delete(source.pointer);
  }

  // The parent path counts the root as a level, so it is as long as the component list only when
  // every parent was found. For \A\B\NEW both are 3; if B is missing the path has 2 levels, and
  // the new name must not be put into A.
  if (target.parentPath.Count() != components.size()) return Error::NotFound;
  // Checked only for a name that does not exist yet; a target being replaced passes on its own
  // name.
  if (!IsValidNewName(components.back())) return Error::BadName;
  std::string name;
  std::string extension;
  SplitComponent(components.back(), &name, &extension);
  FillNameFields(name, extension, moved.name, moved.extension);
  if (target.parentPath.Current() == source.parentPath.Current()) {
    // In one directory the entry is replaced by one with the new name: one switch.
    return state_->ReplaceEntry(source.parentPath.Current(), source.pointer, moved, &replacement);
  }
  if (source.IsDirectory() && OnPath(target.parentPath, source.pointer)) return Error::BadName;
  // Across directories: a copy is linked into the target first, then the source goes.
  EntryPointer copy = NO_ENTRY;
  // `moved` still holds the source's sibling, so NO_ENTRY is passed to make the copy a chain end.
  // Going on to the old sibling would bring entries of the source's directory into the target's.
  if (const Error error = state_->CopyTree(source, moved, NO_ENTRY, &copy); error != Error::None)
    return error;
  if (const Error error = state_->Link(target.parentPath.Current(), copy); error != Error::None)
    return error;
  // Reached only once the copy is linked, so an earlier failure leaves the source in force under
  // its old name.
  return state_->Delete(source.pointer);
}

// The zeros for date and time are placeholders that ChangeLook does not apply.
Error Volume::SetAttributes(std::string_view path, uint8_t attributes) {
  return state_->ChangeLook(path, true, attributes, 0, 0);
}

Error Volume::SetDateTime(std::string_view path, uint16_t date, uint16_t time) {
  return state_->ChangeLook(path, false, 0, date, time);
}

}  // namespace ffs2
