/*
 * Converts the description file to and from an array of fixed-size records by plain block copies;
 * neither direction checks or adds the NUL that ends a text, so a reader must see to that.
 */
#include "screens/menus/equipment_info.h"

#include <algorithm>
#include <cstring>

bool DecodeEquipmentInfo(const uint8_t* bytes, size_t size, std::vector<EquipmentInfoRecord>* out) {
  out->clear();
  if (size % EQUIP_INFO_RECORD_SIZE != 0 || size / EQUIP_INFO_RECORD_SIZE > EQUIP_INFO_RECORDS) {
    return false;
  }
  out->resize(size / EQUIP_INFO_RECORD_SIZE);
  for (size_t i = 0; i < out->size(); ++i) {
    std::memcpy((*out)[i].text, bytes + i * EQUIP_INFO_RECORD_SIZE, EQUIP_INFO_RECORD_SIZE);
  }
  return true;
}

std::vector<uint8_t> EncodeEquipmentInfo(const std::vector<EquipmentInfoRecord>& records) {
  // Records past the limit are dropped without a sign to the caller.
  const size_t n = std::min<size_t>(records.size(), EQUIP_INFO_RECORDS);
  std::vector<uint8_t> bytes(n * EQUIP_INFO_RECORD_SIZE);
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(bytes.data() + i * EQUIP_INFO_RECORD_SIZE, records[i].text, EQUIP_INFO_RECORD_SIZE);
  }
  return bytes;
}
