// The network event popup of script command 131: a dark band between two
// traced grey lines, five hexagonal tiles of the event's picture and names
// gliding together, the event's voice, a flash, and the fold back. The
// script rests until 19 frames after the voice starts.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class LineTrace;
class SoundBuffer;
class Surface;

constexpr int32_t VOICE_MESSAGE_KINDS = 6;
constexpr int32_t VOICE_MESSAGE_TILES = 5;
// The composed picture the tiles are cut from.
constexpr int32_t VOICE_MESSAGE_WIDTH = 192;
constexpr int32_t VOICE_MESSAGE_HEIGHT = 112;

struct VoiceMessageKind {
  const char* large;  // Shift-JIS
  const char* small;
  const char* voice;
};
const VoiceMessageKind& VoiceMessageKindAt(int32_t kind);

enum VoiceMessageParamWord : int32_t {
  VOICE_MESSAGE_PARAM_KIND = SCREEN_PARAM_ID,  // the popup
  HEX_TILE_PARAM_DELAY = SCREEN_PARAM_ID,
  HEX_TILE_PARAM_X = SCREEN_PARAM_X,
  HEX_TILE_PARAM_Y = SCREEN_PARAM_Y,
  HEX_TILE_PARAM_PICTURE = SCREEN_PARAM_TEXT,
};

// One tile: words 1 its delay index (4 frames each), 2 and 3 its centre in
// the composed picture (word 17).
class HexMessageTile : public ScreenObject {
 public:
  enum : int32_t {
    STATE_WAITING = 0,
    STATE_GLIDING = 1,
    STATE_FLASH = 2,
    STATE_REST = 3,
    STATE_LEAVING = 4,
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  // The hexagon (A) and the work surface of its flash (B), both 64 x 64.
  Surface* tile = nullptr;
  Surface* work = nullptr;
  LineTrace* traces[2] = {};
  int32_t total = 36;
  int32_t level = 0;
};

class VoiceMessagePopup : public ScreenObject {
 public:
  enum : int32_t { STATE_OPENING = 0, STATE_SHOWN = 1, STATE_FOLDING = 2 };
  // Frames after the voice at which the script runs on, and the fold starts.
  static constexpr int32_t kResumeFrame = 19;
  static constexpr int32_t kFoldFrame = 20;

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t kind = 0;
  HexMessageTile* tiles[VOICE_MESSAGE_TILES] = {};
  LineTrace* edges[2] = {};
  SoundBuffer* voice = nullptr;
  int32_t total = 78;
  int32_t flash = 0;
  // The script has been let go.
  int32_t resumed = 0;
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it. Word 1
// is the kind; a kind outside 0-5 makes a popup that goes at once and lets
// the script run on.
VoiceMessagePopup* NewVoiceMessagePopup();
