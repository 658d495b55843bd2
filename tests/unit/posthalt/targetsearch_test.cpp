#include "posthalt/targetsearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <vector>

namespace posthalt {
namespace {

// A window list as the window manager would hand it out: each lookup continues after the
// window given, 0 starts from the first.
class FakeWindowList {
 public:
  explicit FakeWindowList(std::vector<WindowId> order) : order_(std::move(order)) {}

  WindowId Next(WindowId after) {
    // A search that does not end on its own fails the test instead of hanging it.
    if (++lookups_ > kLookupLimit) return 0;
    if (after == 0) return order_.empty() ? 0 : order_.front();
    for (size_t at = 0; at + 1 < order_.size(); ++at) {
      if (order_[at] == after) return order_[at + 1];
    }
    return 0;
  }

  int lookups() const { return lookups_; }

 private:
  static constexpr int kLookupLimit = 1000;
  std::vector<WindowId> order_;
  int lookups_ = 0;
};

struct SearchResult {
  WindowId target;
  std::vector<WindowId> examined;
};

SearchResult Search(FakeWindowList& windows, const std::set<WindowId>& accepted) {
  SearchResult result;
  result.target = FindTargetWindow([&](WindowId after) { return windows.Next(after); },
                                   [&](WindowId window) {
                                     result.examined.push_back(window);
                                     return accepted.count(window) != 0;
                                   });
  return result;
}

TEST(FindTargetWindow, NoWindowsNoTarget) {
  FakeWindowList windows({});
  const SearchResult result = Search(windows, {7});
  EXPECT_EQ(result.target, 0u);
  EXPECT_TRUE(result.examined.empty());
}

TEST(FindTargetWindow, PassesOverOtherProgramsWindowToTheSecond) {
  FakeWindowList windows({0x10, 0x20, 0x30});
  const SearchResult result = Search(windows, {0x20});
  EXPECT_EQ(result.target, 0x20u);
  EXPECT_EQ(result.examined, (std::vector<WindowId>{0x10, 0x20}));
}

TEST(FindTargetWindow, StopsAtTheFirstAccepted) {
  FakeWindowList windows({0x10, 0x20, 0x30});
  const SearchResult result = Search(windows, {0x20, 0x30});
  EXPECT_EQ(result.target, 0x20u);
  EXPECT_EQ(result.examined.size(), 2u);
}

TEST(FindTargetWindow, ExaminesAllWhenNoneAccepted) {
  FakeWindowList windows({0x10, 0x20, 0x30});
  const SearchResult result = Search(windows, {});
  EXPECT_EQ(result.target, 0u);
  EXPECT_EQ(result.examined, (std::vector<WindowId>{0x10, 0x20, 0x30}));
}

TEST(FindTargetWindow, EndsWhenTheListComesBackToAWindowSeenBefore) {
  // A reordered list that leads back to a window met before must not loop forever.
  FakeWindowList windows({0x10, 0x20, 0x30, 0x10, 0x20});
  const SearchResult result = Search(windows, {});
  EXPECT_EQ(result.target, 0u);
  EXPECT_EQ(result.examined, (std::vector<WindowId>{0x10, 0x20, 0x30}));
  EXPECT_LE(windows.lookups(), 5);
}

struct WaitCase {
  const char* name;
  int32_t waitCount;
  int windowGoneAfterChecks;  // the window answers "there" this many times, then "gone"
  bool expectedStillThere;
  int expectedChecks;
  int expectedPauses;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << c.name;
}

class WaitForWindowToGoTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitForWindowToGoTest, LooksBeforeEachPause) {
  const WaitCase& c = GetParam();
  int checks = 0;
  int pauses = 0;
  const bool stillThere = WaitForWindowToGo(
      c.waitCount, [&] { return checks++ < c.windowGoneAfterChecks; }, [&] { ++pauses; });
  EXPECT_EQ(stillThere, c.expectedStillThere);
  EXPECT_EQ(checks, c.expectedChecks);
  EXPECT_EQ(pauses, c.expectedPauses);
}

constexpr int kNeverGone = 1 << 30;

INSTANTIATE_TEST_SUITE_P(
    Waits, WaitForWindowToGoTest,
    ::testing::Values(
        WaitCase{"ZeroMeansNoWait", 0, kNeverGone, true, 0, 0},
        WaitCase{"NegativeMeansNoWait", -5, kNeverGone, true, 0, 0},
        WaitCase{"MostNegative", INT32_MIN, kNeverGone, true, 0, 0},
        WaitCase{"DefaultOnePause", 1, kNeverGone, true, 1, 1},
        WaitCase{"AllPausesUsed", 5, kNeverGone, true, 5, 5},
        WaitCase{"GoneBeforeFirstLook", 5, 0, false, 1, 0},
        WaitCase{"GoneDuringWait", 5, 2, false, 3, 2},
        // Gone during the last pause: not looked at again, so it still counts as there.
        WaitCase{"GoneDuringLastPause", 3, 3, true, 3, 3}));

}  // namespace
}  // namespace posthalt
