/*
 * Builds the globals a script needs to run, drives them one frame at a time and takes them down
 * again. Source text goes from AddScript through the assembler to AddMember, which puts the bytes
 * on disk and in the main file system, where Start loads them by name. Start only arms the wait;
 * the script moves when Frame runs the scheduler. All methods share the adventure's global
 * pointers, so SetUp must come before any other call and TearDown after the last.
 */
#include "adventure/script_fixture.h"

#include <cstring>

#include "adventure/base/adv_hooks.h"
#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/music.h"
#include "adventure/run/scheduler.h"
#include "adventure/run/script_loading.h"
#include "adventure/scene/scene_layers.h"
#include "adventure/script/game_script_engine.h"
#include "adventure/script/script_assembler.h"
#include "adventure/script/script_commands.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/backlog.h"
#include "host/files.h"
#include "host/headless/audio_control.h"
#include "host/headless/headless.h"
#include "platform/formats/archive.h"
#include "platform/formats/wave_format.h"
#include "platform/shell/app.h"
#include "platform/shell/ptr_list.h"
#include "platform/sound/battle_sound.h"
#include "platform/sound/music_stream.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"

namespace tvo_test {

namespace {

// Used by both SetUp and TearDown, so no wait, skip or input state passes from one test to the
// next. The track number rests at -1, the rest at 0 or idle.
void ResetSchedulerState() {
  WaitKind = WAIT_IDLE;
  gWaitCounter = gWaitWindow = gWaitStandSlot = gConfirmAnswer = 0;
  gSkipToggle = gSkipHeld = gSkipActive = gSkipAllowed = gClickConsumed = 0;
  gCommandCount = gLastCommand = gExecuteAll = 0;
  gChosenSlot = 0;
  gFlowState = 0;
  gCurrentBgm = -1;
  MouseButtonState = 0;
  GamePad.pressed = 0;
}

// Gives the buffer back to the cache instead of deleting it, so the cache must still exist. The
// pointer comes by reference and is nulled, which makes a second call do nothing.
void ReleaseSound(SoundBuffer*& sound) {
  if (sound && gSoundCache) gSoundCache->Release(sound);
  sound = nullptr;
}

}  // namespace

// Cmd(5, {"1", "2"}) gives the lines "push 1", "push 2", "sys 5, 2" and "clear": the arguments in
// order, then their count.
std::string Cmd(int32_t command, const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += "  push " + a + "\n";
  return s + "  sys " + std::to_string(command) + ", " + std::to_string(args.size()) +
         "\n  clear\n";
}

void ScriptTest::SetUp() {
  HostTest::SetUp();
  ResetAdvFrameState();
  InitSound();
  SetSystemDataDefaults(&gSystemData);
  std::memset(gBgmInfo, 0, sizeof gBgmInfo);
  std::memset(gScriptInfo, 0, sizeof gScriptInfo);
  std::memset(gFlowInfo, 0, sizeof gFlowInfo);
  std::memset(gItemInfo, 0, sizeof gItemInfo);
  ResetSchedulerState();
  ClearSceneTables();
  // AddMember writes below "Script", so the directory has to exist before a test adds its first
  // member.
  host::CreateDirectory("Script");
  host::CreateDirectory("Save");
  gMainFileSystem = new ArchiveFileSystem();
  gMainFileSystem->Init();
  gScreenObjects = new ScreenObjectManager();
  gScreenObjects->CreateLists();
  gSoundCache = new SoundCache();
  gSoundCache->Init();
  gBgmStream = new MusicStream();
  gVoiceBuffer = new SoundBuffer();
  gBacklog = new PtrList();
  gGameContext = new GameContext();
  gScriptEngine = new GameScriptEngine();
}

// The engine goes first, while the objects around it still exist. The sounds go back before the
// cache is deleted, and the backlog is emptied before its list is. The last sound call needs its
// "::" because the helper of the same name in this namespace hides the global function.
void ScriptTest::TearDown() {
  gAdvScreenHooks = AdvScreenHookTable{};
  gAdvModeHooks = AdvModeHookTable{};
  delete gScriptEngine;
  gScriptEngine = nullptr;
  if (gScreenObjects) gScreenObjects->Teardown();
  delete gScreenObjects;
  gScreenObjects = nullptr;
  ClearSceneTables();
  ReleaseSound(gScriptSound);
  ReleaseSound(gScriptLoopA);
  ReleaseSound(gScriptLoopB);
  // A reference to the pointer, so the array's own entries are nulled and not copies of them.
  for (SoundBuffer*& s : gSystemSounds) ReleaseSound(s);
  delete gVoiceBuffer;
  gVoiceBuffer = nullptr;
  delete gBgmStream;
  gBgmStream = nullptr;
  delete gSoundCache;
  gSoundCache = nullptr;
  ClearBacklog();
  delete gBacklog;
  gBacklog = nullptr;
  delete gGameContext;
  gGameContext = nullptr;
  delete gMainFileSystem;
  gMainFileSystem = nullptr;
  ResetSchedulerState();
  ::ReleaseSound();
  HostTest::TearDown();
}

// A source that doesn't assemble fails the test with its text shown and adds no member.
// ASSERT_TRUE leaves only this method; the caller goes on.
void ScriptTest::AddScript(const std::string& name, const std::string& source) {
  std::vector<uint8_t> bin;
  std::string error;
  ASSERT_TRUE(ScriptAssembler::Assemble(source, &bin, &error)) << error << "\n" << source;
  AddMember(name, bin);
}

void ScriptTest::AddMember(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = "Script\\" + name;
  ASSERT_TRUE(host::WriteFileAtomic(path, bytes.data(), bytes.size())) << path;
  ASSERT_TRUE(gMainFileSystem->AddFile(path)) << path;
}

// 500 ms gives 11,025 samples, or 22,050 bytes; a fraction of a sample is dropped. The constant
// level of 1000 keeps the sound from being silence.
void ScriptTest::AddWav(const std::string& name, int32_t ms) {
  const WaveFormat format = Pcm16Format(1, 22050);
  std::vector<int16_t> samples(static_cast<size_t>(22050) * ms / 1000, 1000);
  AddMember(name, BuildPcmWav(format, samples.data(), samples.size() * 2));
}

void ScriptTest::Start(const std::string& name, int32_t label) {
  LoadScript(name.c_str(), label);
  WaitKind = WAIT_RUN;
}

// The counter gives each call its own member, "Run1.bin", then "Run2.bin", so a test can run
// several bodies. The label put in front is the one Start uses by default.
void ScriptTest::Run(const std::string& body) {
  const std::string name = "Run" + std::to_string(++runs_) + ".bin";
  AddScript(name, ".label 0\n" + body);
  Start(name);
  Frame();
}

// The input is stored before ConfirmPress is asked and cleared at the end, so a press lasts one
// frame. Objects are reaped before they are updated: one that dies in its update stays until the
// next frame, and a test can still read it.
void ScriptTest::Frame(uint32_t mouse, uint32_t pad) {
  host::headless::AdvanceClock(33);
  // A sound device plays on in real time.
  host::headless::MixAudioToClock();
  MouseButtonState = mouse;
  GamePad.pressed = pad;
  if (ConfirmPress()) gSkipToggle = 0;
  gClickConsumed = 0;
  CountPlayTime();
  ShakeScreen();
  RunScriptScheduler();
  FlushScreenObjects();
  ReapScreenObjects();
  UpdateScreenObjects();
  // The render root's adventure row of the same frame.
  DrawScreenLayers();
  MouseButtonState = 0;
  GamePad.pressed = 0;
}

void ScriptTest::Frames(int32_t n) {
  for (int32_t i = 0; i < n; ++i) Frame();
}

// Returns 0 if the wait is already another kind. The limit keeps a wait that never ends from
// hanging the test.
int32_t ScriptTest::FramesWhile(int32_t kind, int32_t limit) {
  int32_t n = 0;
  while (WaitKind == kind && n < limit) {
    Frame();
    ++n;
  }
  return n;
}

// The state is set after the flush, so it replaces whatever adding the object left there. The
// manager owns the result.
FakeScreen* ScriptTest::Fake(ScreenObject** slot, int32_t state) {
  auto* fake = new FakeScreen(slot);
  AddScreenObject(fake, nullptr);
  FlushScreenObjects();
  fake->state = state;
  return fake;
}

// The caller must keep n within the context's variables.
int32_t ScriptTest::Var(int32_t n) const {
  return gGameContext->variables[n];
}

}  // namespace tvo_test
