#include <gtest/gtest.h>

#include <vector>

#include "host/common/dialog_model.h"
#include "host/dialog.h"
#include "host/headless/dialog_control.h"
#include "host/headless/headless.h"

namespace {

using namespace host;

const DialogTemplate kForm{500,
                           "Form",
                           10,
                           20,
                           {{10, DLG_RADIO, "a", 10},
                            {11, DLG_RADIO, "b", 10},
                            {12, DLG_RADIO, "c", 10, DLG_DISABLED},
                            {20, DLG_CHECK, "flag"},
                            {30, DLG_EDIT, ""},
                            {40, DLG_LIST, ""},
                            {50, DLG_BUTTON, "go"}}};

struct Recorder {
  std::vector<DialogEvent> events;
  DialogProc Proc() {
    return [this](DialogHandle h, const DialogEvent& e) {
      events.push_back(e);
      if (e.message == DLG_MSG_COMMAND && e.control == DLG_ID_CANCEL) DialogDestroy(h);
    };
  }
};

class DialogHost : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
  void TearDown() override { headless::Reset(); }
};

TEST_F(DialogHost, UserActionsChangeControlsThenNotify) {
  Recorder rec;
  DialogHandle h = DialogCreate(kForm, rec.Proc());
  ASSERT_NE(h, 0);
  EXPECT_EQ(headless::FindDialog(500), h);
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].message, DLG_MSG_INIT);

  headless::Click(h, 10);
  headless::Click(h, 11);
  EXPECT_FALSE(DialogGetCheck(h, 10));
  EXPECT_TRUE(DialogGetCheck(h, 11));
  headless::Click(h, 12);  // disabled: takes no input
  EXPECT_TRUE(DialogGetCheck(h, 11));
  EXPECT_FALSE(DialogGetCheck(h, 12));

  headless::Click(h, 20);
  EXPECT_TRUE(DialogGetCheck(h, 20));
  headless::Click(h, 20);
  EXPECT_FALSE(DialogGetCheck(h, 20));

  size_t before = rec.events.size();
  DialogSetText(h, 30, "12");  // the program's text notifies as typing does
  headless::Type(h, 30, "x");
  ASSERT_EQ(rec.events.size(), before + 2);
  EXPECT_EQ(rec.events.back().notify, DLG_CHANGED);
  EXPECT_EQ(DialogGetText(h, 30), "x");

  DialogListAdd(h, 40, "r0");
  DialogListAdd(h, 40, "r1");
  before = rec.events.size();
  DialogListSelect(h, 40, 1);  // the program's selection does not notify
  EXPECT_EQ(rec.events.size(), before);
  headless::DoubleClick(h, 40, 0);
  ASSERT_EQ(rec.events.size(), before + 2);
  EXPECT_EQ(rec.events[before].notify, DLG_SELCHANGE);
  EXPECT_EQ(rec.events[before + 1].notify, DLG_DBLCLK);
  EXPECT_EQ(DialogListSelection(h, 40), 0);
  headless::Select(h, 40, 5);  // no such row
  EXPECT_EQ(DialogListSelection(h, 40), 0);

  headless::Close(h);
  EXPECT_FALSE(DialogExists(h));
  EXPECT_EQ(rec.events.back().message, DLG_MSG_DESTROY);
  // A stale handle reads as nothing.
  EXPECT_EQ(DialogGetText(h, 30), "");
  EXPECT_EQ(DialogListSelection(h, 40), -1);
}

TEST_F(DialogHost, ModalDialogsNestAndReturnTheirEndCode) {
  std::vector<int32_t> seen;
  headless::SetModalHandler([&](DialogHandle h) {
    seen.push_back(DialogId(h));
    if (DialogId(h) == 500) headless::Click(h, 50);
  });
  DialogTemplate inner = kForm;
  inner.id = 501;
  int32_t inner_code = -1;
  int32_t code = DialogRunModal(kForm, [&](DialogHandle h, const DialogEvent& e) {
    if (e.message != DLG_MSG_COMMAND) return;
    if (e.control == 50) {
      inner_code = DialogRunModal(inner, [](DialogHandle, const DialogEvent&) {});
      DialogEnd(h, 7);
    }
  });
  EXPECT_EQ(code, 7);
  // The inner dialog's handler left it open: its close box ended it.
  EXPECT_EQ(inner_code, DLG_ID_CANCEL);
  EXPECT_EQ(seen, (std::vector<int32_t>{500, 501}));
  EXPECT_TRUE(headless::OpenDialogIds().empty());
}

// The editor window's layout: a window goes where it asks when that is
// free and inside; else to the nearest free place beside or below the
// others; where it fits nowhere whole, to the free place that shows most of
// it, cut to that place.
TEST(DialogLayout, AWindowTakesTheNearestFreePlaceInsideTheArea) {
  using common::DialogRect;
  const std::vector<DialogRect> two = {{0, 0, 300, 200}, {310, 0, 300, 400}};
  const struct {
    DialogRect wanted;
    std::vector<DialogRect> taken;
    DialogRect placed;
  } cases[] = {
      {{620, 10, 200, 100}, two, {620, 10, 200, 100}},   // free: as asked
      {{100, 50, 200, 100}, two, {100, 204, 200, 100}},  // straight under the first
      {{900, 0, 200, 100}, two, {800, 0, 200, 100}},     // pulled inside
      {{0, 0, 900, 100}, two, {0, 404, 900, 100}},       // too wide beside: below all
      {{350, 300, 300, 50}, two, {350, 404, 300, 50}},   // under the second, nearer than beside it
      {{-20, -5, 100, 100}, {}, {0, 0, 100, 100}},
  };
  for (const auto& c : cases) {
    const DialogRect r = common::PlaceDialog(c.wanted, c.taken, 1000, 800);
    EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.w, r.h}),
              (std::vector<int32_t>{c.placed.x, c.placed.y, c.placed.w, c.placed.h}))
        << c.wanted.x << "," << c.wanted.y;
    for (const DialogRect& other : c.taken) EXPECT_FALSE(common::Overlap(r, other));
  }
}

}  // namespace
