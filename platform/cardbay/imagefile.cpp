#include "imagefile.h"

#include <algorithm>
#include <cstring>

namespace cardbay {
namespace {

constexpr uint32_t kPage = ImagePages::kPageSize;

}  // namespace

ImageFile::ImageFile() : pages_(kPagesKept) {}

uint8_t* ImageFile::Piece() {
  if (!piece_) piece_.reset(new uint8_t[kPieceSize]);
  return piece_.get();
}

bool ImageFile::ReadAt(uint32_t offset, uint8_t* data, uint32_t length) {
  if (!InImage(offset, length)) return false;
  if (length == 0) return true;
  // Pages are kept only under the lock; the file holds every write made, so a long read
  // takes the bytes from it directly.
  if (!Locked() || length > kLongestKeptRange) {
    if (length > kLongestKeptRange) ReadAheadOf(offset, length);
    return ReadFromFile(offset, data, length);
  }
  if (!GatherKept(offset, length)) return false;
  std::memcpy(data, Piece(), length);
  return true;
}

bool ImageFile::WriteAt(uint32_t offset, const uint8_t* data, uint32_t length) {
  if (!InImage(offset, length)) return false;
  if (length == 0) return true;
  // Nothing is read first here, so a shortened file is looked for: a write there would
  // make it grow again.
  if (!FileReaches(uint64_t{offset} + length) || !WriteToFile(offset, data, length)) {
    ForgetKept(offset, length);
    return false;
  }
  RefreshKept(offset, data, length);
  return true;
}

bool ImageFile::Change(uint32_t offset, uint32_t length, const PieceChange& change) {
  if (!InImage(offset, length)) return false;
  uint8_t* piece = Piece();
  if (length > kLongestKeptRange) ReadAheadOf(offset, length);
  for (uint32_t done = 0; done < length;) {
    uint32_t part = std::min(length - done, kPieceSize);
    uint32_t at = offset + done;
    bool kept = Locked() && part <= kLongestKeptRange;
    if (!(kept ? GatherKept(at, part) : ReadFromFile(at, piece, part))) return false;
    if (change(piece, done, part)) {
      if (!WriteToFile(at, piece, part)) {
        // The file may hold part of it: its pages are read again when next needed.
        ForgetKept(at, part);
        return false;
      }
      RefreshKept(at, piece, part);
    }
    done += part;
  }
  return true;
}

bool ImageFile::GatherKept(uint32_t offset, uint32_t length) {
  uint8_t* piece = Piece();
  uint32_t first = offset / kPage;
  uint32_t last = (offset + length - 1) / kPage;
  // Pages not kept are read from the file in runs, each run with one call, into the
  // piece buffer at the place of their bytes: whole pages, the first of them starting at
  // piece buffer byte 0.
  static_assert(kLongestKeptRange + 2 * kPage <= kPieceSize, "a kept range's pages fit a piece");
  uint32_t base = first * kPage;
  uint8_t* buffer = piece;
  for (uint32_t page = first; page <= last;) {
    if (uint8_t* kept = pages_.Find(page)) {
      std::memcpy(buffer + (page * kPage - base), kept, kPage);
      ++page;
      continue;
    }
    uint32_t end = page;
    while (end <= last && !pages_.Peek(end)) ++end;
    uint64_t from = uint64_t{page} * kPage;
    uint64_t to = std::min<uint64_t>(uint64_t{end} * kPage, size_);
    uint8_t* into = buffer + (from - base);
    if (!ReadFromFile(static_cast<uint32_t>(from), into, static_cast<uint32_t>(to - from))) {
      return false;
    }
    for (uint32_t p = page; p < end; ++p) {
      uint64_t pageStart = uint64_t{p} * kPage;
      uint32_t bytes = static_cast<uint32_t>(std::min<uint64_t>(kPage, size_ - pageStart));
      std::memcpy(pages_.Keep(p), buffer + (pageStart - base), bytes);
    }
    page = end;
  }
  std::memmove(piece, buffer + (offset - base), length);
  return true;
}

void ImageFile::RefreshKept(uint32_t offset, const uint8_t* data, uint32_t length) {
  if (pages_.Kept() == 0 || length == 0) return;
  uint32_t first = offset / kPage;
  uint32_t last = (offset + length - 1) / kPage;
  for (uint32_t page = first; page <= last; ++page) {
    uint8_t* kept = pages_.Peek(page);
    if (!kept) continue;
    uint32_t from = std::max(offset, page * kPage);
    uint32_t to = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{offset} + length, uint64_t{page + 1} * kPage));
    std::memcpy(kept + (from - page * kPage), data + (from - offset), to - from);
  }
}

void ImageFile::ReadAheadOf(uint32_t offset, uint32_t length) {
  uint64_t end = uint64_t{offset} + length;
  // Enough asked for already, or a transfer far behind the stretch (not in order).
  if (end <= readAheadTo_ && readAheadTo_ - end >= kReadAhead / 2) return;
  uint64_t from = std::max(end, readAheadTo_);
  uint64_t to = std::min<uint64_t>(size_, end + kReadAhead);
  if (from < to) ExpectReads(from, to - from);
  readAheadTo_ = to;
}

void ImageFile::ForgetKept(uint32_t offset, uint32_t length) {
  if (length == 0) return;
  for (uint32_t page = offset / kPage; page <= (offset + length - 1) / kPage; ++page) {
    pages_.Forget(page);
  }
}

}  // namespace cardbay
