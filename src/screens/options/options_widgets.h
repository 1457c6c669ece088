// The widgets of the options page, all from "Config.ani": choice buttons,
// volume and colour sliders and item toggles (focusable, on the menu-widget
// slide and focus flash without its picture), and panel headings, option
// names and item rows (passive). They slide in sideways over 8 frames, out
// over 12, draw clipped to the page (0, 40)-(640, 472) and follow the page
// scroll with SetY.
//
// Words: 1 id; 2, 3 start; 4, 5 home; 8, 9 exit (the menu widget's slide
// words); 10 and 11 by class; 12, 13 widths; 17 the text.
#pragma once

#include <cstdint>

#include "adventure/scene/menu_widget.h"

class ImageCell;
class Surface;

constexpr const char* kConfigAni = "Config.ani";
// The words after the slide, by class.
enum OptionWidgetParamWord : int32_t {
  CHOICE_BUTTON_PARAM_SELECTED = 10,
  CHOICE_BUTTON_PARAM_WIDTH = 12,
  CHOICE_BUTTON_PARAM_BAR_WIDTH = 13,
  CHOICE_BUTTON_PARAM_TEXT = SCREEN_PARAM_TEXT,
  VOLUME_SLIDER_PARAM_VALUE = 10,
  VOLUME_SLIDER_PARAM_MAXIMUM = 11,
  COLOUR_SLIDER_PARAM_CHANNEL = 10,  // 0 red, 1 green, 2 blue
  COLOUR_SLIDER_PARAM_VALUE = 11,
  ITEM_TOGGLE_PARAM_ON = 10,
  PANEL_LABEL_PARAM_TITLE_FRAME = 10,
  OPTION_LABEL_PARAM_KIND = 10,
  OPTION_LABEL_PARAM_WIDTH = 11,         // KIND_WIDE
  OPTION_LABEL_PARAM_SWATCH_FRAME = 11,  // KIND_SWATCH
  OPTION_LABEL_PARAM_COLOUR = 12,        // KIND_SWATCH, packed
  OPTION_LABEL_PARAM_TEXT = SCREEN_PARAM_TEXT,
  ITEM_ENTRY_PARAM_OBTAINED = 10,
  ITEM_ENTRY_PARAM_HINT_KNOWN = 11,
};

// The part of the screen the page shows.
constexpr int32_t kPageTop = 40;
constexpr int32_t kPageBottom = 472;

// The focusable ones: the base's update, close and focus, no silhouette.
class ConfigWidget : public MenuWidget {
 public:
  ~ConfigWidget() override;
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void SetY(int32_t ny) override;

  // The cell of the kept set, or null.
  const ImageCell* Cell(int32_t animation, int32_t tick) const;
  // Not focused: counter x 256 / total; focused: the pulse level, 512 at the
  // focus falling to 384.
  int32_t FadeLevel() const;
  int32_t PulseLevel() const;

 protected:
  virtual void Build(const ScreenObjectParams& params) = 0;
};

class ChoiceButton : public ConfigWidget {
 public:
  ~ChoiceButton() override;
  void Destroy() override;
  void Draw() override;
  // Inside the plate but below its top 7 rows.
  int32_t HitTestCell(int32_t px, int32_t py) override;
  // Clears the text and draws the new one as Create did.
  void SetText(const char* text);

  int32_t selected = 0;
  int32_t width = 0;
  Surface* plate = nullptr;
  Surface* bar = nullptr;
  Surface* text = nullptr;

 protected:
  void Build(const ScreenObjectParams& params) override;

 private:
  void FreeSurfaces();
};

class VolumeSlider : public ConfigWidget {
 public:
  void Draw() override;
  int32_t HitTestCell(int32_t px, int32_t py) override;
  void SetFromMouse(int32_t mx);

  int32_t maximum = 128;

 protected:
  void Build(const ScreenObjectParams& params) override;
};

class ColourSlider : public ConfigWidget {
 public:
  void Draw() override;
  int32_t HitTestCell(int32_t px, int32_t py) override;
  void SetFromMouse(int32_t mx);

  int32_t channel = 0;  // 0 red, 1 green, 2 blue
  int32_t maximum = 240;

 protected:
  void Build(const ScreenObjectParams& params) override;
};

class ItemToggle : public ConfigWidget {
 public:
  void Draw() override;
  int32_t HitTestCell(int32_t px, int32_t py) override;

  int32_t on = 0;

 protected:
  void Build(const ScreenObjectParams& params) override;
};

// The passive ones: the same slide, no focus.
class PageLabel : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Close() override;
  void SetY(int32_t ny) override;

  int32_t FadeLevel() const { return total ? counter * 256 / total : 256; }
  const ImageCell* Cell(int32_t animation, int32_t tick) const;

  int32_t start_x = 0, start_y = 0, home_x = 0, home_y = 0, exit_x = 0, exit_y = 0;
  int32_t total = 36;

 protected:
  virtual void Build(const ScreenObjectParams& params) = 0;
};

class PanelLabel : public PageLabel {
 public:
  void Draw() override;
  int32_t title_frame = 0;

 protected:
  void Build(const ScreenObjectParams& params) override;
};

class OptionLabel : public PageLabel {
 public:
  enum : int32_t { KIND_WIDE = 0, KIND_PLATE = 1, KIND_SWATCH = 2 };
  ~OptionLabel() override;
  void Destroy() override;
  void Draw() override;
  // A swatch label redrawn in the packed colour.
  void SetSwatch(uint16_t colour);

  int32_t kind = 0;
  int32_t swatch_frame = 0;

 protected:
  void Build(const ScreenObjectParams& params) override;
};

class ItemEntry : public PageLabel {
 public:
  ~ItemEntry() override;
  void Destroy() override;
  void Draw() override;

  int32_t item = 0;  // id - 40

 protected:
  void Build(const ScreenObjectParams& params) override;
};

// The name colour of an item kind; kinds outside 0..4 take the nearest.
uint16_t ItemKindColour(int32_t kind);
// The text's second colour of the choice buttons: 256 packed into every
// channel, which overflows the top channel (0x0820 on 5-6-5).
uint16_t ChoiceTextShade();
