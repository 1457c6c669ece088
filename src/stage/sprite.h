// The surface table (named, reference-counted pictures shared by the whole
// battle side) and the sprite sets loaded from ".spr" files, with the one
// reader and writer of that format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/shell/util.h"

struct DisplaySurface;
struct SurfaceBackup;

enum : int32_t {
  SURFACE_SLOT_COUNT = 1024,
  SURFACE_NAME_MAX = 17,
  SPRITE_SET_COUNT = 32,
  SPRITE_SET_MAX_IMAGES = 128,
  SPRITE_BOX_COUNT = 32,
  ANIM_SEQUENCE_COUNT = 512,
  SPR_COORD_LIMIT = 1 << 15,
};

struct SurfaceSlot {
  uint16_t refs;  // 0 = free
  char name[SURFACE_NAME_MAX + 1];
  DisplaySurface* surface;
  SurfaceBackup* backup;
};

struct SpritePart {
  uint16_t image;  // index into the set's images
  Rect dst;        // relative to the sprite's origin, unmirrored
  Rect src;        // in the image
  uint16_t flags;  // DrawMode bits
};

struct SpriteFrame {
  uint16_t time;  // frames, for frame-range animations
  uint8_t spare[4];
  uint16_t mirror;  // bit 0 left-right, bit 1 top-bottom
  std::vector<SpritePart> parts;
  Rect boxes[SPRITE_BOX_COUNT];
};

struct AnimStep {
  uint16_t frame;
  uint16_t time;
  uint8_t spare[4];
};

struct SpriteSet {
  bool loaded;
  uint16_t frame_count;
  uint16_t image_count;
  int32_t images[SPRITE_SET_MAX_IMAGES];  // surface slots, -1 none
  std::vector<SpriteFrame> frames;
  std::array<std::vector<AnimStep>, ANIM_SEQUENCE_COUNT> sequences;
};

extern SurfaceSlot SurfaceTable[SURFACE_SLOT_COUNT];
extern SpriteSet SpriteSets[SPRITE_SET_COUNT];

int32_t SPR_Init();
void SPR_Release_All();

int32_t SPR_Surf_Load(const char* path, int32_t video_memory);
int32_t SPR_Surf_Create(int32_t width, int32_t height, int32_t video_memory);
// 0 when *slot is negative (or not a used slot), else 1; the last release
// empties the slot and sets *slot to -1.
int32_t SPR_Surf_Release(int32_t* slot);
// 1 with the size, 0 when the slot holds no surface.
int32_t SPR_Surf_Size(int32_t slot, int32_t* width, int32_t* height);
// The slot's surface, or null.
DisplaySurface* SPR_Surf_Get(int32_t slot);
void SPR_Surf_Release_All();
void SPR_Surf_Backup_All();
void SPR_Surf_Restore_All();

int32_t SPR_Set_Find_Free();
int32_t SPR_Set_Count();
int32_t SPR_Set_Load(int32_t set, const char* path, int32_t video_memory);
int32_t SPR_Set_Load_Data(int32_t set, const char* path);
void SPR_Set_Free(int32_t set);
// The set when it is loaded, else null.
SpriteSet* SPR_Set_Get(int32_t set);
// The frame when the set is loaded and the index is in range, else null.
const SpriteFrame* SPR_Set_Frame(int32_t set, int32_t frame);

// The ".spr" format: "SPR", then one LZSS stream expanding to the body.
struct SprFile {
  std::vector<std::string> images;  // base names without extension
  std::vector<SpriteFrame> frames;
  std::array<std::vector<AnimStep>, ANIM_SEQUENCE_COUNT> sequences;
};

enum : size_t { SPR_PART_SIZE = 40, SPR_FRAME_HEADER_SIZE = 10, SPR_STEP_SIZE = 8 };

// Parses an expanded body; false (out unspecified) when a count or name
// runs past the data, or there are more than 128 images.
bool SprBodyDecode(const uint8_t* data, size_t size, SprFile* out);
std::vector<uint8_t> SprBodyEncode(const SprFile& file);
// False when a picture name could lead out of the set's folder (a
// separator, a drive, "..").
bool SprPicturesOk(const SprFile& file);
// False when a part's rectangle or a box has a coordinate beyond
// SPR_COORD_LIMIT: sums and differences of such values stay far from the
// int32 limits wherever they are drawn or tested.
bool SprRectsOk(const SprFile& file);
// Whole files through the game's file layer.
bool SprFileRead(const std::string& game_path, SprFile* out);
bool SprFileWrite(const std::string& game_path, const SprFile& file);
