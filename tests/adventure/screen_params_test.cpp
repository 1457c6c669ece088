// The named parameter blocks: Words sets only the words it is given, and
// each typed block gives back what it wrote, one word per field, with every
// other word left 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "adventure/gfx/screen_object.h"
#include "adventure/scene/menu_widget.h"
#include "adventure/text/glyph_task.h"
#include "adventure/text/text_layout.h"

namespace {

// The numbers of the words that are not 0.
std::set<int32_t> SetWords(const ScreenObjectParams& p) {
  std::set<int32_t> set;
  for (int32_t i = 0; i < SCREEN_PARAM_WORD_COUNT; ++i) {
    if (p.words[i] != 0) set.insert(i);
  }
  return set;
}

const char kText[] = "text";
const char kPose[] = "pose";
char gFace[] = "face";

}  // namespace

TEST(ScreenParams, WordsSetsTheGivenWordsAndZeroesTheRest) {
  const ScreenObjectParams p = Words({{SCREEN_PARAM_ID, 7}, {SCREEN_PARAM_Y, -3}, {25, 1}});
  EXPECT_EQ(SetWords(p), (std::set<int32_t>{1, 3, 25}));
  EXPECT_EQ(p.Word(SCREEN_PARAM_ID), 7);
  // A negative value fills the whole word, as an assignment does.
  EXPECT_EQ(p.words[SCREEN_PARAM_Y], -3);
}

// Distinct non-zero values in every field: a field sharing a word with
// another, or missing from Block or Read, comes back wrong.
TEST(ScreenParams, TypedBlocksGiveBackEveryFieldFromItsOwnWord) {
  MenuWidgetParams m;
  m.id = 1;
  m.start_x = 2;
  m.start_y = 3;
  m.target_x = 4;
  m.target_y = 5;
  m.exit_x = -6;
  m.exit_y = 7;
  m.animation = 8;
  m.tick = 9;
  m.ani_name = kText;
  const ScreenObjectParams mb = m.Block();
  EXPECT_EQ(SetWords(mb), (std::set<int32_t>{1, 2, 3, 4, 5, 8, 9, 10, 11, 17}));
  const MenuWidgetParams mr = MenuWidgetParams::Read(mb);
  const int32_t menu_back[] = {mr.id,     mr.start_x, mr.start_y,   mr.target_x, mr.target_y,
                               mr.exit_x, mr.exit_y,  mr.animation, mr.tick};
  const int32_t menu_want[] = {1, 2, 3, 4, 5, -6, 7, 8, 9};
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(menu_back[i], menu_want[i]) << "field " << i;
  EXPECT_EQ(mr.ani_name, kText);

  TextLayoutParams t;
  t.speaker = 1;
  t.window = -1;
  t.x = 3;
  t.y = 4;
  t.colour = 0xFFE0;
  t.kind = TEXT_KIND_NOISE;
  t.wrap_width = 640;
  t.font = 2;
  t.speed = 5;
  t.text = kText;
  const ScreenObjectParams tb = t.Block();
  EXPECT_EQ(SetWords(tb), (std::set<int32_t>{0, 1, 2, 3, 8, 9, 10, 11, 12, 17}));
  const TextLayoutParams tr = TextLayoutParams::Read(tb);
  EXPECT_EQ(tr.speaker, 1);
  EXPECT_EQ(tr.window, -1);
  EXPECT_EQ(tr.x, 3);
  EXPECT_EQ(tr.y, 4);
  EXPECT_EQ(tr.colour, 0xFFE0);
  EXPECT_EQ(tr.kind, TEXT_KIND_NOISE);
  EXPECT_EQ(tr.wrap_width, 640);
  EXPECT_EQ(tr.font, 2);
  EXPECT_EQ(tr.speed, 5);
  EXPECT_EQ(tr.text, kText);

  GlyphTaskParams g;
  g.window = 1;
  g.x = 2;
  g.y = 3;
  g.width = 4;
  g.height = 5;
  g.kind = 6;
  g.delay = 7;
  g.colour = 8;
  g.font = 9;
  g.single_byte = 10;
  g.line = 11;
  g.fade_step = 12;
  g.speaker = 13;
  g.character = kText;
  g.pending_face = gFace;
  g.pose_name = kPose;
  const ScreenObjectParams gb = g.Block();
  EXPECT_EQ(SetWords(gb),
            (std::set<int32_t>{1, 2, 3, 4, 5, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  const GlyphTaskParams gr = GlyphTaskParams::Read(gb);
  const int32_t back[] = {gr.window, gr.x,         gr.y,      gr.width, gr.height,
                          gr.kind,   gr.delay,     gr.colour, gr.font,  gr.single_byte,
                          gr.line,   gr.fade_step, gr.speaker};
  for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(back[i], i + 1) << "field " << i;
  EXPECT_EQ(gr.character, kText);
  EXPECT_EQ(gr.pending_face, gFace);
  EXPECT_EQ(gr.pose_name, kPose);
}
