// The skill-up screen over the dimmed battle picture: bands, plates,
// captions and a honeycomb frame twelve technique rows that count the
// fight's gains up; a confirm fades it out, and outside the story the
// Escape key offers to quit the wave run.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"
#include "battle_modes/skill_up_rows.h"
#include "platform/shell/util.h"

class LineTrace;

constexpr int32_t SKILL_UP_BANDS = 4;
constexpr int32_t SKILL_UP_SLOT_ROWS = 12;
constexpr int32_t SKILL_UP_HEX_CELLS = 62;

// Set when the player quits the wave run from the skill-up screen; the wave
// mode reads it when the skill-up step hands back.
extern int32_t SkillUpWaveQuit;

// The parts' common fields: parameter words 2 and 3 the position, 4 the
// tick, 5 the delay.
class SkillUpPart : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override { ReleaseAniSet(); }

  int32_t delay = 0;
  SkillUpEase ease;

 protected:
  // Counts the delay down; true once it has run out.
  bool Waited();
  // Cell (animation, tick) drawn once into the dimmer's still.
  void StampCell(int32_t animation, int32_t cell_tick, int32_t px, int32_t py, int32_t mode,
                 int32_t level);
};

// Words 6-9 the clip rectangle.
class SkillUpFlash : public SkillUpPart {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Update() override;
  void Draw() override;
  Rect clip{0, 0, 640, 480};
};

class SkillUpBand : public SkillUpPart {
 public:
  void Update() override;
  void Draw() override;
  void Kill() override;
  SkillUpFlash* flashes[7] = {};
};

class SkillUpGroupPlate : public SkillUpPart {
 public:
  void Update() override;
  void Draw() override;
  void Kill() override;
  SkillUpFlash* flashes[3] = {};
};

class SkillUpSlotPlate : public SkillUpPart {
 public:
  void Update() override;
  void Draw() override;
};

class SkillUpCaption : public SkillUpPart {
 public:
  void Update() override;
  void Draw() override;
  int32_t level = 256;
};

class SkillUpHexGlow : public SkillUpPart {
 public:
  void Update() override;
  void Draw() override;
};

// Word 6 set: the cell has a glow.
class SkillUpHexCell : public SkillUpPart {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Kill() override;
  SkillUpHexGlow* glow = nullptr;
};

class SkillUpQuitHint : public SkillUpPart {
 public:
  void Update() override;
  void Draw() override;
  int32_t level = 0;
};

class SkillUpQuitBox : public SkillUpPart {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  LineTrace* traces[2] = {};
  int32_t level = 0;
};

class SkillUpScreen : public ScreenObject {
 public:
  enum : int32_t {
    STATE_BUILD = 0,
    STATE_COUNTING = 1,
    STATE_WAITING = 2,
    STATE_CLOSING = 3,
    STATE_QUIT_BOX = 4,
  };
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;

  SkillUpBand* bands[SKILL_UP_BANDS] = {};
  SkillUpGroupPlate* group_plates[SKILL_UP_BANDS] = {};
  SkillUpSlotPlate* slot_plates[SKILL_UP_SLOT_ROWS] = {};
  TechniqueRow* rows[SKILL_UP_SLOT_ROWS] = {};
  SkillUpCaption* captions[SKILL_UP_BANDS] = {};
  SkillUpHexCell* hex_cells[SKILL_UP_HEX_CELLS] = {};
  SkillUpQuitHint* quit_hint = nullptr;
  SkillUpQuitBox* quit_box = nullptr;

 private:
  void Build();
  void KillParts();
  void Quit();
};

// A new, unregistered screen for AddScreenObject; null when it cannot be
// made, and the skill-up step then hands back without waiting for it.
ScreenObject* NewSkillUpScreen();
