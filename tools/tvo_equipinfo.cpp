// tvo-equipinfo: "EquipmentInfo.dat", the equipment screen's descriptions.
//   tvo-equipinfo dump FILE
//   tvo-equipinfo build TEXT -o FILE
// The text form is in tools/README.md; dump then build gives back the same
// bytes for any file the game reads.
#include <string>
#include <string_view>
#include <vector>

#include "lib/text/dump_build.h"
#include "lib/text/field_text.h"
#include "screens/menus/equipment_info.h"

namespace {

bool Dump(const std::vector<uint8_t>& file, std::string* text, std::string* error) {
  std::vector<EquipmentInfoRecord> records;
  if (!DecodeEquipmentInfo(file.data(), file.size(), &records)) {
    *error = "not up to 85 whole records of 240 bytes";
    return false;
  }
  FieldTextWriter out;
  out.Comment("records 0-63: weapon groups; 64-84: parts");
  for (const EquipmentInfoRecord& r : records) {
    out.Begin("record");
    out.Text("text", r.text, sizeof r.text);
    out.End();
  }
  *text = out.text();
  return true;
}

bool Build(std::string_view text, std::vector<uint8_t>* file, std::string* error) {
  FieldTextReader in(text);
  std::vector<EquipmentInfoRecord> records;
  while (in.ok() && in.Begin("record")) {
    if (records.size() == EQUIP_INFO_RECORDS) {
      in.Fail("more than 85 records");
      break;
    }
    records.emplace_back();
    in.Text("text", records.back().text, sizeof records.back().text);
  }
  in.ExpectEnd();
  if (!in.ok()) {
    *error = in.error();
    return false;
  }
  *file = EncodeEquipmentInfo(records);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return DumpBuildMain(argc, argv, {"tvo-equipinfo", "FILE", Dump, Build});
}
