// Message windows: up to 16 at a time by id, each opening with an eased
// growth from its centre, a striped translucent panel with a frame from
// "Message.ani", two traced borders, one text at a time with the speaker's
// name plate and face, a rule under each line, a read mark and the
// click-wait marker.
#pragma once

#include <cstdint>
#include <vector>

#include "adventure/gfx/screen_object.h"

class LineRule;
class LineTrace;
class TextLayout;

enum MessageWindowKind : int32_t {
  MSGWIN_FRAMED = 0,
  MSGWIN_PLAIN = 1,
  MSGWIN_BARE = 2,
  MSGWIN_BARE_CENTRED = 3,
};

enum MessageWindowState : int32_t {
  MSGWIN_OPENING = 0,
  MSGWIN_OPEN = 1,
  MSGWIN_CLOSING = 2,
  MSGWIN_HIDING = 4,
  MSGWIN_HIDDEN = 5,
  MSGWIN_SHOWING = 6,
};

enum MessageWindowParamWord : int32_t {
  MESSAGE_WINDOW_PARAM_KIND = 0,
  MESSAGE_WINDOW_PARAM_ID = SCREEN_PARAM_ID,  // 0-15
  MESSAGE_WINDOW_PARAM_LEFT = 8,
  MESSAGE_WINDOW_PARAM_TOP = 9,
  MESSAGE_WINDOW_PARAM_RIGHT = 10,
  MESSAGE_WINDOW_PARAM_BOTTOM = 11,
};

class MessageWindow : public ScreenObject {
 public:
  ~MessageWindow() override;

  // Words 0 kind, 1 id (0-15; another id makes no window), 8-11 the
  // rectangle.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;
  void Kill() override;
  virtual void Show();
  virtual void Hide();
  virtual void Init();
  virtual void OnDestroy() {}
  virtual void EaseStep();
  virtual void DrawHook() {}
  virtual void OnOpened();
  virtual void OnClosing();
  virtual void OnKill();
  virtual void OnShown();
  virtual void OnHide();

  // A new text for the speaker; with the restore flag it reappears with the
  // window's showing.
  void SetText(int32_t speaker, const char* text, int32_t restore);
  void SetNamePlate(int32_t speaker);
  void RemoveNamePlate();
  // 1 when the text had been shown entirely and is now finished.
  int32_t AdvanceText();
  void CloseChildren();
  // Rules for the text's lines below the lowest that has one.
  void AddLineRules();

  // Where the frame offset eases to.
  void StartEase(int32_t tx, int32_t ty);

  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t openness = 0, open_step = 0, total = 36;
  int32_t width = 0, height = 0;
  int32_t kind = 0;
  LineTrace* borders[2] = {};
  TextLayout* name_plate = nullptr;
  std::vector<LineRule*> children;
  int32_t ease_start_x = 0, ease_start_y = 0, ease_target_x = 0, ease_target_y = 0;
  int32_t ease_total = 0;
  int32_t rule_line_y = 0;

 private:
  void TraceBorders();
  void KillBorders();
};

// A new, unregistered window for AddScreenObject.
MessageWindow* NewMessageWindow();
// Shows the window's current page at once and lays out the next one.
void CompleteMessageText(MessageWindow* window);
