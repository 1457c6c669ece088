/*
 * Builds and draws the nodes of two flow maps, one of chapters and one of scenes, with the lines
 * that link them. A node's kind is worked out from the game context, progress and owned items, and
 * decides its colours and whether it shows at all. Links have to be added before BuildLines turns
 * them into segments, which hold map coordinates until DrawNode subtracts the camera of that map.
 * Both node types share the fade states and the drawing in FlowNode; a chapter paints its own
 * surface, while scenes borrow cells from one sheet made by BuildSceneSheet.
 */
#include "screens/menus/flow_nodes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/progress.h"
#include "adventure/records/system_data.h"
#include "adventure/text/glyph_font.h"
#include "platform/raster/display.h"

// Map position of the screen's top left corner. Drawing and hit tests both subtract it, so the
// clickable area follows the picture when the map scrolls.
Point gChapterCamera = {0, 0};
Point gSceneCamera = {0, 0};

namespace {

constexpr FlowColours kColours[FLOW_COLOUR_KINDS] = {
    {{32, 128, 96}, {48, 180, 144}},  {{104, 128, 16}, {144, 160, 32}},
    {{128, 104, 16}, {160, 144, 32}}, {{96, 128, 192}, {128, 144, 224}},
    {{192, 80, 80}, {240, 128, 96}},  {{16, 192, 96}, {48, 240, 128}},
    {{128, 64, 128}, {192, 96, 192}}, {{16, 160, 160}, {16, 224, 224}},
};
constexpr FlowRgb kLineColour = {224, 224, 224};

bool ItemOwned(int32_t item) {
  return item >= 0 && item < SD_ITEM_ROOM && gSystemData.item_obtained[item] != 0;
}

// The order of the tests is the priority: the current place wins over reached now, which wins over
// reached ever. The outline items only matter for places never reached, and the second of them
// only for early ones.
int32_t NodeKind(bool current, bool now, bool ever, bool early) {
  if (current) return FLOW_CURRENT;
  if (now) return FLOW_REACHED_NOW;
  if (ever) return FLOW_REACHED_EVER;
  if (ItemOwned(FLOW_ITEM_ALL_OUTLINES) || (ItemOwned(FLOW_ITEM_FIRST_OUTLINES) && early)) {
    return FLOW_KNOWN;
  }
  return FLOW_HIDDEN;
}

// Draws to the map below the banner only, on the back buffer and in the
// raster operations alike.
struct MapClip {
  // The two calls cover the same area, y 40 to 479: the first takes right and bottom edges, the
  // second a width and height. The destructor opens both again, so an object of this type must
  // live exactly as long as the drawing it limits.
  MapClip() {
    gBackBuffer->SetClipRect(0, 40, 640, 480);
    SetScreenClipRect(0, 40, 640, 440);
  }
  ~MapClip() {
    gBackBuffer->SetClip(nullptr);
    SetScreenClipRect(0, 0, 640, 480);
  }
};

// Stops at size bytes even if the field has no terminator; null gives an empty string.
std::string Field(const char* text, size_t size) {
  return text ? std::string(text, strnlen(text, size)) : std::string();
}

}  // namespace

const FlowColours& FlowColoursOf(int32_t colour_kind) {
  return kColours[colour_kind >= 0 && colour_kind < FLOW_COLOUR_KINDS ? colour_kind : 0];
}

// Integer division rounds down: {32, 128, 96} becomes {21, 85, 64}.
FlowRgb TwoThirds(FlowRgb c) {
  return {c.r * 2 / 3, c.g * 2 / 3, c.b * 2 / 3};
}

uint16_t Pack(FlowRgb c) {
  return PackScreenColor(c.r, c.g, c.b);
}

// A triangle wave over pulse 0..31: 0 gives 0, 8 gives 128, 16 peaks at 256 and 31 is back to 16.
int32_t PulseLevel(int32_t pulse) {
  return pulse < 16 ? 16 * pulse : 16 * (32 - pulse);
}

// Moves the marker out and back by up to four pixels over marker 0..31. With half 16, marker 12
// gives 19, 16 gives 20 and 31 gives 17.
int32_t MarkerOffset(int32_t half, int32_t marker) {
  const int32_t d = marker / 4;
  return marker < 16 ? half + d : half + 8 - d;
}

int32_t ChapterNodeKind(int32_t chapter) {
  const int32_t current = gGameContext ? gGameContext->map_chapter : -1;
  return NodeKind(chapter == current, ChapterReachedNow(chapter), ChapterReachedEver(chapter),
                  chapter >= 0 && chapter <= 5);
}

int32_t SceneNodeKind(int32_t scene) {
  const int32_t current = gGameContext ? gGameContext->map_scene : -1;
  return NodeKind(scene == current, SceneReachedNow(scene), SceneReachedEver(scene),
                  scene >= 0 && scene <= 66);
}

// Goes from scene to chapter to colour kind and checks each index, because the result picks a row
// of the scene sheet. Anything out of range falls back to kind 0.
int32_t SceneColourKind(int32_t scene) {
  if (scene < 0 || scene >= FLOW_INFO_COUNT) return 0;
  const int32_t chapter = gFlowInfo[scene].chapter;
  if (chapter < 0 || chapter >= CHAPTER_FLOW_COUNT) return 0;
  const int32_t kind = gChapterFlowInfo[chapter].colour_kind;
  return kind >= 0 && kind < FLOW_COLOUR_KINDS ? kind : 0;
}

// Each target gets a stub down from the source box and a drop to its own top edge; 14 is half the
// box height. One crossbar joins them and must stay last, since DrawNode takes the last chapter
// segment as the horizontal one. For a source at (100, 50) and targets at (60, 120) and (140,
// 120), the drops run from y 77 to 106 and the bar from x 60 to 141 at y 76.
std::vector<Rect> BuildChapterLines(Point s, const std::vector<Point>& targets) {
  std::vector<Rect> out;
  int32_t min_x = s.x, max_x = s.x;
  for (const Point& t : targets) {
    out.push_back({s.x, s.y + 14, s.x, s.y + 26});
    out.push_back({t.x, s.y + 27, t.x, t.y - 14});
    min_x = std::min(min_x, t.x);
    max_x = std::max(max_x, t.x);
  }
  if (!out.empty()) out.push_back({min_x, s.y + 26, max_x + 1, s.y + 26});
  return out;
}

std::vector<Rect> BuildSceneLines(int32_t source, Point s,
                                  const std::vector<SceneTarget>& targets) {
  // The links into scene 13 take fixed detours round the scenes beside it,
  // drawn only once the scene they leave is finished.
  constexpr int32_t kDetourTarget = 13;
  std::vector<Rect> out;
  // Starting both ends at the source makes the closing bar reach its stub even when every target
  // lies to one side.
  int32_t min_x = s.x, max_x = s.x;
  const int32_t x = s.x, y = s.y;
  for (const SceneTarget& t : targets) {
    const int32_t tx = t.at.x, ty = t.at.y;
    if (t.scene == kDetourTarget && source != 12) {
      if (source == 15 || source == 16) {
        if (!SceneFinished(source)) continue;
        // The detour goes down from the source, sideways by d, then along a vertical at x + d to
        // 12 above the target's centre and across to it. These links leave min_x and max_x alone,
        // as they bring their own bar at y + 36.
        const int32_t d = source == 15 ? 160 : 120;
        out.push_back({x, y + 8, x, y + 36});
        out.push_back({x + d, ty - 12, x + d, y + 36});
        out.push_back({tx, ty - 12, x + d, ty - 12});
        out.push_back({x, y + 36, x + d, y + 36});
        continue;
      }
      if (source == 18 || source == 19) {
        if (!SceneFinished(source)) continue;
        const int32_t d = source == 18 ? 40 : 80;
        out.push_back({x, y + 8, x, y + 12});
        out.push_back({x + d, ty - 12, x + d, y + 12});
        out.push_back({tx, ty - 12, x + d, ty - 12});
        // Source 18 has the closing bar at y + 12 stretched to its detour, 40 to the right; source
        // 19 draws its own bar of 80 instead.
        if (source == 18) {
          max_x = x + 40;
        } else {
          out.push_back({x, y + 12, x + 80, y + 12});
        }
        continue;
      }
      // These sources get no line into scene 13; their other links are built as usual.
      if (source == 13 || source == 14 || source == 17) continue;
    }
    out.push_back({x, y + 8, x, y + 12});
    out.push_back({tx, y + 13, tx, ty - 8});
    min_x = std::min(min_x, tx);
    max_x = std::max(max_x, tx);
  }
  if (!out.empty()) out.push_back({min_x, y + 12, max_x + 1, y + 12});
  return out;
}

// Eight rows of 16 pixels, one per colour kind, and eleven columns of 32. Columns 0 to 4 have the
// full fill, 5 to 9 the darkened one and 10 only a frame. Columns 0 and 5 carry no icon, and
// without an icon set none do. The caller owns the new surface.
Surface* BuildSceneSheet(const AniSet* flow) {
  auto* sheet = new Surface(352, 128, 0);
  sheet->Clear();
  for (int32_t k = 0; k < FLOW_COLOUR_KINDS; ++k) {
    const FlowColours& c = kColours[k];
    for (int32_t i = 0; i <= 10; ++i) {
      const int32_t l = 32 * i, t = 16 * k;
      if (i < 5) sheet->FillRect(l, t, l + 32, t + 16, Pack(c.fill), BLEND_COPY, 256);
      if (i >= 5 && i < 10) {
        sheet->FillRect(l, t, l + 32, t + 16, Pack(TwoThirds(c.fill)), BLEND_COPY, 256);
      }
      sheet->FrameRect(l, t, l + 32, t + 16, Pack(c.edge), BLEND_COPY, 256);
      const int32_t icon = i >= 1 && i <= 4 ? i - 1 : i >= 6 && i <= 9 ? i - 6 : -1;
      if (icon >= 0 && flow) flow->Draw(sheet, l + 16, t + 8, 1, icon, BLEND_ALPHA, 128);
    }
  }
  return sheet;
}

// ---- shared node behaviour

void FlowNode::Appear() {
  state = 0;
  progress = 0;
  step = 12;
}

void FlowNode::Vanish() {
  state = 2;
  progress = FLOW_NODE_TOTAL;
  step = 12;
}

// Only a fully shown node fades out before it is killed. One that is hidden or still fading goes
// at once.
void FlowNode::Close() {
  if (state == 1) {
    state = 4;
    progress = FLOW_NODE_TOTAL;
    step = 12;
  } else {
    Kill();
  }
}

void FlowNode::Update() {
  switch (state) {
    case 0:
      progress += step;
      if (--step <= 0) state = 1;
      break;
    case 1:
      if (focused) pulse = (pulse + 1) & 31;
      if (kind == FLOW_CURRENT) marker = (marker + 1) & 31;
      break;
    case 2:
    case 4:
      progress -= step;
      if (--step <= 0) {
        // Both fades run alike, but a vanished node stays in state 3 and can appear again, while a
        // closed one is gone.
        if (state == 4) {
          Kill();
        } else {
          state = 3;
        }
      }
      break;
    default:
      break;
  }
}

void FlowNode::DrawNode(Point camera, int32_t half, bool scale_up, bool chapter_lines) {
  // Has to come before MapClip, whose constructor uses the back buffer unchecked. A node without a
  // cell picture draws no lines either.
  if (kind == FLOW_HIDDEN || state == 3 || !gBackBuffer || !cell.GetSurface()) return;
  MapClip clip;
  const int32_t sx = x - camera.x, sy = y - camera.y;
  const bool shown = state == 1;
  const int32_t p = progress * 256 / FLOW_NODE_TOTAL;
  if (shown) {
    cell.Draw(gBackBuffer, sx, sy, BLEND_ADD, 256);
    if (focused)
      cell.Draw(gBackBuffer, sx, sy, BLEND_ADD, pulse < 16 ? 16 * pulse : 16 * (32 - pulse));
    if (kind == FLOW_CURRENT && ani) {
      const int32_t d = marker / 4;
      const int32_t off = marker < 16 ? half + d : half + 8 - d;
      ani->Draw(gBackBuffer, sx - off, sy, 0, 0, BLEND_ADD, 256);
      ani->Draw(gBackBuffer, sx + off, sy, 0, 1, BLEND_ADD, 256);
    }
  } else {
    // With scale_up the picture shrinks from double size into place, otherwise it grows from
    // nothing. Both meet at 256 when progress reaches FLOW_NODE_TOTAL.
    const int32_t scale = scale_up ? 512 - p : p;
    cell.DrawScaled(gBackBuffer, sx, sy, scale, scale, BLEND_ADD, p);
  }
  const uint16_t colour = Pack(kLineColour);
  const int32_t mode = shown ? BLEND_COPY : BLEND_ALPHA, level = shown ? 256 : p;
  for (size_t i = 0; i < segments.size(); ++i) {
    const Rect& s = segments[i];
    // Chapter segments are told apart by position, with the last one horizontal. Scene detours mix
    // the directions, so there equal left and right mark a vertical. The closing bar ends at max_x
    // + 1 and so never looks vertical, even with all targets straight below.
    const bool vertical = chapter_lines ? i + 1 < segments.size() : s.left == s.right;
    if (vertical) {
      gBackBuffer->VLine(s.left - camera.x, s.top - camera.y, s.bottom - camera.y, colour, mode,
                         level);
    } else {
      gBackBuffer->HLine(s.left - camera.x, s.right - camera.x, s.top - camera.y, colour, mode,
                         level);
    }
  }
}

// ---- chapter nodes

void ChapterNode::Create(const ScreenObjectParams* params) {
  index = params->Word(FLOW_NODE_PARAM_RECORD);
  x = params->Word(FLOW_NODE_PARAM_X);
  y = params->Word(FLOW_NODE_PARAM_Y);
  kind = params->Word(FLOW_NODE_PARAM_KIND);
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, FLOW_ANI, 0) : nullptr;
  Appear();
  if (kind == FLOW_HIDDEN) return;
  const FlowColours& c = FlowColoursOf(
      index >= 0 && index < CHAPTER_FLOW_COUNT ? gChapterFlowInfo[index].colour_kind : 0);
  surface = new Surface(208, 28, 1);
  surface->Clear();
  // The origin is the middle of the 208 by 28 box, so x and y name the node's centre, as the line
  // building and HitTest assume.
  cell.Set(surface, 0, 0, 208, 28, 104, 14);
  if (kind == FLOW_KNOWN) {
    surface->FrameRect(0, 0, 208, 28, Pack(c.fill), BLEND_COPY, 256);
    return;
  }
  const bool dim = kind == FLOW_REACHED_EVER;
  surface->FillRect(0, 0, 40, 28, Pack(dim ? TwoThirds(c.fill) : c.fill), BLEND_COPY, 256);
  surface->FillRect(40, 0, 208, 28, Pack(dim ? TwoThirds(c.edge) : c.edge), BLEND_COPY, 256);
  const std::string label = Field(params->Text(CHAPTER_NODE_PARAM_LABEL), 32),
                    title = Field(params->Text(CHAPTER_NODE_PARAM_TITLE), 32),
                    subtitle = Field(params->Text(CHAPTER_NODE_PARAM_SUBTITLE), 32);
  if (GlyphFont* f1 = GlyphFontByNumber(1)) {
    const int32_t n = static_cast<int32_t>(label.size()), m = static_cast<int32_t>(title.size());
    // Centres by byte count times half_width, here in the 40 pixel label box and below in the 168
    // pixels beside it. Ten bytes at a half width of 6 would start the title at 40 + (168 - 60) /
    // 2 = 94.
    f1->DrawText(surface, label.c_str(), (40 - n * f1->half_width) / 2, 8,
                 PackScreenColor(0, 32, 0), 0, 0);
    f1->DrawText(surface, title.c_str(), 40 + (168 - m * f1->half_width) / 2, 11, 0, 0, 0);
  }
  if (GlyphFont* f0 = GlyphFontByNumber(0)) {
    const int32_t n = static_cast<int32_t>(subtitle.size());
    f0->DrawText(surface, subtitle.c_str(), 40 + (168 - n * f0->half_width) / 2, 0, 0, 0, 0);
  }
}

void ChapterNode::Destroy() {
  // The cell refers to the surface, so it is cleared before the surface is deleted.
  cell.Clear();
  delete surface;
  surface = nullptr;
  ReleaseAniSet();
}

void ChapterNode::Draw() {
  DrawNode(gChapterCamera, 104, true, true);
}

// Tests position only, not kind or state. The right and bottom edges are outside, so touching
// boxes never both match.
int32_t ChapterNode::HitTest(int32_t mx, int32_t my) const {
  const int32_t sx = x - gChapterCamera.x, sy = y - gChapterCamera.y;
  return sx - 104 <= mx && mx < sx + 104 && sy - 14 <= my && my < sy + 14 ? 1 : 0;
}

// Copies the target's position, so moving a node later needs its links added and built again.
// Links beyond the third are dropped.
void ChapterNode::AddLink(const ChapterNode* target) {
  if (target && targets.size() < 3) targets.push_back({target->x, target->y});
}

void ChapterNode::BuildLines() {
  segments = BuildChapterLines({x, y}, targets);
}

// ---- scene nodes

void SceneNode::Create(const ScreenObjectParams* params) {
  index = params->Word(FLOW_NODE_PARAM_RECORD);
  x = params->Word(FLOW_NODE_PARAM_X);
  y = params->Word(FLOW_NODE_PARAM_Y);
  chapter = params->Word(SCENE_NODE_PARAM_CHAPTER);
  kind = params->Word(FLOW_NODE_PARAM_KIND);
  int32_t icon = params->Word(SCENE_NODE_PARAM_ICON);
  // The icon and the row come from the tables and pick sheet cells.
  if (icon < 0 || icon > 4) icon = 0;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, FLOW_ANI, 0) : nullptr;
  // Unlike a chapter, a scene starts hidden and stays so until Appear is called.
  state = 3;
  progress = 0;
  if (kind == FLOW_HIDDEN) return;
  // Picks the sheet column: icon 2 gives column 2, or 7 if only reached in the past; a known scene
  // takes the bare frame in 10.
  const int32_t column = kind == FLOW_KNOWN ? 10 : kind == FLOW_REACHED_EVER ? icon + 5 : icon;
  if (Surface* sheet = params->Pointer<Surface>(SCENE_NODE_PARAM_SHEET)) {
    cell.Set(sheet, 32 * column, 16 * SceneColourKind(index), 32, 16, 16, 8);
  }
}

void SceneNode::Destroy() {
  // The sheet is shared by the scenes and not owned here, so only the reference is dropped.
  cell.Clear();
  ReleaseAniSet();
}

void SceneNode::Draw() {
  DrawNode(gSceneCamera, 16, false, false);
}

int32_t SceneNode::HitTest(int32_t mx, int32_t my) const {
  const int32_t sx = x - gSceneCamera.x, sy = y - gSceneCamera.y;
  return sx - 16 <= mx && mx < sx + 16 && sy - 8 <= my && my < sy + 8 ? 1 : 0;
}

void SceneNode::AddLink(const SceneNode* target) {
  if (target && targets.size() < 5) targets.push_back({target->index, {target->x, target->y}});
}

void SceneNode::BuildLines() {
  segments = BuildSceneLines(index, {x, y}, targets);
  // Five plain links make 11 segments, but a detour adds up to four by itself. The cut takes from
  // the end, where the closing bar is.
  if (segments.size() > FLOW_SEGMENTS_MAX) segments.resize(FLOW_SEGMENTS_MAX);
}
