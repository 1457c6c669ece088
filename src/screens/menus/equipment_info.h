// "EquipmentInfo.dat", the equipment screen's descriptions: records of 240
// bytes and no header, weapon group g (technique ids 3g..3g + 2) in record
// g for g = 0..63, part j (id 192 + j) in record 64 + j for j = 0..20. Each
// holds a Shift-JIS text ending in a NUL within the record; a file may hold
// fewer records, and the missing ones count as empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t EQUIP_INFO_RECORD_SIZE = 240;
constexpr int32_t EQUIP_INFO_RECORDS = 85;
constexpr int32_t EQUIP_INFO_PART_BASE = 64;

struct EquipmentInfoRecord {
  char text[EQUIP_INFO_RECORD_SIZE];
};
static_assert(sizeof(EquipmentInfoRecord) == EQUIP_INFO_RECORD_SIZE);

// The records of a file, as stored. False (out emptied) for a size that is
// not a whole number of records, or more than 85 records.
bool DecodeEquipmentInfo(const uint8_t* bytes, size_t size, std::vector<EquipmentInfoRecord>* out);
// The file of these records (at most 85 are written).
std::vector<uint8_t> EncodeEquipmentInfo(const std::vector<EquipmentInfoRecord>& records);
