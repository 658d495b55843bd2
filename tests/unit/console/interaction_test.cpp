// The Yes/No query, the progress texts, the break handler and tick waits.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "console/interaction.h"
#include "host/clock.h"
#include "scriptedconsole.h"

namespace {

// Keys with more than a plain character code. Their low bytes alone would read as 'H' and ';'.
constexpr uint16_t UP_ARROW = 0xE048;
constexpr uint16_t F1_KEY = 0x003B;

class Query : public ::testing::Test {
 protected:
  // The flag is global, and left set it would decline the queries of later tests.
  void TearDown() override { BreakRequested = 0; }

  ScriptedConsole out;
  // Built from `out`, so it has to be declared after it; members are destroyed in reverse order,
  // which ends the guard first.
  ConsoleFixtureGuard guard{out};
};

// Both early keys would mean Yes, so the N proves that they were thrown away. They still count as
// read: two early keys, three ignored ones and the answer make six.
TEST_F(Query, TypeAheadIsDiscardedAndOtherKeysAreIgnored) {
  out.TypeAhead('y');
  out.TypeAhead('Y');
  out.TypeLater('x');
  out.TypeLater(UP_ARROW);
  out.TypeLater(F1_KEY);
  out.TypeLater('n');
  EXPECT_EQ(AskUser("Proceed with Erase?", "YN"), 'N');
  EXPECT_EQ(out.Raw(), "Proceed with Erase?N\r\n\r\n");
  EXPECT_EQ(out.KeysRead(), 6u);
}

TEST_F(Query, LowerCaseKeyIsAcceptedUpperCased) {
  out.TypeLater('y');
  EXPECT_EQ(AskUser("Overwrite?", "YN"), 'Y');
  EXPECT_EQ(out.Raw(), "Overwrite?Y\r\n\r\n");
}

// The wait stops at the first valid key, leaving later ones for the next query.
TEST_F(Query, KeysAfterTheAnswerStayUnread) {
  out.TypeLater('n');
  out.TypeLater('y');
  EXPECT_EQ(AskUser("Continue?", "YN"), 'N');
  EXPECT_EQ(out.KeysLeft(), 1u);
}

// Silent mode drops the prompt and the echo, but the key is still awaited and returned.
TEST_F(Query, SilentQueryPrintsNothing) {
  out.silent = true;
  out.TypeLater('y');
  EXPECT_EQ(AskUser("Continue?", "YN"), 'Y');
  EXPECT_EQ(out.Raw(), "");
}

// The early 'y' is not even read, so input that is no keyboard cannot confirm an erase.
TEST_F(Query, WithoutAConsoleTheAnswerIsNoAtOnce) {
  out.SetKeyInput(false);
  out.TypeAhead('y');
  EXPECT_EQ(AskUser("Proceed with Erase?", "YN"), 'N');
  EXPECT_EQ(out.Raw(), "Proceed with Erase?N\r\n\r\n");
  EXPECT_EQ(out.KeysRead(), 0u);
}

// The flag is set before the query starts, and it wins over the 'y' that would arrive later.
TEST_F(Query, BreakRequestedEndsTheWaitDeclining) {
  BreakRequested = 1;
  out.TypeLater('y');
  EXPECT_EQ(AskUser("Continue?", "YN"), 'N');
  EXPECT_EQ(out.Raw(), "Continue?N\r\n\r\n");
}

// A percent sign in a prompt has to be doubled, as in any format string.
TEST_F(Query, ThePromptIsPrintedThroughTheFormatEngine) {
  out.TypeLater('Y');
  AskUser("100%% sure?", "YN");
  EXPECT_EQ(out.Raw(), "100% sure?Y\r\n\r\n");
}

class Progress : public ::testing::Test {
 protected:
  ScriptedConsole out;
  ConsoleFixtureGuard guard{out};
};

// Each field is four characters wide and followed by four backspaces, so the next one overwrites
// it. Of 0x10005 only the low 16 bits count, which gives 5.
TEST_F(Progress, PercentIsRewrittenInPlace) {
  ShowProgress(1, 7, 0, nullptr);
  ShowProgress(1, 100, 0, nullptr);
  ShowProgress(1, 0x10005, 0, nullptr);  // a 16-bit percentage
  EXPECT_EQ(out.Raw(), "  7%\b\b\b\b100%\b\b\b\b  5%\b\b\b\b");
}

// A first argument of 0 selects the count form, where both numbers are passed to the format.
TEST_F(Progress, CountsGoThroughTheCallersFormat) {
  ShowProgress(0, 5, 10, "%lu sectors from total %lu erased.");
  EXPECT_EQ(out.Raw(), "5 sectors from total 10 erased.");
}

TEST_F(Progress, ClearAndEndTheLine) {
  ClearProgressLine();
  EXPECT_EQ(out.Raw(), "\r" + std::string(70, ' ') + "\r");
  out.Clear();
  EndProgressLine();
  EXPECT_EQ(out.Raw(), "\r\n");
}

TEST_F(Progress, SilentModePrintsNothing) {
  out.silent = true;
  ShowProgress(1, 50, 0, nullptr);
  ShowProgress(0, 1, 2, "%lu of %lu");
  ClearProgressLine();
  EndProgressLine();
  EXPECT_EQ(out.Raw(), "");
}

// This is the type that a signal handler may portably write to.
volatile std::sig_atomic_t ownHandlerCalls = 0;
void OwnHandler(int) {
  ownHandlerCalls = ownHandlerCalls + 1;
}

// While the handler is registered a console event only sets the flag; afterwards the
// handler that was there before has the signal again.
TEST(BreakHandler, SetsTheFlagAndRestoresThePreviousHandler) {
  for (int signal : {SIGINT, SIGTERM}) {
    BreakRequested = 0;
    ownHandlerCalls = 0;
    // With the default action in place, the second raise below would end the test program, so a
    // counting handler is installed first.
    auto before = std::signal(signal, OwnHandler);
    EnableBreakHandler();
    EXPECT_EQ(IsBreakRequested(), 0);
    std::raise(signal);
    EXPECT_EQ(IsBreakRequested(), 1) << "signal " << signal;
    // The break handler replaces the earlier one while registered and does not pass the signal on
    // to it.
    EXPECT_EQ(ownHandlerCalls, 0);
    DisableBreakHandler();
    std::raise(signal);
    EXPECT_EQ(ownHandlerCalls, 1) << "signal " << signal;
    std::signal(signal, before);
  }
  // The last raise under the break handler left the flag set.
  BreakRequested = 0;
}

// If the second registration saved the break handler itself as the previous one, a single disable
// would put that back and the count would stay 0.
TEST(BreakHandler, RegisteringTwiceStillRestoresTheFirstHandler) {
  ownHandlerCalls = 0;
  auto before = std::signal(SIGTERM, OwnHandler);
  EnableBreakHandler();
  EnableBreakHandler();
  DisableBreakHandler();
  std::raise(SIGTERM);
  EXPECT_EQ(ownHandlerCalls, 1);
  std::signal(SIGTERM, before);
  BreakRequested = 0;
}

TEST(Cursor, UnknownModesChangeNothing) {
  for (uint16_t mode : {3, 4, 0xFFFF}) EXPECT_EQ(SetCursorShape(mode), 0) << mode;
}

// Differences are compared because the total may already include waits of earlier tests. Three
// ticks of 55 ms add 165, and zero ticks add nothing.
TEST(Ticks, TickIsFiftyFiveMilliseconds) {
  const uint64_t before = host::WaitedMilliseconds();
  WaitTicks(3);
  EXPECT_EQ(host::WaitedMilliseconds() - before, 165u);
  WaitTicks(0);
  EXPECT_EQ(host::WaitedMilliseconds() - before, 165u);
}

// The one tick wait sat through in real time: the test clock must not hide a clock that
// does not wait at all.
TEST(Ticks, RealClockWaitsTheTicks) {
  // Copied into a string because the pointer from getenv may no longer be valid once the variable
  // is removed.
  const std::string setting =
      std::getenv(host::TEST_CLOCK_SETTING) != nullptr ? std::getenv(host::TEST_CLOCK_SETTING) : "";
  unsetenv(host::TEST_CLOCK_SETTING);
  const auto start = std::chrono::steady_clock::now();
  WaitTicks(3);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (!setting.empty()) setenv(host::TEST_CLOCK_SETTING, setting.c_str(), 1);
  // The lower bound is the exact wait. The upper one is loose, so that a busy machine does not
  // fail the test.
  EXPECT_GE(elapsed, std::chrono::milliseconds(165));
  EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
}

}  // namespace
