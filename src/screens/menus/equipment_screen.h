// The equipment screen: the ten loadout sets of the first progress block,
// the thirteen slots of the current one (twelve weapon groups and the
// special slot for a part), the weapon and part lists below them, their
// descriptions, and the order of one development. The weapon demonstration
// of the preview stage runs behind it.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"
#include "screens/menus/equipment_info.h"

class ConfirmationDialog;
class DetailWindow;
class ScrollBar;
class Surface;

enum EquipVisual : int32_t {
  EQUIP_VIS_NORMAL = 0,      // usable, not in the current set
  EQUIP_VIS_EQUIPPED = 1,    // in a slot of the current set
  EQUIP_VIS_DEVELOPING = 2,  // the pending development
  EQUIP_VIS_DEVELOPABLE = 3,
  EQUIP_VIS_LOCKED = 4,  // neither owned nor developable
};

enum EquipKind : int32_t {
  EQUIP_KIND_SLOT = 0,
  EQUIP_KIND_SET = 2,
  EQUIP_KIND_HEADER = 3,
  EQUIP_KIND_ROW_LABEL = 4,
  EQUIP_KIND_COLUMN_LABEL = 5,
  EQUIP_KIND_WEAPON = 6,
  EQUIP_KIND_FLOAT = 7,
  EQUIP_KIND_PART = 9,
};

constexpr int32_t EQUIP_WEAPONS = 63;  // weapon groups shown (group 63 never is)
constexpr int32_t EQUIP_PARTS = 21;
constexpr int32_t EQUIP_PART_BASE = 192;  // technique id of part 0
constexpr int32_t EQUIP_SPECIAL_SLOT = 12;
constexpr int32_t EQUIP_SET_ROW = -1;  // the focus on the set row instead of a slot
constexpr int32_t EQUIP_DECORATIONS = 11;

// The visual state of an item when the screen opens, before the current
// set's items are marked equipped. `status` is its progress status, `pending`
// whether it is the pending development, `obtained` (parts only) its
// item-obtained flag.
int32_t EquipVisualOf(bool part, int32_t play_mode, int32_t status, bool pending, bool obtained);

// The weapon button (0..62) or part button (0..20) of a technique id from a
// loadout or the context; -1 when the id names none (ids come from saves).
int32_t EquipWeaponIndex(int32_t id);
int32_t EquipPartIndex(int32_t id);

// The focus after a pad direction (one PAD_UP/DOWN/LEFT/RIGHT bit) on the
// top panel: a slot 0..12 or EQUIP_SET_ROW. Left and right on the set row
// change the set, not the focus, and give EQUIP_SET_ROW back.
int32_t EquipSlotStep(int32_t focus, uint16_t direction);
// The list index after a pad direction over `count` items in rows of three
// (count a multiple of three): up and down wrap between the top and bottom
// rows, left and right within the row.
int32_t EquipListStep(int32_t index, int32_t count, uint16_t direction);

enum EquipmentButtonParamWord : int32_t {
  EQUIPMENT_BUTTON_PARAM_NUMBER = SCREEN_PARAM_ID,
  EQUIPMENT_BUTTON_PARAM_X = SCREEN_PARAM_X,
  EQUIPMENT_BUTTON_PARAM_Y = SCREEN_PARAM_Y,
  EQUIPMENT_BUTTON_PARAM_KIND = 8,
  EQUIPMENT_BUTTON_PARAM_ID = 9,
  EQUIPMENT_BUTTON_PARAM_SCROLL = 24,  // the list's scroll bar, or null
};

class EquipmentButton : public ScreenObject {
 public:
  enum : int32_t {
    STATE_APPEARING = 0,
    STATE_SHOWN = 1,
    STATE_HIDING = 2,
    STATE_HIDDEN = 3,
    STATE_CLOSING = 4,
    STATE_MOVING_IN = 6,  // then shown
    STATE_MOVED = 7,
    STATE_MOVING_OUT = 8,  // then hidden
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  void Focus();
  void Unfocus();
  void Select() { selected = 1; }
  void Deselect() { selected = 0; }
  void Show();
  void Hide();
  void MoveTo(int32_t tx, int32_t ty);
  void MoveAway(int32_t tx, int32_t ty);
  void SetVisual(int32_t v);
  // The shown technique changed: reads its information and redraws.
  void SetTechnique(int32_t id);
  void DrawContent();

  bool IsList() const { return kind == EQUIP_KIND_WEAPON || kind == EQUIP_KIND_PART; }
  bool IsTopPanel() const { return !IsList() && kind != EQUIP_KIND_FLOAT; }

  int32_t kind = EQUIP_KIND_SLOT;
  int32_t home_x = 0, home_y = 0;
  int32_t id = -1;  // technique id, or the set or label index
  int32_t number = 0;
  ScrollBar* scroll = nullptr;  // list buttons follow its position
  int32_t equipped_slot = -1;
  int32_t visual = EQUIP_VIS_NORMAL;
  int32_t focused = 0, highlight = 0;
  int32_t selected = 0;
  int32_t blink = 0, blink_step = 8;
  int32_t jitter = 0, jitter_step = 1;
  int32_t from_x = 0, from_y = 0, to_x = 0, to_y = 0;
  Surface* number_picture = nullptr;
  char name[40] = {};
  int32_t level = 0, exp = 0, cost = 0, effective_cost = 0;

 private:
  int32_t ScrollY() const;
  void StartSlide(int32_t next_state);
};

class EquipmentScreen : public ScreenObject {
 public:
  enum : int32_t {
    STATE_OPENING = 0,
    STATE_TOP = 1,
    STATE_WEAPONS = 2,
    STATE_WEAPON_DRAG = 3,
    STATE_TOP_INFO = 4,
    STATE_WEAPON_INFO = 5,
    STATE_PARTS = 6,
    STATE_PART_INFO = 7,
    STATE_PART_DRAG = 8,
    STATE_WEAPON_ASK = 9,
    STATE_PART_ASK = 10,
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  void ShowTopPanel();
  void HideTopPanel();
  void CloseTopPanel();
  void ShowWeaponList();
  void HideWeaponList();
  void ShowPartList();
  void HidePartList();

  // The description of technique id (3g or 192 + j); "" for any other.
  const char* Description(int32_t id) const;
  // The weapon or part button of a technique id, or null.
  EquipmentButton* ItemButton(int32_t id) const;

  int32_t blink = 0, blink_step = 16;
  EquipmentButton* slots[13] = {};
  EquipmentButton* weapons[EQUIP_WEAPONS] = {};
  EquipmentButton* parts[EQUIP_PARTS] = {};
  EquipmentButton* decorations[EQUIP_DECORATIONS] = {};
  EquipmentButton* sets[10] = {};
  int32_t slot_focus = 0;  // 0..12 or EQUIP_SET_ROW
  int32_t weapon_focus = 0, part_focus = 0, set_focus = 0;
  EquipmentButton* float_a = nullptr;
  EquipmentButton* float_b = nullptr;
  ScrollBar* scroll_bar = nullptr;
  DetailWindow* detail = nullptr;
  bool asked = false;  // the development question's box was opened
  int32_t drag_position = 0, drag_y = 0;
  char descriptions[EQUIP_INFO_RECORDS][EQUIP_INFO_RECORD_SIZE] = {};
  int32_t weapon_count = EQUIP_WEAPONS;

 private:
  void ReadDescriptions();
  void MarkSet(bool equipped);
  void ChooseSet(int32_t set);
  void FocusSlot(int32_t s);
  void FocusSet(int32_t s);
  void UpdateTop();
  void UpdateList(bool parts_list);
  void UpdateInfo(bool over_list, bool parts_list);
  void UpdateDrag(bool parts_list);
  void UpdateAsk(bool parts_list);
  void FocusItem(bool parts_list, int32_t index);
  void Equip(bool parts_list);
  void OpenDetail(int32_t id);
  void CloseDetail();
  void ShowList(bool parts_list);
  void HideList(bool parts_list);
  EquipmentButton* FocusedItem(bool parts_list) const;
  int32_t FocusedSlotId() const;
  void StepBlink();
};

// A new, unregistered screen for RegisterScreen; null while one lives.
EquipmentScreen* NewEquipmentScreen();
