// tvo-sample: builds the sample game folder from the sources in sample/
// with the game's own writers.
//   tvo-sample [--sources DIR] [--font FONT.ttf] OUT_DIR
// DIR defaults to the sample/ folder of the source tree this program was
// built from (found from the program's own place, build/NAME/tvo-sample).
// The folder gets the seventeen archives as .pac files (pictures as BMP
// members made from the PNG sources, the .ani layouts of the message window,
// the standing figure, the choice buttons, the detail window, the staff roll,
// the galleries, the sound mode, the equipment screen (whose descriptions
// tvo-equipinfo builds), the story's markers and transitions and the
// diagnosis screen, the gallery thumbnails, the music
// and voices, the opening movie, "Title.bin" assembled from title.asm, the
// ten information tables and four glyph fonts) and the loose battle-side
// files: the two battle fonts, the cursor and effect sprite sets, every sound
// the sound-effect table names, and the sample battle's map and map
// objects, mecha sprite sets, techniques, AI data, bullet table, HUD sheets
// and battle voices, and the challenge mode's menu
// pictures, sprite set, description font and stage map, and the debug
// overlay's font sheet. The tables and
// glyph fonts are made by tvo-infotable and tvo-glyphfont, the battle's files from their
// text sources by tvo-map, tvo-waz, tvo-cpu, tvo-tama and tvo-batvoice, all
// of which must stand beside this program; the glyph fonts hold the
// characters of the sample's texts and of the texts the engine's sources
// (src/ beside DIR) quote, rasterised from FONT (a Japanese font of the
// system by default). An existing folder is
// updated in place; saves stay. Errors are one line on standard error and
// exit status 1.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/dib.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/script/script_assembler.h"
#include "adventure/text/glyph_font.h"
#include "battle/meka.h"
#include "battle_modes/hell.h"
#include "battle_modes/wave.h"
#include "host/files.h"
#include "host/text.h"
#include "lib/engine_texts.h"
#include "lib/png_file.h"
#include "lib/usage.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/pac_writer.h"
#include "platform/formats/picture_file.h"
#include "platform/formats/wave_format.h"
#include "platform/raster/display.h"
#include "screens/database/mini_portrait.h"
#include "screens/menus/game_menu.h"
#include "stage/font.h"
#include "stage/se.h"
#include "stage/sprite.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tvo-sample: %s\n", message.c_str());
  std::exit(1);
}

const char kUsage[] =
    "usage: tvo-sample [--sources DIR] [--font FONT.ttf] [--unlock] OUT_DIR\n"
    "  --sources DIR   the sample's sources (default: sample/ of the source tree)\n"
    "  --font FONT.ttf the font of the glyph fonts (default: a Japanese font of the system)\n"
    "  --unlock        open the title's survival and challenge entries\n"
    "  OUT_DIR         the game folder to make or update\n"
    "example: tvo-sample sample-game\n";

[[noreturn]] void Usage() {
  UsageError(kUsage);
}

using Bytes = std::vector<uint8_t>;

const char* const kArchives[] = {"Update", "Voice1",    "Voice2", "Stand", "Face",    "Chapter",
                                 "Orbe",   "Thumbnail", "Bgm",    "Movie", "Bmp_adv", "Script",
                                 "Font",   "Visual",    "Table",  "Se",    "Se_Adv"};
// Sounds and the movie are stored as they are, so the music streams and the
// movie plays straight out of its archive; everything else is packed.
const char* const kStoredArchives[] = {"Voice1", "Voice2", "Bgm",  "Se",
                                       "Se_Adv", "Update", "Movie"};

const char* const kFontFiles[] = {"g0612.fnt", "g0816.fnt", "g1224.fnt", "g1632.fnt"};
const char* const kFontSizes[] = {"6x12", "8x16", "12x24", "16x32"};

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void Run(const fs::path& tool, const std::vector<std::string>& args) {
  if (!fs::exists(tool)) Fail(tool.string() + " is missing (build it first)");
  std::string command = Quote(tool.string());
  for (const std::string& a : args) command += " " + Quote(a);
  if (std::system(command.c_str()) != 0) Fail("failed: " + command);
}

// A picture of the sources as a 24-bit BMP member; the PNG's alpha is not
// used (keyed pictures are drawn on black).
Bytes PngToBmp(const fs::path& png) {
  PngImage image;
  if (!ReadPng(png.string(), &image)) Fail(png.string() + ": not a readable PNG");
  Dib dib;
  dib.Create(image.width, image.height, 24);
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = dib.Row(y);
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
      row[3 * x] = p[2];
      row[3 * x + 1] = p[1];
      row[3 * x + 2] = p[0];
      // A colour too dark for 16 bits would load as the colour key; the
      // pictures mean it dark but seen, so it is written as the darkest
      // blue, which loads as 1 in either layout.
      if ((p[0] | p[1] | p[2]) != 0 && p[0] < 8 && p[1] < 8 && p[2] < 8) {
        row[3 * x] = 8;
        row[3 * x + 1] = row[3 * x + 2] = 0;
      }
    }
  }
  return dib.EncodeBmp();
}

Bytes StandLayout() {
  // The figure's one cell, its hot spot at the middle of its top edge: the
  // game puts that at the screen's centre line, feet on the bottom edge.
  AniFile ani;
  ani.picture = "st_mina.bmp";
  ani.cells.push_back({0, 0, 220, 400, 110, 0, 0});
  ani.animations.push_back({{0, 1}});
  return EncodeAniFile(ani);
}

Bytes MessageLayout() {
  // Nine 8 x 8 frame marks; ticks 6 and 7 are drawn at the bottom right
  // corner, so their hot spot is their own bottom right.
  AniFile ani;
  ani.picture = "message.bmp";
  std::vector<AniKey> keys;
  for (int32_t i = 0; i < 9; ++i) {
    const int32_t corner = i == 6 || i == 7 ? 8 : 0;
    ani.cells.push_back({8 * i, 0, 8, 8, corner, corner, 0});
    keys.push_back({i, 1});
  }
  ani.animations.push_back(keys);
  return EncodeAniFile(ani);
}

// Animations whose ticks name the cells listed, a tick each.
Bytes Animations(const std::string& picture, const std::vector<AniCellRecord>& cells,
                 const std::vector<std::vector<int32_t>>& animations) {
  AniFile ani;
  ani.picture = picture;
  ani.cells = cells;
  for (const std::vector<int32_t>& ticks : animations) {
    std::vector<AniKey> keys;
    for (int32_t cell : ticks) keys.push_back({cell, 1});
    ani.animations.push_back(keys);
  }
  return EncodeAniFile(ani);
}

// Each animation's cells in order, one tick each.
Bytes Layouts(const std::string& picture,
              const std::vector<std::vector<AniCellRecord>>& animations) {
  std::vector<AniCellRecord> cells;
  std::vector<std::vector<int32_t>> ticks;
  for (const std::vector<AniCellRecord>& animation : animations) {
    ticks.emplace_back();
    for (const AniCellRecord& cell : animation) {
      ticks.back().push_back(static_cast<int32_t>(cells.size()));
      cells.push_back(cell);
    }
  }
  return Animations(picture, cells, ticks);
}

// One animation of the cells in order, a tick each.
Bytes Layout(const std::string& picture, const std::vector<AniCellRecord>& cells) {
  return Layouts(picture, {cells});
}

Bytes TitleMenuLayout() {
  // The nine entries' labels and, beside them, their highlights.
  std::vector<AniCellRecord> labels, highlights;
  for (int32_t i = 0; i < 9; ++i) {
    labels.push_back({0, 28 * i, 160, 28, 0, 0, 0});
    highlights.push_back({160, 28 * i, 160, 28, 0, 0, 0});
  }
  return Layouts("title_menu.bmp", {labels, highlights});
}

Bytes TitleLogoLayout() {
  // The glow and the logo, centred on the logo's place.
  return Layouts("title_logo.bmp", {{{0, 0, 400, 80, 200, 40, 0}, {400, 0, 400, 80, 200, 40, 0}}});
}

Bytes DemoLayout() {
  // The logo is animation 1; animation 0 holds the same cell.
  const AniCellRecord logo = {0, 0, 240, 60, 120, 30, 0};
  return Layouts("demo.bmp", {{logo}, {logo}});
}

Bytes GameMenuLayout() {
  // The button plate and its glow; the command names (and the "open" name);
  // the commands' right-hand parts; the status panel's plates, labels,
  // units, digits and difficulty names (which end at their hot spot).
  std::vector<std::vector<AniCellRecord>> a(8);
  a[0] = {{0, 0, 180, 28, 0, 0, 0}, {180, 0, 180, 28, 0, 0, 0}};
  for (int32_t i = 0; i < 21; ++i) a[1].push_back({0, 28 + 14 * i, 120, 14, 0, 0, 0});
  for (int32_t i = 0; i < 20; ++i) a[2].push_back({120, 30 + 14 * i, 24, 10, 0, 0, 0});
  for (int32_t i = 0; i < 4; ++i) {
    a[3].push_back({200 + 40 * i, 28, 36, 4, 0, 0, 0});
    a[4].push_back({200 + 40 * i, 38, 36, 14, 0, 0, 0});
    a[7].push_back({200 + 40 * i, 58, 36, 14, 36, 0, 0});
  }
  for (int32_t i = 0; i < 3; ++i) a[5].push_back({200 + 12 * i, 98, 12, 14, 6, 7, 0});
  for (int32_t i = 0; i < 10; ++i) a[6].push_back({200 + 12 * i, 78, 12, 14, 6, 7, 0});
  return Layouts("gamemenu.bmp", a);
}

Bytes SelectMenuLayout() {
  // The choice plate's and overlay's pieces (ends, joins, repeated middles)
  // with their hot spot at the top left, and the number cells 1-5 with
  // theirs at the centre: the menu puts it on the plate's middle line.
  std::vector<AniCellRecord> cells = {
      {0, 0, 82, 32, 0, 0, 0},  {82, 0, 82, 32, 0, 0, 0},  {164, 0, 3, 32, 0, 0, 0},
      {167, 0, 3, 32, 0, 0, 0}, {170, 0, 16, 32, 0, 0, 0}, {186, 0, 16, 32, 0, 0, 0},
      {202, 0, 3, 32, 0, 0, 0}, {205, 0, 3, 32, 0, 0, 0},
  };
  for (int32_t i = 0; i < 5; ++i) cells.push_back({208 + 24 * i, 16, 24, 16, 12, 8, 0});
  return Layout("selectmenu.bmp", cells);
}

Bytes DetailLayout() {
  // The detail window's title tab, underline, corner mark and side bar.
  return Layout("detail.bmp", {{0, 0, 120, 18, 0, 0, 0},
                               {120, 0, 306, 6, 0, 0, 0},
                               {426, 0, 40, 8, 0, 0, 0},
                               {466, 0, 6, 24, 0, 0, 0}});
}

Bytes SaveMenuLayout() {
  // The two row plates, the footer strip, the previous and next page
  // buttons and the survival badge.
  return Layout("savemenu.bmp", {{0, 0, 640, 40, 0, 0, 0},
                                 {0, 40, 640, 40, 0, 0, 0},
                                 {0, 80, 640, 30, 0, 0, 0},
                                 {0, 110, 60, 20, 0, 0, 0},
                                 {60, 110, 60, 20, 0, 0, 0},
                                 {120, 110, 24, 24, 0, 0, 0}});
}

Bytes MenuTitleLayout() {
  // Animation 0: the five banners (save, load, backlog, options, map);
  // animation 1: the return button.
  std::vector<AniCellRecord> cells;
  for (int32_t i = 0; i < 5; ++i) cells.push_back({0, 36 * i, 200, 36, 0, 0, 0});
  cells.push_back({200, 0, 48, 32, 0, 0, 0});
  return Animations("menutitle.bmp", cells, {{0, 1, 2, 3, 4}, {5}});
}

Bytes ConfigLayout() {
  // The options page, by animation: 0 the panel heading's band and the seven
  // panel titles; 1 the volume's plate, track and fill; 2 the wide name
  // plate's left and repeated parts; 3 a choice button's left end, middle,
  // right end and bar; 4 a colour row's swatch frame, its three tracks, three
  // fills and seven swatch samples; 5 nothing the page draws; 6 the item
  // underline; 7 the item toggle's box and check mark.
  std::vector<AniCellRecord> heading = {{0, 0, 480, 44, 0, 0, 0}};
  for (int32_t i = 0; i < 7; ++i)
    heading.push_back({i % 4 * 160, 44 + i / 4 * 18, 160, 18, 0, 0, 0});
  std::vector<AniCellRecord> colour = {{0, 170, 128, 50, 0, 0, 0}};
  for (int32_t c = 0; c < 3; ++c) colour.push_back({128, 170 + 14 * c, 144, 14, 0, 0, 0});
  for (int32_t c = 0; c < 3; ++c) colour.push_back({272, 170 + 8 * c, 138, 8, 0, 0, 0});
  for (int32_t i = 0; i < 7; ++i) colour.push_back({64 * i, 220, 64, 20, 0, 0, 0});
  return Layouts("config.bmp",
                 {heading,
                  {{0, 80, 60, 24, 0, 0, 0}, {64, 80, 400, 14, 0, 0, 0}, {64, 96, 394, 8, 0, 0, 0}},
                  {{0, 110, 66, 24, 0, 0, 0}, {66, 110, 16, 24, 0, 0, 0}},
                  {{0, 140, 11, 29, 0, 0, 0},
                   {11, 140, 16, 29, 0, 0, 0},
                   {27, 140, 3, 29, 0, 0, 0},
                   {30, 140, 16, 3, 0, 0, 0}},
                  colour,
                  {{639, 263, 1, 1, 0, 0, 0}},
                  {{0, 240, 600, 3, 0, 0, 0}},
                  {{0, 244, 20, 20, 0, 0, 0}, {20, 244, 10, 10, 0, 0, 0}}});
}

Bytes BacklogLayout() {
  // Animation 0: the voice icon's three frames; animation 1: the corner
  // marks of an entry, the second drawn at its bottom right corner.
  return Animations("backlog.bmp",
                    {{0, 0, 16, 16, 0, 0, 0},
                     {16, 0, 16, 16, 0, 0, 0},
                     {32, 0, 16, 16, 0, 0, 0},
                     {48, 0, 12, 12, 0, 0, 0},
                     {60, 0, 12, 12, 12, 12, 0}},
                    {{0, 1, 2}, {3, 4}});
}

Bytes ConfirmationLayout() {
  // The band's edge line, the mark beside the question and the two buttons.
  return Layout("confirmation.bmp", {{0, 0, 640, 8, 0, 0, 0},
                                     {0, 8, 100, 16, 0, 0, 0},
                                     {100, 24, 96, 28, 0, 0, 0},
                                     {196, 24, 96, 28, 0, 0, 0}});
}

Bytes ScrollBarLayout() {
  // The top cap, the bottom cap (its hot spot on its bottom edge) and the
  // piece repeated between them.
  return Layout("scrollbar.bmp",
                {{0, 0, 28, 40, 0, 0, 0}, {28, 0, 28, 40, 0, 40, 0}, {56, 0, 16, 40, 0, 0, 0}});
}

Bytes StaffRollLayout() {
  // The ending's two credit lines.
  return Layout("staffroll1.bmp", {{0, 0, 200, 24, 0, 0, 0}, {200, 0, 200, 24, 0, 0, 0}});
}

Bytes CgModeLayout() {
  // Animation 0 the galleries' previous, next and exit buttons; 2 the page
  // digits 0-11; 3 the slash between the page and the page count.
  std::vector<AniCellRecord> cells = {
      {0, 0, 56, 24, 0, 0, 0}, {56, 0, 56, 24, 0, 0, 0}, {112, 0, 56, 24, 0, 0, 0}};
  std::vector<int32_t> digits;
  for (int32_t i = 0; i < 10; ++i) {
    digits.push_back(static_cast<int32_t>(cells.size()));
    cells.push_back({168 + 8 * i, 0, 8, 16, 0, 0, 0});
  }
  for (int32_t i = 0; i < 2; ++i) {
    digits.push_back(static_cast<int32_t>(cells.size()));
    cells.push_back({248 + 16 * i, 0, 16, 16, 0, 0, 0});
  }
  cells.push_back({280, 0, 8, 16, 0, 0, 0});
  return Animations("cgmode.bmp", cells, {{0, 1, 2}, {}, digits, {15}});
}

Bytes SoundModeLayout() {
  // Animation 0 the replay, stop and exit buttons; 1 the plate's bar; 2 the
  // track plates and 3 the titles (one of each for every track: the sample
  // has one piece of music); 4 the focus highlight, the bar again.
  const std::vector<AniCellRecord> cells = {{0, 0, 36, 24, 0, 0, 0},   {36, 0, 36, 24, 0, 0, 0},
                                            {72, 0, 96, 24, 0, 0, 0},  {168, 0, 255, 26, 0, 0, 0},
                                            {423, 0, 43, 26, 0, 0, 0}, {466, 0, 120, 8, 0, 0, 0}};
  return Animations(
      "soundmode.bmp", cells,
      {{0, 1, 2}, {3}, std::vector<int32_t>(30, 4), std::vector<int32_t>(30, 5), {3}});
}

// A short blip, for the sounds the start-up holds.
Bytes Blip() {
  WaveFormat f = Pcm16Format(1, 11025);
  std::vector<int16_t> samples(1100);
  for (size_t i = 0; i < samples.size(); ++i) {
    const int32_t envelope = static_cast<int32_t>(samples.size() - i);
    samples[i] = static_cast<int16_t>(((i / 8) % 2 ? 1 : -1) * envelope * 4);
  }
  return BuildPcmWav(f, samples.data(), samples.size() * 2);
}

// A picture of one colour with a darker edge round each w-wide cell, for
// the interlude, terminal and map pictures that need no artwork.
Bytes CellStrip(int32_t cells, int32_t w, int32_t h, uint32_t rgb) {
  Dib dib;
  dib.Create(std::max(cells * w, 1), h, 24);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = dib.Row(y);
    for (int32_t x = 0; x < cells * w; ++x) {
      const bool edge = x % w == 0 || x % w == w - 1 || y == 0 || y == h - 1;
      const uint32_t c = edge ? (rgb >> 1) & 0x7F7F7F : rgb;
      row[3 * x] = c & 0xFF;
      row[3 * x + 1] = (c >> 8) & 0xFF;
      row[3 * x + 2] = (c >> 16) & 0xFF;
    }
  }
  return dib.EncodeBmp();
}

// Animations of equal cells laid side by side in one strip, the hot spot at
// (hx, hy) of each; animation a has counts[a] ticks.
Bytes StripLayout(const std::string& picture, const std::vector<int32_t>& counts, int32_t w,
                  int32_t h, int32_t hx, int32_t hy) {
  std::vector<std::vector<AniCellRecord>> animations;
  int32_t x = 0;
  for (int32_t n : counts) {
    animations.emplace_back();
    for (int32_t i = 0; i < n; ++i, x += w) animations.back().push_back({x, 0, w, h, hx, hy, 0});
  }
  return Layouts(picture, animations);
}

int32_t Total(const std::vector<int32_t>& counts) {
  int32_t n = 0;
  for (int32_t c : counts) n += c;
  return n;
}

// The chapter interludes, the database terminal and the scenario map.
template <typename Add>
void AddStoryScreens(Add add) {
  // Chapter 0's end picture and chapter 1's title: the caption, then four
  // letters.
  add("Chapter", "Chapter00_end.bmp", CellStrip(1, 160, 60, 0x80A0C0));
  add("Chapter", "chapter01.bmp", CellStrip(5, 48, 48, 0x60E0A0));
  {
    AniFile ani;
    ani.picture = "chapter01.bmp";
    std::vector<AniKey> keys;
    for (int32_t i = 0; i < 5; ++i) {
      ani.cells.push_back({48 * i, 0, 48, 48, 24, 24, 0});
      keys.push_back({i, 1});
    }
    ani.animations.push_back(keys);
    add("Chapter", "Chapter01.ani", EncodeAniFile(ani));
  }
  add("Bmp_adv", "hex2.bmp", CellStrip(1, 16, 24, 0x208060));
  add("Bmp_adv", "Hex2.ani", StripLayout("hex2.bmp", {1}, 16, 24, 8, 12));
  // Animations 0-14 of the terminal: decoration pieces, the page notice
  // (8), marks, the access panel, stamps, noise strips and the centre
  // panel.
  const std::vector<int32_t> database = {7, 12, 7, 9, 8, 4, 2, 0, 8, 1, 6, 3, 38, 1, 4};
  add("Bmp_adv", "database.bmp", CellStrip(Total(database), 16, 16, 0x38B385));
  add("Bmp_adv", "Database.ani", StripLayout("database.bmp", database, 16, 16, 8, 8));
  add("Bmp_adv", "databaseface.bmp", CellStrip(1, 96, 96, 0xA0A0E0));
  add("Bmp_adv", "DatabaseFace.ani", StripLayout("databaseface.bmp", {1}, 96, 96, 0, 0));
  // The map's two markers and four scene icons.
  add("Bmp_adv", "flow.bmp", CellStrip(6, 10, 10, 0xF0F0F0));
  add("Bmp_adv", "Flow.ani", StripLayout("flow.bmp", {2, 4}, 10, 10, 5, 5));
  for (const char* name : {"Chapter03.wav", "Database01.wav", "Database02.wav", "Database03.wav"}) {
    add("Se_Adv", name, Blip());
  }
}

// The skill-up screen after a won fight: plain cells for its bands, plates,
// hexagons, captions, badges and digits, and its two sounds.
template <typename Add>
void AddSkillUpScreen(Add add) {
  // Ticks of animations 0..9 the screen and its rows draw.
  const std::vector<int32_t> skill_up = {23, 4, 7, 4, 1, 1, 11, 2, 1, 1};
  add("Bmp_adv", "skillup.bmp", CellStrip(Total(skill_up), 24, 12, 0x3070C0));
  add("Bmp_adv", "SkillUp.ani", StripLayout("skillup.bmp", skill_up, 24, 12, 0, 0));
  add("Se_Adv", "SkillUp1.wav", Blip());
  add("Se_Adv", "SkillUp2.wav", Blip());
}

// The survival ranking: animation 0 the title band, a row's plate and its
// glow; animation 1 the score digits 0-9; and the sound of a settled row.
template <typename Add>
void AddRankingScreen(Add add, const fs::path& media) {
  std::vector<AniCellRecord> digits;
  for (int32_t i = 0; i < 10; ++i) digits.push_back({16 * i, 124, 16, 12, 0, 0, 0});
  add("Bmp_adv", "ranking.bmp", PngToBmp(media / "ranking.png"));
  add("Bmp_adv", "Ranking.ani",
      Layouts("ranking.bmp",
              {{{0, 0, 640, 40, 0, 0, 0}, {0, 40, 370, 42, 0, 0, 0}, {0, 82, 370, 42, 0, 0, 0}},
               digits}));
  add("Se_Adv", "Ranking.wav", Blip());
}

// The story screens' effects: the heartbeat line's glow, the game-over
// banner's letters and band, the push-start prompt, the download bar's caps
// and glow, the rest time's two rows of digits (the second for the last
// thirty seconds) with its colon and label, and the network events' tiles
// and marks; and the sounds those effects and the diagnosis screen play.
template <typename Add>
void AddEffectScreens(Add add, const fs::path& media) {
  const auto picture = [&](const char* stem) {
    add("Bmp_adv", std::string(stem) + ".bmp", PngToBmp(media / (std::string(stem) + ".png")));
  };
  picture("gameover");
  std::vector<AniCellRecord> letters;
  for (int32_t i = 0; i < 8; ++i) letters.push_back({64 * i, 0, 64, 64, 32, 32, 0});
  add("Bmp_adv", "GameOver.ani",
      Layouts("gameover.bmp", {letters, {{0, 64, 640, 48, 320, 24, 0}}}));
  picture("cardiacbeat");
  add("Bmp_adv", "CardiacBeat.ani", Layout("cardiacbeat.bmp", {{0, 0, 8, 8, 4, 4, 0}}));
  picture("pushstart");
  add("Bmp_adv", "PushStart.ani", Layout("pushstart.bmp", {{0, 0, 240, 24, 120, 12, 0}}));
  picture("download");
  add("Bmp_adv", "Download.ani",
      Layout("download.bmp",
             {{0, 0, 8, 24, 4, 12, 0}, {8, 0, 8, 24, 4, 12, 0}, {16, 0, 280, 24, 140, 12, 0}}));
  picture("resttime");
  std::vector<std::vector<AniCellRecord>> rows(2);
  for (int32_t r = 0; r < 2; ++r) {
    for (int32_t d = 0; d < 10; ++d) rows[r].push_back({12 * d, 30 * r, 12, 18, 0, 0, 0});
    rows[r].push_back({120, 30 * r, 8, 18, 0, 0, 0});
    rows[r].push_back({128, 30 * r, 64, 30, 0, 0, 0});
  }
  add("Bmp_adv", "RestTime.ani", Layouts("resttime.bmp", rows));
  picture("voicemessage");
  std::vector<std::vector<AniCellRecord>> kinds;
  for (int32_t k = 0; k < 6; ++k) {
    kinds.push_back({{0, 64 * k, 64, 64, 32, 32, 0},
                     {64, 64 * k, 16, 16, 8, 8, 0},
                     {80, 64 * k, 16, 16, 8, 8, 0}});
  }
  add("Bmp_adv", "VoiceMessage.ani", Layouts("voicemessage.bmp", kinds));
  for (const char* name : {"Abort.wav", "Logout.wav", "Fade01.wav", "Dive01.wav", "Dive02.wav",
                           "Diagnosis01.wav", "Diagnosis02.wav", "Diagnosis03.wav"}) {
    add("Se_Adv", name, Blip());
  }
  const Bytes voice = ReadFile(media / "v_victory.wav");
  for (const char* name : {"v_Login.wav", "v_Logout.wav", "v_Abort.wav", "v_Flipfrop.wav",
                           "v_Drain.wav", "v_Move.wav"}) {
    add("Se_Adv", name, voice);
  }
}

// The story's markers (voice, click wait, skip: five frames each), the
// loading notice, the log-out's sparks, the digit rains' digits, the
// honeycomb's highlight, the dive's streak, far end and gate, the ending's
// tiled pictures and caption cards, and the diagnosis screen's cards,
// labels, table pieces and portrait, over the pictures make_media.sh draws.
template <typename Add>
void AddStoryPictures(Add add, const fs::path& media) {
  const auto picture = [&](const char* stem, const std::string& member) {
    add("Bmp_adv", member, PngToBmp(media / (std::string(stem) + ".png")));
  };
  picture("cursor_marks", "cursor_marks.bmp");
  std::vector<std::vector<AniCellRecord>> marks(3);
  for (int32_t i = 0; i < 5; ++i) {
    marks[0].push_back({64 * i, 0, 28, 24, 0, 0, 0});
    marks[1].push_back({64 * i, 24, 16, 16, 0, 0, 0});
    marks[2].push_back({64 * i, 40, 64, 16, 0, 0, 0});
  }
  add("Bmp_adv", "Cursor.ani", Layouts("cursor_marks.bmp", marks));
  picture("loading", "Loading.bmp");
  picture("sparks", "sparks.bmp");
  add("Bmp_adv", "01.ani", Layout("sparks.bmp", {{0, 0, 16, 16, 8, 8, 0}, {16, 0, 8, 8, 4, 4, 0}}));
  picture("hex", "hex.bmp");
  add("Bmp_adv", "Hex.ani", Layout("hex.bmp", {{0, 0, 20, 12, 0, 0, 0}}));
  // A "0" and a "1" for each of the burst's twelve directions.
  picture("binary", "binary.bmp");
  add("Bmp_adv", "0101.ani", StripLayout("binary.bmp", {24}, 16, 16, 8, 8));
  picture("hex4", "Hex4.bmp");
  picture("dive_streak", "dive_streak.bmp");
  add("Bmp_adv", "Dive3.ani", Layout("dive_streak.bmp", {{0, 0, 32, 6, 0, 0, 0}}));
  picture("dive_hole", "Dive2.bmp");
  picture("dive_gate", "dive_gate.bmp");
  const AniCellRecord gate_frame = {0, 0, 320, 32, 160, 16, 0};
  add("Bmp_adv", "Dive.ani",
      Layouts("dive_gate.bmp", {{gate_frame}, {gate_frame, {0, 32, 320, 32, 160, 16, 0}}}));
  // Four kinds (animations) of four pictures each, tiled every 160 pixels.
  picture("ending2", "ending2.bmp");
  std::vector<std::vector<AniCellRecord>> endings(4);
  for (int32_t k = 0; k < 4; ++k) {
    for (int32_t p = 0; p < 4; ++p) endings[k].push_back({160 * p, 160 * k, 160, 160, 0, 0, 0});
  }
  add("Bmp_adv", "ENDING2_01.ANI", Layouts("ending2.bmp", endings));
  picture("staffroll2", "staffroll2.bmp");
  std::vector<AniCellRecord> captions;
  for (int32_t i = 0; i < 4; ++i) captions.push_back({0, 40 * i, 240, 40, 120, 20, 0});
  add("Bmp_adv", "Staffroll2.ani", Layout("staffroll2.bmp", captions));
  // The answer cards and the list's labels: the same 69 cells, centred.
  picture("shindan1", "shindan1.bmp");
  picture("shindan2", "shindan2.bmp");
  std::vector<AniCellRecord> cards, labels;
  for (int32_t c = 0; c < 69; ++c) {
    cards.push_back({320 * (c % 4), 40 * (c / 4), 320, 40, 160, 20, 0});
    labels.push_back({280 * (c % 4), 28 * (c / 4), 280, 28, 140, 14, 0});
  }
  add("Bmp_adv", "Shindan1.ani", Layout("shindan1.bmp", cards));
  add("Bmp_adv", "Shindan2.ani", Layout("shindan2.bmp", labels));
  // The table: 0 the frame's halves; 1 the headings, which end at their hot
  // spot; 2 the heading's and the value's plates; 3 the digits and 4 the
  // units, centred on the point the value's picture gives; 5 the total bar,
  // kept left of the rank mark; 6 the rank marks S to E.
  picture("shindan3", "shindan3.bmp");
  std::vector<std::vector<AniCellRecord>> table(7);
  table[0] = {{0, 0, 608, 160, 0, 0, 0}, {0, 160, 608, 120, 0, 0, 0}};
  for (int32_t r = 0; r < 11; ++r)
    table[1].push_back({150 * (r % 4), 280 + 20 * (r / 4), 150, 20, 150, 0, 0});
  table[2] = {{0, 340, 170, 18, 0, 0, 0}, {170, 340, 200, 18, 0, 0, 0}};
  for (int32_t d = 0; d < 10; ++d) table[3].push_back({20 * d, 360, 20, 20, 10, 10, 0});
  for (int32_t u = 0; u < 6; ++u) table[4].push_back({200 + 48 * u, 360, 48, 20, 24, 10, 0});
  table[5] = {{0, 380, 380, 20, 280, 10, 0}};
  for (int32_t m = 0; m < 6; ++m) table[6].push_back({96 * m, 400, 96, 64, 48, 32, 0});
  add("Bmp_adv", "Shindan3.ani", Layouts("shindan3.bmp", table));
  picture("shindan_chara", "shindan_chara.bmp");
  add("Bmp_adv", "ShindanChara.ani", Layout("shindan_chara.bmp", {{0, 0, 220, 400, 110, 0, 0}}));
}

void WriteGamePath(const std::string& game_path, const Bytes& bytes) {
  if (!host::WriteFileAtomic(game_path, bytes.data(), bytes.size()))
    Fail("cannot write " + game_path);
}

// A picture of the sources as a 16-bit .grp (black is the colour key).
GrpImage PngToGrp(const fs::path& png) {
  PngImage image;
  if (!ReadPng(png.string(), &image)) Fail(png.string() + ": not a readable PNG");
  GrpImage grp;
  grp.bpp = 16;
  grp.width = image.width;
  grp.height = image.height;
  RecordWriter w(&grp.data);
  for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i) {
    const uint8_t* p = &image.rgba[i * 4];
    const uint16_t v =
        static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
    w.U16(v);
  }
  return grp;
}

void WriteGrpFile(const std::string& game_path, GrpImage* grp) {
  if (!WriteGrp(host::ResolvePath(game_path).c_str(), grp, true)) Fail("cannot write " + game_path);
}

// The cursor's picture and its one-frame set with the point at the
// sprite's origin; the set also holds the fight's lock-on site (sequences
// 116 near and 117 far, centred on the target) over "rockon.png".
void WriteCursor(const fs::path& media) {
  GrpImage grp = PngToGrp(media / "cursor.png");
  host::CreateDirectory("Bmp");
  host::CreateDirectory("Bmp\\Cursor");
  WriteGrpFile("Bmp\\Cursor\\Cursor.grp", &grp);
  GrpImage rock = PngToGrp(media / "rockon.png");
  WriteGrpFile("Bmp\\Cursor\\Rock.grp", &rock);
  SprFile spr;
  spr.images = {"Cursor", "Rock"};
  SpriteFrame frame{};
  frame.time = 1;
  frame.parts.push_back({0, {0, 0, grp.width, grp.height}, {0, 0, grp.width, grp.height}, 0});
  spr.frames.push_back(frame);
  spr.sequences[0].push_back({0, 60, {}});
  const int32_t half = rock.height / 2;
  for (int32_t i = 0; i < 2; ++i) {
    SpriteFrame site{};
    site.time = 1;
    site.parts.push_back(
        {1, {-half, -half, half, half}, {2 * half * i, 0, 2 * half * (i + 1), 2 * half}, 0});
    spr.frames.push_back(site);
    spr.sequences[static_cast<size_t>(116 + i)].push_back({static_cast<uint16_t>(1 + i), 60, {}});
  }
  if (!SprFileWrite("Bmp\\Cursor\\Cursor.spr", spr)) Fail("cannot write Bmp\\Cursor\\Cursor.spr");
}

// The sample battle's two models: their picture and sprite set, their
// techniques and AI data from the text sources.
struct SampleModel {
  const char* stem;
  const char* picture;
};
const SampleModel kModels[] = {{"Vanguard", "meka_player.png"}, {"Raider", "meka_enemy.png"}};

// A mecha set over a sheet of 64 x 64 poses facing right (make_media.sh
// draws them): each pose is eight frames, one for each facing the battle
// may pick, those of the facings toward the left (sectors 1-3) mirrored.
// Every frame has the body box (4), foot box (0) and shadow box (13) the
// battle reads; attack box 2 reaches 120 pixels either side, so a strike
// lands on the mecha it faces at that distance whichever way it is turned.
enum MekaPose : int32_t {
  POSE_STAND,
  POSE_WALK_1,
  POSE_WALK_2,
  POSE_WALK_3,
  POSE_DASH,
  POSE_RISE,
  POSE_FALL,
  POSE_CROUCH,
  POSE_STAGGER,
  POSE_DOWN,
  POSE_GET_UP,
  POSE_FLASH,
  POSE_WIND_UP,
  POSE_STRIKE,
  POSE_SHOOT,
  POSE_FLINCH,
  POSE_COUNT
};
constexpr int32_t kPoseSize = 64;
constexpr int32_t kFacings = 8;

// The basic animations as (pose, frames) steps, and those of the
// techniques: 60 the strike, 61 the slash, 62 the shot.
using PoseSteps = std::vector<std::pair<int32_t, int32_t>>;
PoseSteps MekaAnimation(int32_t anim) {
  static const std::pair<std::vector<int32_t>, PoseSteps> kNamed[] = {
      {{0}, {{POSE_FLINCH, 6}, {POSE_STAND, 2}}},
      {{1}, {{POSE_STAGGER, 8}}},
      {{2}, {{POSE_FLASH, 4}}},
      {{4}, {{POSE_DOWN, 30}}},
      {{5}, {{POSE_GET_UP, 10}, {POSE_CROUCH, 6}}},
      {{7}, {{POSE_WALK_1, 8}}},
      {{8, 10}, {{POSE_WALK_2, 6}}},
      {{9}, {{POSE_WALK_3, 8}}},
      {{24, 25}, {{POSE_DASH, 6}}},
      {{26, 48}, {{POSE_RISE, 6}}},
      {{27}, {{POSE_FALL, 6}}},
      {{28}, {{POSE_CROUCH, 8}}},
      {{60}, {{POSE_WIND_UP, 6}, {POSE_STRIKE, 14}}},
      {{61}, {{POSE_WIND_UP, 4}, {POSE_STRIKE, 8}, {POSE_DASH, 8}}},
      {{62}, {{POSE_SHOOT, 20}}},
  };
  for (const auto& [numbers, steps] : kNamed) {
    if (std::find(numbers.begin(), numbers.end(), anim) != numbers.end()) return steps;
  }
  // Dashes (ground 11-22, air 35-46: three a direction, the third the brake).
  for (int32_t base : {11, 35}) {
    if (anim >= base && anim < base + 12) {
      return {{(anim - base) % 3 == 2 ? (base == 11 ? POSE_CROUCH : POSE_FALL) : POSE_DASH, 6}};
    }
  }
  if (anim < MEKA_BASE_ANIMS) return {{POSE_STAND, 30}};
  return {};
}

SprFile MekaSet(const std::string& image, int32_t h) {
  SprFile spr;
  spr.images.push_back(image);
  for (int32_t pose = 0; pose < POSE_COUNT; ++pose) {
    SpriteFrame frame{};
    frame.time = 1;
    const int32_t x = pose * kPoseSize;
    frame.parts.push_back({0, {-kPoseSize / 2, -h, kPoseSize / 2, 0}, {x, 0, x + kPoseSize, h}, 0});
    frame.boxes[0] = Rect{-12, -16, 12, 0};
    frame.boxes[2] = Rect{-120, -60, 120, 8};
    frame.boxes[4] = Rect{-16, -h, 16, 8};
    frame.boxes[13] = Rect{-12, -12, 12, 0};
    for (int32_t facing = 0; facing < kFacings; ++facing) {
      frame.mirror = facing >= 1 && facing <= 3 ? 1 : 0;
      spr.frames.push_back(frame);
    }
  }
  for (int32_t a = 0; a < MEKA_ANIMS; ++a) {
    for (const auto& [pose, time] : MekaAnimation(a)) {
      spr.sequences[static_cast<size_t>(a)].push_back(
          {static_cast<uint16_t>(pose * kFacings), static_cast<uint16_t>(time), {}});
    }
  }
  return spr;
}

// The effects' set over "effect.png" (make_media.sh): sparks, dust puffs,
// muzzle flashes, stones, the bullet and the knock-out explosion. Each cell
// is 24 frames, as some effects and the bullet turn their frame by their
// heading; every animation the effects and the sample's techniques name
// plays the cells of its kind.
struct EffectCell {
  int32_t x, y, w, h;
};
constexpr EffectCell kSparkCells[] = {
    {0, 0, 32, 32}, {32, 0, 32, 32}, {64, 0, 32, 32}, {96, 0, 32, 32}};
constexpr EffectCell kDustCells[] = {
    {128, 0, 32, 32}, {160, 0, 32, 32}, {192, 0, 32, 32}, {224, 0, 32, 32}};
constexpr EffectCell kMuzzleCells[] = {{256, 0, 32, 32}, {288, 0, 32, 32}, {320, 0, 32, 32}};
constexpr EffectCell kStoneCells[] = {{352, 0, 16, 16}, {368, 0, 16, 16}};
constexpr EffectCell kBulletCells[] = {{384, 12, 32, 8}};
constexpr EffectCell kExplosionCells[] = {{0, 32, 64, 64},   {64, 32, 64, 64},  {128, 32, 64, 64},
                                          {192, 32, 64, 64}, {256, 32, 64, 64}, {320, 32, 64, 64}};
constexpr int32_t kEffectFacings = 24;
// The bullet's animation in the effects' set, which the sample's bullet
// table names.
constexpr int32_t kBulletAnimation = 200;

struct EffectKind {
  const EffectCell* cells;
  int32_t count;
  int32_t time;
  std::vector<int32_t> animations;
};

SprFile EffectSet() {
  const std::vector<EffectKind> kinds = {
      {kSparkCells,
       4,
       2,
       {57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 87, 114, 115, 131, 132, 138, 171}},
      {kDustCells, 4, 3, {37, 41, 53, 92, 93, 96, 97, 111, 116, 129, 134, 137, 141, 174}},
      {kMuzzleCells, 3, 2, {107, 108, 128}},
      {kStoneCells, 2, 4, {101, 102, 103, 104, 105, 106, 181, 182}},
      {kBulletCells, 1, 60, {kBulletAnimation}},
      {kExplosionCells, 6, 4, {52}},
  };
  SprFile spr;
  spr.images.push_back("Effect");
  for (const EffectKind& kind : kinds) {
    const uint16_t first = static_cast<uint16_t>(spr.frames.size());
    for (int32_t c = 0; c < kind.count; ++c) {
      const EffectCell& cell = kind.cells[c];
      SpriteFrame frame{};
      frame.time = 1;
      frame.parts.push_back({0,
                             {-cell.w / 2, -cell.h / 2, cell.w - cell.w / 2, cell.h - cell.h / 2},
                             {cell.x, cell.y, cell.x + cell.w, cell.y + cell.h},
                             0});
      if (kind.cells == kBulletCells) {
        // The bullet flies at a mecha's chest; its attack box (2) and body
        // box (4) reach down to the ground it runs over. Headings to the
        // left (sectors 1-11) mirror it.
        frame.parts[0].dst = Rect{-cell.w / 2, -36, cell.w - cell.w / 2, -36 + cell.h};
        frame.boxes[2] = frame.boxes[4] = Rect{-12, -40, 12, 8};
      }
      for (int32_t s = 0; s < kEffectFacings; ++s) {
        frame.mirror = kind.cells == kBulletCells && s >= 1 && s <= 11 ? 1 : 0;
        spr.frames.push_back(frame);
      }
    }
    for (int32_t anim : kind.animations) {
      for (int32_t c = 0; c < kind.count; ++c) {
        spr.sequences[static_cast<size_t>(anim)].push_back(
            {static_cast<uint16_t>(first + c * kEffectFacings),
             static_cast<uint16_t>(kind.time),
             {}});
      }
    }
  }
  return spr;
}

void WriteEffects(const fs::path& media) {
  host::CreateDirectory("Bmp\\Effect");
  GrpImage picture = PngToGrp(media / "effect.png");
  WriteGrpFile("Bmp\\Effect\\Effect.grp", &picture);
  if (!SprFileWrite("Bmp\\Effect\\Effect.spr", EffectSet()))
    Fail("cannot write Bmp\\Effect\\Effect.spr");
}

// The HUD's sheets, drawn by make_media.sh where the fight takes each piece.
void WriteHud(const fs::path& media) {
  host::CreateDirectory("Bmp\\BatParts");
  const std::pair<const char*, const char*> sheets[] = {
      {"parts.png", "Bmp\\BatParts\\Parts.grp"},
      {"hitcnt.png", "Bmp\\BatParts\\HitCnt.grp"},
      {"practice.png", "Bmp\\BatParts\\Practice.grp"},
      {"mekapnl.png", "Bmp\\BatParts\\MekaPnl.grp"},
      {"opencombat.png", "Bmp\\BatParts\\OpenCombat.grp"},
  };
  for (const auto& [png, path] : sheets) {
    GrpImage grp = PngToGrp(media / png);
    WriteGrpFile(path, &grp);
  }
}

// The player's battle voices: the table from its text and its waves.
void WriteVoices(const fs::path& sources, const fs::path& media, const fs::path& tools) {
  host::CreateDirectory("Dat\\BatVoice");
  host::CreateDirectory("Se");
  host::CreateDirectory("Se\\Voice");
  // The survival mode and the practice ask for the enemies' tables too;
  // theirs name no voice.
  for (const auto& [text, stem] :
       {std::pair{"vanguard.voice.txt", "Vanguard"}, std::pair{"silent.voice.txt", "Raider"},
        std::pair{"silent.voice.txt", "Target"}}) {
    Run(tools / "tvo-batvoice",
        {"build", (sources / "battle" / text).string(), "-o",
         host::ResolvePath(std::string("Dat\\BatVoice\\") + stem + ".dat")});
  }
  for (const char* wave : {"v_attack.wav", "v_damage.wav", "v_ko.wav", "v_victory.wav"}) {
    WriteGamePath(std::string("Se\\Voice\\") + wave, ReadFile(media / wave));
  }
}

// The field's map objects over "objects.png": sequence 0 the crate, one
// still frame; sequence 1 the signal post, its lamp blinking over three
// frames. Both stand on their point.
void WriteMapObjects(const fs::path& media) {
  GrpImage picture = PngToGrp(media / "objects.png");
  WriteGrpFile("Bmp\\Map\\Objects.grp", &picture);
  SprFile spr;
  spr.images.push_back("Objects");
  auto add = [&](const Rect& src) {
    SpriteFrame frame{};
    frame.time = 1;
    const int32_t w = src.right - src.left, h = src.bottom - src.top;
    frame.parts.push_back({0, {-w / 2, -h, w - w / 2, 0}, src, 0});
    spr.frames.push_back(frame);
    return static_cast<uint16_t>(spr.frames.size() - 1);
  };
  spr.sequences[0].push_back({add({0, 16, 48, 64}), 1, {}});
  for (int32_t i = 0; i < 3; ++i) {
    spr.sequences[1].push_back({add({48 + 24 * i, 0, 72 + 24 * i, 64}), 12, {}});
  }
  if (!SprFileWrite("Bmp\\Map\\Objects.spr", spr)) Fail("cannot write Bmp\\Map\\Objects.spr");
}

void WriteBattle(const fs::path& sources, const fs::path& media, const fs::path& tools) {
  const fs::path battle = sources / "battle";
  for (const char* dir : {"Bmp", "Bmp\\Map", "Bmp\\Meka", "Dat", "Dat\\Waza", "Dat\\Cpu"}) {
    host::CreateDirectory(dir);
  }
  GrpImage chips = PngToGrp(media / "chips.png");
  WriteGrpFile("Bmp\\Map\\Chips.grp", &chips);
  Run(tools / "tvo-map",
      {"build", (battle / "field.txt").string(), "-o", host::ResolvePath("Bmp\\Map\\Field.map")});
  for (const SampleModel& m : kModels) {
    const std::string stem = m.stem;
    GrpImage picture = PngToGrp(media / m.picture);
    WriteGrpFile("Bmp\\Meka\\" + stem + ".grp", &picture);
    if (!SprFileWrite("Bmp\\Meka\\" + stem + ".spr", MekaSet(stem, picture.height))) {
      Fail("cannot write Bmp\\Meka\\" + stem + ".spr");
    }
    std::string lower = stem;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Run(tools / "tvo-waz", {"build", (battle / (lower + ".waz.txt")).string(), "-o",
                            host::ResolvePath("Dat\\Waza\\" + stem + ".waz")});
    Run(tools / "tvo-cpu", {"build", (battle / (lower + ".cpu.txt")).string(), "-o",
                            host::ResolvePath("Dat\\Cpu\\" + stem + ".cpu")});
  }
  WriteMapObjects(media);
  WriteEffects(media);
  WriteHud(media);
  WriteVoices(sources, media, tools);
  Run(tools / "tvo-tama",
      {"build", (battle / "tama.txt").string(), "-o", host::ResolvePath("Dat\\Waza\\Tama.dat")});
}

// The survival mode's maps: one field under each of the mode's map names,
// so a run can change maps every third wave as it would with real ones.
void WriteWaveMaps(const fs::path& sources, const fs::path& tools) {
  const std::string first = std::string("Bmp\\Map\\") + WaveMapList[0] + ".map";
  Run(tools / "tvo-map",
      {"build", (sources / "battle" / "wave_field.txt").string(), "-o", host::ResolvePath(first)});
  const Bytes map = ReadFile(host::ResolvePath(first));
  for (int32_t i = 1; i < WAVE_MAP_COUNT; ++i) {
    WriteGamePath(std::string("Bmp\\Map\\") + WaveMapList[i] + ".map", map);
  }
}

// The battle preparation menu's stage and pictures: the practice map
// "09_01_00", model 14, the practice opponent, with the
// enemy's picture and data under its own name, the menu's background and
// its sheet of plates and cursor corners, and the pilot portraits of the
// mecha list (which shares the fight's own sheets, written with the HUD).
GrpImage PlateGrp(int32_t w, int32_t h, int32_t cell, uint32_t rgb) {
  GrpImage grp;
  grp.bpp = 16;
  grp.width = w;
  grp.height = h;
  RecordWriter out(&grp.data);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const bool edge = x % cell == 0 || y % cell == 0;
      const uint32_t c = edge ? (rgb >> 1) & 0x7F7F7F : rgb;
      out.U16(static_cast<uint16_t>((((c >> 16) & 0xFF) >> 3) << 11 |
                                    (((c >> 8) & 0xFF) >> 2) << 5 | ((c & 0xFF) >> 3)));
    }
  }
  return grp;
}

void WritePrepareMenu(const fs::path& sources, const fs::path& media, const fs::path& tools) {
  const fs::path battle = sources / "battle";
  Run(tools / "tvo-map", {"build", (battle / "practice.txt").string(), "-o",
                          host::ResolvePath("Bmp\\Map\\09_01_00.map")});
  GrpImage picture = PngToGrp(media / "meka_enemy.png");
  WriteGrpFile("Bmp\\Meka\\Target.grp", &picture);
  if (!SprFileWrite("Bmp\\Meka\\Target.spr", MekaSet("Target", picture.height))) {
    Fail("cannot write Bmp\\Meka\\Target.spr");
  }
  Run(tools / "tvo-waz", {"build", (battle / "raider.waz.txt").string(), "-o",
                          host::ResolvePath("Dat\\Waza\\Target.waz")});
  Run(tools / "tvo-cpu", {"build", (battle / "raider.cpu.txt").string(), "-o",
                          host::ResolvePath("Dat\\Cpu\\Target.cpu")});
  host::CreateDirectory("Bmp\\Menu");
  host::CreateDirectory("Bmp\\BatParts");
  GrpImage back = PlateGrp(640, 480, 40, 0x203050);
  WriteGrpFile("Bmp\\Menu\\BatMenu_Bg.grp", &back);
  GrpImage sheet = PlateGrp(256, 256, 8, 0x40A060);
  WriteGrpFile("Bmp\\Menu\\Menu.grp", &sheet);
  GrpImage pilots = PlateGrp(288, 96, 48, 0xC0A080);
  WriteGrpFile("Bmp\\BatParts\\PilotPnl.grp", &pilots);
}

// A glyph font rasterised by tvo-glyphfont from the outline font the glyph
// fonts use, every character it can draw, half width `half` by `height`.
// Its cells keep a pixel free all round for the outline ring, so a font
// whose glyphs fill `size` rows is rasterised at size + 2.
void RasteriseGlyphs(const fs::path& tools, const std::string& font, const fs::path& work,
                     int32_t half, int32_t height, GlyphFont* glyphs) {
  const std::string size = std::to_string(half) + "x" + std::to_string(height);
  const fs::path raster = work / ("raster" + size + ".fnt");
  Run(tools / "tvo-glyphfont", {"--font", font, "--size", size, "-o", raster.string()});
  const Bytes bytes = ReadFile(raster);
  if (!glyphs->ParseBytes(bytes.data(), bytes.size())) Fail(raster.string() + ": not a glyph font");
}

// The body pixels (not the outline ring) of one character's glyph, moved up
// and left past the ring's free pixel: a `size` x `size` grid of 0 and
// non-zero.
std::vector<uint16_t> GlyphBody(GlyphFont& glyphs, const char* text, int32_t size) {
  std::vector<uint16_t> pixels(static_cast<size_t>(size) * size, 0);
  const GlyphTarget target = {pixels.data(), size, size, size, 0, 0, size, size};
  glyphs.DrawRaw(target, text, -1, -1, 1, 0, 0, 0);
  return pixels;
}

// The battle's two bitmap fonts, each glyph's body kept as its set bits
// (the battle font draws its own shadow and outline).
void WriteBattleFonts(const fs::path& tools, const std::string& font, const fs::path& work) {
  host::CreateDirectory("Dat");
  for (const auto& [name, cell] :
       {std::pair{"Dat\\Fnt10x10.fnt", 10}, std::pair{"Dat\\Fnt12x12.fnt", 12}}) {
    const int32_t size = cell;  // a plain variable: the lambda below takes it
    GlyphFont glyphs;
    RasteriseGlyphs(tools, font, work, size / 2 + 1, size + 2, &glyphs);
    Bytes bits(FontGlyphDataSize(size, size), 0);
    // Glyph n of a run of row_bytes-wide rows at `base`.
    auto put = [&](const char* text, int32_t width, size_t base, int32_t row_bytes, int32_t n) {
      const std::vector<uint16_t> pixels = GlyphBody(glyphs, text, size);
      uint8_t* glyph = &bits[base + static_cast<size_t>(n) * row_bytes * size];
      for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          if (pixels[static_cast<size_t>(y) * size + x]) glyph[y * row_bytes + x / 8] |= 1 << x % 8;
        }
      }
    };
    const int32_t half_row = (size / 2 + 7) / 8, full_row = (size + 7) / 8;
    for (int32_t c = 0x20; c <= 0xDF; ++c) {
      if (c >= 0x80 && c < 0xA0) continue;
      const char text[2] = {static_cast<char>(c), 0};
      put(text, size / 2, 0, half_row, FONT_Half_Glyph(static_cast<uint8_t>(c)));
    }
    const size_t full_base = static_cast<size_t>(FONT_HALF_GLYPHS) * half_row * size;
    for (int32_t lead = 0x81; lead <= 0xEA; ++lead) {
      if (lead >= 0xA0 && lead < 0xE0) continue;
      for (int32_t trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        const char text[3] = {static_cast<char>(lead), static_cast<char>(trail), 0};
        const int32_t n = FONT_Sjis_Glyph(static_cast<uint16_t>(lead << 8 | trail));
        // Codes outside the font's ranges fall back to glyph 10.
        if (n != 10 || (lead << 8 | trail) == 0x814A) put(text, size, full_base, full_row, n);
      }
    }
    if (!FontFileWrite(name, size, size, bits)) Fail(std::string("cannot write ") + name);
  }
}

// A cell font's sheet: bytes 0x20-0x7F in a grid of 16 columns of `cell` x
// `cell` cells, white on black (the colour key).
Bytes CellFontSheet(const fs::path& tools, const std::string& font, const fs::path& work,
                    int32_t cell) {
  GlyphFont glyphs;
  RasteriseGlyphs(tools, font, work, cell + 2, cell + 2, &glyphs);
  Dib dib;
  dib.Create(16 * cell, 8 * cell, 24);
  for (int32_t c = 0x20; c < 0x80; ++c) {
    const char text[2] = {static_cast<char>(c), 0};
    const std::vector<uint16_t> pixels = GlyphBody(glyphs, text, cell);
    for (int32_t y = 0; y < cell; ++y) {
      uint8_t* row = dib.Row(cell * (c / 16) + y) + 3 * cell * (c % 16);
      for (int32_t x = 0; x < cell; ++x) {
        if (pixels[static_cast<size_t>(y) * cell + x])
          row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0xF0;
      }
    }
  }
  return dib.EncodeBmp();
}

// Every sound the sound-effect table names, resident or loaded by a
// battle: the fight's own sounds by the name's kind (strikes, hits, shots,
// blasts, landings, steps, dashes), the blip for the rest; and the
// battle-open chime.
void WriteSounds(const fs::path& media) {
  host::CreateDirectory("SE");
  const Bytes blip = Blip();
  const std::pair<const char*, const char*> kinds[] = {
      {"kiru", "strike.wav"},     {"attack", "strike.wav"}, {"Hit", "hit.wav"},
      {"tama", "shot.wav"},       {"pistol", "shot.wav"},   {"vulcan", "shot.wav"},
      {"beam", "shot.wav"},       {"bom", "ko.wav"},        {"DeadBom", "ko.wav"},
      {"Landing", "landing.wav"}, {"Down", "landing.wav"},  {"fall", "landing.wav"},
      {"meka", "step.wav"},       {"dash", "dash.wav"},     {"Stage", "opencombat.wav"},
  };
  std::map<std::string, Bytes> waves;
  for (int32_t n = 0; n < SE_COUNT; ++n) {
    const SoundEffectEntry* e = SE_Entry(n);
    if (!e || !e->name[0]) break;
    const std::string name = e->name;
    const Bytes* wave = &blip;
    for (const auto& [prefix, file] : kinds) {
      if (name.rfind(prefix, 0) != 0) continue;
      Bytes& w = waves[file];
      if (w.empty()) w = ReadFile(media / file);
      wave = &w;
      break;
    }
    WriteGamePath("SE\\" + name + ".wav", *wave);
  }
  WriteGamePath("SE\\OpenCombat.wav", ReadFile(media / "opencombat.wav"));
}

// The challenge mode's screens and its stage 10 (the one the sample plays):
// the menu pictures make_media.sh draws, the menu set (each sequence one
// piece of "MenuImg", the portraits standing on their point), the 16-dot
// font the descriptions use, the descriptions of "challenge/stageNN.txt",
// and the stage's map: the sample field with the spawn points of
// "battle/challenge.txt" (the first is the player's).
constexpr int32_t kChallengeStage = 10;

// Where each sequence 0-33 of the menu set lies in "hell_menuimg.png": the
// portraits, the description panel, the scroll track, the clear and new
// marks, the header, the rank signs, the back button, the arrows, the two
// fixed pictures, the enemy panel frames, and the power-up page's gauge
// panel, sparkle, labels and unlock label.
Rect ChallengeMenuPiece(int32_t s) {
  if (s <= 5) return {96 * s, 0, 96 * s + 96, 144};
  if (s >= 11 && s <= 16) return {64 * (s - 11), 254, 64 * (s - 11) + 64, 294};
  if (s >= 22 && s <= 28) {
    const int32_t x = (s - 22) / 4 * 180, y = 434 + (s - 22) % 4 * 40;
    return {x, y, x + 176, y + 40};
  }
  switch (s) {
    case 6:
      return {0, 144, 440, 254};
    case 7:
      return {600, 0, 624, 350};
    case 8:
      return {440, 144, 488, 168};
    case 9:
      return {488, 144, 520, 160};
    case 10:
      return {440, 200, 590, 232};
    case 17:
      return {384, 254, 440, 282};
    case 18:
      return {440, 254, 480, 274};
    case 19:
      return {480, 254, 520, 274};
    case 20:
      return {0, 294, 140, 434};
    case 21:
      return {140, 294, 220, 304};
    case 29:
      return {140, 304, 236, 376};
    case 30:
      return {520, 254, 544, 278};
    case 31:
      return {240, 294, 540, 326};
    case 32:
      return {240, 326, 440, 358};
    default:
      return {240, 358, 560, 390};  // 33, the unlock label
  }
}

SprFile ChallengeMenuSet() {
  SprFile spr;
  spr.images.push_back("MenuImg");
  for (int32_t s = 0; s <= 33; ++s) {
    SpriteFrame frame{};
    const Rect src = ChallengeMenuPiece(s);
    const int32_t w = src.right - src.left, h = src.bottom - src.top;
    const Rect dst = s <= 5 ? Rect{-w / 2, -h, w - w / 2, 0} : Rect{0, 0, w, h};
    frame.parts.push_back({0, dst, src, 0});
    spr.frames.push_back(frame);
    spr.sequences[static_cast<size_t>(s)].push_back({static_cast<uint16_t>(s), 0, {}});
  }
  return spr;
}

void WriteChallenge(const fs::path& sources, const fs::path& work, const fs::path& tools) {
  host::CreateDirectory("Bmp");
  host::CreateDirectory("Bmp\\Hell");
  const std::pair<const char*, const char*> pictures[] = {
      {"hell_menuimg.png", "Bmp\\Hell\\MenuImg.grp"},  // every piece of the menu set
      {"hell_menumsg.png", "Bmp\\Hell\\MenuMsg.grp"},  // the stripe and the name strips
      {"hell_num.png", "Bmp\\Hell\\Num.grp"},          // plates and digits
      {"hell_bg.png", "Bmp\\Hell\\hell_Bg.grp"},
      {"hell_menu01.png", "Bmp\\Hell\\hell_Menu01.grp"},  // the scroll thumb's pieces
  };
  for (const auto& [png, path] : pictures) {
    GrpImage grp = PngToGrp(sources / "media" / png);
    WriteGrpFile(path, &grp);
  }
  if (!SprFileWrite("Bmp\\Hell\\Menu.spr", ChallengeMenuSet()))
    Fail("cannot write Bmp\\Hell\\Menu.spr");
  host::CreateDirectory("Dat");
  // Every double-byte character is the same hollow box, so that the
  // descriptions show where their characters stand.
  Bytes glyphs(FontGlyphDataSize(16, 16), 0);
  for (size_t g = 0; g < FONT_FULL_GLYPHS; ++g) {
    uint8_t* rows = glyphs.data() + FONT_HALF_GLYPHS * 16 + g * 2 * 16;
    for (int32_t r = 1; r <= 14; ++r) {
      const uint16_t bits = r == 1 || r == 14 ? 0x7FFE : 0x4002;
      rows[2 * r] = static_cast<uint8_t>(bits & 0xFF);
      rows[2 * r + 1] = static_cast<uint8_t>(bits >> 8);
    }
  }
  if (!FontFileWrite("Dat\\Fnt16x16.fnt", 16, 16, glyphs)) Fail("cannot write Dat\\Fnt16x16.fnt");
  // The stages' descriptions, UTF-8 in the sources; the mode reads every
  // stage's, so a stage without one gets an empty description.
  host::CreateDirectory("Dat\\Hell");
  for (int32_t stage = 0; stage < HELL_STAGE_COUNT; ++stage) {
    char name[16];
    std::snprintf(name, sizeof name, "stage%02d.txt", stage);
    const fs::path text = sources / "challenge" / name;
    const Bytes utf8 = fs::exists(text) ? ReadFile(text) : Bytes();
    const std::string sjis = host::Utf8ToSjis(std::string(utf8.begin(), utf8.end()));
    WriteGamePath(Hell_Description_Path(stage), Bytes(sjis.begin(), sjis.end()));
  }

  // The spawn lines go in before the field's "start" line.
  const Bytes field = ReadFile(sources / "battle" / "field.txt");
  const Bytes spawns = ReadFile(sources / "battle" / "challenge.txt");
  std::string text(field.begin(), field.end());
  const size_t at = text.find("\nstart ");
  if (at == std::string::npos) Fail("battle/field.txt has no start line");
  std::string lines;
  std::istringstream in(std::string(spawns.begin(), spawns.end()));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("spawn ", 0) == 0) lines += line + "\n";
  }
  text.insert(at + 1, lines);
  const fs::path merged = work / "challenge_field.txt";
  std::ofstream(merged, std::ios::binary) << text;
  host::CreateDirectory("Bmp\\Map");
  const std::string map = std::string("Bmp\\Map\\") + HellStageTable[kChallengeStage].map + ".map";
  Run(tools / "tvo-map", {"build", merged.string(), "-o", host::ResolvePath(map)});
}

// The equipment screen's cells as make_media.sh draws them; the state
// marks and the lock bar have their hot spot at their centre.
Bytes EquipmentLayout() {
  std::vector<std::vector<AniCellRecord>> a(12);
  for (int32_t i = 0; i < 5; ++i) a[0].push_back({0, 25 * i, 190, 25, 0, 0, 0});
  a[1] = {{190, 0, 190, 25, 0, 0, 0}, {190, 25, 190, 25, 0, 0, 0}};
  a[2] = {{190, 50, 56, 25, 0, 0, 0}, {246, 50, 56, 25, 0, 0, 0}};
  for (int32_t i = 0; i < 4; ++i) a[3].push_back({48 * i, 125, 48, 14, 0, 0, 0});
  for (int32_t i = 0; i < 3; ++i) a[4].push_back({192 + 60 * i, 125, 60, 14, 0, 0, 0});
  for (int32_t i = 0; i < 3; ++i) a[5].push_back({10 * i, 140, 10, 10, 0, 0, 0});
  a[6] = {{30, 140, 100, 3, 0, 0, 0}, {30, 144, 100, 3, 0, 0, 0}, {30, 148, 48, 3, 0, 0, 0}};
  a[7] = {{140, 140, 24, 10, 0, 0, 0}};
  a[8] = {{302, 50, 64, 24, 0, 0, 0}};
  a[9] = {{240, 140, 32, 32, 0, 0, 0}};
  for (int32_t i = 0; i < 4; ++i) a[10].push_back({170 + 12 * i, 140, 12, 12, 6, 6, 0});
  a[11] = {{220, 140, 16, 4, 8, 2, 0}};
  return Layouts("equipment.bmp", a);
}

// The debug overlay's font sheet, which debug mode draws its windows with.
void WriteDebugFont(const fs::path& media) {
  GrpImage grp = PngToGrp(media / "debugfont.png");
  host::CreateDirectory("Bmp");
  WriteGrpFile("Bmp\\DebugEft.grp", &grp);
}

fs::path FindSources(const std::string& given) {
  std::vector<fs::path> tries;
  if (!given.empty()) {
    tries.push_back(given);
  } else {
    std::error_code ec;
    const fs::path self = fs::canonical("/proc/self/exe", ec).parent_path();
    tries = {self / ".." / ".." / "sample", self / ".." / "sample", fs::current_path() / "sample"};
  }
  for (const fs::path& p : tries) {
    if (fs::exists(p / "title.asm")) return fs::canonical(p);
  }
  Fail("no sample sources (title.asm) found; give --sources DIR");
}

}  // namespace

// The title's survival and challenge entries open: bonus item 27 owned in
// the settings file (the others kept) and the extra content's marker
// picture present.
void Unlock(const fs::path& game) {
  LoadSystemData();
  gSystemData.item_switches[3] = 1;
  if (!host::CreateDirectory("Save") || SaveSystemData() != 1) {
    Fail("cannot write " + (game / "Save" / "Config.dat").string());
  }
  std::error_code ec;
  fs::copy_file(game / "Bmp" / "Meka" / "Raider.grp", game / "Bmp" / "Meka" / "zako_w48_005.grp",
                fs::copy_options::overwrite_existing, ec);
  if (ec) Fail("cannot write Bmp/Meka/zako_w48_005.grp: " + ec.message());
}

int main(int argc, char** argv) {
  HandleHelp(argc, argv, kUsage);
  std::string sources_arg, font, out;
  bool unlock = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--unlock") {
      unlock = true;
    } else if (arg == "--sources" && i + 1 < argc) {
      sources_arg = argv[++i];
    } else if (arg == "--font" && i + 1 < argc) {
      font = argv[++i];
    } else if (arg.empty() || arg[0] == '-' || !out.empty()) {
      Usage();
    } else {
      out = arg;
    }
  }
  if (out.empty()) Usage();
  const fs::path sources = FindSources(sources_arg);
  const fs::path media = sources / "media";
  if (font.empty()) {
    font = host::FindJapaneseFont();
    if (font.empty()) Fail("no Japanese font found; give --font FONT.ttf");
  }
  std::error_code ec;
  const fs::path tools = fs::canonical("/proc/self/exe", ec).parent_path();
  fs::create_directories(out, ec);
  if (ec) Fail("cannot make " + out + ": " + ec.message());
  const fs::path game = fs::canonical(out);
  fs::path work;
  for (std::random_device random; work.empty();) {
    const fs::path dir = fs::temp_directory_path() / ("tvo-sample-" + std::to_string(random()));
    if (fs::create_directory(dir, ec)) work = dir;
    if (ec) Fail("no temporary folder: " + ec.message());
  }

  std::map<std::string, std::vector<pac_writer::Member>> archives;
  for (const char* name : kArchives) archives[name];
  auto add = [&](const char* archive, const std::string& name, Bytes data) {
    archives[archive].push_back({name, std::move(data)});
  };

  add("Visual", "bg_room.bmp", PngToBmp(media / "bg_room.png"));
  add("Visual", "bg_sky.bmp", PngToBmp(media / "bg_sky.png"));
  add("Bmp_adv", "message.bmp", PngToBmp(media / "message.png"));
  add("Bmp_adv", "Message.ani", MessageLayout());
  add("Bmp_adv", "selectmenu.bmp", PngToBmp(media / "selectmenu.png"));
  add("Bmp_adv", "SelectMenu.ani", SelectMenuLayout());
  add("Bmp_adv", "detail.bmp", PngToBmp(media / "detail.png"));
  add("Bmp_adv", "Detail.ani", DetailLayout());
  for (const char* name : kMiniPortraitNames) {
    const std::string member = name;
    add("Bmp_adv", member, PngToBmp(media / (member.substr(0, member.size() - 4) + ".png")));
  }
  for (const char* stem :
       {"savemenu", "menutitle", "backlog", "scrollbar", "confirmation", "config"}) {
    add("Bmp_adv", std::string(stem) + ".bmp", PngToBmp(media / (std::string(stem) + ".png")));
  }
  add("Bmp_adv", "SaveMenu.ani", SaveMenuLayout());
  add("Bmp_adv", "MenuTitle.ani", MenuTitleLayout());
  add("Bmp_adv", "Config.ani", ConfigLayout());
  add("Bmp_adv", "BackLog.ani", BacklogLayout());
  add("Bmp_adv", "ScrollBar.ani", ScrollBarLayout());
  add("Bmp_adv", "Confirmation.ani", ConfirmationLayout());
  add("Bmp_adv", "band.bmp", PngToBmp(media / "band.png"));
  add("Bmp_adv", "staffroll1.bmp", PngToBmp(media / "staffroll1.png"));
  add("Bmp_adv", "Staffroll1.ani", StaffRollLayout());
  add("Bmp_adv", "cgmode.bmp", PngToBmp(media / "cgmode.png"));
  add("Bmp_adv", "CGMode.Ani", CgModeLayout());
  add("Bmp_adv", "soundmode.bmp", PngToBmp(media / "soundmode.png"));
  add("Bmp_adv", "SoundMode.Ani", SoundModeLayout());
  add("Bmp_adv", "equipment.bmp", PngToBmp(media / "equipment.png"));
  add("Bmp_adv", "Equipment.ani", EquipmentLayout());
  const fs::path equipment_info = work / "EquipmentInfo.dat";
  Run(tools / "tvo-equipinfo",
      {"build", (sources / "equipmentinfo.txt").string(), "-o", equipment_info.string()});
  add("Bmp_adv", "EquipmentInfo.dat", ReadFile(equipment_info));
  add("Thumbnail", "Thum_000.bmp", PngToBmp(media / "thum_000.png"));
  add("Thumbnail", "Thum_001.bmp", PngToBmp(media / "thum_001.png"));
  add("Thumbnail", "Thum_Nodata.bmp", PngToBmp(media / "thum_nodata.png"));
  AddStoryScreens(add);
  AddSkillUpScreen(add);
  AddRankingScreen(add, media);
  AddEffectScreens(add, media);
  AddStoryPictures(add, media);
  add("Bmp_adv", "title_menu.bmp", PngToBmp(media / "title_menu.png"));
  add("Bmp_adv", "TITLE_MENU.ani", TitleMenuLayout());
  add("Bmp_adv", "title_logo.bmp", PngToBmp(media / "title_logo.png"));
  add("Bmp_adv", "TITLE_LOGO.ani", TitleLogoLayout());
  add("Bmp_adv", "TITLE_VORN2002.bmp", PngToBmp(media / "title_maker.png"));
  add("Bmp_adv", "demo.bmp", PngToBmp(media / "demo.png"));
  add("Bmp_adv", "Demo.ani", DemoLayout());
  add("Bmp_adv", "gamemenu.bmp", PngToBmp(media / "gamemenu.png"));
  add("Bmp_adv", "GameMenu.ani", GameMenuLayout());
  add("Se_Adv", "Title03.wav", Blip());
  add("Stand", "st_mina.bmp", PngToBmp(media / "st_mina.png"));
  add("Stand", "st_mina.ani", StandLayout());
  add("Bgm", "bgm.wav", ReadFile(media / "bgm.wav"));
  add("Movie", "Opening.mpg", ReadFile(media / "opening.mpg"));
  add("Voice1", "0001.wav", ReadFile(media / "0001.wav"));
  add("Voice1", "0002.wav", ReadFile(media / "0002.wav"));
  for (int i = 1; i <= 9; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "System%02d.wav", i);
    add("Se_Adv", name, Blip());
  }

  const Bytes source = ReadFile(sources / "title.asm");
  Bytes title;
  std::string error;
  int line = 0;
  if (!ScriptAssembler::Assemble(std::string(source.begin(), source.end()), &title, &error,
                                 &line)) {
    Fail((sources / "title.asm").string() + ": " + error);
  }
  add("Script", "Title.bin", title);

  for (int32_t id = 0; id < INFO_TABLE_COUNT; ++id) {
    const std::string member = kInfoTableFiles[id].member;
    const std::string stem = member.substr(0, member.size() - 4);
    const fs::path dat = work / member;
    Run(tools / "tvo-infotable",
        {"write", member, (sources / "tables" / (stem + ".tsv")).string(), dat.string()});
    add("Table", member, ReadFile(dat));
  }
  add("Table", STAND_LIST_MEMBER, ReadFile(sources / "tables" / STAND_LIST_MEMBER));

  // Every character of the texts and tables, so the fonts hold what the
  // sample shows and stay small.
  std::string chars(source.begin(), source.end());
  for (const auto& entry : fs::directory_iterator(sources / "tables")) {
    const Bytes t = ReadFile(entry.path());
    chars.append(t.begin(), t.end());
  }
  // The screens' own texts (printable ASCII is always in the fonts).
  chars += "ロードしますか？セーブしますか？【セーブポイント】【ダイブポイント】クリアした回数";
  chars += "タイトルへ戻りますか？シーンモードへ戻りますか？";
  chars += "装備この兵器を開発しますか？";
  const Bytes equipment_text = ReadFile(sources / "equipmentinfo.txt");
  chars.append(equipment_text.begin(), equipment_text.end());
  for (int32_t command = 0; command < GAME_MENU_COMMANDS; ++command) {
    chars += host::SjisToUtf8(GameMenuHelp(command, GAME_MENU_OPEN_X));
  }
  chars += host::SjisToUtf8(GameMenuHelp(8, GAME_MENU_PEEK_X));
  // And every text the engine quotes: options, help, key names, menus,
  // messages and boxes.
  for (const std::string& text : EngineTexts((sources.parent_path() / "src").string())) {
    chars += text;
  }
  // The cell fonts: the save rows' and ranking rows' dates, and the larger one.
  add("Bmp_adv", "Font1.bmp", CellFontSheet(tools, font, work, 8));
  add("Bmp_adv", "Font8.bmp", CellFontSheet(tools, font, work, 16));
  const fs::path chars_file = work / "chars.txt";
  std::ofstream(chars_file, std::ios::binary) << chars;
  for (int i = 0; i < 4; ++i) {
    const fs::path fnt = work / kFontFiles[i];
    Run(tools / "tvo-glyphfont", {"--font", font, "--size", kFontSizes[i], "--chars",
                                  chars_file.string(), "-o", fnt.string()});
    add("Font", kFontFiles[i], ReadFile(fnt));
  }

  for (auto& [name, members] : archives) {
    bool stored = false;
    for (const char* s : kStoredArchives) stored = stored || name == s;
    Bytes pac;
    if (!pac_writer::BuildPac(stored ? PAC_STORED : PAC_LZSS, members, &pac, &error)) {
      Fail(name + ".pac: " + error);
    }
    const fs::path path = game / (name + ".pac");
    if (!host::WriteFileAtomic(path.string(), pac.data(), pac.size())) {
      Fail("cannot write " + path.string());
    }
  }

  host::SetGameFolder(game.string());
  WriteCursor(media);
  WriteBattleFonts(tools, font, work);
  WriteSounds(media);
  WriteBattle(sources, media, tools);
  WriteWaveMaps(sources, tools);
  WritePrepareMenu(sources, media, tools);
  WriteChallenge(sources, work, tools);
  WriteDebugFont(media);
  if (unlock) Unlock(game);
  fs::remove_all(work, ec);
  std::printf("tvo-sample: %s\n", game.c_str());
  return 0;
}
