#include "imagefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "host/beforeoutput.h"

namespace cardbay {
namespace {

constexpr uint32_t kPage = ImagePages::kPageSize;

// The one write-out held back in the process: [lo, hi) of a kept page. A signal handler
// may write it out at any moment, so `span` is stored whole, as lo | hi << 16, after the
// page's bytes: 0 while nothing is held, and the image, handle and page are set only
// while it is 0. A joined span covers the span before it, so a handler sees either.
struct HeldWrite {
  ImageFile* image = nullptr;
  intptr_t handle = -1;
  const uint8_t* bytes = nullptr;  // the kept page
  uint32_t page = 0;
  volatile std::sig_atomic_t span = 0;
};

HeldWrite held;

constexpr std::sig_atomic_t Span(uint32_t lo, uint32_t hi) {
  return static_cast<std::sig_atomic_t>(lo | hi << 16);
}
constexpr uint32_t SpanLo(std::sig_atomic_t span) {
  return static_cast<uint32_t>(span) & 0xFFFF;
}
constexpr uint32_t SpanHi(std::sig_atomic_t span) {
  return static_cast<uint32_t>(span) >> 16;
}

}  // namespace

ImageFile::ImageFile() : pages_(kPagesKept) {
  host::SetBeforeOutput(&ImageFile::WriteOutHeldBack);
}

void ImageFile::WriteOutHeldBack() {
  std::sig_atomic_t span = held.span;
  if (span == 0) return;
  std::atomic_signal_fence(std::memory_order_acquire);
  const int savedErrno = errno;  // a signal handler must leave errno as it found it
  uint32_t lo = SpanLo(span);
  uint32_t hi = SpanHi(span);
  uint64_t at = uint64_t{held.page} * kPage + lo;
  if (!WriteToHandle(held.handle, at, held.bytes + lo, hi - lo)) held.image->failed_ = true;
  held.span = 0;
  errno = savedErrno;
}

uint8_t* ImageFile::Piece() {
  if (!piece_) piece_ = AlignedBytes(kPieceSize);
  return piece_.get();
}

bool ImageFile::Usable() {
  if (!failed_) return true;
  failureShown_ = true;
  return false;
}

void ImageFile::ReportUnshownFailure() {
  if (!failed_ || failureShown_) return;
  failureShown_ = true;
  std::fprintf(stderr, "card image '%s': a write did not reach the file\n", path_.c_str());
  std::fflush(stderr);
}

bool ImageFile::ReadAt(uint32_t offset, uint8_t* data, uint32_t length) {
  if (!InImage(offset, length)) return false;
  if (length == 0) return true;
  if (!Usable()) return false;
  // Pages are kept only under the lock; the file holds every write made but the one held
  // back, so a long read takes the bytes from it directly.
  if (!Locked() || length > kLongestKeptRange) return ReadAtOnce(offset, data, length);
  if (!GatherKept(offset, length)) return false;
  std::memcpy(data, Piece(), length);
  return true;
}

bool ImageFile::ReadAtOnce(uint32_t offset, uint8_t* data, uint32_t length) {
  if (!InImage(offset, length)) return false;
  if (length == 0) return true;
  if (!Usable()) return false;
  return WriteOutHeldIn(offset, length) && ReadFromFile(offset, data, length);
}

bool ImageFile::WriteAt(uint32_t offset, const uint8_t* data, uint32_t length) {
  if (!InImage(offset, length)) return false;
  if (length == 0) return true;
  if (!Usable()) return false;
  // Nothing is read first here, so a shortened file is looked for: a write there would
  // make it grow again.
  if (!FileReaches(uint64_t{offset} + length)) return false;
  if (MayHoldBack(offset, length)) return HoldBack(offset, data, length);
  if (!BeforeWriteThrough()) return false;
  if (!WriteToFile(offset, data, length)) {
    ForgetKept(offset, length);
    return false;
  }
  RefreshKept(offset, data, length);
  return true;
}

bool ImageFile::Change(uint32_t offset, uint32_t length, const PieceChange& change) {
  if (!InImage(offset, length)) return false;
  if (!Usable()) return false;
  uint8_t* piece = Piece();
  for (uint32_t done = 0; done < length;) {
    uint32_t part = std::min(length - done, kPieceSize);
    uint32_t at = offset + done;
    bool kept = Locked() && part <= kLongestKeptRange;
    bool read =
        kept ? GatherKept(at, part) : WriteOutHeldIn(at, part) && ReadFromFile(at, piece, part);
    if (!read) return false;
    if (change(piece, done, part)) {
      if (MayHoldBack(at, part)) {
        if (!HoldBack(at, piece, part)) return false;
      } else {
        if (!BeforeWriteThrough()) return false;
        if (!WriteToFile(at, piece, part)) {
          // The file may hold part of it: its pages are read again when next needed.
          ForgetKept(at, part);
          return false;
        }
        RefreshKept(at, piece, part);
      }
    }
    done += part;
  }
  return true;
}

bool ImageFile::MayHoldBack(uint32_t offset, uint32_t length) {
  return Locked() && length > 0 && offset / kPage == (offset + length - 1) / kPage &&
         pages_.Peek(offset / kPage) != nullptr;
}

bool ImageFile::HoldBack(uint32_t offset, const uint8_t* data, uint32_t length) {
  uint32_t page = offset / kPage;
  uint32_t lo = offset - page * kPage;
  uint32_t hi = lo + length;
  bool join = held.span != 0 && held.image == this && held.page == page;
  if (!join) {
    WriteOutHeldBack();
    if (!Usable()) return false;
  }
  uint8_t* kept = pages_.Peek(page);
  std::memcpy(kept + lo, data, length);
  if (join) {
    // The page's bytes first, then the span that covers them; the joined span covers the
    // one before it.
    std::atomic_signal_fence(std::memory_order_release);
    held.span = Span(std::min(lo, SpanLo(held.span)), std::max(hi, SpanHi(held.span)));
    return true;
  }
  held.image = this;
  held.handle = handle_;
  held.bytes = kept;
  held.page = page;
  std::atomic_signal_fence(std::memory_order_release);
  held.span = Span(lo, hi);
  return true;
}

bool ImageFile::WriteOutHeldIn(uint32_t offset, uint32_t length) {
  if (held.span != 0 && held.image == this && length > 0 && held.page >= offset / kPage &&
      held.page <= (offset + length - 1) / kPage) {
    WriteOutHeldBack();
  }
  return Usable();
}

void ImageFile::WriteOutHeldHere() {
  if (held.span != 0 && held.image == this) WriteOutHeldBack();
}

bool ImageFile::BeforeWriteThrough() {
  WriteOutHeldBack();
  return Usable();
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
      // The page held back keeps its slot until its bytes are in the file.
      if (held.span != 0 && held.image == this && pages_.WouldGiveUp(held.page)) {
        WriteOutHeldBack();
        if (!Usable()) return false;
      }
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

void ImageFile::ForgetKept(uint32_t offset, uint32_t length) {
  if (length == 0) return;
  WriteOutHeldIn(offset, length);
  for (uint32_t page = offset / kPage; page <= (offset + length - 1) / kPage; ++page) {
    pages_.Forget(page);
  }
}

}  // namespace cardbay
