// The scenario map: the story's chapters as boxes on a grid and, once the
// scene item is owned, each chapter's scenes as cells in a coloured frame,
// joined by lines; the current chapter and scene are marked. It scrolls at
// the screen edges, with the direction keys or by dragging, zooms between
// the levels, and closes on cancel or its back button. It is a viewer: it
// writes nothing. It holds the scenario-map slot until its Close.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"
#include "adventure/records/info_tables.h"
#include "platform/shell/util.h"

class ChapterNode;
class MenuWidget;
class SceneNode;
class ChapterArea;
class SceneCaption;

struct FlowBounds {
  int32_t min_x = 10000, min_y = 10000, max_x = -10000, max_y = -10000;
  void Widen(int32_t x, int32_t y);
};
// On each axis: the centre of the bounds when max < min, else the value
// pulled into min..max.
Point ClampCamera(Point camera, const FlowBounds& b);

class FlowScreen : public ScreenObject {
 public:
  enum : int32_t {
    STATE_CHAPTERS_IN = 0,
    STATE_CHAPTERS = 1,
    STATE_SCENES_IN = 2,
    STATE_SCENES = 3,
    STATE_CHAPTER_DRAG = 4,
    STATE_SCENE_DRAG = 5,
    STATE_CLOSING = 6,
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Close() override;
  void ToggleZoom();

  int32_t vx = 0, vy = 0;
  Point drag_mouse = {0, 0}, drag_camera = {0, 0};
  ScreenObject* banner = nullptr;
  MenuWidget* back = nullptr;
  MenuWidget* focused_widget = nullptr;
  Surface* sheet = nullptr;
  ChapterNode* chapters[CHAPTER_FLOW_COUNT] = {};
  SceneNode* scenes[FLOW_INFO_COUNT] = {};
  ChapterArea* areas[CHAPTER_FLOW_COUNT] = {};
  ChapterNode* focused_chapter = nullptr;
  SceneNode* focused_scene = nullptr;
  ChapterArea* current_area = nullptr;
  SceneCaption* caption = nullptr;
  int32_t zoomed = 0;
  FlowBounds chapter_bounds, scene_bounds;

 private:
  bool OnBack() const;
  void Scroll(Point* camera, const FlowBounds& b);
  void FocusChapter(ChapterNode* node);
  void FocusScene(SceneNode* node);
  void FocusBack(bool chapter_level);
  void NewCaption(const SceneNode* node);
  void CloseCaption();
  void HoverChapters();
  void HoverScenes();
};

enum FlowScreenParamWord : int32_t {
  CHAPTER_AREA_PARAM_CHAPTER = SCREEN_PARAM_ID,
  CHAPTER_AREA_PARAM_INNER = 8,
  CHAPTER_AREA_PARAM_OUTER = 9,
  CHAPTER_AREA_PARAM_RECT_A = 22,
  CHAPTER_AREA_PARAM_RECT_B = 23,
  SCENE_CAPTION_PARAM_SCREEN_Y = 2,
  SCENE_CAPTION_PARAM_NAME = SCREEN_PARAM_TEXT,
};

class ChapterArea : public ScreenObject {
 public:
  // Word 1 the chapter; 22 and 23 pointers to rectangles A and B; 8, 9 the
  // inner and outer colours.
  void Create(const ScreenObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Close() override;
  void ToggleZoom();
  void HighlightOn();
  void HighlightOff() { highlighted = 0; }
  // Where the frame stands on the screen now.
  Rect Current() const;

  Rect a = {}, b = {};
  uint16_t inner = 0, outer = 0;
  int32_t zoom = 0;  // 0 at A, 1 moving to B, 2 at B, 3 moving to A
  int32_t progress = 0;
  int32_t zoomed = 0;
  int32_t base_level = 128;
  int32_t closing = 0;
  int32_t highlighted = 0, highlight_level = 0, highlight_step = 0;
};

class SceneCaption : public ScreenObject {
 public:
  // Word 17 the name, 2 the scene's screen y.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  Rect rect = {};
  int32_t level = 0;
};

// A new, unregistered object for AddScreenObject; null while a map is open.
FlowScreen* NewFlowScreen();
