// The placeholder marker of functions whose module is not written yet.
#include "platform/pending.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/headless/headless.h"
#include "support/test_support.h"

namespace {

using PendingMarker = tvo_test::HostTest;

// The function's own name is part of the expected trace line, so renaming it means changing the
// strings in the tests too.
int32_t PlaceholderOfTheMarkerTest() {
  PENDING();
  return -1;
}
int32_t OtherPlaceholderOfTheMarkerTest() {
  PENDING();
  return 0;
}

// "未実装: "
constexpr char kPrefix[] = "\x96\xa2\x8e\xc0\x91\x95: ";

// Counts whole lines that are equal, so a longer name ending in the same words is not counted by
// mistake.
int64_t CountLines(const std::string& line) {
  const auto& lines = host::headless::TraceLines();
  return std::count(lines.begin(), lines.end(), line);
}

TEST_F(PendingMarker, EachMarkedFunctionTracesItsNameTheFirstTimeOnly) {
  const std::string first = std::string(kPrefix) + "PlaceholderOfTheMarkerTest";
  const std::string other = std::string(kPrefix) + "OtherPlaceholderOfTheMarkerTest";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PlaceholderOfTheMarkerTest(), -1);
  EXPECT_EQ(CountLines(first), 1);
  // Not called yet, so no line may exist for it.
  EXPECT_EQ(CountLines(other), 0);
  // Every function keeps its own flag.
  EXPECT_EQ(OtherPlaceholderOfTheMarkerTest(), 0);
  EXPECT_EQ(OtherPlaceholderOfTheMarkerTest(), 0);
  EXPECT_EQ(CountLines(first), 1);
  EXPECT_EQ(CountLines(other), 1);
  // The newest trace is at the back: the second function was first called after the other one had
  // already been traced.
  EXPECT_EQ(host::headless::TraceLines().back(), other);
}

TEST_F(PendingMarker, ANewRoundTracesEachFunctionOnceMore) {
  const std::string first = std::string(kPrefix) + "PlaceholderOfTheMarkerTest";
  PlaceholderOfTheMarkerTest();
  PlaceholderOfTheMarkerTest();
  // Lets a marked function trace again. Four calls, two before and two after, thus give two lines.
  RearmPendingTraces();
  PlaceholderOfTheMarkerTest();
  PlaceholderOfTheMarkerTest();
  EXPECT_EQ(CountLines(first), 2);
}

}  // namespace
