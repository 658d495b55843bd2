/*
 * Answers questions about sockets and cards from the configuration, the persisted state and the
 * runtime map, and changes the persisted state. A drive number is turned into a letter, then a
 * socket, which is then checked for a present card. OpenImages fills the runtime entries.
 */
#include "bay.h"

#include "textfiles.h"

namespace cardbay {

Bay::Bay(BayConfig config, BayState state) : config_(std::move(config)), state_(std::move(state)) {}

bool Bay::CardPresent(uint16_t socket) const {
  if (!SocketExists(socket) || Socket(socket).card == CardKind::Empty) return false;
  const auto& limit = Socket(socket).removedAfter;
  auto it = runtime_.find(socket);
  uint32_t transfers = it == runtime_.end() ? 0 : it->second.transfers;
  // With a limit of 3 the card is there for counts 0 to 2 and gone at 3; a limit of 0 means it is
  // never there.
  return !limit || transfers < *limit;
}

bool Bay::SocketOfDrive(uint32_t drive, uint16_t* socket) const {
  // 0x0103 counts as 3 and gives 'C'; 0 names no drive.
  uint32_t number = drive & 0xFF;
  if (number < 1 || number > 26) return false;
  char letter = static_cast<char>('A' + number - 1);
  for (const auto& [index, config] : config_.sockets) {
    if (config.drive == letter) {
      *socket = index;
      return true;
    }
  }
  return false;
}

bool Bay::CardOfDrive(uint32_t drive, uint16_t* socket) const {
  // The socket is stored even when its card turns out to be missing.
  return SocketOfDrive(drive, socket) && CardPresent(*socket);
}

bool Bay::PowerOn(uint16_t socket) const {
  auto it = state_.power.find(socket);
  return it == state_.power.end() ? Socket(socket).power : it->second;
}

bool Bay::OpenImages(BayFault* fault) {
  for (const auto& [index, config] : config_.sockets) {
    if (config.card == CardKind::Empty) continue;
    uint8_t fill = config.card == CardKind::Flash ? 0xFF : 0x00;
    std::string error;
    if (!runtime_[index].image.OpenOrCreate(config.image, config.size, fill, &error)) {
      fault->line = config.LineOf("image");
      fault->message = error;
      return false;
    }
  }
  return true;
}

bool Bay::ChangeState(const std::function<void(BayState&)>& change) {
  // Start from the file, so that a change another process made meanwhile is kept.
  BayState changed = state_;
  std::string text, error;
  BayFault ignored;
  // ParseStateText stores only on success, so an unparsable file leaves the copy of state_ as the
  // base.
  if (ReadTextFile(config_.stateFile, &text, &error)) ParseStateText(text, &changed, &ignored);
  change(changed);
  if (changed == state_) return true;
  if (!ReplaceTextFile(config_.stateFile, FormatStateText(changed))) return false;
  // Memory follows only after the file was written.
  state_ = changed;
  return true;
}

void Bay::Trace(const std::string& line) const {
  if (!config_.services.trace.empty()) AppendTextFile(config_.services.trace, line + "\n");
}

}  // namespace cardbay
