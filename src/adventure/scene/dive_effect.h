// The dive: an accelerating tunnel drawn from a per-pixel distance and angle
// table over an animated texture, a gate of two lines opening in the middle
// (DiveGate), then a white-out that fades into the scene it captured.
#pragma once

#include <cstdint>
#include <vector>

#include "adventure/gfx/screen_object.h"

class DiveGate;
class SoundBuffer;

// Where a screen pixel looks into the tunnel texture: depth 0-255 along it,
// angle 0-255 round it.
struct TunnelEntry {
  int32_t depth;
  int32_t angle;
};

// width x height entries, entry (x, y) at index x x height + y, computed in
// double precision for the top-left quarter and mirrored into the other
// three.
void BuildTunnelTable(std::vector<TunnelEntry>* table, int32_t width, int32_t height,
                      int32_t offset, int32_t scale);

enum DiveState : int32_t {
  DIVE_TUNNEL = 0,     // the tunnel, the gate and the white-out rising
  DIVE_WHITE_OUT = 1,  // the captured scene out of white (16 updates)
};

class DiveEffect : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override { Init(params); }
  // Deletes the texture and the capture, gives back the pictures and sounds.
  void Destroy() override;
  void Update() override;
  void Draw() override;
  // The slot given up; a gate that has not been closed is killed with it.
  void Kill() override;

  void Init(const ScreenObjectParams* params);

  Surface* capture = nullptr;   // the scene (`surface` is the texture)
  AniSet* gate_mark = nullptr;  // "Dive.ani", keyed (`ani` is "Dive3.ani")
  Surface* emblem = nullptr;    // "Dive2.bmp"
  SoundBuffer* tunnel_sound = nullptr;
  SoundBuffer* white_sound = nullptr;
  DiveGate* gate = nullptr;
  int32_t frames = 0;
  int32_t speed = 0;
  int32_t scroll = 0;
  int32_t line_budget = 0;
  int32_t white_level = 0;
  std::vector<TunnelEntry> tunnel;

 private:
  void DrawTunnel();
  void DrawWhiteOut();
};
