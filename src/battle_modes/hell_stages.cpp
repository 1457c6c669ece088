// The 35 challenge stages: the stage table and each stage's spawner list.
// The description lines are the fiction's data: they are read from the game
// folder at start-up, and the screens draw nothing for an empty line.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "battle_modes/hell.h"
#include "host/files.h"
#include "host/text.h"

// description, map, unlock count, rank, portrait, music, speed factors,
// vertical factors, heat divisor, force factor, types, counts
// clang-format off
HellStage HellStageTable[HELL_STAGE_COUNT] = {
    // 0
    {{}, "11_00_00", 0, 1, 0, 22, {256, 256, 256, 256}, {256, 384, 256, 256}, 3, 1, {65, -1, -1, -1, -1}, {20, 0, 0, 0, 0}},
    // 1
    {{}, "10_00_00", 0, 1, 1, 22, {256, 256, 256, 256}, {256, 256, 256, 256}, 2, 1, {22, -1, -1, -1, -1}, {10, 0, 0, 0, 0}},
    // 2
    {{}, "07_00_00", 5, 0, 2, 2, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {75, -1, -1, -1, -1}, {1, 0, 0, 0, 0}},
    // 3
    {{}, "00_00_00", 0, 1, 1, 22, {256, 256, 256, 256}, {256, 256, 256, 256}, 2, 1, {23, 30, 28, 35, -1}, {1, 1, 1, 1, 0}},
    // 4
    {{}, "02_01_12", 0, 1, 0, 22, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {11, 12, -1, -1, -1}, {4, 4, 0, 0, 0}},
    // 5
    {{}, "10_00_00", 0, 1, 4, 23, {256, 512, 256, 256}, {256, 384, 256, 256}, 1, 1, {24, -1, -1, -1, -1}, {5, 0, 0, 0, 0}},
    // 6
    {{}, "02_01_02", 0, 2, 3, 24, {256, 376, 256, 256}, {256, 256, 256, 256}, 1, 1, {53, 64, 14, 33, 34}, {5, 4, 3, 2, 1}},
    // 7
    {{}, "10_00_00", 0, 1, 5, 23, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {41, 45, -1, -1, -1}, {4, 2, 0, 0, 0}},
    // 8
    {{}, "03_00_06", 8, 2, 3, 23, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {15, 17, 25, -1, -1}, {5, 5, 3, 0, 0}},
    // 9
    {{}, "13_00_02", 0, 2, 2, 23, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {62, -1, -1, -1, -1}, {8, 0, 0, 0, 0}},
    // 10
    {{}, "04_01_00", 12, 2, 3, 7, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {77, -1, -1, -1, -1}, {1, 0, 0, 0, 0}},
    // 11
    {{}, "06_01_00", 15, 2, 0, 21, {256, 376, 256, 512}, {256, 256, 256, 256}, 1, 1, {27, 32, 35, -1, -1}, {1, 1, 1, 0, 0}},
    // 12
    {{}, "04_02_00", 0, 2, 3, 23, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {12, 25, 29, 34, 36}, {1, 1, 1, 1, 1}},
    // 13
    {{}, "15_00_00", 18, 3, 2, 20, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 2, {1, 2, 3, -1, -1}, {1, 1, 1, 0, 0}},
    // 14
    {{}, "01_03_00", 20, 3, 4, 22, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {57, 18, 27, -1, -1}, {10, 5, 2, 0, 0}},
    // 15
    {{}, "12_01_03", 20, 3, 1, 22, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {4, 20, 30, 9, -1}, {2, 2, 1, 1, 0}},
    // 16
    {{}, "08_00_00", 21, 3, 2, 21, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {78, -1, -1, -1, -1}, {1, 0, 0, 0, 0}},
    // 17
    {{}, "05_02_00", 23, 3, 2, 24, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {42, 43, 44, 45, -1}, {1, 1, 1, 1, 0}},
    // 18
    {{}, "02_01_04", 23, 3, 0, 22, {256, 512, 256, 376}, {256, 256, 256, 256}, 1, 3, {7, -1, -1, -1, -1}, {3, 0, 0, 0, 0}},
    // 19
    {{}, "00_03_00", 25, 3, 1, 11, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {76, -1, -1, -1, -1}, {1, 0, 0, 0, 0}},
    // 20
    {{}, "00_02_00", 25, 4, 4, 21, {256, 376, 256, 512}, {256, 256, 256, 256}, 1, 3, {72, -1, -1, -1, -1}, {1, 0, 0, 0, 0}},
    // 21
    {{}, "12_00_00", 25, 4, 2, 24, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {46, 47, 48, 70, -1}, {1, 1, 1, 1, 0}},
    // 22
    {{}, "14_00_01", 27, 4, 0, 21, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {6, 7, 8, 9, -1}, {1, 1, 1, 1, 0}},
    // 23
    {{}, "15_00_00", 28, 4, 5, 21, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {79, -1, -1, -1, -1}, {1, 0, 0, 0, 0}},
    // 24
    {{}, "02_02_00", 30, 4, 1, 21, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {7, 69, 37, -1, -1}, {1, 1, 1, 0, 0}},
    // 25
    {{}, "12_01_02", 32, 5, 5, 21, {256, 256, 256, 256}, {256, 256, 256, 256}, 3, 3, {0, -1, -1, -1, -1}, {1, 0, 0, 0, 0}},
    // 26
    {{}, "04_00_14", 35, 5, 1, 23, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {37, -1, -1, -1, -1}, {3, 0, 0, 0, 0}},
    // 27
    {{}, "06_02_00", 37, 5, 1, 25, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {68, 69, 70, -1, -1}, {1, 1, 1, 0, 0}},
    // 28
    {{}, "05_03_00", 40, 5, 5, 26, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {79, 74, -1, -1, -1}, {1, 1, 0, 0, 0}},
    // 29
    {{}, "16_00_00", 42, 5, 5, 26, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {73, 74, -1, -1, -1}, {1, 1, 0, 0, 0}},
    // 30
    {{}, "02_00_01", 39, 5, 2, 21, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {1, 9, 71, 76, -1}, {1, 1, 1, 1, 0}},
    // 31
    {{}, "07_00_00", 45, 5, 2, 24, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {75, 76, 78, -1, -1}, {1, 1, 1, 0, 0}},
    // 32
    {{}, "09_00_00", 47, 5, 4, 26, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {71, 72, 74, -1, -1}, {1, 1, 1, 0, 0}},
    // 33
    {{}, "07_00_00", 50, 5, 0, 24, {256, 256, 256, 256}, {256, 256, 256, 256}, 1, 1, {75, 77, 79, -1, -1}, {1, 1, 1, 0, 0}},
    // 34
    {{}, "09_01_00", 55, 5, 4, 25, {256, 376, 256, 512}, {256, 256, 256, 256}, 3, 3, {0, 74, 79, -1, -1}, {1, 1, 1, 0, 0}},
};
// clang-format on

namespace {

// time, type, level, bars (-1 keeps the model's bars).
// clang-format off
constexpr HellSpawn kSpawns00[] = {{10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}, {10, 65, 3, -1}};
// Each list is matched by hand with the types and counts of its stage in HellStageTable: here ten
// entries of type 22 against {22} and {10}. Neither is worked out from the other, so adding,
// removing or retyping a spawn means editing both.
constexpr HellSpawn kSpawns01[] = {{10, 22, 3, -1}, {10, 22, 3, -1}, {10, 22, 3, -1}, {10, 22, 3, -1}, {10, 22, 3, -1}, {10, 22, 3, -1}, {10, 22, 3, -1}, {10, 22, 3, -1}, {10, 22, 3, -1}, {10, 22, 3, -1}};
constexpr HellSpawn kSpawns02[] = {{10, 75, 3, -1}};
constexpr HellSpawn kSpawns03[] = {{10, 23, 3, -1}, {10, 30, 3, -1}, {10, 28, 3, -1}, {10, 35, 3, -1}};
// Level is 9 in this list and the next, against 3 in the others, and bars is a fixed number
// instead of -1.
constexpr HellSpawn kSpawns04[] = {{10, 11, 9, 1}, {10, 11, 9, 1}, {10, 11, 9, 1}, {10, 11, 9, 1}, {10, 12, 9, 1}, {10, 12, 9, 1}, {10, 12, 9, 1}, {10, 12, 9, 1}};
constexpr HellSpawn kSpawns05[] = {{10, 24, 9, 3}, {10, 24, 9, 3}, {10, 24, 9, 3}, {10, 24, 9, 3}, {10, 24, 9, 3}};
// Five different types fill all five type slots of the stage's table entry. The counts 5, 4, 3, 2
// and 1 add up to the 15 entries here.
constexpr HellSpawn kSpawns06[] = {{10, 53, 3, -1}, {10, 53, 3, -1}, {10, 53, 3, -1}, {10, 53, 3, -1}, {10, 53, 3, -1}, {10, 64, 3, -1}, {10, 64, 3, -1}, {10, 64, 3, -1}, {10, 64, 3, -1}, {10, 14, 3, -1}, {10, 14, 3, -1}, {10, 14, 3, -1}, {10, 33, 3, -1}, {10, 33, 3, -1}, {10, 34, 3, -1}};
constexpr HellSpawn kSpawns07[] = {{10, 41, 3, -1}, {10, 41, 3, -1}, {10, 41, 3, -1}, {10, 41, 3, -1}, {10, 45, 3, -1}, {10, 45, 3, -1}};
// The types are interleaved instead of grouped, so the entries of one type can't be found as one
// run. The totals are still those of the table: five of 15, five of 17 and three of 25.
constexpr HellSpawn kSpawns08[] = {{10, 15, 3, -1}, {10, 17, 3, -1}, {10, 25, 3, -1}, {10, 15, 3, -1}, {10, 17, 3, -1}, {10, 15, 3, -1}, {10, 17, 3, -1}, {10, 25, 3, -1}, {10, 15, 3, -1}, {10, 17, 3, -1}, {10, 15, 3, -1}, {10, 17, 3, -1}, {10, 25, 3, -1}};
// The times climb in steps of 150, from 10 to 10 + 7 * 150 = 1060, so the eight entries are spread
// out where most lists give the same time throughout.
constexpr HellSpawn kSpawns09[] = {{10, 62, 3, -1}, {160, 62, 3, -1}, {310, 62, 3, -1}, {460, 62, 3, -1}, {610, 62, 3, -1}, {760, 62, 3, -1}, {910, 62, 3, -1}, {1060, 62, 3, -1}};
constexpr HellSpawn kSpawns10[] = {{10, 77, 3, -1}};
constexpr HellSpawn kSpawns11[] = {{10, 27, 3, -1}, {10, 32, 3, -1}, {10, 35, 3, -1}};
constexpr HellSpawn kSpawns12[] = {{10, 12, 3, -1}, {10, 25, 3, -1}, {10, 29, 3, -1}, {10, 34, 3, -1}, {10, 36, 3, -1}};
constexpr HellSpawn kSpawns13[] = {{10, 1, 3, -1}, {10, 2, 3, -1}, {10, 3, 3, -1}};
constexpr HellSpawn kSpawns14[] = {{10, 57, 3, -1}, {10, 57, 3, -1}, {10, 57, 3, -1}, {10, 57, 3, -1}, {10, 57, 3, -1}, {10, 57, 3, -1}, {10, 57, 3, -1}, {10, 57, 3, -1}, {10, 57, 3, -1}, {10, 57, 3, -1}, {10, 18, 3, -1}, {10, 18, 3, -1}, {10, 18, 3, -1}, {10, 18, 3, -1}, {10, 18, 3, -1}, {10, 27, 3, -1}, {10, 27, 3, -1}};
// Entries are not sorted by time: the second has 110 and the third 100. Code walking a list can't
// stop at the first entry whose time is still ahead, or it would hold back a later entry that is
// already due.
constexpr HellSpawn kSpawns15[] = {{10, 4, 3, -1}, {110, 4, 3, -1}, {100, 20, 3, -1}, {300, 20, 3, -1}, {1000, 30, 3, -1}, {1500, 9, 3, -1}};
constexpr HellSpawn kSpawns16[] = {{10, 78, 3, -1}};
constexpr HellSpawn kSpawns17[] = {{10, 42, 3, -1}, {10, 43, 3, -1}, {10, 44, 3, -1}, {10, 45, 3, -1}};
constexpr HellSpawn kSpawns18[] = {{10, 7, 3, -1}, {10, 7, 3, -1}, {10, 7, 3, -1}};
constexpr HellSpawn kSpawns19[] = {{10, 76, 3, -1}};
constexpr HellSpawn kSpawns20[] = {{10, 72, 3, -1}};
// Bars is -2 here, which is not the -1 that keeps the model's bars. Lists further down also use -3
// and -4, so the column holds more than -1 and positive numbers.
constexpr HellSpawn kSpawns21[] = {{10, 46, 3, -2}, {10, 47, 3, -2}, {10, 48, 3, -2}, {10, 70, 3, -2}};
constexpr HellSpawn kSpawns22[] = {{10, 6, 3, -2}, {10, 7, 3, -2}, {10, 8, 3, -2}, {10, 9, 3, -2}};
constexpr HellSpawn kSpawns23[] = {{10, 79, 3, -1}};
constexpr HellSpawn kSpawns24[] = {{10, 7, 3, -2}, {10, 69, 3, -2}, {10, 37, 3, -2}};
// Type 0 is a real type. An unused type slot in the stage table is marked by -1, so a test for
// zero would drop this stage's only enemy.
constexpr HellSpawn kSpawns25[] = {{10, 0, 3, 7}};
constexpr HellSpawn kSpawns26[] = {{10, 37, 3, -3}, {10, 37, 3, -3}, {10, 37, 3, -3}};
constexpr HellSpawn kSpawns27[] = {{10, 68, 3, -3}, {10, 69, 3, -3}, {10, 70, 3, -3}};
constexpr HellSpawn kSpawns28[] = {{10, 79, 3, -3}, {10, 74, 3, -3}};
constexpr HellSpawn kSpawns29[] = {{10, 73, 3, -3}, {10, 74, 3, -3}};
// Bars can differ from entry to entry within one list, here -1, -2 and twice -3, so it has to be
// read per spawn and not once per stage.
constexpr HellSpawn kSpawns30[] = {{10, 1, 3, -1}, {10, 9, 3, -2}, {10, 71, 3, -3}, {10, 76, 3, -3}};
constexpr HellSpawn kSpawns31[] = {{10, 75, 3, -3}, {10, 76, 3, -3}, {10, 78, 3, -3}};
constexpr HellSpawn kSpawns32[] = {{10, 71, 3, -3}, {10, 72, 3, -3}, {10, 74, 3, -3}};
constexpr HellSpawn kSpawns33[] = {{10, 75, 3, -3}, {10, 77, 3, -3}, {10, 79, 3, -3}};
// A positive bars value and negative ones stand side by side: 4 for type 0, and -4 for the other
// two.
constexpr HellSpawn kSpawns34[] = {{10, 0, 3, 4}, {10, 74, 3, -4}, {10, 79, 3, -4}};
// clang-format on

constexpr struct {
  // Points at one of the constant arrays above, which last as long as the program, so nobody frees
  // it. The row's position is the stage number: a row put in the wrong place gives a stage another
  // stage's enemies.
  const HellSpawn* list;
  // Taken from the array with std::size, so a longer or shorter list needs no change here. The
  // lists have no end marker, which makes this the only bound for a reader.
  int32_t count;
} kSpawnLists[HELL_STAGE_COUNT] = {
    {kSpawns00, static_cast<int32_t>(std::size(kSpawns00))},
    {kSpawns01, static_cast<int32_t>(std::size(kSpawns01))},
    {kSpawns02, static_cast<int32_t>(std::size(kSpawns02))},
    {kSpawns03, static_cast<int32_t>(std::size(kSpawns03))},
    {kSpawns04, static_cast<int32_t>(std::size(kSpawns04))},
    {kSpawns05, static_cast<int32_t>(std::size(kSpawns05))},
    {kSpawns06, static_cast<int32_t>(std::size(kSpawns06))},
    {kSpawns07, static_cast<int32_t>(std::size(kSpawns07))},
    {kSpawns08, static_cast<int32_t>(std::size(kSpawns08))},
    {kSpawns09, static_cast<int32_t>(std::size(kSpawns09))},
    {kSpawns10, static_cast<int32_t>(std::size(kSpawns10))},
    {kSpawns11, static_cast<int32_t>(std::size(kSpawns11))},
    {kSpawns12, static_cast<int32_t>(std::size(kSpawns12))},
    {kSpawns13, static_cast<int32_t>(std::size(kSpawns13))},
    {kSpawns14, static_cast<int32_t>(std::size(kSpawns14))},
    {kSpawns15, static_cast<int32_t>(std::size(kSpawns15))},
    {kSpawns16, static_cast<int32_t>(std::size(kSpawns16))},
    {kSpawns17, static_cast<int32_t>(std::size(kSpawns17))},
    {kSpawns18, static_cast<int32_t>(std::size(kSpawns18))},
    {kSpawns19, static_cast<int32_t>(std::size(kSpawns19))},
    {kSpawns20, static_cast<int32_t>(std::size(kSpawns20))},
    {kSpawns21, static_cast<int32_t>(std::size(kSpawns21))},
    {kSpawns22, static_cast<int32_t>(std::size(kSpawns22))},
    {kSpawns23, static_cast<int32_t>(std::size(kSpawns23))},
    {kSpawns24, static_cast<int32_t>(std::size(kSpawns24))},
    {kSpawns25, static_cast<int32_t>(std::size(kSpawns25))},
    {kSpawns26, static_cast<int32_t>(std::size(kSpawns26))},
    {kSpawns27, static_cast<int32_t>(std::size(kSpawns27))},
    {kSpawns28, static_cast<int32_t>(std::size(kSpawns28))},
    {kSpawns29, static_cast<int32_t>(std::size(kSpawns29))},
    {kSpawns30, static_cast<int32_t>(std::size(kSpawns30))},
    {kSpawns31, static_cast<int32_t>(std::size(kSpawns31))},
    {kSpawns32, static_cast<int32_t>(std::size(kSpawns32))},
    {kSpawns33, static_cast<int32_t>(std::size(kSpawns33))},
    {kSpawns34, static_cast<int32_t>(std::size(kSpawns34))},
};

}  // namespace

// Splits the file's bytes at line feeds and copies each line into its own fixed row of out. A
// blank line keeps its row, so the text after it doesn't move up; lines past
// HELL_DESCRIPTION_LINES are ignored. Null data is fine when size is 0, since the loop then never
// runs.
void Hell_Description_Parse(const uint8_t* data, size_t size,
                            char out[HELL_DESCRIPTION_LINES][HELL_DESCRIPTION_LINE]) {
  // The size is spelled out because out is a pointer here, and sizeof out would give the pointer's
  // size. The zeros end each copied string, empty the rows the file doesn't reach, and wipe text
  // from an earlier load.
  std::memset(out, 0, sizeof(char) * HELL_DESCRIPTION_LINES * HELL_DESCRIPTION_LINE);
  size_t at = 0;
  // Testing at < size means a final line feed doesn't start another line: "a\nb\n" has size 4, at
  // goes 0, 2, 4, and the loop ends after two rows.
  for (int32_t line = 0; line < HELL_DESCRIPTION_LINES && at < size; ++line) {
    // A bytewise search for the line feed is enough, because the second byte of a Shift-JIS
    // character is 0x40 or higher and can't be mistaken for one.
    size_t end = at;
    while (end < size && data[end] != '\n') ++end;
    // The text's end is kept apart from end, which must stay on the line feed so that the next
    // line can be found from it.
    size_t stop = end;
    // Drops the carriage return of a Windows line ending: for "ab\r\n", end is 3 and stop becomes
    // 2. The stop > at test keeps a blank line from looking at the byte before its own start,
    // which at offset 0 would lie outside the data.
    if (stop > at && data[stop - 1] == '\r') --stop;
    // Cut to the record's room without splitting a double-byte character.
    size_t n = 0;
    // A zero byte also ends the line's text, as it would end the string in the row anyway.
    // Whatever follows it up to the line feed is skipped.
    while (at + n < stop && data[at + n] != '\0') {
      // Stepping by whole characters is what keeps the cut from landing between the two bytes of
      // one.
      const size_t width = host::IsSjisLeadByte(data[at + n]) ? 2 : 1;
      // Using >= reserves one byte for the terminator. If a row had 8 bytes and n were 6, a
      // double-byte character would make 8 and be left out, while a single byte would make 7 and
      // fit. The second test drops a lead byte standing last on the line, which would otherwise
      // take the line ending as its other half.
      if (n + width >= HELL_DESCRIPTION_LINE || at + n + width > stop) break;
      n += width;
    }
    // Copies no terminator; the zero fill above supplies it, as n is at most HELL_DESCRIPTION_LINE
    // - 1. For a blank line n is 0 and the row stays empty.
    std::memcpy(out[line], data + at, n);
    // Continues from end, not from the copied length, so the cut-off rest of a long line doesn't
    // spill into the next row. On a last line without a line feed, end equals size and at passes
    // it, which stops the loop.
    at = end + 1;
  }
}

// The files are numbered from 0 like the table, with two digits: stage 7 gives
// Dat\Hell\Stage07.txt and the last stage, 34, gives Stage34.txt.
std::string Hell_Description_Path(int32_t stage) {
  // A two-digit stage needs 21 bytes with the terminator. The range isn't checked here, but even
  // the longest 32-bit number fits in 32.
  char path[32];
  std::snprintf(path, sizeof path, "Dat\\Hell\\Stage%02d.txt", stage);
  return path;
}

// Writes into the shared HellStageTable, whose description lines are empty until this has run. It
// can be run again, since parsing replaces the old text completely.
void Hell_Descriptions_Load() {
  for (int32_t stage = 0; stage < HELL_STAGE_COUNT; ++stage) {
    std::vector<uint8_t> bytes;
    // A file that can't be read is not reported: the buffer is emptied, so parsing sees size 0 and
    // leaves the stage with blank lines. The other stages still load.
    if (!host::ReadWholeFile(Hell_Description_Path(stage), &bytes)) bytes.clear();
    Hell_Description_Parse(bytes.data(), bytes.size(), HellStageTable[stage].description);
  }
}

// Returns a pointer into the shared table, not a copy, so it stays valid and shows descriptions
// loaded later. A stage outside 0 to 34 gives null, which callers have to test for.
const HellStage* Hell_Stage(int32_t stage) {
  if (stage < 0 || stage >= HELL_STAGE_COUNT) return nullptr;
  return &HellStageTable[stage];
}

// Returns the stage's first spawn and puts the number of entries in count, which may be null if
// the caller doesn't want it. A caller that walks the list needs it, however.
const HellSpawn* Hell_Stage_Spawns(int32_t stage, int32_t* count) {
  if (stage < 0 || stage >= HELL_STAGE_COUNT) {
    // Setting the count to 0 along with the null result means a loop bounded by count does nothing
    // for a bad stage number.
    if (count) *count = 0;
    return nullptr;
  }
  if (count) *count = kSpawnLists[stage].count;
  return kSpawnLists[stage].list;
}
