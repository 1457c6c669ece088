#include <cstdint>

#include "host/input.h"

namespace host {
namespace {

// Physical key (USB HID usage) to key code. The codes are the scan codes of
// a PC keyboard with the extended keys at 0x80 + their second byte. A key of
// the Japanese 106/109 keyboard reports the code of that key (kana, convert,
// no-convert, yen, ro, kanji); the keys it relabels (^, @, :) report the
// code of their position on the standard layout, since the host cannot tell
// which layout is printed on the keys. Each physical key has its own code.
constexpr KeyCodeEntry kKeyCodes[] = {
    {4, 0x1E},    // A
    {5, 0x30},    // B
    {6, 0x2E},    // C
    {7, 0x20},    // D
    {8, 0x12},    // E
    {9, 0x21},    // F
    {10, 0x22},   // G
    {11, 0x23},   // H
    {12, 0x17},   // I
    {13, 0x24},   // J
    {14, 0x25},   // K
    {15, 0x26},   // L
    {16, 0x32},   // M
    {17, 0x31},   // N
    {18, 0x18},   // O
    {19, 0x19},   // P
    {20, 0x10},   // Q
    {21, 0x13},   // R
    {22, 0x1F},   // S
    {23, 0x14},   // T
    {24, 0x16},   // U
    {25, 0x2F},   // V
    {26, 0x11},   // W
    {27, 0x2D},   // X
    {28, 0x15},   // Y
    {29, 0x2C},   // Z
    {30, 0x02},   // 1
    {31, 0x03},   // 2
    {32, 0x04},   // 3
    {33, 0x05},   // 4
    {34, 0x06},   // 5
    {35, 0x07},   // 6
    {36, 0x08},   // 7
    {37, 0x09},   // 8
    {38, 0x0A},   // 9
    {39, 0x0B},   // 0
    {40, 0x1C},   // Return
    {41, 0x01},   // Escape
    {42, 0x0E},   // Backspace
    {43, 0x0F},   // Tab
    {44, 0x39},   // Space
    {45, 0x0C},   // - (JP: -)
    {46, 0x0D},   // = (JP: ^)
    {47, 0x1A},   // [ (JP: @)
    {48, 0x1B},   // ] (JP: [)
    {49, 0x2B},   // backslash (JP: ])
    {51, 0x27},   // ; (JP: ;)
    {52, 0x28},   // ' (JP: :)
    {53, 0x29},   // ` (JP: hankaku/zenkaku where the host reports it here)
    {54, 0x33},   // ,
    {55, 0x34},   // .
    {56, 0x35},   // /
    {57, 0x3A},   // Caps Lock (JP: eisu)
    {58, 0x3B},   // F1
    {59, 0x3C},   // F2
    {60, 0x3D},   // F3
    {61, 0x3E},   // F4
    {62, 0x3F},   // F5
    {63, 0x40},   // F6
    {64, 0x41},   // F7
    {65, 0x42},   // F8
    {66, 0x43},   // F9
    {67, 0x44},   // F10
    {68, 0x57},   // F11
    {69, 0x58},   // F12
    {70, 0xB7},   // Print Screen
    {71, 0x46},   // Scroll Lock
    {72, 0xC5},   // Pause
    {73, 0xD2},   // Insert
    {74, 0xC7},   // Home
    {75, 0xC9},   // Page Up
    {76, 0xD3},   // Delete
    {77, 0xCF},   // End
    {78, 0xD1},   // Page Down
    {79, 0xCD},   // Right
    {80, 0xCB},   // Left
    {81, 0xD0},   // Down
    {82, 0xC8},   // Up
    {83, 0x45},   // Num Lock
    {84, 0xB5},   // keypad /
    {85, 0x37},   // keypad *
    {86, 0x4A},   // keypad -
    {87, 0x4E},   // keypad +
    {88, 0x9C},   // keypad Enter
    {89, 0x4F},   // keypad 1
    {90, 0x50},   // keypad 2
    {91, 0x51},   // keypad 3
    {92, 0x4B},   // keypad 4
    {93, 0x4C},   // keypad 5
    {94, 0x4D},   // keypad 6
    {95, 0x47},   // keypad 7
    {96, 0x48},   // keypad 8
    {97, 0x49},   // keypad 9
    {98, 0x52},   // keypad 0
    {99, 0x53},   // keypad .
    {100, 0x56},  // the extra key of ISO keyboards (< >)
    {101, 0xDD},  // Application (menu)
    {102, 0xDE},  // Power
    {103, 0x8D},  // keypad =
    {104, 0x64},  // F13
    {105, 0x65},  // F14
    {106, 0x66},  // F15
    {120, 0x95},  // Stop
    {127, 0xA0},  // Mute
    {128, 0xB0},  // Volume Up
    {129, 0xAE},  // Volume Down
    {133, 0xB3},  // keypad ,
    {135, 0x73},  // JP: ro (backslash / underscore)
    {136, 0x70},  // JP: katakana/hiragana (kana)
    {137, 0x7D},  // JP: yen
    {138, 0x79},  // JP: henkan (convert)
    {139, 0x7B},  // JP: muhenkan (no-convert)
    {148, 0x94},  // JP: hankaku/zenkaku (kanji)
    {224, 0x1D},  // Left Ctrl
    {225, 0x2A},  // Left Shift
    {226, 0x38},  // Left Alt
    {227, 0xDB},  // Left Windows
    {228, 0x9D},  // Right Ctrl
    {229, 0x36},  // Right Shift
    {230, 0xB8},  // Right Alt
    {231, 0xDC},  // Right Windows
    {258, 0x99},  // next track
    {259, 0x90},  // previous track
    {260, 0xA4},  // media stop
    {261, 0xA2},  // play/pause
    {263, 0xED},  // media select
    {265, 0xEC},  // mail
    {266, 0xA1},  // calculator
    {267, 0xEB},  // my computer
    {268, 0xE5},  // web search
    {269, 0xB2},  // web home
    {270, 0xEA},  // web back
    {271, 0xE9},  // web forward
    {272, 0xE8},  // web stop
    {273, 0xE7},  // web refresh
    {274, 0xE6},  // web favourites
    {282, 0xDF},  // sleep
};

constexpr int32_t kPictureW = 640;
constexpr int32_t kPictureH = 480;

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The picture's rectangle inside the window: scaled to fit, centred.
void Letterbox(int32_t w, int32_t h, int64_t* ox, int64_t* oy, int64_t* sw, int64_t* sh) {
  if (int64_t{w} * kPictureH <= int64_t{h} * kPictureW) {
    *sw = w;
    *sh = int64_t{w} * kPictureH / kPictureW;
  } else {
    *sh = h;
    *sw = int64_t{h} * kPictureW / kPictureH;
  }
  if (*sw < 1) *sw = 1;
  if (*sh < 1) *sh = 1;
  *ox = (w - *sw) / 2;
  *oy = (h - *sh) / 2;
}

}  // namespace

const KeyCodeEntry* KeyCodeTable(size_t* count) {
  *count = sizeof kKeyCodes / sizeof kKeyCodes[0];
  return kKeyCodes;
}

uint8_t KeyCodeFromPhysical(int32_t physical) {
  static const auto* by_physical = [] {
    static uint8_t table[512] = {};
    for (const KeyCodeEntry& e : kKeyCodes) table[e.physical] = e.code;
    return table;
  }();
  if (physical < 0 || physical >= 512) return 0;
  return by_physical[physical];
}

void WindowToPicture(int32_t wx, int32_t wy, int32_t window_w, int32_t window_h, int32_t* px,
                     int32_t* py) {
  if (window_w <= 0 || window_h <= 0) {
    *px = wx;
    *py = wy;
    return;
  }
  int64_t ox, oy, sw, sh;
  Letterbox(window_w, window_h, &ox, &oy, &sw, &sh);
  *px = static_cast<int32_t>(FloorDiv((wx - ox) * kPictureW, sw));
  *py = static_cast<int32_t>(FloorDiv((wy - oy) * kPictureH, sh));
}

void PictureToWindow(int32_t px, int32_t py, int32_t window_w, int32_t window_h, int32_t* wx,
                     int32_t* wy) {
  if (window_w <= 0 || window_h <= 0) {
    *wx = px;
    *wy = py;
    return;
  }
  int64_t ox, oy, sw, sh;
  Letterbox(window_w, window_h, &ox, &oy, &sw, &sh);
  // The first window pixel inside the picture pixel, so that mapping back
  // gives the same pixel whenever the picture is shown at full size or larger.
  *wx = static_cast<int32_t>(ox - FloorDiv(-int64_t{px} * sw, kPictureW));
  *wy = static_cast<int32_t>(oy - FloorDiv(-int64_t{py} * sh, kPictureH));
}

}  // namespace host
