// Keyboard, mouse and joysticks, and the game's virtual pad: one word of pad
// bits per frame from a remappable key map or, when no mapped key is down,
// from joystick 0, with press and release edges, auto-repeat pulses and a
// 32-frame history.
#pragma once

#include <cstdint>

// Key codes: the keyboard's scan codes, extended keys at 0x80 + their second
// byte. The settings file stores the key map in these codes.
enum : int32_t {
  DIK_ESCAPE = 0x01,
  DIK_1 = 0x02,
  DIK_2 = 0x03,
  DIK_3 = 0x04,
  DIK_4 = 0x05,
  DIK_5 = 0x06,
  DIK_6 = 0x07,
  DIK_7 = 0x08,
  DIK_8 = 0x09,
  DIK_9 = 0x0A,
  DIK_0 = 0x0B,
  DIK_MINUS = 0x0C,
  DIK_EQUALS = 0x0D,
  DIK_BACK = 0x0E,
  DIK_TAB = 0x0F,
  DIK_Q = 0x10,
  DIK_W = 0x11,
  DIK_E = 0x12,
  DIK_R = 0x13,
  DIK_T = 0x14,
  DIK_Y = 0x15,
  DIK_U = 0x16,
  DIK_I = 0x17,
  DIK_O = 0x18,
  DIK_P = 0x19,
  DIK_LBRACKET = 0x1A,
  DIK_RBRACKET = 0x1B,
  DIK_RETURN = 0x1C,
  DIK_LCONTROL = 0x1D,
  DIK_A = 0x1E,
  DIK_S = 0x1F,
  DIK_D = 0x20,
  DIK_F = 0x21,
  DIK_G = 0x22,
  DIK_H = 0x23,
  DIK_J = 0x24,
  DIK_K = 0x25,
  DIK_L = 0x26,
  DIK_SEMICOLON = 0x27,
  DIK_APOSTROPHE = 0x28,
  DIK_GRAVE = 0x29,
  DIK_LSHIFT = 0x2A,
  DIK_BACKSLASH = 0x2B,
  DIK_Z = 0x2C,
  DIK_X = 0x2D,
  DIK_C = 0x2E,
  DIK_V = 0x2F,
  DIK_B = 0x30,
  DIK_N = 0x31,
  DIK_M = 0x32,
  DIK_COMMA = 0x33,
  DIK_PERIOD = 0x34,
  DIK_SLASH = 0x35,
  DIK_RSHIFT = 0x36,
  DIK_MULTIPLY = 0x37,
  DIK_LMENU = 0x38,
  DIK_SPACE = 0x39,
  DIK_CAPITAL = 0x3A,
  DIK_F1 = 0x3B,
  DIK_F2 = 0x3C,
  DIK_F3 = 0x3D,
  DIK_F4 = 0x3E,
  DIK_F5 = 0x3F,
  DIK_F6 = 0x40,
  DIK_F7 = 0x41,
  DIK_F8 = 0x42,
  DIK_F9 = 0x43,
  DIK_F10 = 0x44,
  DIK_NUMLOCK = 0x45,
  DIK_SCROLL = 0x46,
  DIK_NUMPAD7 = 0x47,
  DIK_NUMPAD8 = 0x48,
  DIK_NUMPAD9 = 0x49,
  DIK_SUBTRACT = 0x4A,
  DIK_NUMPAD4 = 0x4B,
  DIK_NUMPAD5 = 0x4C,
  DIK_NUMPAD6 = 0x4D,
  DIK_ADD = 0x4E,
  DIK_NUMPAD1 = 0x4F,
  DIK_NUMPAD2 = 0x50,
  DIK_NUMPAD3 = 0x51,
  DIK_NUMPAD0 = 0x52,
  DIK_DECIMAL = 0x53,
  DIK_OEM_102 = 0x56,
  DIK_F11 = 0x57,
  DIK_F12 = 0x58,
  DIK_F13 = 0x64,
  DIK_F14 = 0x65,
  DIK_F15 = 0x66,
  DIK_KANA = 0x70,
  DIK_ABNT_C1 = 0x73,  // the ro key of a Japanese keyboard
  DIK_CONVERT = 0x79,
  DIK_NOCONVERT = 0x7B,
  DIK_YEN = 0x7D,
  DIK_NUMPADEQUALS = 0x8D,
  DIK_PREVTRACK = 0x90,
  DIK_KANJI = 0x94,
  DIK_STOP = 0x95,
  DIK_NEXTTRACK = 0x99,
  DIK_NUMPADENTER = 0x9C,
  DIK_RCONTROL = 0x9D,
  DIK_MUTE = 0xA0,
  DIK_CALCULATOR = 0xA1,
  DIK_PLAYPAUSE = 0xA2,
  DIK_MEDIASTOP = 0xA4,
  DIK_VOLUMEDOWN = 0xAE,
  DIK_VOLUMEUP = 0xB0,
  DIK_WEBHOME = 0xB2,
  DIK_NUMPADCOMMA = 0xB3,
  DIK_DIVIDE = 0xB5,
  DIK_SYSRQ = 0xB7,
  DIK_RMENU = 0xB8,
  DIK_PAUSE = 0xC5,
  DIK_HOME = 0xC7,
  DIK_UP = 0xC8,
  DIK_PRIOR = 0xC9,
  DIK_LEFT = 0xCB,
  DIK_RIGHT = 0xCD,
  DIK_END = 0xCF,
  DIK_DOWN = 0xD0,
  DIK_NEXT = 0xD1,
  DIK_INSERT = 0xD2,
  DIK_DELETE = 0xD3,
  DIK_LWIN = 0xDB,
  DIK_RWIN = 0xDC,
  DIK_APPS = 0xDD,
  DIK_POWER = 0xDE,
  DIK_SLEEP = 0xDF,
  DIK_WEBSEARCH = 0xE5,
  DIK_WEBFAVORITES = 0xE6,
  DIK_WEBREFRESH = 0xE7,
  DIK_WEBSTOP = 0xE8,
  DIK_WEBFORWARD = 0xE9,
  DIK_WEBBACK = 0xEA,
  DIK_MYCOMPUTER = 0xEB,
  DIK_MAIL = 0xEC,
  DIK_MEDIASELECT = 0xED,
};

// Bits of the word ReadMouse makes (a pressed bit only in the frame the
// button went down).
enum MouseButtons : uint32_t {
  MOUSE_LEFT = 0x1,
  MOUSE_RIGHT = 0x2,
  MOUSE_LEFT_PRESSED = 0x4,
  MOUSE_RIGHT_PRESSED = 0x8,
  MOUSE_MIDDLE = 0x10,
  MOUSE_MIDDLE_PRESSED = 0x40,
};

enum PadButton : uint16_t {
  PAD_UP = 0x1,
  PAD_DOWN = 0x2,
  PAD_LEFT = 0x4,
  PAD_RIGHT = 0x8,
  PAD_BUTTON1 = 0x10,
  PAD_BUTTON2 = 0x20,
  PAD_BUTTON3 = 0x40,
  PAD_BUTTON4 = 0x80,
  PAD_BUTTON5 = 0x100,
  PAD_BUTTON6 = 0x200,
  PAD_BUTTON7 = 0x400,
  PAD_BUTTON8 = 0x800,
  PAD_BUTTON9 = 0x1000,
};

// The four words of a pad, in their order in the record.
enum PadWord : int32_t {
  PAD_PRESSED = 0,
  PAD_RELEASED = 1,
  PAD_HELD = 2,
  PAD_REPEAT = 3,
};

constexpr int32_t kPadSlots = 20;
constexpr int32_t kPadHistory = 32;
constexpr uint16_t kNoKey = 0xFFFF;
// The injected word that makes UpdateVirtualPad read the devices.
constexpr uint16_t kPadReadDevices = 0xFFFF;
constexpr uint32_t kPadNotTracked = 0xFFFFFFFF;

enum PadSource : int32_t {
  PAD_SOURCE_NONE = 0,
  PAD_SOURCE_KEYBOARD = 1,  // also an injected word
  PAD_SOURCE_JOYSTICK = 2,
};

struct VirtualPad {
  uint16_t pressed;
  uint16_t released;
  uint16_t held;
  uint16_t repeat;
  int32_t repeat_delay;              // ms before the second repeat pulse
  uint32_t repeat_active;            // bit i: button i gives its fast repeats
  uint32_t press_time[kPadSlots];    // clock of bit i's last pulse, or kPadNotTracked
  uint16_t key_map[kPadSlots];       // key code per slot, kNoKey for none
  uint16_t joystick_map[kPadSlots];  // joystick button mask per slot (slots 8-16)
  int32_t source;                    // PadSource of this frame's word
  int32_t history_pos;               // 0..31, 31 after InitVirtualPad
  uint16_t history[kPadHistory];     // held words, a ring indexed by history_pos
};
static_assert(sizeof(VirtualPad) == 248);

// Pad bits each key-map slot gives.
extern const uint16_t PadKeyBits[kPadSlots];
extern const uint16_t DefaultKeyMap[kPadSlots];
extern const uint16_t DefaultJoystickMap[kPadSlots];

struct JoystickState {
  int32_t x;  // -100..100
  int32_t y;
  uint32_t buttons;  // bit j = button j down
};

extern uint8_t KeyboardState[256];  // bit 7 of byte k: key k down
extern int32_t MouseSwapped;

// 1 when the input devices came up; without them every read stays zero.
int32_t InitInput();
void ReleaseInput();
void AcquireInput();
void UnacquireInput();

int32_t ReadKeyboard();
// 1 while the key is down. Codes outside 0..255 (a settings file's 0xFFFF
// or a damaged value) are never down.
int32_t IsKeyDown(int32_t code);

void ReadMouse();
void GetMouseState(int32_t* x, int32_t* y, uint32_t* buttons);

int32_t PollJoysticks();
// 1 and the state of joystick n for 0 <= n < the joystick count, else 0.
int32_t GetJoystickState(int32_t n, int32_t* x, int32_t* y, uint32_t* buttons);

// Null maps take the built-in defaults.
void InitVirtualPad(VirtualPad* pad, const uint16_t* key_map, const uint16_t* joystick_map);
// `injected`: kPadReadDevices reads the keyboard and joystick 0; any other
// word is this frame's held word (replays).
void UpdateVirtualPad(VirtualPad* pad, int32_t poll_keyboard, uint16_t injected);
void PadEdges(VirtualPad* pad, uint16_t held);
// The held word `frames_back` frames ago (0 = this frame, 31 = the oldest).
uint16_t GetPadHistory(const VirtualPad* pad, int32_t frames_back);
// Whether a button shows in one of the pad's words; buttons 0 and 1 also
// accept the mouse's left and right buttons.
int32_t TestPadButton(VirtualPad pad, uint32_t mouse, int32_t button, int32_t word);
