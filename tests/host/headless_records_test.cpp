// What the headless host records of trace lines and message boxes, and what
// it hands on as they come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "host/message_box.h"

namespace {

TEST(HeadlessRecords, TraceLinesAreKeptOnlyWhenAskedAndEachGoesToTheSinkAsItComes) {
  host::headless::Reset();
  for (int i = 0; i < 100000; ++i) host::WriteTrace("a line nobody asked to keep");
  EXPECT_TRUE(host::headless::TraceLines().empty());

  std::vector<std::string> seen;
  host::headless::SetRecordSink({
      [&](const std::string& line) { seen.push_back("trace " + line); },
      [&](const host::headless::MessageBoxRecord& box) {
        seen.push_back("box " + box.caption_sjis + ": " + box.text_sjis);
      },
  });
  host::WriteTrace("one");
  host::ShowMessageBox("text", "caption");
  host::WriteTrace("two");
  EXPECT_EQ(seen, (std::vector<std::string>{"trace one", "box caption: text", "trace two"}));
  EXPECT_TRUE(host::headless::TraceLines().empty());
  ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);

  host::headless::SetKeepTraceLines(true);
  host::WriteTrace("kept");
  EXPECT_EQ(host::headless::TraceLines(), std::vector<std::string>{"kept"});

  // A reset drops the sink and stops keeping.
  host::headless::Reset();
  host::WriteTrace("after");
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_TRUE(host::headless::TraceLines().empty());
  EXPECT_TRUE(host::headless::MessageBoxes().empty());
}

}  // namespace
