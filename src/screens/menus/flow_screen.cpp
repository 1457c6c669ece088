/*
 * Builds a two-level map from chapter nodes, scene nodes and a frame for each shown chapter, then
 * runs it as a state machine until it has closed. Create places the objects from the record tables
 * and derives the camera limits from the shown nodes; Update then scrolls, drags, moves the focus
 * and zooms. Two global cameras, one per level, turn map positions into screen positions, and the
 * frames read both to glide between the levels. A hover on one level also moves the other level's
 * camera and focus where a matching node exists. Close lets go of the children at once, and the
 * screen ends 16 updates later.
 */
#include "screens/menus/flow_screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/progress.h"
#include "adventure/records/system_data.h"
#include "adventure/scene/menu_widget.h"
#include "adventure/text/glyph_font.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "screens/menus/flow_nodes.h"
#include "screens/widgets/menu_title_banner.h"

namespace {

constexpr int32_t kMapTitle = 4;

// Turns a grid cell into the map position of the box's centre: column 2, row 3 gives x 752, y 236.
Point ChapterAt(const ChapterFlowInfo& r) {
  return {r.column * 216 + 320, r.row * 52 + 80};
}
Point SceneAt(const FlowInfo& r) {
  return {r.column * 40 + 320, r.row * 24 + 80};
}
// The scene index must already be in range. A chapter number outside the table becomes -1, so
// callers need just one test before they index the chapter arrays.
int32_t ChapterOfScene(int32_t scene) {
  const int32_t c = gFlowInfo[scene].chapter;
  return c >= 0 && c < CHAPTER_FLOW_COUNT ? c : -1;
}
// A camera is the map point shown at the screen's top left corner, so half of 640 x 480 is taken
// off to put the node in the middle. The result still has to go through ClampCamera.
Point Centred(const ScreenObject* node) {
  return {node->x - 320, node->y - 240};
}
Point Centre(const FlowBounds& b) {
  return {(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2};
}

// One update of a scroll speed: it grows by 8 up to 32 in the wanted direction and falls back by 8
// to zero when neither is wanted. From rest the speeds are 8, 16, 24, 32. If both directions are
// asked for, the lesser one wins.
int32_t Toward(int32_t v, bool less, bool more) {
  if (less) return std::max(v - 8, -32);
  if (more) return std::min(v + 8, 32);
  if (v > 0) return std::max(v - 8, 0);
  return std::min(v + 8, 0);
}

}  // namespace

// Fresh bounds are inverted (10000 to -10000), so the first point sets both ends. Bounds with max
// below min therefore mean that no point was added, which Create uses to spot chapters without
// shown scenes.
void FlowBounds::Widen(int32_t x, int32_t y) {
  min_x = std::min(min_x, x);
  min_y = std::min(min_y, y);
  max_x = std::max(max_x, x);
  max_y = std::max(max_y, y);
}

Point ClampCamera(Point c, const FlowBounds& b) {
  const auto axis = [](int32_t v, int32_t lo, int32_t hi) {
    // std::clamp requires lo <= hi, and the margins taken off in Create can invert the range. With
    // a single shown chapter at x 320 the range is 200 to -200; the middle, 0, puts the box at the
    // centre of the screen.
    return hi < lo ? (lo + hi) / 2 : std::clamp(v, lo, hi);
  };
  return {axis(c.x, b.min_x, b.max_x), axis(c.y, b.min_y, b.max_y)};
}

// Create takes the slot and Close gives it up, so a new map can already be made while an old one
// is still counting down to its end.
FlowScreen* NewFlowScreen() {
  if (gCurrentScreens.scenario_map) return nullptr;
  return new FlowScreen();
}

void FlowScreen::Create(const ScreenObjectParams*) {
  // The sheet has to exist before the scene nodes, which are handed its pointer.
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, FLOW_ANI, 0) : nullptr;
  sheet = BuildSceneSheet(ani);
  banner = OpenMenuTitleBanner(kMapTitle);
  back = OpenMenuBackButton(0);

  for (int32_t i = 0; i < CHAPTER_FLOW_COUNT; ++i) {
    const ChapterFlowInfo& r = gChapterFlowInfo[i];
    const Point at = ChapterAt(r);
    ScreenObjectParams p{};
    p.words[FLOW_NODE_PARAM_RECORD] = i;
    p.words[FLOW_NODE_PARAM_X] = at.x;
    p.words[FLOW_NODE_PARAM_Y] = at.y;
    p.words[FLOW_NODE_PARAM_KIND] = ChapterNodeKind(i);
    p.SetPointer(CHAPTER_NODE_PARAM_LABEL, r.label);
    p.SetPointer(CHAPTER_NODE_PARAM_TITLE, r.title);
    p.SetPointer(CHAPTER_NODE_PARAM_SUBTITLE, r.subtitle);
    // The entry can be null, so later uses test it. Hidden nodes are created as well but do not
    // widen the bounds.
    chapters[i] = static_cast<ChapterNode*>(AddScreenObject(new ChapterNode(), &p));
    if (chapters[i] && chapters[i]->Shown()) chapter_bounds.Widen(at.x, at.y);
  }
  // Turns the box around the node centres into the range of the camera. At the limits the
  // outermost chapters stand 120 pixels from the left and right edges, 70 from the top and 30 from
  // the bottom (450 of 480).
  chapter_bounds.min_x -= 120;
  chapter_bounds.min_y -= 70;
  chapter_bounds.max_x -= 520;
  chapter_bounds.max_y -= 450;
  // Gives null for an index outside the table, a missing node or a hidden one. AddLink is passed
  // that null for such links, so it has to accept it.
  const auto shown_chapter = [this](int32_t i) -> ChapterNode* {
    return i >= 0 && i < CHAPTER_FLOW_COUNT && chapters[i] && chapters[i]->Shown() ? chapters[i]
                                                                                   : nullptr;
  };
  // A second pass, because a link may point to a record further down the table whose node did not
  // exist in the first. BuildLines comes after the node's links have been added.
  for (int32_t i = 0; i < CHAPTER_FLOW_COUNT; ++i) {
    if (!shown_chapter(i)) continue;
    for (int32_t link : gChapterFlowInfo[i].links) chapters[i]->AddLink(shown_chapter(link));
    chapters[i]->BuildLines();
  }

  // Kept in grid columns and rows, not in pixels, unlike scene_bounds.
  FlowBounds grids[CHAPTER_FLOW_COUNT];
  for (int32_t k = 0; k < FLOW_INFO_COUNT; ++k) {
    const FlowInfo& r = gFlowInfo[k];
    const Point at = SceneAt(r);
    const int32_t chapter = ChapterOfScene(k);
    ScreenObjectParams p{};
    p.words[FLOW_NODE_PARAM_RECORD] = k;
    p.words[FLOW_NODE_PARAM_X] = at.x;
    p.words[FLOW_NODE_PARAM_Y] = at.y;
    p.words[SCENE_NODE_PARAM_CHAPTER] = chapter;
    p.words[FLOW_NODE_PARAM_KIND] = SceneNodeKind(k);
    p.words[SCENE_NODE_PARAM_ICON] = r.kind;
    p.SetPointer(SCENE_NODE_PARAM_SHEET, sheet);
    scenes[k] = static_cast<SceneNode*>(AddScreenObject(new SceneNode(), &p));
    if (!scenes[k] || !scenes[k]->Shown()) continue;
    if (chapter >= 0) grids[chapter].Widen(r.column, r.row);
    scene_bounds.Widen(at.x, at.y);
  }
  // As for the chapters, with smaller margins: 32 pixels at the sides, 64 at the top and 24 at the
  // bottom.
  scene_bounds.min_x -= 32;
  scene_bounds.min_y -= 64;
  scene_bounds.max_x -= 608;
  scene_bounds.max_y -= 456;
  const auto shown_scene = [this](int32_t k) -> SceneNode* {
    return k >= 0 && k < FLOW_INFO_COUNT && scenes[k] && scenes[k]->Shown() ? scenes[k] : nullptr;
  };
  for (int32_t k = 0; k < FLOW_INFO_COUNT; ++k) {
    if (!shown_scene(k)) continue;
    for (int32_t link : gFlowInfo[k].links) scenes[k]->AddLink(shown_scene(link));
    scenes[k]->BuildLines();
  }

  for (int32_t i = 0; i < CHAPTER_FLOW_COUNT; ++i) {
    ChapterNode* n = shown_chapter(i);
    if (!n) continue;
    const Rect a = {n->x - 106, n->y - 16, n->x + 106, n->y + 16};
    // Frame B reaches 18 pixels to the sides and 10 up and down from the outermost scene centres.
    // Columns 1 to 3 have centres 360 and 440 and give left 342, right 458. A is in chapter map
    // positions, B in scene map positions.
    const FlowBounds& g = grids[i];
    // A chapter without a shown scene keeps its box's frame at both levels.
    const Rect b = g.max_x < g.min_x ? a
                                     : Rect{g.min_x * 40 + 302, g.min_y * 24 + 70,
                                            g.max_x * 40 + 338, g.max_y * 24 + 90};
    const FlowColours& c = FlowColoursOf(gChapterFlowInfo[i].colour_kind);
    ScreenObjectParams p{};
    p.words[CHAPTER_AREA_PARAM_CHAPTER] = i;
    // Pointers to locals are enough here, since the area copies both rectangles in its Create.
    p.SetPointer(CHAPTER_AREA_PARAM_RECT_A, &a);
    p.SetPointer(CHAPTER_AREA_PARAM_RECT_B, &b);
    p.words[CHAPTER_AREA_PARAM_INNER] = Pack(c.fill);
    p.words[CHAPTER_AREA_PARAM_OUTER] = Pack({c.edge.r, c.fill.g, c.edge.b});
    areas[i] = static_cast<ChapterArea*>(AddScreenObject(new ChapterArea(), &p));
  }

  // A new game has no map chapter or scene yet: nothing is focused and the
  // cameras stand at the middle of their bounds.
  const int32_t chapter = gGameContext ? gGameContext->map_chapter : -1;
  const int32_t scene = gGameContext ? gGameContext->map_scene : -1;
  focused_chapter = shown_chapter(chapter);
  focused_scene = shown_scene(scene);
  if (focused_chapter) focused_chapter->FocusOn();
  if (focused_scene) focused_scene->FocusOn();
  current_area = chapter >= 0 && chapter < CHAPTER_FLOW_COUNT ? areas[chapter] : nullptr;
  if (current_area) current_area->HighlightOn();
  zoomed = 0;
  // Needs the bounds with their margins already taken off, so this cannot move up into the
  // building loops.
  gChapterCamera = ClampCamera(focused_chapter ? Centred(focused_chapter) : Centre(chapter_bounds),
                               chapter_bounds);
  gSceneCamera =
      ClampCamera(focused_scene ? Centred(focused_scene) : Centre(scene_bounds), scene_bounds);
  gCurrentScreens.scenario_map = this;
  counter = 0;
  state = STATE_CHAPTERS_IN;
}

// The sheet is deleted here and not in Close, because scene nodes that hold its pointer may still
// be vanishing then. The slot is compared first, as it may by now belong to a newer map.
void FlowScreen::Destroy() {
  ReleaseAniSet();
  delete sheet;
  sheet = nullptr;
  if (gCurrentScreens.scenario_map == this) gCurrentScreens.scenario_map = nullptr;
}

bool FlowScreen::OnBack() const {
  return back && back->HitTestCell(MouseX, MouseY);
}

// The pointer scrolls from the outermost pixel rows and columns, but not while it is on the back
// button; the direction keys work there too. The speed is kept between calls, so the map glides to
// a stop over a few updates.
void FlowScreen::Scroll(Point* camera, const FlowBounds& b) {
  const uint16_t held = GamePad.held;
  const bool on_back = OnBack();
  vx = Toward(vx, (MouseX == 0 && !on_back) || (held & PAD_LEFT),
              (MouseX == 639 && !on_back) || (held & PAD_RIGHT));
  vy = Toward(vy, (MouseY == 0 && !on_back) || (held & PAD_UP),
              (MouseY == 479 && !on_back) || (held & PAD_DOWN));
  *camera = ClampCamera({camera->x + vx, camera->y + vy}, b);
}

// Null clears the focus. Focusing the same node again is allowed and restarts its pulse.
void FlowScreen::FocusChapter(ChapterNode* node) {
  if (focused_chapter) focused_chapter->FocusOff();
  focused_chapter = node;
  if (node) node->FocusOn();
}

void FlowScreen::FocusScene(SceneNode* node) {
  if (focused_scene) focused_scene->FocusOff();
  focused_scene = node;
  if (node) node->FocusOn();
}

// Clears the focus of the visible level only; the other level keeps its own. The back button must
// exist, which both callers test.
void FlowScreen::FocusBack(bool chapter_level) {
  if (chapter_level) {
    FocusChapter(nullptr);
  } else {
    FocusScene(nullptr);
  }
  back->FocusOn();
  focused_widget = back;
  PlaySystemSound(1);
}

// Scenes that are not finished get no caption, so their names stay undisclosed. An existing
// caption is not closed here: the pointer would be overwritten, so the caller has to call
// CloseCaption first or know that there is none.
void FlowScreen::NewCaption(const SceneNode* node) {
  if (!node || !SceneFinished(node->index)) return;
  ScreenObjectParams p{};
  p.SetPointer(SCENE_CAPTION_PARAM_NAME, gFlowInfo[node->index].name);
  p.words[SCENE_CAPTION_PARAM_SCREEN_Y] = node->y - gSceneCamera.y;
  caption = static_cast<SceneCaption*>(AddScreenObject(new SceneCaption(), &p));
}

// The caption fades out and kills itself, so the pointer is dropped at once and must not be used
// again.
void FlowScreen::CloseCaption() {
  if (caption) caption->Close();
  caption = nullptr;
}

// Moves the focus to the first chapter under the pointer in table order. The focused one is
// skipped, so the sound plays once per change and not on each mouse movement. FocusBack clears the
// chapter focus, which lets the same chapter be picked again after a visit to the button.
void FlowScreen::HoverChapters() {
  if (back && focused_widget != back && OnBack()) {
    FocusBack(true);
    return;
  }
  for (int32_t i = 0; i < CHAPTER_FLOW_COUNT; ++i) {
    ChapterNode* n = chapters[i];
    if (!n || !n->Shown() || n == focused_chapter || !n->HitTest(MouseX, MouseY)) continue;
    FocusChapter(n);
    if (focused_widget) focused_widget->FocusOff();
    focused_widget = nullptr;
    if (current_area) current_area->HighlightOff();
    current_area = areas[i];
    if (current_area) current_area->HighlightOn();
    // Aims the hidden scene level at the chapter's first shown scene, ready for a zoom. Without
    // such a scene its camera and focus stay as they are.
    for (SceneNode* s : scenes) {
      if (s && s->Shown() && s->chapter == i) {
        gSceneCamera = ClampCamera(Centred(s), scene_bounds);
        FocusScene(s);
        break;
      }
    }
    PlaySystemSound(1);
    return;
  }
}

void FlowScreen::HoverScenes() {
  if (back && focused_widget != back && OnBack()) {
    FocusBack(false);
    return;
  }
  for (SceneNode* s : scenes) {
    if (!s || !s->Shown() || s == focused_scene || !s->HitTest(MouseX, MouseY)) continue;
    if (focused_widget) focused_widget->FocusOff();
    focused_widget = nullptr;
    FocusScene(s);
    CloseCaption();
    NewCaption(s);
    if (s->chapter >= 0 && chapters[s->chapter]) {
      gChapterCamera = ClampCamera(Centred(chapters[s->chapter]), chapter_bounds);
      FocusChapter(chapters[s->chapter]);
      ChapterArea* area = areas[s->chapter];
      // HighlightOn restarts the pulse, so moving between scenes of one chapter must leave the
      // area alone.
      if (area && area != current_area) {
        if (current_area) current_area->HighlightOff();
        current_area = area;
        current_area->HighlightOn();
      }
    }
    PlaySystemSound(1);
    return;
  }
}

void FlowScreen::Update() {
  const uint16_t held = GamePad.held;
  const bool left = (MouseButtonState & MOUSE_LEFT_PRESSED) || (held & PAD_BUTTON1);
  const bool cancel = (MouseButtonState & MOUSE_RIGHT_PRESSED) || (held & PAD_BUTTON2);
  switch (state) {
    case STATE_CHAPTERS_IN:
      // The first node stands for the whole level. If it is missing, the wait ends immediately.
      if (!chapters[0] || chapters[0]->state == 1) state = STATE_CHAPTERS;
      break;
    case STATE_SCENES_IN:
      if (!scenes[0] || scenes[0]->state == 1) state = STATE_SCENES;
      break;
    case STATE_CHAPTERS:
      Scroll(&gChapterCamera, chapter_bounds);
      if (left) {
        if (focused_widget == back && OnBack()) {
          Close();
          // A click zooms only with the scene item and on the focused chapter; the pad button
          // needs no pointer position. Without the item both fall through to the drag below.
          PlaySystemSound(2);
        } else if (gSystemData.item_obtained[FLOW_ITEM_SCENES] &&
                   ((focused_chapter && focused_chapter->HitTest(MouseX, MouseY)) ||
                    (held & PAD_BUTTON1))) {
          ToggleZoom();
          PlaySystemSound(2);
        } else {
          drag_mouse = {MouseX, MouseY};
          drag_camera = gChapterCamera;
          state = STATE_CHAPTER_DRAG;
        }
      } else if (cancel) {
        Close();
        PlaySystemSound(4);
      } else if (gMouseMoved) {
        HoverChapters();
      }
      break;
    case STATE_SCENES:
      Scroll(&gSceneCamera, scene_bounds);
      if (left) {
        if (focused_widget == back && OnBack()) {
          Close();
          PlaySystemSound(2);
        } else {
          // A pad press also gets here, but the next update leaves the drag again, since only the
          // mouse button keeps it going.
          drag_mouse = {MouseX, MouseY};
          drag_camera = gSceneCamera;
          state = STATE_SCENE_DRAG;
        }
      } else if (cancel) {
        ToggleZoom();
        PlaySystemSound(4);
      } else if (gMouseMoved) {
        HoverScenes();
      }
      break;
    case STATE_CHAPTER_DRAG:
    case STATE_SCENE_DRAG: {
      const bool chapter_level = state == STATE_CHAPTER_DRAG;
      if (MouseButtonState & MOUSE_LEFT) {
        // Measured from the press and not from the last update, so clamping adds no drift. A press
        // at x 300 dragged to 260 moves the camera 40 to the right and the map 40 to the left.
        const Point c = {drag_camera.x + drag_mouse.x - MouseX,
                         drag_camera.y + drag_mouse.y - MouseY};
        if (chapter_level) {
          gChapterCamera = ClampCamera(c, chapter_bounds);
        } else {
          gSceneCamera = ClampCamera(c, scene_bounds);
        }
      } else {
        // Otherwise a scroll speed left from before the drag would carry the map on after the
        // release.
        vx = vy = 0;
        state = chapter_level ? STATE_CHAPTERS : STATE_SCENES;
      }
      break;
    }
    case STATE_CLOSING:
      if (++counter >= 16) Kill();
      break;
    default:
      break;
  }
}

// Swaps the levels. The areas keep their own zoomed flag, which starts at 0 like the screen's and
// must be toggled together with it.
void FlowScreen::ToggleZoom() {
  if (zoomed) {
    for (ChapterNode* n : chapters) {
      if (n) n->Appear();
    }
    for (SceneNode* n : scenes) {
      if (n) n->Vanish();
    }
    CloseCaption();
    zoomed = 0;
    state = STATE_CHAPTERS_IN;
  } else {
    for (ChapterNode* n : chapters) {
      if (n) n->Vanish();
    }
    for (SceneNode* n : scenes) {
      if (n) n->Appear();
    }
    zoomed = 1;
    state = STATE_SCENES_IN;
    NewCaption(focused_scene);
  }
  for (ChapterArea* a : areas) {
    if (a) a->ToggleZoom();
  }
}

// A second call does nothing. The children finish their own closing, so the pointers are cleared
// to keep this screen from touching them later. Emptying the slot tells the game menu, which polls
// it, to come back while the map is still fading.
void FlowScreen::Close() {
  if (state == STATE_CLOSING) return;
  for (ChapterNode*& n : chapters) {
    if (n) n->Close();
    n = nullptr;
  }
  for (SceneNode*& n : scenes) {
    if (n) n->Close();
    n = nullptr;
  }
  for (ChapterArea*& a : areas) {
    if (a) a->Close();
    a = nullptr;
  }
  focused_chapter = nullptr;
  focused_scene = nullptr;
  current_area = nullptr;
  focused_widget = nullptr;
  if (back) back->Close();
  back = nullptr;
  CloseCaption();
  if (banner) banner->Close();
  banner = nullptr;
  counter = 0;
  state = STATE_CLOSING;
  if (gCurrentScreens.scenario_map == this) gCurrentScreens.scenario_map = nullptr;
}

// ---- chapter areas

void ChapterArea::Create(const ScreenObjectParams* params) {
  index = params->Word(CHAPTER_AREA_PARAM_CHAPTER);
  if (const Rect* r = params->Pointer<const Rect>(CHAPTER_AREA_PARAM_RECT_A)) a = *r;
  if (const Rect* r = params->Pointer<const Rect>(CHAPTER_AREA_PARAM_RECT_B)) b = *r;
  inner = static_cast<uint16_t>(params->Word(CHAPTER_AREA_PARAM_INNER));
  outer = static_cast<uint16_t>(params->Word(CHAPTER_AREA_PARAM_OUTER));
  zoom = 0;
  zoomed = 0;
  base_level = 128;
  closing = 0;
  highlighted = 0;
}

// A move adds 8, 7, ... 1 to progress, which reaches 36 in 8 updates, fast at first and slow at
// the end. Closing takes 128 down by 16 in 8 updates. The highlight swings between 384 and 128, 16
// updates each way.
void ChapterArea::Update() {
  if (zoom == 1 || zoom == 3) {
    progress += step;
    if (--step <= 0) zoom = zoom == 1 ? 2 : 0;
  }
  if (closing) {
    base_level -= 16;
    if (base_level <= 0) Kill();
  }
  if (highlighted) {
    highlight_level += highlight_step;
    if (highlight_level <= 128 || highlight_level >= 384) highlight_step = -highlight_step;
  }
}

// Both frames are brought to the screen with their own camera before mixing, so the move fits
// wherever the two levels are scrolled. An edge going from 100 to 460 is at 250 when progress is
// 15.
Rect ChapterArea::Current() const {
  const Rect ra = {a.left - gChapterCamera.x, a.top - gChapterCamera.y, a.right - gChapterCamera.x,
                   a.bottom - gChapterCamera.y};
  const Rect rb = {b.left - gSceneCamera.x, b.top - gSceneCamera.y, b.right - gSceneCamera.x,
                   b.bottom - gSceneCamera.y};
  if (zoom == 0) return ra;
  if (zoom == 2) return rb;
  const Rect& from = zoom == 1 ? ra : rb;
  const Rect& to = zoom == 1 ? rb : ra;
  const auto lerp = [this](int32_t f, int32_t t) { return f + (t - f) * progress / 36; };
  return {lerp(from.left, to.left), lerp(from.top, to.top), lerp(from.right, to.right),
          lerp(from.bottom, to.bottom)};
}

void ChapterArea::Draw() {
  if (!gBackBuffer) return;
  const Rect r = Current();
  const int32_t level = highlighted ? highlight_level : base_level;
  gBackBuffer->SetClipRect(0, 40, 640, 480);
  gBackBuffer->FrameRect(r.left, r.top, r.right, r.bottom, inner, BLEND_ADD, level);
  gBackBuffer->FrameRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1, outer, BLEND_ADD, level);
  gBackBuffer->SetClip(nullptr);
}

// The highlight must go off, since Draw would otherwise use its level and the fading base level
// would not show.
void ChapterArea::Close() {
  closing = 1;
  highlighted = 0;
}

// The move starts from a whole frame, so call this when an earlier move has ended.
void ChapterArea::ToggleZoom() {
  if (zoomed) {
    zoom = 3;
    zoomed = 0;
  } else {
    zoom = 1;
    zoomed = 1;
  }
  progress = 0;
  step = 8;
}

void ChapterArea::HighlightOn() {
  highlighted = 1;
  highlight_level = 384;
  highlight_step = -16;
}

// ---- scene caption

void SceneCaption::Create(const ScreenObjectParams* params) {
  const char* name = params->Text(SCENE_CAPTION_PARAM_NAME);
  // The box allows 7 pixels per byte plus 10 at either side: 12 bytes give left 268 and right 372.
  // A null name leaves an empty box 20 pixels wide.
  const int32_t bytes = name ? static_cast<int32_t>(strnlen(name, sizeof(FlowInfo::name) - 1)) : 0;
  rect.left = 310 - bytes * 7 / 2;
  rect.right = 330 + bytes * 7 / 2;
  // The caption goes to the half of the screen away from the scene, so that it does not cover it.
  // The place is chosen once and does not follow later scrolling.
  if (params->Word(SCENE_CAPTION_PARAM_SCREEN_Y) >= 250) {
    rect.top = 48;
    rect.bottom = 72;
  } else {
    rect.top = 424;
    rect.bottom = 448;
  }
  surface = new Surface(rect.right - rect.left, rect.bottom - rect.top, 1);
  surface->Clear();
  if (GlyphFont* f = GlyphFontByNumber(0); f && name) {
    const std::string text(name, static_cast<size_t>(bytes));
    f->DrawText(surface, text.c_str(), 10, 6, PackScreenColor(240, 240, 240),
                PackScreenColor(8, 8, 8), 8);
  }
  level = 0;
  state = 0;
}

void SceneCaption::Destroy() {
  delete surface;
  surface = nullptr;
}

// Fades in over 8 updates, rests in state 1, and after Close fades out over 8 more before it kills
// itself.
void SceneCaption::Update() {
  if (state == 0) {
    level += 32;
    if (level >= 256) {
      level = 256;
      state = 1;
    }
  } else if (state == 2) {
    level -= 32;
    if (level <= 0) Kill();
  }
}

void SceneCaption::Draw() {
  if (!gBackBuffer || !surface) return;
  const bool still = state == 1;
  // The box stays at three quarters of the text's level, 192 when the text is at 256.
  const int32_t box = still ? 192 : level / 4 * 3;
  gBackBuffer->Fill(&rect, PackScreenColor(64, 128, 64), BLEND_ALPHA, box);
  gBackBuffer->Frame(&rect, PackScreenColor(32, 64, 32), BLEND_ADD, box);
  surface->Blit(gBackBuffer, rect.left, rect.top, BLEND_ALPHA, still ? 256 : level);
}

void SceneCaption::Close() {
  level = 256;
  state = 2;
}
