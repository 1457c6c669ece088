// The scenario map and its nodes: which nodes show and how, the chapter
// boxes' pictures, the line routing with the detours into scene 13, hit
// tests, pulses and markers, the cameras' bounds, edge scrolling, the input
// of both levels, hover focus and captions, and the close.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/progress.h"
#include "adventure/records/system_data.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "screens/menus/flow_nodes.h"
#include "screens/menus/flow_screen.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::FrameInput;

// All four edges must match; the tests wrap it in EXPECT_TRUE, so a failure shows only that the
// rectangles differ, not which edge.
bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Fixture that empties the global flow tables and the saved progress before each test, so a test
// sees only the nodes it declares. Records must be filled and progress marked before Open(), since
// the screen's nodes, links and bounds are checked as they stand once it has opened.
class FlowTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    AddAni("Flow.ani", {{{8, 8, 4, 4}, {8, 8, 4, 4}},
                        {{6, 6, 3, 3}, {6, 6, 3, 3}, {6, 6, 3, 3}, {6, 6, 3, 3}}});
    AddAni("MenuTitle.ani", {{{100, 30}, {100, 30}, {100, 30}, {100, 30}, {100, 30}}, {{40, 30}}});
    std::memset(gChapterFlowInfo, 0, sizeof gChapterFlowInfo);
    std::memset(gFlowInfo, 0, sizeof gFlowInfo);
    std::memset(gSystemData.chapter_records, 0, sizeof gSystemData.chapter_records);
    std::memset(gSystemData.scene_records, 0, sizeof gSystemData.scene_records);
    std::memset(gSystemData.item_obtained, 0, sizeof gSystemData.item_obtained);
    // The memset left zeros, and 0 is a valid chapter index, so without this each chapter would
    // link to chapter 0. Here -1 means no link.
    for (ChapterFlowInfo& c : gChapterFlowInfo) c.links[0] = c.links[1] = c.links[2] = -1;
    for (FlowInfo& f : gFlowInfo) {
      for (int32_t& l : f.links) l = -1;
      // Same reason as for the links: a zeroed record would otherwise count as a scene of chapter
      // 0.
      f.chapter = -1;
    }
    gGameContext->map_chapter = gGameContext->map_scene = -1;
    // The cameras are globals, so a position left by one test would shift the screen coordinates
    // of the next.
    gChapterCamera = gSceneCamera = {0, 0};
  }
  // Fills one chapter record. Only the first links.size() slots are written, and the rest keep the
  // -1 from SetUp, so pass at most three links. Calling it again with a shorter list leaves the
  // later links of the first call in place.
  void Chapter(int32_t i, int32_t column, int32_t row, int32_t colour, std::vector<int32_t> links) {
    ChapterFlowInfo& c = gChapterFlowInfo[i];
    c.column = column;
    c.row = row;
    c.colour_kind = colour;
    std::strcpy(c.label, "L");
    std::strcpy(c.title, "Title");
    for (size_t k = 0; k < links.size(); ++k) c.links[k] = links[k];
  }
  // Fills one scene record. As in Chapter(), unused link slots keep their -1. The name carries the
  // index, so each scene gets a different one.
  void Scene(int32_t k, int32_t chapter, int32_t column, int32_t row, std::vector<int32_t> links) {
    FlowInfo& f = gFlowInfo[k];
    f.chapter = chapter;
    f.column = column;
    f.row = row;
    f.kind = 1;
    std::snprintf(f.name, sizeof f.name, "Scene%d", k);
    for (size_t i = 0; i < links.size(); ++i) f.links[i] = links[i];
  }
  // Three chapters in a row (0 -> 1 -> 2), scenes 0-2 in chapter 0 and 3 in
  // chapter 1; the player is in chapter 1 at scene 3, having passed 0-2.
  void Story() {
    // Chapter 1 links to chapter 2, which is never marked reached, so the story also holds a link
    // whose target is hidden.
    Chapter(0, 0, 0, 0, {1});
    Chapter(1, 1, 1, 3, {2});
    Chapter(2, 2, 2, 4, {});
    Scene(0, 0, 0, 0, {1});
    Scene(1, 0, 1, 0, {2});
    Scene(2, 0, 1, 1, {3});
    Scene(3, 1, 5, 2, {});
    for (int32_t c : {0, 1}) MarkChapterReached(c);
    for (int32_t s : {0, 1, 2, 3}) MarkSceneReached(s);
    // Only scene 1 is finished; the caption test depends on scene 2 being reached but not
    // finished.
    MarkSceneFinished(1);
    gGameContext->map_chapter = 1;
    gGameContext->map_scene = 3;
  }
  // Adds the map and steps it, for up to 30 frames, until its opening is over and it takes input
  // in the chapter level. Tests that read focus, cameras or segments rely on that state.
  FlowScreen* Open() {
    auto* map = static_cast<FlowScreen*>(AddScreenObject(NewFlowScreen(), nullptr));
    StepsUntil([map] { return map->state == FlowScreen::STATE_CHAPTERS; }, 30);
    return map;
  }
};

// Each index is tried both as a chapter and as a scene, which shows that the two lookups use
// separate records: 70 is the current scene but a hidden chapter, and 4 is the reverse.
TEST_F(FlowTest, NodeKindsFollowTheProgressAndTheOutlineItems) {
  gGameContext->map_chapter = 4;
  gGameContext->map_scene = 70;
  gGameContext->chapter_records[2][PROGRESS_NOW_ENTERED2] = 1;
  gSystemData.chapter_records[3][PROGRESS_EVER_REACHED] = 1;
  gGameContext->scene_records[71][PROGRESS_NOW_ENTERED2] = 1;
  struct Case {
    int32_t index, item22, item23, chapter_kind, scene_kind;
  };
  // The first outline item reaches further for scenes than for chapters: 6 is known as a scene yet
  // hidden as a chapter, and 67 is hidden as both. The second item makes 67 known in both, and
  // even -1, so callers can't take a known kind as proof of a valid index.
  const Case cases[] = {
      {4, 0, 0, FLOW_CURRENT, FLOW_HIDDEN},      {2, 0, 0, FLOW_REACHED_NOW, FLOW_HIDDEN},
      {3, 0, 0, FLOW_REACHED_EVER, FLOW_HIDDEN}, {5, 1, 0, FLOW_KNOWN, FLOW_KNOWN},
      {6, 1, 0, FLOW_HIDDEN, FLOW_KNOWN},        {67, 1, 0, FLOW_HIDDEN, FLOW_HIDDEN},
      {67, 0, 1, FLOW_KNOWN, FLOW_KNOWN},        {70, 0, 0, FLOW_HIDDEN, FLOW_CURRENT},
      {71, 0, 0, FLOW_HIDDEN, FLOW_REACHED_NOW}, {-1, 0, 1, FLOW_KNOWN, FLOW_KNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Both items are set for every case, so none carries over from the case before.
    gSystemData.item_obtained[FLOW_ITEM_FIRST_OUTLINES] = c.item22;
    gSystemData.item_obtained[FLOW_ITEM_ALL_OUTLINES] = c.item23;
    EXPECT_EQ(ChapterNodeKind(c.index), c.chapter_kind);
    EXPECT_EQ(SceneNodeKind(c.index), c.scene_kind);
  }
}

// Builds one node per kind and samples its picture. The box is 208 by 28 pixels with its hot spot
// at half the width, 104.
TEST_F(FlowTest, ChapterBoxesAreFullTwoThirdsOrAnOutlineByKind) {
  Chapter(0, 0, 0, 4, {});
  const FlowColours& c = FlowColoursOf(4);
  struct Case {
    int32_t kind;
    uint16_t left, right, outline_inside;
  };
  const uint16_t none = 0;
  const Case cases[] = {
      {FLOW_REACHED_NOW, Pack(c.fill), Pack(c.edge), Pack(c.edge)},
      {FLOW_CURRENT, Pack(c.fill), Pack(c.edge), Pack(c.edge)},
      {FLOW_REACHED_EVER, Pack(TwoThirds(c.fill)), Pack(TwoThirds(c.edge)),
       Pack(TwoThirds(c.edge))},
      {FLOW_KNOWN, Pack(c.fill), Pack(c.fill), none},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    ScreenObjectParams p{};
    // Word 10 carries the node's kind; the zeroed rest selects chapter 0, whose colour kind was
    // set to 4 above.
    p.words[10] = k.kind;
    auto* n = static_cast<ChapterNode*>(AddScreenObject(new ChapterNode(), &p));
    ASSERT_NE(n->surface, nullptr);
    // Row 27 is the bottom row, sampled at its left and right ends. The third sample lies one row
    // up: it has the edge colour on a filled box but is 0 on an outline, whose inside stays empty.
    EXPECT_EQ(Pixel(0, 27, n->surface), k.left);
    EXPECT_EQ(Pixel(207, 27, n->surface), k.right);
    EXPECT_EQ(Pixel(100, 26, n->surface), k.outline_inside);
    EXPECT_EQ(n->cell.HotX(), 104);
    n->Kill();
  }
  // A colour kind outside the table takes kind 0's colours.
  EXPECT_EQ(&FlowColoursOf(8), &FlowColoursOf(0));
  EXPECT_EQ(&FlowColoursOf(-1), &FlowColoursOf(0));
  Step();
}

TEST_F(FlowTest, LinesDropFromTheBoxRunAlongAndDetourIntoScene13) {
  // Two chapter targets left and right: five segments.
  const std::vector<Rect> two = BuildChapterLines({500, 100}, {{284, 152}, {716, 152}});
  ASSERT_EQ(two.size(), 5u);
  // The box is 28 high, so the drop starts at 100 + 14 = 114, just below it. The branches end at
  // 152 - 14 = 138, the top row of each target. The run at y 126 comes last and extends one pixel
  // past the right target, to 717.
  EXPECT_TRUE(SameRect(two[0], {500, 114, 500, 126}));
  EXPECT_TRUE(SameRect(two[1], {284, 127, 284, 138}));
  EXPECT_TRUE(SameRect(two[3], {716, 127, 716, 138}));
  EXPECT_TRUE(SameRect(two[4], {284, 126, 717, 126}));
  EXPECT_TRUE(BuildChapterLines({0, 0}, {}).empty());

  const Point s = {400, 200}, t13 = {360, 104};
  const SceneTarget to13 = {13, t13};
  struct Case {
    int32_t source;
    bool finished;
    size_t segments;
    Rect last;
  };
  // An ordinary link gives three segments whether or not its source is finished. Sources 13, 14
  // and 17 draw nothing towards scene 13 even when finished, while 15, 16, 18 and 19 draw their
  // detour only once finished.
  const Case cases[] = {
      {12, false, 3, {360, 212, 401, 212}},  // the normal link
      {13, true, 0, {}},
      {14, true, 0, {}},
      {17, true, 0, {}},
      {15, false, 0, {}},
      {15, true, 5, {400, 212, 401, 212}},
      {16, true, 5, {400, 212, 401, 212}},
      {18, false, 0, {}},
      {18, true, 4, {400, 212, 441, 212}},  // the run reaches x + 40
      {19, true, 5, {400, 212, 401, 212}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The flag belongs to the source scene. Flags of earlier cases stay set, so the unfinished 15
    // and 18 also show that another scene's finish doesn't open their detour.
    gSystemData.scene_records[c.source][PROGRESS_EVER_FINISHED] = c.finished ? 1 : 0;
    const std::vector<Rect> lines = BuildSceneLines(c.source, s, {to13});
    ASSERT_EQ(lines.size(), c.segments);
    // Cases with no segments have no last element to read.
    if (!lines.empty()) {
      EXPECT_TRUE(SameRect(lines.back(), c.last));
    }
  }
  gSystemData.scene_records[15][PROGRESS_EVER_FINISHED] = 1;
  const std::vector<Rect> detour = BuildSceneLines(15, s, {to13});
  // The detour climbs at x 560, 160 to the right of the source, up to y 92, which is 12 above
  // scene 13's centre. It then runs left to x 360 and so reaches the scene from above.
  EXPECT_TRUE(SameRect(detour[1], {560, 92, 560, 236}));
  EXPECT_TRUE(SameRect(detour[2], {360, 92, 560, 92}));
}

TEST_F(FlowTest, NodesAreHitOnTheirBoxPulseWhenFocusedAndMarkTheCurrentOne) {
  gChapterCamera = {100, 50};
  ScreenObjectParams p{};
  // Words 2 and 3 are the node's map position; HitTest takes screen coordinates, so the camera is
  // subtracted.
  p.words[2] = 420;
  p.words[3] = 130;
  p.words[10] = FLOW_CURRENT;
  auto* n = static_cast<ChapterNode*>(AddScreenObject(new ChapterNode(), &p));
  // On the screen at (320, 80): 216..423 x 66..93.
  const struct {
    // The points are the two opposite corners, both inside, and then one pixel beyond each side,
    // so the box's limits are inclusive.
    int32_t x, y, hit;
  } points[] = {{216, 66, 1}, {423, 93, 1}, {215, 80, 0}, {424, 80, 0}, {320, 65, 0}, {320, 94, 0}};
  for (const auto& q : points) EXPECT_EQ(n->HitTest(q.x, q.y), q.hit) << q.x << "," << q.y;
  Steps(12);
  EXPECT_EQ(n->state, 1);
  n->FocusOn();
  // Gaining focus starts the pulse at counter 1, hence 16 rather than 0, and 32 frames later the
  // cycle is back at the same level.
  EXPECT_EQ(n->pulse, 16);
  for (int32_t i = 0; i < 32; ++i) Step();
  EXPECT_EQ(n->pulse, 16);
  EXPECT_EQ(n->marker, 0);  // a cycle of 32 frames too
  n->Close();
  EXPECT_EQ(n->state, 4);
  Steps(12);
  EXPECT_FALSE(Alive(n));
}

TEST(FlowNodeLook, ThePulseDipsToZeroAndTheMarkersMoveOutAndBack) {
  struct Case {
    int32_t counter, pulse, chapter_marker, scene_marker;
  };
  // The pulse climbs by 16 a frame to 256 at counter 16 and falls the same way, so 20 gives (32 -
  // 20) * 16 = 192. The marker moves one pixel every four frames, with the division rounding down
  // on both halves: 15 gives +3, but 17 still gives +4 because (17 - 16) / 4 is 0.
  const Case cases[] = {
      {0, 0, 104, 16},    {1, 16, 104, 16},   {4, 64, 105, 17},   {15, 240, 107, 19},
      {16, 256, 108, 20}, {17, 240, 108, 20}, {20, 192, 107, 19}, {31, 16, 105, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    EXPECT_EQ(PulseLevel(c.counter), c.pulse);
    EXPECT_EQ(MarkerOffset(104, c.counter), c.chapter_marker);
    EXPECT_EQ(MarkerOffset(16, c.counter), c.scene_marker);
  }
}

TEST_F(FlowTest, CamerasClampOrCentreAndTheMapOpensOnTheCurrentPosition) {
  struct Case {
    Point in;
    FlowBounds b;
    Point out;
  };
  // Bounds are listed as min x, min y, max x, max y. When a minimum exceeds its maximum, that axis
  // ignores the input and takes the midpoint: 10 and -10 give 0, 20 and 0 give 10. The other axis
  // is still clamped on its own.
  const Case cases[] = {
      {{5, 5}, {0, 0, 10, 10}, {5, 5}},
      {{-5, 20}, {0, 0, 10, 10}, {0, 10}},
      {{50, 50}, {10, 0, -10, 10}, {0, 10}},
      {{3, -3}, {0, 20, 10, 0}, {3, 10}},
  };
  for (const Case& c : cases) {
    const Point got = ClampCamera(c.in, c.b);
    EXPECT_EQ(got.x, c.out.x);
    EXPECT_EQ(got.y, c.out.y);
  }
  Story();
  FlowScreen* map = Open();
  EXPECT_EQ(gCurrentScreens.scenario_map, map);
  ASSERT_NE(map->focused_chapter, nullptr);
  EXPECT_EQ(map->focused_chapter->index, 1);
  EXPECT_EQ(map->focused_chapter->kind, FLOW_CURRENT);
  ASSERT_NE(map->focused_scene, nullptr);
  EXPECT_EQ(map->focused_scene->index, 3);
  ASSERT_NE(map->current_area, nullptr);
  EXPECT_EQ(map->current_area->highlighted, 1);
  EXPECT_EQ(map->areas[2], nullptr);  // chapter 2 is hidden
  // Chapters 0 and 1 at x 320 and 536: within 400 px, so x is centred.
  EXPECT_EQ(map->chapter_bounds.min_x, 200);
  // The bounds are 320 - 120 = 200 and 536 - 520 = 16. They are inverted, so the camera takes (200
  // + 16) / 2 = 108, and the boxes appear at x 212 and 428, evenly about the middle of the screen.
  EXPECT_EQ(map->chapter_bounds.max_x, 16);
  EXPECT_EQ(gChapterCamera.x, 108);
  // Chapter 0 links to 1 (shown); 1 to 2 (hidden) draws nothing.
  EXPECT_EQ(map->chapters[0]->segments.size(), 3u);
  EXPECT_TRUE(map->chapters[1]->segments.empty());
  // Chapter 0's scene frame spans columns 0-1, rows 0-1.
  EXPECT_TRUE(SameRect(map->areas[0]->b, {302, 70, 378, 114}));
}

TEST_F(FlowTest, ANewGameHasNoFocusAndTheCamerasAtTheMiddle) {
  Story();
  // Only the position is cleared; the progress from Story() remains, so nodes are still shown
  // although none is current.
  gGameContext->map_chapter = gGameContext->map_scene = -1;
  FlowScreen* map = Open();
  EXPECT_EQ(map->focused_chapter, nullptr);
  EXPECT_EQ(map->focused_scene, nullptr);
  EXPECT_EQ(map->current_area, nullptr);
  const FlowBounds& b = map->scene_bounds;
  // The midpoint gives the same x whether the bounds are normal or inverted. The 0 for y is a
  // filler, since only x is compared.
  EXPECT_EQ(gSceneCamera.x, ClampCamera({(b.min_x + b.max_x) / 2, 0}, b).x);
  // The links and chapters of the records are out of range: not drawn.
  gChapterFlowInfo[0].links[0] = 900;
  gFlowInfo[0].chapter = 400;
  // The changed records are checked on a second map. The first one needs 16 frames to go after
  // closing, which the 20 steps cover.
  map->Close();
  Steps(20);
  FlowScreen* again = Open();
  EXPECT_TRUE(again->chapters[0]->segments.empty());
  EXPECT_EQ(again->scenes[0]->chapter, -1);
}

TEST_F(FlowTest, ThePointerAtAnEdgeScrollsWithARampAndEasesBack) {
  // A wide map so the camera has room.
  Story();
  Chapter(2, 8, 8, 4, {});
  // Hidden chapters don't widen the bounds, so chapter 2 must be reached for its far column to
  // count.
  MarkChapterReached(2);
  FlowScreen* map = Open();
  // Starting at the right limit leaves the whole width for the leftward scroll.
  gChapterCamera = {map->chapter_bounds.max_x, 0};
  PointAt(0, 240);
  std::vector<int32_t> v;
  for (int32_t i = 0; i < 6; ++i) {
    Step();
    v.push_back(map->vx);
  }
  // The speed grows by 8 a frame up to 32, negative towards the left; away from the edge it
  // shrinks by the same 8 until it stops at 0.
  EXPECT_EQ(v, (std::vector<int32_t>{-8, -16, -24, -32, -32, -32}));
  PointAt(320, 240);
  v.clear();
  for (int32_t i = 0; i < 5; ++i) {
    Step();
    v.push_back(map->vx);
  }
  EXPECT_EQ(v, (std::vector<int32_t>{-24, -16, -8, 0, 0}));
  // Not while the pointer is on the back button.
  PointAt(589, 0);
  Steps(3);
  EXPECT_EQ(map->vx, 0);
}

TEST_F(FlowTest, ClicksZoomOnlyWithTheSceneItemAndCancelZoomsOutThenCloses) {
  Story();
  FlowScreen* map = Open();
  // Without item 21 a click on the focused chapter drags.
  const ChapterNode* c1 = map->focused_chapter;
  PointAt(c1->x - gChapterCamera.x, c1->y - gChapterCamera.y, false);
  // Pressed together with held starts the drag; the next step has no button down and ends it.
  Step({MOUSE_LEFT_PRESSED | MOUSE_LEFT});
  EXPECT_EQ(map->state, FlowScreen::STATE_CHAPTER_DRAG);
  Step();
  EXPECT_EQ(map->state, FlowScreen::STATE_CHAPTERS);
  gSystemData.item_obtained[FLOW_ITEM_SCENES] = 1;
  // Drops the sounds logged so far, so the comparison below covers the zoom click alone.
  TakeSounds();
  Step({MOUSE_LEFT_PRESSED});
  EXPECT_EQ(map->state, FlowScreen::STATE_SCENES_IN);
  EXPECT_EQ(map->zoomed, 1);
  EXPECT_EQ(TakeSounds(), tvo_test::SoundLog{"System02.wav play"});
  EXPECT_EQ(map->areas[1]->zoom, 1);
  Steps(12);
  EXPECT_EQ(map->state, FlowScreen::STATE_SCENES);
  // A held cancel zooms out, and once the chapters are back it closes.
  GamePad.held = PAD_BUTTON2;
  Step();
  EXPECT_EQ(map->state, FlowScreen::STATE_CHAPTERS_IN);
  int32_t frames = 0;
  // The slot empties when the map starts to close; the limit of 40 keeps a map that never closes
  // from hanging the test.
  while (gCurrentScreens.scenario_map && frames < 40) {
    Step();
    ++frames;
  }
  GamePad.held = 0;
  // Counted after the step that began the zoom out. The button stays held throughout, so no second
  // press is needed for the close.
  EXPECT_EQ(frames, 13);
  EXPECT_EQ(map->state, FlowScreen::STATE_CLOSING);
  // The slot is empty at once; the object goes 16 frames later.
  Steps(15);
  EXPECT_TRUE(Alive(map));
  Steps(2);
  EXPECT_FALSE(Alive(map));
}

TEST_F(FlowTest, HoverMovesTheFocusesAndShowsCaptionsForFinishedScenes) {
  Story();
  gSystemData.item_obtained[FLOW_ITEM_SCENES] = 1;
  FlowScreen* map = Open();
  // Chapter 0: its first shown scene (0) takes the scene focus.
  ChapterNode* c0 = map->chapters[0];
  PointAt(c0->x - gChapterCamera.x, c0->y - gChapterCamera.y);
  Step();
  EXPECT_EQ(map->focused_chapter, c0);
  EXPECT_EQ(map->current_area, map->areas[0]);
  EXPECT_EQ(map->focused_scene, map->scenes[0]);
  // Into the scenes: scene 1 is finished, scene 2 only reached.
  GamePad.held = PAD_BUTTON1;
  Step();
  GamePad.held = 0;
  StepsUntil([map] { return map->state == FlowScreen::STATE_SCENES; }, 20);
  // The unfinished scene comes first, so the null caption is checked before any caption has been
  // made.
  for (int32_t k : {2, 1}) {
    SceneNode* s = map->scenes[k];
    const int32_t sy = s->y - gSceneCamera.y;
    PointAt(s->x - gSceneCamera.x, sy);
    Step();
    EXPECT_EQ(map->focused_scene, s);
    if (k == 2) {
      EXPECT_EQ(map->caption, nullptr);
    } else {
      ASSERT_NE(map->caption, nullptr);
      // The caption exists one step after the hover, but its position is read after a further
      // step. It sits on the far side from the scene: at the top (48) for a scene at y 250 or
      // lower on the screen, otherwise at the bottom (424).
      Step();
      EXPECT_EQ(map->caption->rect.top, sy >= 250 ? 48 : 424);
    }
  }
}

}  // namespace
