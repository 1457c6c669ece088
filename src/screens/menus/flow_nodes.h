// The nodes of the scenario map: one box per chapter record and one cell per
// scene record. Each decides at creation whether and how it is shown (its
// kind, from the progress records and the outline items), comes into view,
// vanishes, pulses while focused, marks the current position and draws the
// lines to its targets. Chapter nodes draw relative to the chapter camera,
// scene nodes to the scene camera; both clip to the map below the banner.
#pragma once

#include <cstdint>
#include <vector>

#include "adventure/gfx/image_cell.h"
#include "adventure/gfx/screen_object.h"
#include "platform/shell/util.h"

constexpr const char* FLOW_ANI = "Flow.ani";
constexpr int32_t FLOW_COLOUR_KINDS = 8;
constexpr int32_t FLOW_NODE_TOTAL = 78;
constexpr int32_t FLOW_SEGMENTS_MAX = 16;
// The items that open the scene level and reveal outlines.
constexpr int32_t FLOW_ITEM_SCENES = 21;
constexpr int32_t FLOW_ITEM_FIRST_OUTLINES = 22;
constexpr int32_t FLOW_ITEM_ALL_OUTLINES = 23;

// Node kinds.
enum : int32_t {
  FLOW_HIDDEN = 0,
  FLOW_KNOWN = 1,         // an outline from an item, never reached
  FLOW_REACHED_NOW = 2,   // in this playthrough
  FLOW_REACHED_EVER = 3,  // in an earlier one: two-thirds bright
  FLOW_CURRENT = 4,
};

struct FlowRgb {
  int32_t r, g, b;
};
struct FlowColours {
  FlowRgb fill, edge;
};
// The colours of a colour kind; a kind outside the table gets kind 0's.
const FlowColours& FlowColoursOf(int32_t colour_kind);
FlowRgb TwoThirds(FlowRgb c);
uint16_t Pack(FlowRgb c);

// The cameras of the two levels, kept from one opening of the map to the
// next.
extern Point gChapterCamera;
extern Point gSceneCamera;

int32_t ChapterNodeKind(int32_t chapter);
int32_t SceneNodeKind(int32_t scene);
// The colour kind of a scene's chapter (0 for a chapter outside the table).
int32_t SceneColourKind(int32_t scene);

// The level of the focused node's second copy for its pulse counter (256
// at 16, 0 at 0), and how far a current node's markers stand from its
// centre for its half width and marker counter.
int32_t PulseLevel(int32_t pulse);
int32_t MarkerOffset(int32_t half, int32_t marker);

// The line segments (x1, y1, x2, y2 in left, top, right, bottom).
std::vector<Rect> BuildChapterLines(Point self, const std::vector<Point>& targets);
struct SceneTarget {
  int32_t scene;
  Point at;
};
std::vector<Rect> BuildSceneLines(int32_t source, Point self,
                                  const std::vector<SceneTarget>& targets);

// The 352 x 128 sheet of scene cells: a row per colour kind, cells 0-4 full,
// 5-9 two-thirds, 10 an outline; the icons of `flow` (animation 1) on 1-4
// and 6-9. The caller owns it.
class AniSet;
class Surface;
Surface* BuildSceneSheet(const AniSet* flow);

enum FlowNodeParamWord : int32_t {
  FLOW_NODE_PARAM_RECORD = SCREEN_PARAM_ID,  // the chapter or scene
  FLOW_NODE_PARAM_X = SCREEN_PARAM_X,
  FLOW_NODE_PARAM_Y = SCREEN_PARAM_Y,
  SCENE_NODE_PARAM_CHAPTER = 8,
  FLOW_NODE_PARAM_KIND = 10,
  SCENE_NODE_PARAM_ICON = 11,
  CHAPTER_NODE_PARAM_LABEL = SCREEN_PARAM_TEXT,
  CHAPTER_NODE_PARAM_TITLE = 18,
  CHAPTER_NODE_PARAM_SUBTITLE = 19,
  SCENE_NODE_PARAM_SHEET = 22,
};

// What both node classes share: state, kind, focus, markers and lines.
class FlowNode : public ScreenObject {
 public:
  void Update() override;
  void Close() override;
  void FocusOn() {
    focused = 1;
    pulse = 16;
  }
  void FocusOff() { focused = 0; }
  void Appear();
  void Vanish();
  bool Shown() const { return kind != FLOW_HIDDEN; }

  int32_t kind = FLOW_HIDDEN;
  int32_t focused = 0;
  int32_t pulse = 0;
  int32_t marker = 0;
  int32_t progress = 0;
  std::vector<Rect> segments;
  ImageCell cell;

 protected:
  // The node at its place on the screen with its lines and markers; `half`
  // is its half width, `scale_up` whether it shrinks into view.
  void DrawNode(Point camera, int32_t half, bool scale_up, bool chapter_lines);
};

class ChapterNode : public FlowNode {
 public:
  // Words 1 the chapter, 2, 3 the position, 10 the node kind; 17-19 the
  // label, title and subtitle of the record.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Draw() override;
  int32_t HitTest(int32_t mx, int32_t my) const;
  void AddLink(const ChapterNode* target);
  void BuildLines();

  std::vector<Point> targets;
};

class SceneNode : public FlowNode {
 public:
  // Words 1 the scene, 2, 3 the position, 8 the chapter, 10 the node kind,
  // 11 the icon; 22 the scene-node sheet.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Draw() override;
  int32_t HitTest(int32_t mx, int32_t my) const;
  void AddLink(const SceneNode* target);
  void BuildLines();

  int32_t chapter = -1;
  std::vector<SceneTarget> targets;
};
