/*
 * Runs the shell of the game: one window, a queue of posted messages, timers, display mode
 * switches and the frame clock. RunLoopTurn drives it, taking one message per turn and calling
 * FrameStep when none is waiting. Host events become window messages for MainWndProc, which keeps
 * the activity flags, the saved window placement and the typed debug keys. Game code is reached
 * through AppHooks. Every way out passes through DestroyMainWindow, whose MSG_DESTROY posts the
 * quit message that ends the loop.
 */
#include "platform/shell/app.h"

#include <cstring>
#include <deque>
#include <vector>

#include "host/clock.h"
#include "host/message_box.h"
#include "host/window.h"
#include "platform/formats/byte_io.h"
#include "platform/raster/display.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/random.h"
#include "platform/shell/registry.h"
#include "platform/shell/util.h"
#include "platform/sound/battle_sound.h"

int32_t CurMainMode = MAIN_MODE_START;

// Milliseconds per frame. FrameStep wants strictly more than the period to pass, so 33 gives a
// step 34 ms after the last one at the earliest.
const int32_t FramePeriodTable[4] = {66, 50, 33, 16};
int32_t FramePeriodMs = 33;
uint32_t LastStepTime = 0;
int8_t FrameSkipCount = 0;
int8_t FrameSkipRequest = 0;
int8_t MaxFrameSkip = 0;
uint32_t FrameCount = 0;
int8_t FastForwardPasses = 8;

int32_t DebugModeFlag = 0;
int32_t AppActive = 0;
// Not simply the opposite of AppActive: both are 0 after ResetAppState. RunLoopTurn stops stepping
// frames only when this is 1.
int32_t AppInactive = 0;
int32_t FirstDisplaySetup = 1;
std::string TypedKeys;
int32_t FunctionKeyDelay = 0;
int32_t StartupFailed = 0;

VirtualPad GamePad = {};
int32_t MouseX = 0;
int32_t MouseY = 0;
uint32_t MouseButtonState = 0;

// Each hook may be null and is tested before its call; a null display_switch_allowed permits the
// switch, and a null mode_step still counts frames.
AppHookTable AppHooks = {};

namespace {

int32_t PrevMainMode = MAIN_MODE_START;

constexpr char kTitle[] = "TARVO VEKKE ORBE";
constexpr char kDataKey[] = "Data";
constexpr char kDefaultDebugKeys[] = "velquorbint";
// "DirectDrawの初期化に失敗しました" (the display switch failure).
constexpr char kDisplaySwitchFailed[] =
    "DirectDraw\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82"
    "\xbd";
// " ( 終了 ) "
constexpr char kQuitTrace[] = " ( \x8fI\x97\xb9 ) ";

struct AppMessage {
  uint32_t message;
  uint32_t wparam;
  int32_t lparam;
};
std::deque<AppMessage> g_posted;

struct AppTimer {
  uint32_t id;
  uint32_t elapse_ms;
  uint32_t last_ms;
  AppTimerProc proc;
};
std::vector<AppTimer> g_timers;
uint32_t g_next_timer_id = 1;

// The two sounds of the shell are loaded once and kept until shut-down,
// rather than loading a new buffer at every press.
SoundBufferHandle* g_shell_sounds[2] = {};

bool WindowIsFullscreenMode() {
  return FullscreenFlag != 0;
}

// Stores the four edges as little-endian 32-bit values, 16 bytes in the order ReadWindowRect
// expects. PlaceMainWindow uses only left and top, since the size comes from the display mode.
void SaveWindowRect() {
  host::WindowRect r = host::WindowGetRect();
  int32_t values[4] = {r.left, r.top, r.right, r.bottom};
  uint8_t bytes[16];
  for (int i = 0; i < 4; ++i) PutLe32(bytes + 4 * i, static_cast<uint32_t>(values[i]));
  RegWriteValue(kDataKey, "WndRect", REG_TYPE_BINARY, bytes, sizeof bytes);
}

bool ReadWindowRect(int32_t out[4]) {
  uint8_t bytes[16];
  if (!RegReadValue(kDataKey, "WndRect", bytes, sizeof bytes)) return false;
  for (int i = 0; i < 4; ++i) out[i] = GetLeS32(bytes + 4 * i);
  return true;
}

// Places the window for full screen: the client area covers the screen
// from (0, 0).
void PlaceFullscreen(int32_t width, int32_t height) {
  host::WindowSetFullscreen(true);
  host::WindowPlace(0, 0, width, height);
}

// Only the low 16 bits of wparam decide. The flags and the input state are set before the hook
// runs, so the hook already sees the new state.
void ActivationRule(uint32_t wparam) {
  int32_t active = (wparam & 0xFFFF) != 0 ? 1 : 0;
  AppActive = active;
  AppInactive = active ? 0 : 1;
  if (active) {
    AcquireInput();
  } else {
    UnacquireInput();
  }
  if (AppHooks.activated) AppHooks.activated(active);
}

// Turns host events into the window messages the game's procedure knows.
void DispatchHostEvent(const host::Event& e) {
  switch (e.type) {
    case host::EVENT_QUIT:
    case host::EVENT_CLOSE:
      MainWndProc(MSG_CLOSE, 0, 0);
      break;
    case host::EVENT_EXPOSE:
      MainWndProc(MSG_PAINT, 0, 0);
      break;
    case host::EVENT_FOCUS:
      // In a window both MSG_NCACTIVATE and MSG_ACTIVATE reach ActivationRule, so its hook runs
      // twice per focus change. In full screen only MSG_ACTIVATE does, and on a loss
      // MSG_ACTIVATEAPP comes last, backing up the surfaces after input has been given up.
      if (e.value) {
        MainWndProc(MSG_ACTIVATEAPP, 1, 0);
        MainWndProc(MSG_NCACTIVATE, 1, 0);
        MainWndProc(MSG_ACTIVATE, 1, 0);
      } else {
        MainWndProc(MSG_NCACTIVATE, 0, 0);
        MainWndProc(MSG_ACTIVATE, 0, 0);
        MainWndProc(MSG_ACTIVATEAPP, 0, 0);
      }
      break;
    case host::EVENT_KEY_DOWN:
      MainWndProc(MSG_KEYDOWN, static_cast<uint32_t>(e.value), 0);
      break;
    case host::EVENT_CHAR:
      MainWndProc(MSG_CHAR, static_cast<uint32_t>(e.value), 0);
      break;
    default:
      break;
  }
}

// Takes the next message: posted ones first, then the host's events. A
// quit message is only taken when `take_quit` is set.
bool NextMessage(AppMessage* out, bool take_quit) {
  if (!g_posted.empty()) {
    // A refused quit message stays at the front and holds back everything behind it, host events
    // included, until RunLoopTurn takes it.
    if (g_posted.front().message == MSG_QUIT && !take_quit) return false;
    *out = g_posted.front();
    g_posted.pop_front();
    return true;
  }
  host::Event e;
  if (host::PollEvent(&e)) {
    // The event is handled here at once. Message 0 tells the caller that something was taken, so
    // its loop goes on, while Dispatch does nothing more with it.
    DispatchHostEvent(e);
    out->message = 0;
    return true;
  }
  return false;
}

void Dispatch(const AppMessage& m) {
  if (m.message == 0) return;  // a host event, already handled
  if (m.message == MSG_TIMER) {
    // The timer is looked up again by id, so a tick still queued when KillAppTimer removed its
    // timer is dropped. The loop must be left right after the call, because the procedure may add
    // or remove timers and so invalidate the iteration.
    for (const AppTimer& t : g_timers) {
      if (t.id == m.wparam) {
        t.proc(t.id);
        break;
      }
    }
    return;
  }
  MainWndProc(m.message, m.wparam, m.lparam);
}

// Window-less timers fire when the queue is empty, at most once per due time.
bool PostDueTimers() {
  uint32_t now = host::ClockNowMs();
  bool posted = false;
  for (AppTimer& t : g_timers) {
    // Unsigned subtraction keeps this right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. Setting last_ms to now merges several missed periods into one tick.
    if (now - t.last_ms >= t.elapse_ms) {
      t.last_ms = now;
      PostAppMessage(MSG_TIMER, t.id, 0);
      posted = true;
    }
  }
  return posted;
}

}  // namespace

// Sets the shell sounds to null without releasing them, so ReleaseShellSounds must come first if
// any were loaded.
void ResetAppState() {
  CurMainMode = PrevMainMode = MAIN_MODE_START;
  FramePeriodMs = 33;
  LastStepTime = 0;
  FrameSkipCount = FrameSkipRequest = MaxFrameSkip = 0;
  FrameCount = 0;
  FastForwardPasses = 8;
  DebugModeFlag = 0;
  host::EnableTraceOutput(false);
  AppActive = AppInactive = 0;
  FirstDisplaySetup = 1;
  TypedKeys.clear();
  FunctionKeyDelay = 0;
  StartupFailed = 0;
  GamePad = VirtualPad{};
  MouseX = MouseY = 0;
  MouseButtonState = 0;
  g_posted.clear();
  g_timers.clear();
  g_next_timer_id = 1;
  g_shell_sounds[0] = g_shell_sounds[1] = nullptr;
  AppHooks = AppHookTable{};
  WorkingDirectory.clear();
  ResetWriteFailureReport();
}

// Read anew at each call, so a changed registry value works at once. A missing or empty value
// gives the default, so the sequence is never empty.
std::string DebugKeySequence() {
  char buffer[64];
  if (RegReadString(kDataKey, "DebugKeys", buffer, sizeof buffer) && buffer[0] != '\0') {
    return buffer;
  }
  return kDefaultDebugKeys;
}

void PostAppMessage(uint32_t message, uint32_t wparam, int32_t lparam) {
  g_posted.push_back(AppMessage{message, wparam, lparam});
}

void PostQuitMessage(int32_t code) {
  PostAppMessage(MSG_QUIT, static_cast<uint32_t>(code), 0);
}

// Runs until nothing is waiting or a quit message is at the front. It posts no due timers, though
// ticks already queued are dispatched.
void PumpMessages() {
  AppMessage m;
  while (NextMessage(&m, false)) Dispatch(m);
}

// The first tick comes one full period after this call, as last_ms starts at the current time.
uint32_t SetAppTimer(uint32_t elapse_ms, AppTimerProc proc) {
  uint32_t id = g_next_timer_id++;
  g_timers.push_back(AppTimer{id, elapse_ms, host::ClockNowMs(), proc});
  return id;
}

void KillAppTimer(uint32_t id) {
  for (size_t i = 0; i < g_timers.size(); ++i) {
    if (g_timers[i].id == id) {
      g_timers.erase(g_timers.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// MSG_DESTROY must go first: its handler reads the placement of the window, which has to exist
// still. Without a window the call does nothing, so no further quit message is posted.
void DestroyMainWindow() {
  if (!host::WindowExists()) return;
  MainWndProc(MSG_DESTROY, 0, 0);
  host::WindowDestroy();
}

void AbandonStartup() {
  StartupFailed = 1;
  DestroyMainWindow();
}

bool RunLoopTurn(int32_t* quit_code) {
  AppMessage m;
  // Timers are polled only when no posted message or host event was waiting; the second
  // NextMessage then fetches the tick just posted.
  if (NextMessage(&m, true) || (PostDueTimers() && NextMessage(&m, true))) {
    if (m.message == MSG_QUIT) {
      if (quit_code) *quit_code = static_cast<int32_t>(m.wparam);
      return false;
    }
    Dispatch(m);
    return true;
  }
  if (AppInactive == 1) {
    host::ClockSleepMs(1);
    return true;
  }
  FrameStep();
  // Sleep until the next frame is due (once more than the period has
  // passed) or a timer is, whichever comes first: the frame then starts on
  // its millisecond, and the processor rests in between. Window events wait
  // for the wake, as the frame that reads them would.
  const uint32_t now = host::ClockNowMs();
  // With the last step at 1000 and a period of 33 the wake is 1034, the first millisecond
  // FrameStep accepts. A timer due at 1020 pulls it forward to 1020. The signed differences keep
  // the comparisons right across a clock wrap, and a wake already past means no sleep.
  uint32_t wake = LastStepTime + static_cast<uint32_t>(FramePeriodMs) + 1;
  for (const AppTimer& t : g_timers) {
    const uint32_t due = t.last_ms + t.elapse_ms;
    if (static_cast<int32_t>(due - wake) < 0) wake = due;
  }
  if (static_cast<int32_t>(wake - now) > 0) host::ClockSleepUntilMs(wake);
  return true;
}

int32_t CreateMainWindow() {
  if (!host::WindowCreate(kTitle, 640, 480)) return 0;
  host::WindowShow();
  // WndMode 0 means full screen, as MSG_DESTROY writes it. Holding the key below forces full
  // screen whatever was stored.
  int32_t fullscreen = RegReadDword(kDataKey, "WndMode") == 0 ? 1 : 0;
  if (host::KeyHeldNow(host::VK_CODE_NONCONVERT)) fullscreen = 1;
  if (!SetupDisplayWindow(640, 480, 16, fullscreen)) return 0;
  AppActive = 1;
  AppInactive = 0;
  return 1;
}

namespace {
int32_t PlaceMainWindow(int32_t width, int32_t height, int32_t fullscreen);
}  // namespace

int32_t SetupDisplayWindow(int32_t width, int32_t height, int32_t bpp, int32_t fullscreen) {
  if (FirstDisplaySetup) {
    int32_t flag = fullscreen;
    // The flag goes in as the wanted mode and is read back afterwards, so the window is placed for
    // the mode InitDisplay leaves in it.
    if (!InitDisplay(width, height, bpp, &flag, 0, 0)) {
      DestroyMainWindow();
      return 0;
    }
    fullscreen = flag;
    FirstDisplaySetup = 0;
  } else {
    // The placement is saved before the switch moves the window, and not while minimized, when the
    // rectangle would not be the one to come back to.
    if (!WindowIsFullscreenMode() && !host::WindowIsMinimized()) SaveWindowRect();
    BackupAllSurfaces();
    if (!RecreateDisplay(width, height, bpp, fullscreen, 0, 0)) {
      host::ShowMessageBox(kDisplaySwitchFailed, "");
      DestroyMainWindow();
    }
    RestoreAllSurfaces();
    if (!host::WindowExists()) return 0;
  }
  return PlaceMainWindow(width, height, fullscreen);
}

// Returns 1 only when the asked mode is in place; 0 may also mean that the old mode was brought
// back and the game goes on.
int32_t SwitchDisplayMode(int32_t fullscreen) {
  if (FirstDisplaySetup)
    return SetupDisplayWindow(ScreenWidth, ScreenHeight, ScreenBpp, fullscreen);
  const int32_t old = FullscreenFlag;
  if (!WindowIsFullscreenMode() && !host::WindowIsMinimized()) SaveWindowRect();
  BackupAllSurfaces();
  if (!RecreateDisplay(ScreenWidth, ScreenHeight, ScreenBpp, fullscreen, 0, 0)) {
    // The mode that worked a moment ago comes back; only when even that
    // fails is the game left without a display, as at any switch.
    if (!RecreateDisplay(ScreenWidth, ScreenHeight, ScreenBpp, old, 0, 0)) {
      host::ShowMessageBox(kDisplaySwitchFailed, "");
      DestroyMainWindow();
      return 0;
    }
    RestoreAllSurfaces();
    PlaceMainWindow(ScreenWidth, ScreenHeight, old);
    return 0;
  }
  RestoreAllSurfaces();
  return PlaceMainWindow(ScreenWidth, ScreenHeight, fullscreen);
}

namespace {

int32_t PlaceMainWindow(int32_t width, int32_t height, int32_t fullscreen) {
  if (fullscreen) {
    PlaceFullscreen(width, height);
    PumpMessages();
    host::WindowShow();
    PumpMessages();
    return 1;
  }

  host::WindowSetFullscreen(false);
  host::ScreenMetrics m = host::GetScreenMetrics();
  int32_t x = 0, y = 0;
  int32_t rect[4];
  if (ReadWindowRect(rect)) {
    if (rect[0] >= 0) {
      x = rect[0];
      // Keeps the whole window on the screen. With a screen 800 wide and a frame of 4 the limit is
      // 792, so a 640 wide window saved at 300 moves to 152. A negative saved edge is ignored and
      // leaves 0.
      int32_t limit = m.screen_width - 2 * m.frame_width;
      if (x + width > limit) x = limit - width;
    }
    if (rect[1] >= 0) {
      y = rect[1];
      int32_t limit = m.screen_height - 2 * m.frame_width - m.caption_height;
      if (y + height > limit) y = limit - height;
    }
  }
  host::WindowPlace(x, y, width, height);
  PumpMessages();
  host::WindowShow();
  PumpMessages();
  return 1;
}

}  // namespace

int32_t MainWndProc(uint32_t message, uint32_t wparam, int32_t lparam) {
  (void)lparam;
  switch (message) {
    case MSG_CLOSE:
      DestroyMainWindow();
      return 0;
    case MSG_DESTROY:
      if (!WindowIsFullscreenMode() && !host::WindowIsMinimized()) SaveWindowRect();
      RegWriteDword(kDataKey, "WndMode", WindowIsFullscreenMode() ? 0 : 1);
      PostQuitMessage(0);
      return 0;
    case MSG_PAINT:
      if (DisplayHasSurfaces()) PresentFrame();
      return 0;
    case MSG_ACTIVATE:
      // The display is re-created only when the window becomes active; on a
      // deactivation the surfaces are backed up by the application message.
      if (WindowIsFullscreenMode() && (wparam & 0xFFFF) != 0) {
        if (!RecreateDisplay(ScreenWidth, ScreenHeight, ScreenBpp, 1, 0, 0)) {
          DestroyMainWindow();
          return 0;
        }
        RestoreAllSurfaces();
        PlaceFullscreen(ScreenWidth, ScreenHeight);
      }
      // Comes after the restore, so the activation hook runs with the display re-created and the
      // surfaces back.
      ActivationRule(wparam);
      return 0;
    case MSG_ACTIVATEAPP:
      if (wparam == 0 && WindowIsFullscreenMode()) {
        AppActive = 0;
        AppInactive = 1;
        BackupAllSurfaces();
      }
      return 0;
    case MSG_NCACTIVATE:
      if (!WindowIsFullscreenMode()) ActivationRule(wparam);
      return 0;
    case MSG_KEYDOWN:
      if (wparam == static_cast<uint32_t>(host::VK_CODE_F4)) {
        // Leaving full screen needs equal colour depths, because a window shares the desktop's.
        // Going to full screen passes this test, but the hook can still refuse either way.
        bool allowed = !WindowIsFullscreenMode() || ScreenBpp == DesktopBpp;
        if (allowed && AppHooks.display_switch_allowed) {
          allowed = AppHooks.display_switch_allowed() != 0;
        }
        if (allowed) {
          SetupDisplayWindow(ScreenWidth, ScreenHeight, ScreenBpp,
                             WindowIsFullscreenMode() ? 0 : 1);
        }
      }
      return 0;
    case MSG_CHAR: {
      const std::string sequence = DebugKeySequence();
      TypedKeys.push_back(static_cast<char>(wparam & 0xFF));
      if (TypedKeys == sequence) {
        PlayShellSound(SHELL_SOUND_DEBUG_ON);
        DebugModeFlag = 1;
        host::EnableTraceOutput(true);
      }
      // The first typed character that differs from the sequence empties
      // the buffer (a character past a full match differs from its end).
      for (size_t i = 0; i < TypedKeys.size(); ++i) {
        if (i >= sequence.size() || TypedKeys[i] != sequence[i]) {
          TypedKeys.clear();
          break;
        }
      }
      return 0;
    }
    case MSG_CREATE:
    case MSG_COMMAND:
      return 0;
    default:
      return 0;
  }
}

void ResetOptionGlobals() {
  FastForwardPasses = 8;
}

void PlayShellSound(int32_t which) {
  static const char* const kPaths[2] = {"Wav\\Ganbare.wav", "Se\\Ganbare.wav"};
  if (which < 0 || which > 1) return;
  SoundBufferHandle*& sound = g_shell_sounds[which];
  // A failed load leaves the slot null, so the next call tries again.
  if (!sound) sound = LoadSoundBuffer(kPaths[which]);
  if (!sound) return;
  SetSoundBufferPosition(sound, 0);
  PlaySoundBuffer(sound, 0);
}

void ReleaseShellSounds() {
  for (SoundBufferHandle*& sound : g_shell_sounds) {
    ReleaseSoundBuffer(sound);
    // Null makes a later PlayShellSound load the sound afresh instead of using the released
    // buffer.
    sound = nullptr;
  }
}

void BackupAllSurfaces() {
  if (AppHooks.backup_surfaces) AppHooks.backup_surfaces();
}

void RestoreAllSurfaces() {
  if (AppHooks.restore_surfaces) AppHooks.restore_surfaces();
}

void SetFramePeriod(int32_t index) {
  if (index < 0 || index > 3) return;
  FramePeriodMs = FramePeriodTable[index];
}

// Gives -1 when FramePeriodMs holds a value outside the table.
int32_t GetFramePeriodIndex() {
  for (int32_t i = 0; i < 4; ++i) {
    if (FramePeriodTable[i] == FramePeriodMs) return i;
  }
  return -1;
}

// Returns the mode before the previous one, not the one being left: with current 2 and previous 1,
// setting 3 returns 1 and leaves previous 2.
int32_t SetMainMode(int32_t mode) {
  int32_t before = PrevMainMode;
  PrevMainMode = CurMainMode;
  CurMainMode = mode;
  return before;
}

void FrameStep() {
  uint32_t now = host::ClockNowMs();
  // A skip request is taken over even when no frame is due yet.
  if (FrameSkipRequest > 0) {
    FrameSkipCount = FrameSkipRequest;
    FrameSkipRequest = 0;
  }
  if (now - LastStepTime <= static_cast<uint32_t>(FramePeriodMs)) return;
  // Counts from now rather than from the due time, so a late frame is not followed by a burst to
  // catch up. It is set before the hook, so a step that returns 0 also waits a full period, but
  // leaves FrameSkipCount and FrameCount as they were.
  LastStepTime = now;
  if (AppHooks.mode_step && !AppHooks.mode_step()) return;
  FrameSkipCount = 0;
  FrameCount += 1;
}

void QuitGame() {
  DebugTrace("%s", kQuitTrace);
  DestroyMainWindow();
}
