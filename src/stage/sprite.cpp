/*
 * Keeps two global tables: picture surfaces shared by reference count, and sprite sets whose
 * frames and sequences come from .spr files. A set load reads and unpacks the file, decodes its
 * body with bounds checks, tests names and rectangles, and only then replaces the old set and
 * takes a surface slot for each picture it can load. Freeing a set gives those slots back. Slot
 * numbers stay valid while surfaces are backed up and restored, so sets need no change; in
 * between, SPR_Surf_Get returns null for them.
 */
#include "stage/sprite.h"

#include <strings.h>

#include <cstring>

#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/lzss_stream.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "platform/shell/path_sjis.h"
#include "stage/sprite_draw.h"

// A slot is free exactly when refs is 0. A used slot may have no surface for a time, after
// SPR_Surf_Backup_All or SPR_Surf_Release_All, so test the surface as well.
SurfaceSlot SurfaceTable[SURFACE_SLOT_COUNT];
SpriteSet SpriteSets[SPRITE_SET_COUNT];

namespace {

// Fills the name of slots made by SPR_Surf_Create, which have no file to be named after.
const char kBlankName[] = "CREATE !";

bool SlotIndexOk(int32_t slot) {
  return slot >= 0 && slot < SURFACE_SLOT_COUNT;
}
bool SetIndexOk(int32_t set) {
  return set >= 0 && set < SPRITE_SET_COUNT;
}

// Drops both the surface and a waiting backup, whatever refs says; the count is the caller's
// business.
void ClearSlot(SurfaceSlot* slot) {
  if (slot->surface) ReleaseSurface(slot->surface);
  delete slot->backup;
  *slot = SurfaceSlot{};
}

// Only forgets the picture slots, it does not release them. For a loaded set SPR_Set_Free must
// give them back first, or their counts would never reach 0.
void ClearSet(SpriteSet* set) {
  set->loaded = false;
  set->frame_count = 0;
  set->image_count = 0;
  for (int32_t& image : set->images) image = -1;
  set->frames.clear();
  // clear() keeps the allocated memory, so the vectors are also asked to give it back.
  set->frames.shrink_to_fit();
  for (auto& steps : set->sequences) {
    steps.clear();
    steps.shrink_to_fit();
  }
}

// A NUL-terminated name of the .spr body; false when the body ends first.
bool ReadName(RecordReader* in, std::string* out) {
  // The search stops at the end of the body, so a name without its NUL cannot run past the buffer.
  const void* end = std::memchr(in->here(), 0, in->remaining());
  if (!end) return false;
  const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(end) - in->here());
  out->assign(reinterpret_cast<const char*>(in->here()), n);
  // Steps over the NUL too: a name of 3 characters uses 4 bytes.
  in->Skip(n + 1);
  return true;
}
void ReadRect(RecordReader* in, Rect* r) {
  r->left = in->S32();
  r->top = in->S32();
  r->right = in->S32();
  r->bottom = in->S32();
}
void WriteRect(RecordWriter* out, const Rect& r) {
  out->S32(r.left);
  out->S32(r.top);
  out->S32(r.right);
  out->S32(r.bottom);
}

// The base name of a path: after the last separator, cut at the last point.
std::string BaseName(const char* path) {
  std::string p(path);
  // The folder is removed before the point is looked for, so a point in a folder name does no
  // harm. From "a.b/pic.v2.grp" comes "pic.v2".
  size_t sep = p.find_last_of("\\/");
  std::string name = sep == std::string::npos ? p : p.substr(sep + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// Returns 1 once the set data is in place, even if some pictures failed to load. The file is read
// and checked before the old set is freed, so a refused file leaves the old one usable.
int32_t LoadSet(int32_t n, const char* path, bool with_images, int32_t video_memory) {
  if (!SetIndexOk(n) || !path) return 0;
  SprFile file;
  if (!SprFileRead(path, &file)) return 0;
  if (!SprPicturesOk(file)) {
    DebugTrace("Sprite set %s refused: a picture name leaves its folder", path);
    return 0;
  }
  if (!SprRectsOk(file)) {
    DebugTrace("Sprite set %s refused: a part or box lies beyond %d pixels", path, SPR_COORD_LIMIT);
    return 0;
  }
  // A set loaded over a loaded index replaces it.
  SPR_Set_Free(n);
  SpriteSet& set = SpriteSets[n];
  // SPR_Set_Free does nothing for a set that was not loaded, so this makes sure that the picture
  // places start at -1 in that case too.
  ClearSet(&set);
  std::string folder(path);
  size_t sep = folder.find_last_of("\\/");
  folder = sep == std::string::npos ? std::string() : folder.substr(0, sep + 1);
  set.image_count = static_cast<uint16_t>(file.images.size());
  for (size_t i = 0; i < file.images.size(); ++i) {
    const std::string& name = file.images[i];
    // Picture i keeps place i. An empty name, a failed load or a load without images leaves -1
    // there instead of shifting the later ones.
    set.images[i] = with_images && !name.empty()
                        ? SPR_Surf_Load((folder + name + ".grp").c_str(), video_memory)
                        : -1;
  }
  // The count must be taken before the next line moves the frames out of `file`.
  set.frame_count = static_cast<uint16_t>(file.frames.size());
  set.frames = std::move(file.frames);
  set.sequences = std::move(file.sequences);
  set.loaded = true;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The .spr format

bool SprRectsOk(const SprFile& file) {
  auto ok = [](const Rect& r) {
    for (int32_t v : {r.left, r.top, r.right, r.bottom}) {
      // Both limits themselves are allowed. With each corner bounded, a width or height taken from
      // a rectangle stays within twice the limit.
      if (v < -SPR_COORD_LIMIT || v > SPR_COORD_LIMIT) return false;
    }
    return true;
  };
  for (const SpriteFrame& frame : file.frames) {
    for (const SpritePart& part : frame.parts) {
      if (!ok(part.dst) || !ok(part.src)) return false;
    }
    for (const Rect& box : frame.boxes) {
      if (!ok(box)) return false;
    }
  }
  return true;
}

// An empty name stands for no picture; any other must be one file of the
// set's own folder.
bool SprPicturesOk(const SprFile& file) {
  for (const std::string& name : file.images) {
    if (!name.empty() && !IsPlainFileName(name)) return false;
  }
  return true;
}

// Every count is checked against the bytes that are left before anything
// is allocated for it.
bool SprBodyDecode(const uint8_t* data, size_t size, SprFile* out) {
  if (!data || !out) return false;
  RecordReader in(data, size);
  *out = SprFile{};
  const uint16_t image_count = in.U16();
  // Capped because a set has only this many picture places, which LoadSet fills by index without a
  // further check.
  if (!in.ok() || image_count > SPRITE_SET_MAX_IMAGES) return false;
  out->images.resize(image_count);
  for (std::string& name : out->images) {
    if (!ReadName(&in, &name)) return false;
  }
  const uint16_t frame_count = in.U16();
  // Every frame takes at least its header and its boxes.
  if (!in.ok() || in.remaining() / (SPR_FRAME_HEADER_SIZE + SPRITE_BOX_COUNT * 16) < frame_count) {
    return false;
  }
  out->frames.resize(frame_count);
  for (SpriteFrame& frame : out->frames) {
    const uint16_t part_count = in.U16();
    frame.time = in.U16();
    in.Bytes(frame.spare, 4);
    frame.mirror = in.U16();
    // Dividing the bytes left avoids a product that could overflow. The fields read below add up
    // to 40 bytes a part, so with 100 bytes left 2 parts pass and 3 are refused.
    if (!in.ok() || in.remaining() / SPR_PART_SIZE < part_count) return false;
    frame.parts.resize(part_count);
    for (SpritePart& part : frame.parts) {
      part.image = in.U16();
      // These two bytes and the two after the flags are not kept; SprBodyEncode writes zeros in
      // their place.
      in.Skip(2);
      ReadRect(&in, &part.dst);
      ReadRect(&in, &part.src);
      part.flags = in.U16();
      in.Skip(2);
    }
    for (Rect& box : frame.boxes) ReadRect(&in, &box);
    // The boxes have no count of their own, so a body that ends among them is caught here, before
    // the next frame is read.
    if (!in.ok()) return false;
  }
  // The number of sequences is fixed and not stored. Each one has a step count in the body, even
  // when it is 0.
  for (auto& steps : out->sequences) {
    const uint16_t step_count = in.U16();
    if (!in.ok() || in.remaining() / SPR_STEP_SIZE < step_count) return false;
    steps.resize(step_count);
    for (AnimStep& step : steps) {
      step.frame = in.U16();
      step.time = in.U16();
      in.Bytes(step.spare, 4);
    }
  }
  return in.ok();
}

// Writes the layout that SprBodyDecode reads, so the two must change together. Counts go out as 16
// bits, so a list may hold at most 65535 entries, and a name must not contain a NUL.
std::vector<uint8_t> SprBodyEncode(const SprFile& file) {
  std::vector<uint8_t> bytes;
  RecordWriter out(&bytes);
  out.U16(static_cast<uint16_t>(file.images.size()));
  for (const std::string& name : file.images) {
    out.Bytes(name.data(), name.size());
    out.U8(0);
  }
  out.U16(static_cast<uint16_t>(file.frames.size()));
  for (const SpriteFrame& frame : file.frames) {
    out.U16(static_cast<uint16_t>(frame.parts.size()));
    out.U16(frame.time);
    out.Bytes(frame.spare, 4);
    out.U16(frame.mirror);
    for (const SpritePart& part : frame.parts) {
      out.U16(part.image);
      out.U16(0);
      WriteRect(&out, part.dst);
      WriteRect(&out, part.src);
      out.U16(part.flags);
      out.U16(0);
    }
    for (const Rect& box : frame.boxes) WriteRect(&out, box);
  }
  for (const auto& steps : file.sequences) {
    out.U16(static_cast<uint16_t>(steps.size()));
    for (const AnimStep& step : steps) {
      out.U16(step.frame);
      out.U16(step.time);
      out.Bytes(step.spare, 4);
    }
  }
  return bytes;
}

bool SprFileRead(const std::string& game_path, SprFile* out) {
  host::File* f = host::FileOpen(game_path, host::FILE_READ);
  if (!f) return false;
  char magic[3] = {};
  std::vector<uint8_t> body;
  // The order matters: reading the three magic bytes leaves the file at the packed body, and each
  // step runs only if the one before it succeeded. The file is closed either way.
  bool ok = host::FileRead(f, magic, 3) == 3 && std::memcmp(magic, "SPR", 3) == 0 &&
            LzssReadAlloc(f, &body, nullptr) && SprBodyDecode(body.data(), body.size(), out);
  host::FileClose(f);
  return ok;
}

bool SprFileWrite(const std::string& game_path, const SprFile& file) {
  std::vector<uint8_t> body = SprBodyEncode(file);
  host::File* f = host::FileOpen(game_path, host::FILE_WRITE);
  if (!f) return false;
  bool ok = host::FileWrite(f, "SPR", 3) == 3 &&
            LzssWrite(f, body.data(), static_cast<uint32_t>(body.size()));
  host::FileClose(f);
  return ok;
}

// ---------------------------------------------------------------------------
// Surface table

int32_t SPR_Surf_Load(const char* path, int32_t video_memory) {
  // Returns a slot number with one reference for the caller, to be given back through
  // SPR_Surf_Release, or -1.
  if (!path) return -1;
  std::string name = BaseName(path);
  // Names are held in 17 characters; a longer one is refused rather than
  // cut, so two different pictures never share a slot by accident.
  if (name.empty() || name.size() > SURFACE_NAME_MAX) return -1;
  for (int32_t i = 0; i < SURFACE_SLOT_COUNT; ++i) {
    SurfaceSlot& slot = SurfaceTable[i];
    // Only the base name is compared, without regard to case, so "data/hero.grp" and
    // "data/HERO.bmp" share one slot. On a match nothing is loaded and video_memory has no effect.
    if (slot.refs > 0 && slot.name[0] && strcasecmp(slot.name, name.c_str()) == 0) {
      ++slot.refs;
      return i;
    }
  }
  int32_t index = -1;
  for (int32_t i = 0; i < SURFACE_SLOT_COUNT && index < 0; ++i) {
    if (SurfaceTable[i].refs == 0) index = i;
  }
  if (index < 0) return -1;
  DisplaySurface* surface = LoadImageSurface(path, 0, 0, video_memory, nullptr);
  if (!surface) {
    // When the named file gives no picture, the same path is tried with .bmp: "hero.grp" becomes
    // "hero.bmp". The slot keeps the base name, which is the same for both.
    std::string p(path);
    size_t dot = p.rfind('.');
    if (dot != std::string::npos) p.resize(dot);
    surface = LoadImageSurface((p + ".bmp").c_str(), 0, 0, video_memory, nullptr);
  }
  if (!surface) return -1;
  SetSurfaceColorKey(surface, 0);
  // The slot is written only after the picture has loaded, so a failure above leaves it free.
  SurfaceSlot& slot = SurfaceTable[index];
  slot = SurfaceSlot{};
  std::memcpy(slot.name, name.c_str(), name.size() + 1);
  slot.surface = surface;
  slot.refs = 1;
  return index;
}

// Each call takes a new slot; unlike SPR_Surf_Load, it does not look for one to share.
int32_t SPR_Surf_Create(int32_t width, int32_t height, int32_t video_memory) {
  if (width <= 0 || height <= 0) return -1;
  for (int32_t i = 0; i < SURFACE_SLOT_COUNT; ++i) {
    SurfaceSlot& slot = SurfaceTable[i];
    if (slot.refs != 0) continue;
    DisplaySurface* surface =
        CreateSurface(width, height, video_memory ? SURFACE_CAPS_OFFSCREEN : SURFACE_CAPS_SYSTEM);
    if (!surface) return -1;
    // Filled with the same value that is set as the color key, so a new surface starts out fully
    // transparent in keyed drawing.
    FillSurfaceRect(surface, nullptr, 0);
    SetSurfaceColorKey(surface, 0);
    slot = SurfaceSlot{};
    std::memcpy(slot.name, kBlankName, sizeof(kBlankName));
    slot.surface = surface;
    slot.refs = 1;
    return i;
  }
  return -1;
}

// The caller's number turns to -1 only when the last reference goes. With refs at 2 the first call
// leaves it unchanged and the second clears the slot.
int32_t SPR_Surf_Release(int32_t* slot) {
  if (!slot || !SlotIndexOk(*slot)) return 0;
  SurfaceSlot& s = SurfaceTable[*slot];
  if (s.refs == 0) return 0;
  if (--s.refs == 0) {
    ClearSlot(&s);
    *slot = -1;
  }
  return 1;
}

int32_t SPR_Surf_Size(int32_t slot, int32_t* width, int32_t* height) {
  DisplaySurface* surface = SPR_Surf_Get(slot);
  if (!surface) return 0;
  if (width) *width = surface->width;
  if (height) *height = surface->height;
  return 1;
}

DisplaySurface* SPR_Surf_Get(int32_t slot) {
  if (!SlotIndexOk(slot) || SurfaceTable[slot].refs == 0) return nullptr;
  return SurfaceTable[slot].surface;
}

// Drops the surfaces but keeps names, counts and backups, so SPR_Surf_Restore_All can refill slots
// that have a backup under their old numbers.
void SPR_Surf_Release_All() {
  for (SurfaceSlot& slot : SurfaceTable) {
    if (slot.refs == 0 || !slot.surface) continue;
    ReleaseSurface(slot.surface);
    slot.surface = nullptr;
  }
}

void SPR_Surf_Backup_All() {
  for (SurfaceSlot& slot : SurfaceTable) {
    if (slot.refs == 0 || !slot.surface) continue;
    // An older backup is deleted first, as the new pointer would otherwise replace it and leak it.
    delete slot.backup;
    slot.backup = SaveSurfaceBackup(slot.surface);
    ReleaseSurface(slot.surface);
    slot.surface = nullptr;
  }
}

void SPR_Surf_Restore_All() {
  for (SurfaceSlot& slot : SurfaceTable) {
    if (slot.refs == 0 || !slot.backup) continue;
    if (slot.surface) ReleaseSurface(slot.surface);
    slot.surface = RestoreSurfaceBackup(&slot.backup);
    // The restored surface is a new one, so it gets the color key set again.
    if (slot.surface) SetSurfaceColorKey(slot.surface, 0);
  }
}

// ---------------------------------------------------------------------------
// Sprite sets

int32_t SPR_Init() {
  // The release has to come first, since it sets the drawing target to null.
  SPR_Release_All();
  SPR_Set_Target(&BackBuffer);
  return 1;
}

void SPR_Release_All() {
  for (int32_t i = 0; i < SPRITE_SET_COUNT; ++i) {
    // Sets go before SPR_Delete_All, so SPR_Set_Bake_Users runs before the sprites are deleted.
    // ClearSet then also resets sets that were not loaded.
    SPR_Set_Free(i);
    ClearSet(&SpriteSets[i]);
  }
  SPR_Delete_All();
  SPR_Set_Offset(0, 0);
  SPR_Set_Target(nullptr);
}

int32_t SPR_Set_Find_Free() {
  for (int32_t i = 0; i < SPRITE_SET_COUNT; ++i) {
    if (!SpriteSets[i].loaded) return i;
  }
  return -1;
}

int32_t SPR_Set_Count() {
  int32_t count = 0;
  for (const SpriteSet& set : SpriteSets) count += set.loaded ? 1 : 0;
  return count;
}

int32_t SPR_Set_Load(int32_t set, const char* path, int32_t video_memory) {
  return LoadSet(set, path, true, video_memory);
}

// Gives frames, boxes and sequences without taking any surface slot; the set's pictures stay at
// -1.
int32_t SPR_Set_Load_Data(int32_t set, const char* path) {
  return LoadSet(set, path, false, 0);
}

void SPR_Set_Free(int32_t n) {
  if (!SetIndexOk(n) || !SpriteSets[n].loaded) return;
  // Must run while the set still has its frames and pictures, which are gone a few lines below.
  SPR_Set_Bake_Users(n);
  SpriteSet& set = SpriteSets[n];
  for (int32_t i = 0; i < set.image_count && i < SPRITE_SET_MAX_IMAGES; ++i) {
    // Places holding -1 are refused by SPR_Surf_Release, so pictures that never loaded need no
    // test here.
    SPR_Surf_Release(&set.images[i]);
  }
  ClearSet(&set);
}

SpriteSet* SPR_Set_Get(int32_t set) {
  if (!SetIndexOk(set) || !SpriteSets[set].loaded) return nullptr;
  return &SpriteSets[set];
}

// The pointer leads into the set's own frame list, so it must not be kept beyond the freeing or
// reloading of that set. An unloaded set or a frame out of range gives null.
const SpriteFrame* SPR_Set_Frame(int32_t set, int32_t frame) {
  SpriteSet* s = SPR_Set_Get(set);
  if (!s || frame < 0 || frame >= static_cast<int32_t>(s->frames.size())) return nullptr;
  return &s->frames[frame];
}
