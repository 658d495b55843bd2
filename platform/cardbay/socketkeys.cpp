/*
 * Lists the keys that describe one socket of the bay: its card, the card's image and sizes, and
 * the failures it is to act out. Each entry pairs a key with a hint of its values and a function
 * that parses the text into a field of SocketConfig, returning false when the text is refused. Two
 * helpers serve the fields that need more than one parse call: offsets that may be unset, and the
 * geometry.
 */
#include "baykeys.h"
#include "bayvalues.h"

namespace cardbay {
namespace {

using Socket = SocketConfig;

// Sets the field only after the text has parsed, so a refused value leaves it as it was. An offset
// of 0 still counts as set, which a plain number with 0 for "none" could not express.
bool SetOptionalOffset(const std::string& value, std::optional<uint32_t>* field) {
  uint32_t n;
  if (!ParseSize(value, &n)) return false;
  *field = n;
  return true;
}

// All three words are parsed before the socket is touched, so a bad third word does not leave half
// a geometry behind.
bool SetGeometry(const std::string& value, Socket* socket) {
  std::vector<std::string> words = SplitWords(value);
  uint32_t factors[3];
  // Exactly three words: "1024 16" and "1024 16 63 1" are both refused.
  if (words.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i) {
    // The limit of 0xFFFF is what lets the casts to 16 bits below keep the whole number.
    if (!ParseNumber(words[i], 0xFFFF, &factors[i])) return false;
  }
  socket->geometry = Geometry{static_cast<uint16_t>(factors[0]), static_cast<uint16_t>(factors[1]),
                              static_cast<uint16_t>(factors[2])};
  return true;
}

}  // namespace

const std::vector<KeyRule<SocketConfig>>& SocketKeys() {
  // Built on the first call and kept for later ones, so callers may hold the reference.
  static const std::vector<KeyRule<Socket>> keys = {
      {"card", "flash, sram, ata, other or empty",
       [](const std::string& v, const std::string&, Socket* s) {
         return ParseCardKind(v, &s->card);
       }},
      {"image", "a file name",
       [](const std::string& v, const std::string& base, Socket* s) {
         return ParsePath(v, base, &s->image);
       }},
      {"size", "a size in bytes (a number, 0x hex, or a K or M suffix)",
       [](const std::string& v, const std::string&, Socket* s) { return ParseSize(v, &s->size); }},
      {"erase_block", "a size in bytes (a number, 0x hex, or a K or M suffix)",
       [](const std::string& v, const std::string&, Socket* s) {
         // EraseCard turns down a block size of 0 before it divides the card size by this field.
         return ParseSize(v, &s->eraseBlock);
       }},
      {"drive", "a drive letter A to Z",
       [](const std::string& v, const std::string&, Socket* s) {
         return ParseDriveLetter(v, &s->drive);
       }},
      {"write_protect", "yes or no",
       [](const std::string& v, const std::string&, Socket* s) {
         // Besides showing in the socket's status, this makes the erase and the FTL build refuse
         // the card.
         return ParseSwitch(v, &s->writeProtect);
       }},
      {"power", "on or off",
       [](const std::string& v, const std::string&, Socket* s) {
         // The same parser as for the yes-or-no keys, so the same words are accepted here; only
         // the hint differs.
         return ParseSwitch(v, &s->power);
       }},
      {"power_mode", "a number 0 to 255",
       [](const std::string& v, const std::string&, Socket* s) {
         return ParseNumber8(v, &s->powerMode);
       }},
      {"identify_data", "a file name",
       [](const std::string& v, const std::string& base, Socket* s) {
         return ParsePath(v, base, &s->identifyDataFile);
       }},
      {"identify_status", "a 16-bit number",
       [](const std::string& v, const std::string&, Socket* s) {
         return ParseNumber16(v, &s->identifyStatus);
       }},
      {"geometry", "three 16-bit numbers",
       [](const std::string& v, const std::string&, Socket* s) { return SetGeometry(v, s); }},
      {"geometry_indicator", "a 16-bit number",
       [](const std::string& v, const std::string&, Socket* s) {
         return ParseNumber16(v, &s->geometryIndicator);
       }},
      {"bad_blocks", "erase block numbers separated by blanks",
       [](const std::string& v, const std::string&, Socket* s) {
         // The limit leaves out 0xFFFF, the value an erase returns when it is done, as for
         // erase_fails_at.
         return ParseNumberList(v, 0xFFFE, &s->badBlocks);
       }},
      {"erase_fails_at", "an erase block number 0 to 65534",
       [](const std::string& v, const std::string&, Socket* s) {
         uint32_t n;
         if (!ParseNumber(v, 0xFFFE, &n)) return false;
         // Block 0 is a valid choice: the field is optional, and EraseCard tests that it is set
         // before comparing the number.
         s->eraseFailsAt = n;
         return true;
       }},
      {"write_fails_at", "a card offset (a number, 0x hex, or a K or M suffix)",
       [](const std::string& v, const std::string&, Socket* s) {
         return SetOptionalOffset(v, &s->writeFailsAt);
       }},
      {"read_fails_at", "a card offset (a number, 0x hex, or a K or M suffix)",
       [](const std::string& v, const std::string&, Socket* s) {
         return SetOptionalOffset(v, &s->readFailsAt);
       }},
      {"removed_after", "a number of transfers",
       [](const std::string& v, const std::string&, Socket* s) {
         uint32_t n;
         // The limit lets the whole 32-bit range through; a refused value leaves removedAfter
         // alone.
         if (!ParseNumber(v, UINT32_MAX, &n)) return false;
         s->removedAfter = n;
         return true;
       }},
      {"volume_busy", "yes or no",
       [](const std::string& v, const std::string&, Socket* s) {
         return ParseSwitch(v, &s->volumeBusy);
       }},
      {"open_fails", "yes or no",
       [](const std::string& v, const std::string&, Socket* s) {
         return ParseSwitch(v, &s->openFails);
       }},
      {"reset_fails", "yes or no",
       [](const std::string& v, const std::string&, Socket* s) {
         return ParseSwitch(v, &s->resetFails);
       }},
      {"unmount_fails", "yes or no",
       [](const std::string& v, const std::string&, Socket* s) {
         return ParseSwitch(v, &s->unmountFails);
       }},
      {"ftl_fails", "yes or no",
       [](const std::string& v, const std::string&, Socket* s) {
         // BuildFtl then returns 0 before it programs any unit.
         return ParseSwitch(v, &s->ftlFails);
       }},
      {"power_fails", "yes or no",
       [](const std::string& v, const std::string&, Socket* s) {
         return ParseSwitch(v, &s->powerFails);
       }},
  };
  return keys;
}

}  // namespace cardbay
