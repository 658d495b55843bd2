// Terminal bytes to keys: escape sequences of arrows and function keys become one
// extended key with the PC code; anything else stays a key of its own.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/keysequence.h"

namespace {

constexpr int GAP = -1;  // the terminal sends nothing for longer than a sequence may take

// Bytes as a terminal would deliver them, with gaps where a timed read gets nothing.
class ScriptedBytes : public host::KeyByteSource {
 public:
  explicit ScriptedBytes(std::vector<int> script) : script_(std::move(script)) {}

  int NextByte(int timeoutMs) override {
    if (!pushedBack_.empty()) {
      const int b = pushedBack_.back();
      pushedBack_.pop_back();
      return b;
    }
    while (next_ < script_.size()) {
      const int b = script_[next_++];
      if (b != GAP) return b;
      if (timeoutMs >= 0) return -1;  // a waiting read lets the gap pass
    }
    return -1;
  }
  void PushBack(uint8_t byte) override { pushedBack_.push_back(byte); }

 private:
  std::vector<int> script_;
  size_t next_ = 0;
  std::vector<int> pushedBack_;
};

std::vector<int> Bytes(const std::string& text) {
  return std::vector<int>(text.begin(), text.end());
}

// Every key the bytes make, until none is left.
std::vector<uint16_t> Keys(std::vector<int> script) {
  ScriptedBytes source(std::move(script));
  std::vector<uint16_t> keys;
  for (int guard = 0; guard < 32; ++guard) {
    const uint16_t key = host::DecodeKey(source);
    if (key == 0) break;
    keys.push_back(key);
  }
  return keys;
}

struct SequenceCase {
  std::vector<int> bytes;
  std::vector<uint16_t> keys;
};

void ExpectSequenceKeys(const std::vector<SequenceCase>& cases) {
  for (const SequenceCase& c : cases) {
    std::string shown;
    for (int b : c.bytes) shown += b == GAP ? std::string("<gap>") : std::to_string(b) + " ";
    EXPECT_EQ(Keys(c.bytes), c.keys) << shown;
  }
}

TEST(KeySequence, OrdinaryKeys) {
  ExpectSequenceKeys({
      {Bytes("a"), {'a'}},
      {Bytes("yN\r"), {'y', 'N', '\r'}},
      {{0x03}, {0x03}},
      {{0xC3, 0xA9, 'z'}, {0xC3, 'z'}},  // one key for the whole UTF-8 character
      {{0xC3, GAP, 'z'}, {0xC3, 'z'}},
      {{}, {}},
  });
}

TEST(KeySequence, CursorKeys) {
  ExpectSequenceKeys({
      {Bytes("\x1b[A"), {host::KEY_UP}},
      {Bytes("\x1b[B"), {host::KEY_DOWN}},
      {Bytes("\x1b[C"), {host::KEY_RIGHT}},
      {Bytes("\x1b[D"), {host::KEY_LEFT}},
      {Bytes("\x1b[H"), {host::KEY_HOME}},
      {Bytes("\x1b[F"), {host::KEY_END}},
      {Bytes("\x1bOA"), {host::KEY_UP}},
      {Bytes("\x1bOD"), {host::KEY_LEFT}},
      {Bytes("\x1bOH"), {host::KEY_HOME}},
      {Bytes("\x1b[1;5A"), {host::KEY_UP}},
      {Bytes("\x1b[A\x1b[B"), {host::KEY_UP, host::KEY_DOWN}},
  });
  EXPECT_EQ(host::KEY_UP, 0xE048);
  EXPECT_EQ(host::KEY_DOWN, 0xE050);
  EXPECT_EQ(host::KEY_LEFT, 0xE04B);
  EXPECT_EQ(host::KEY_RIGHT, 0xE04D);
}

TEST(KeySequence, NumberedKeys) {
  ExpectSequenceKeys({
      {Bytes("\x1b[1~"), {0xE047}},
      {Bytes("\x1b[2~"), {0xE052}},
      {Bytes("\x1b[3~"), {0xE053}},
      {Bytes("\x1b[4~"), {0xE04F}},
      {Bytes("\x1b[5~"), {0xE049}},
      {Bytes("\x1b[6~"), {0xE051}},
      {Bytes("\x1b[7~"), {0xE047}},
      {Bytes("\x1b[8~"), {0xE04F}},
      {Bytes("\x1b[3;2~"), {0xE053}},
  });
}

TEST(KeySequence, FunctionKeys) {
  ExpectSequenceKeys({
      {Bytes("\x1bOP"), {0x003B}},
      {Bytes("\x1bOS"), {0x003E}},
      {Bytes("\x1b[11~"), {0x003B}},
      {Bytes("\x1b[15~"), {0x003F}},
      {Bytes("\x1b[17~"), {0x0040}},
      {Bytes("\x1b[21~"), {0x0044}},
      {Bytes("\x1b[23~"), {0xE085}},
      {Bytes("\x1b[24~"), {0xE086}},
      {Bytes("\x1b[[A"), {0x003B}},
      {Bytes("\x1b[[E"), {0x003F}},
  });
}

TEST(KeySequence, EscapeAlone) {
  ExpectSequenceKeys({
      {Bytes("\x1b"), {0x1B}},
      {{0x1B, GAP, 'x'}, {0x1B, 'x'}},
      {Bytes("\x1bx"), {0x1B, 'x'}},
      {Bytes("\x1b\x1b"), {0x1B, 0x1B}},
      {{0x1B, '[', GAP}, {0x1B, '['}},
      {{0x1B, 'O', GAP, 'y'}, {0x1B, 'O', 'y'}},
  });
}

TEST(KeySequence, UnknownSequencesAreOneKeyAndEndCleanly) {
  ExpectSequenceKeys({
      {Bytes("\x1b[99~"), {host::KEY_UNKNOWN_SEQUENCE}},
      {Bytes("\x1b[Z"), {host::KEY_UNKNOWN_SEQUENCE}},
      {Bytes("\x1bOx"), {host::KEY_UNKNOWN_SEQUENCE}},
      {Bytes("\x1b[1\x03"), {host::KEY_UNKNOWN_SEQUENCE, 0x03}},
      {{0x1B, '[', '1', GAP, 'y'}, {host::KEY_UNKNOWN_SEQUENCE, 'y'}},
  });
}

// A run of parameter bytes longer than any key is cut off: the decoder neither loops nor
// swallows the keys that follow.
TEST(KeySequence, OverlongSequenceIsCutOff) {
  const std::vector<uint16_t> keys = Keys(Bytes("\x1b[" + std::string(40, '1') + "~q"));
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys.front(), host::KEY_UNKNOWN_SEQUENCE);
  EXPECT_LT(keys.size(), 40u);
  EXPECT_EQ(keys[keys.size() - 2], '~');
  EXPECT_EQ(keys.back(), 'q');
}

}  // namespace
