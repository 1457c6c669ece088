// The controls of the AI editor's header and row windows and of its two
// condition dialogs, mapped onto the fields of the records.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "debug/edit_cpu.h"

namespace {

// The tables below address the records by their file offsets: the records
// are laid out as the file holds them.
static_assert(offsetof(CpuParam, shot_heat) == 24 && offsetof(CpuParam, form) == 32);
static_assert(offsetof(CpuMove, gait) == 2 && offsetof(CpuMove, aim) == 3 &&
              offsetof(CpuMove, variable1) == 4 && offsetof(CpuMove, position) == 8 &&
              offsetof(CpuMove, spin_angle) == 12 && offsetof(CpuMove, speed_kind) == 16 &&
              offsetof(CpuMove, speed) == 20 && offsetof(CpuMove, inertia) == 24 &&
              offsetof(CpuMove, rise) == 28 && offsetof(CpuMove, rise_height) == 32 &&
              offsetof(CpuMove, rise_limit) == 36 && offsetof(CpuMove, walk) == 40 &&
              offsetof(CpuMove, variable5) == 44 && offsetof(CpuMove, pre_gap) == 48 &&
              offsetof(CpuMove, move_time) == 50 && offsetof(CpuMove, attack_chance) == 52 &&
              offsetof(CpuMove, end_mask) == 92);
static_assert(offsetof(CpuTrigger, hp_limit) == 4 && offsetof(CpuTrigger, distance) == 8 &&
              offsetof(CpuTrigger, height) == 16 && offsetof(CpuTrigger, own_mask) == 24 &&
              offsetof(CpuTrigger, target_mask) == 28 && offsetof(CpuTrigger, chance) == 32 &&
              offsetof(CpuTrigger, chance_step) == 34);
static_assert(offsetof(CpuAttack, technique) == 2 && offsetof(CpuAttack, cancel) == 4 &&
              offsetof(CpuAttack, time) == 6 && offsetof(CpuAttack, level_correction) == 8 &&
              offsetof(CpuAttack, interrupt_chance) == 10 && offsetof(CpuAttack, trigger) == 12);
static_assert(offsetof(CpuCounter, target) == 2 && offsetof(CpuCounter, priority) == 4 &&
              offsetof(CpuCounter, level) == 5 && offsetof(CpuCounter, chance) == 6 &&
              offsetof(CpuCounter, chance_step) == 8 && offsetof(CpuCounter, delay) == 10 &&
              offsetof(CpuCounter, delay_step) == 12 && offsetof(CpuCounter, attack_kinds) == 14 &&
              offsetof(CpuCounter, directions) == 16 && offsetof(CpuCounter, own_mask) == 20);

// Shared bounds of the signed two- and four-byte fields. Both fit in 16 bits, so a clamped value
// loses nothing when Save writes only its two low bytes.
constexpr int32_t kLo = -9999;
constexpr int32_t kHi = 9999;
// The one-byte priority and level fields: the neighbours' bounds would not
// fit a byte, so they are held to the byte's own range.
constexpr int32_t kByteLo = -128;
constexpr int32_t kByteHi = 127;

// The columns are control, record offset, size in bytes, signedness, lowest and highest value.
// Entering 200 for control 1201 stores 130 in the two bytes at offset 0. Only that row is signed,
// since only its range goes below zero.
constexpr EditIntField kParamFields[] = {
    {1201, 0, 2, 1, -9, 130},  {1226, 2, 2, 0, 0, 9999},  {1203, 4, 2, 0, 0, 9999},
    {1228, 6, 2, 0, 0, 9999},  {1263, 8, 2, 0, 0, 9999},  {1265, 10, 2, 0, 0, 9999},
    {1213, 12, 2, 0, 0, 20},   {1238, 14, 2, 0, 0, 9999}, {1217, 16, 2, 0, 0, 9999},
    {1242, 18, 2, 0, 0, 9999}, {1219, 20, 2, 0, 0, 20},   {1244, 22, 2, 0, 0, 9999},
    {1223, 24, 2, 0, 0, 9999}, {1249, 26, 2, 0, 0, 9999},
};
// "ﾒｶの型": standard and multi-legged; the two "(未定)" are disabled.
constexpr EditRadioGroup kParamRadios[] = {{1033, 4, 32, 1, 0x3}};

// Control numbers are unique only within one form: 1868 is the field at offset 4 here but the one
// at offset 12 in kTriggerFields, so a lookup must be given the right form.
constexpr EditIntField kMoveFields[] = {
    {1868, 4, 4, 1, kLo, kHi},  {1869, 12, 4, 1, kLo, kHi}, {1872, 20, 4, 1, kLo, kHi},
    {1874, 24, 4, 1, kLo, kHi}, {1870, 32, 4, 1, kLo, kHi}, {1871, 36, 4, 1, kLo, kHi},
    {1873, 44, 4, 1, kLo, kHi}, {1875, 48, 2, 1, kLo, kHi}, {1876, 50, 2, 1, kLo, kHi},
    {1877, 52, 2, 1, kLo, kHi},
};
// The columns are first control, number of buttons, record offset, size and a mask of the usable
// buttons. The stored value is the button's place in its group: 3162 writes 1 to offset 3, while
// 3164 is refused because bit 3 of 0x7 is clear.
constexpr EditRadioGroup kMoveRadios[] = {
    {6400, 5, 2, 1, 0xF},   // type; 6404 "(未定)"
    {3161, 4, 3, 1, 0x7},   // target
    {3177, 4, 8, 1, 0x3},   // position processing
    {3185, 4, 16, 1, 0x3},  // speed
    {3201, 4, 28, 1, 0x7},  // rise
    {3193, 4, 40, 1, 0x3},  // movement algorithm
};
// Bits 0-3 and 13 mean something; the rest are "未定".
constexpr EditCheckGroup kMoveChecks[] = {{6500, 16, 0, 2, 0, 0x200F}};

constexpr EditIntField kTriggerFields[] = {
    {1863, 0, 1, 1, kByteLo, kByteHi}, {1864, 1, 1, 1, kByteLo, kByteHi},
    {1865, 4, 4, 1, kLo, kHi},         {1867, 8, 4, 1, kLo, kHi},
    {1868, 12, 4, 1, kLo, kHi},        {1869, 16, 4, 1, kLo, kHi},
    {1870, 20, 4, 1, kLo, kHi},        {1871, 32, 2, 1, kLo, kHi},
    {1873, 34, 2, 1, kLo, kHi},
};

// The record of this form is the 32-bit mask word itself, hence offset 0 in each row. The fifth
// column is the bit of the group's first box: 3227 is place 2 of the group that starts at bit 16,
// so it stands for bit 18, 0x40000.
constexpr EditCheckGroup kStateChecks[] = {
    {3193, 16, 0, 4, 0, 0x0FFF},  // movement states; 3205-3208 "未定"
    {3225, 8, 0, 4, 16, 0x3F},    // attack states; 3231-3232 "未定"
    {3249, 8, 0, 4, 24, 0x3},     // obstacles; 3251-3256 "未定"
};

constexpr EditIntField kAttackFields[] = {
    {1883, 6, 2, 1, kLo, kHi}, {1884, 8, 2, 1, kLo, kHi}, {1874, 10, 2, 1, kLo, kHi}};
constexpr EditRadioGroup kAttackRadios[] = {{1875, 8, 4, 2, 0xF}};  // when to cancel
constexpr EditCheckGroup kAttackChecks[] = {{1037, 8, 0, 1, 0, 0x1}};

constexpr EditIntField kCounterFields[] = {
    {1927, 4, 1, 1, kByteLo, kByteHi}, {1928, 5, 1, 1, kByteLo, kByteHi},
    {1929, 6, 2, 1, kLo, kHi},         {1930, 8, 2, 1, kLo, kHi},
    {1931, 10, 2, 1, kLo, kHi},        {1932, 12, 2, 1, kLo, kHi},
};
constexpr EditRadioGroup kCounterRadios[] = {{1921, 4, 0, 1, 0x7}};  // type; 1924 "未定"
// The nine distance boxes reach bit 8, so their group needs two bytes: 6308 sets 0x100 in the word
// at offset 16.
constexpr EditCheckGroup kCounterChecks[] = {
    {1913, 8, 14, 1, 0, 0x3F},   // attack kinds; 1919-1920 "未定"
    {6300, 9, 16, 2, 0, 0x1FF},  // distances
};

// Takes the count from the array's type, so a table can grow without a second number to keep in
// step.
template <typename T, size_t N>
constexpr int32_t Size(const T (&)[N]) {
  return static_cast<int32_t>(N);
}

// Reads 1 to 4 bytes, low byte first, as an unsigned number; the places beyond `size` stay zero.
// The bytes F7 FF with size 2 give 0xFFF7, and turning that into -9 is left to
// Edit_FormFieldValue.
uint32_t Load(const void* record, int32_t offset, int32_t size) {
  uint8_t bytes[4] = {};
  memcpy(bytes, static_cast<const uint8_t*>(record) + offset, static_cast<size_t>(size));
  return bytes[0] | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// The reverse of Load: it writes the low `size` bytes and drops the rest, so the neighbouring
// fields stay as they are. The value -9 arrives as 0xFFFFFFF7 and is written to a two-byte field
// as F7 FF.
void Save(void* record, int32_t offset, int32_t size, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  memcpy(static_cast<uint8_t*>(record) + offset, bytes, static_cast<size_t>(size));
}

// A group covers consecutive control numbers, so 1033 with four buttons ends at 1036. The first
// match wins, which means the groups of one form must not overlap.
const EditRadioGroup* RadioOf(const EditForm& form, int32_t control) {
  for (int32_t n = 0; n < form.radio_count; ++n) {
    const EditRadioGroup& g = form.radios[n];
    if (control >= g.first && control < g.first + g.count) return &g;
  }
  return nullptr;
}

const EditCheckGroup* CheckOf(const EditForm& form, int32_t control) {
  // A form without check boxes has a null table and a count of zero, so the loop never touches the
  // pointer.
  for (int32_t n = 0; n < form.check_count; ++n) {
    const EditCheckGroup& g = form.checks[n];
    if (control >= g.first && control < g.first + g.count) return &g;
  }
  return nullptr;
}

}  // namespace

const EditForm CpuParamForm = {
    kParamFields, Size(kParamFields), kParamRadios, Size(kParamRadios), nullptr, 0};
const EditForm CpuMoveForm = {kMoveFields,       Size(kMoveFields), kMoveRadios,
                              Size(kMoveRadios), kMoveChecks,       Size(kMoveChecks)};
const EditForm CpuAttackForm = {kAttackFields,       Size(kAttackFields), kAttackRadios,
                                Size(kAttackRadios), kAttackChecks,       Size(kAttackChecks)};
const EditForm CpuCounterForm = {kCounterFields,       Size(kCounterFields), kCounterRadios,
                                 Size(kCounterRadios), kCounterChecks,       Size(kCounterChecks)};
const EditForm CpuTriggerForm = {kTriggerFields, Size(kTriggerFields), nullptr, 0, nullptr, 0};
const EditForm CpuStateForm = {nullptr, 0, nullptr, 0, kStateChecks, Size(kStateChecks)};

void Edit_StoreClampedInt(int32_t value, int32_t min, int32_t max, void* destination,
                          int32_t size) {
  // Save copies from a buffer of four bytes, so other sizes are dropped here. The clamp works on
  // signed numbers and needs min <= max, which each table row has to keep.
  if (!destination || size < 1 || size > 4) return;
  Save(destination, 0, size, static_cast<uint32_t>(std::clamp(value, min, max)));
}

const EditIntField* Edit_FormField(const EditForm& form, int32_t control) {
  for (int32_t n = 0; n < form.field_count; ++n) {
    if (form.fields[n].control == control) return &form.fields[n];
  }
  return nullptr;
}

int32_t Edit_FormFieldValue(const EditIntField& field, const void* record) {
  const uint32_t raw = Load(record, field.offset, field.size);
  // Four bytes already fill the result, so the cast alone brings back the sign.
  if (!field.is_signed || field.size == 4) return static_cast<int32_t>(raw);
  const int32_t bits = field.size * 8;
  const uint32_t sign = 1u << (bits - 1);
  // Flipping the sign bit and subtracting it extends the sign: 0xFFF7 becomes 0x7FF7, and minus
  // 0x8000 that is 0xFFFFFFF7, or -9. A stored 5 becomes 0x8005 and comes back as 5.
  return static_cast<int32_t>((raw ^ sign) - sign);
}

// The result tells whether the control is a field of this form, not whether the value fitted: a
// clamped value also returns 1. On 0 the record is unchanged.
int32_t Edit_FormStore(const EditForm& form, void* record, int32_t control, int32_t value) {
  const EditIntField* field = Edit_FormField(form, control);
  if (!field || !record) return 0;
  Edit_StoreClampedInt(value, field->min, field->max, static_cast<uint8_t*>(record) + field->offset,
                       field->size);
  return 1;
}

// A listed number field is always enabled, and a control the form does not know is not. Box 6513
// tests bit 13 of 0x200F and is enabled; 6504 tests bit 4 and is disabled.
bool Edit_FormEnabled(const EditForm& form, int32_t control) {
  if (const EditRadioGroup* g = RadioOf(form, control))
    return (g->enabled >> (control - g->first)) & 1;
  if (const EditCheckGroup* g = CheckOf(form, control))
    return (g->enabled >> (control - g->first)) & 1;
  return Edit_FormField(form, control) != nullptr;
}

int32_t Edit_FormRadio(const EditForm& form, void* record, int32_t control) {
  const EditRadioGroup* g = RadioOf(form, control);
  if (!g || !record || !Edit_FormEnabled(form, control)) return 0;
  // Only enabled buttons get this far, so a value whose button is disabled cannot be stored by
  // this call.
  Save(record, g->offset, g->size, static_cast<uint32_t>(control - g->first));
  return 1;
}

int32_t Edit_FormCheck(const EditForm& form, void* record, int32_t control, bool checked) {
  const EditCheckGroup* g = CheckOf(form, control);
  if (!g || !record || !Edit_FormEnabled(form, control)) return 0;
  const uint32_t bit = 1u << (g->first_bit + control - g->first);
  // The whole word is read and written back because its other bits belong to other boxes, and in
  // the state word to other groups.
  const uint32_t word = Load(record, g->offset, g->size);
  Save(record, g->offset, g->size, checked ? word | bit : word & ~bit);
  return 1;
}

bool Edit_FormChecked(const EditForm& form, const void* record, int32_t control) {
  if (!record) return false;
  if (const EditRadioGroup* g = RadioOf(form, control)) {
    // The comparison is unsigned, so a stored value outside the group, such as 0xFFFF, matches no
    // button. Disabled buttons are not left out: a record that already holds such a value still
    // shows it.
    return Load(record, g->offset, g->size) == static_cast<uint32_t>(control - g->first);
  }
  if (const EditCheckGroup* g = CheckOf(form, control)) {
    return (Load(record, g->offset, g->size) >> (g->first_bit + control - g->first)) & 1;
  }
  return false;
}
