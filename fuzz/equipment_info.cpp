// Reads arbitrary bytes as "EquipmentInfo.dat": whatever is read must write
// back to the same bytes and read again to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "screens/menus/equipment_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<EquipmentInfoRecord> records;
  if (!DecodeEquipmentInfo(data, size, &records)) return 0;
  if (records.size() * sizeof(EquipmentInfoRecord) != size) std::abort();
  const std::vector<uint8_t> again = EncodeEquipmentInfo(records);
  if (again.size() != size || (size && std::memcmp(again.data(), data, size) != 0)) std::abort();
  std::vector<EquipmentInfoRecord> back;
  if (!DecodeEquipmentInfo(again.data(), again.size(), &back) || back.size() != records.size()) {
    std::abort();
  }
  if (EncodeEquipmentInfo(back) != again) std::abort();
  return 0;
}
