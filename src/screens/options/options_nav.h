// The constant tables of the options page: the rows the keyboard and pad
// move through and the help text of each widget.
#pragma once

#include <cstdint>

constexpr int32_t kOptionsNavRows = 101;
constexpr int32_t kOptionsNavColumns = 7;
// Widget ids of each row, left to right, ended by -1 when shorter.
extern const int16_t OptionsNavTable[kOptionsNavRows][kOptionsNavColumns];

// The row and column of a widget id; false for an id in no row (the return
// button, the ids never built).
bool FindNavCell(int32_t id, int32_t* row, int32_t* column);
// The ids of a row before its -1.
int32_t NavRowLength(int32_t row);

constexpr int32_t kHelpTextCount = 116;
// The help text of a widget id, or null for ids without one (116 and up).
const char* HelpText(int32_t id);

// The names of the 16 speakers that have their own message colour and
// voice switch, in speaker order.
constexpr int32_t kSpeakerNameCount = 16;
extern const char* const SpeakerNames[kSpeakerNameCount];
