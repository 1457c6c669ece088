// Reads arbitrary bytes as each of the ten information tables (the first
// byte picks the table); whatever is read must write back and read again to
// the same records, with every text terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adventure/records/info_tables.h"

namespace {

// Takes the table type and its capacity in records, then decodes, encodes and decodes again.
// Records are compared through their encoded bytes, so Rec needs no equality operator.
template <typename Rec>
void RoundTrip(const uint8_t* data, size_t size, int32_t count) {
  std::vector<Rec> records(static_cast<size_t>(count));
  int32_t n = DecodeInfoTable(data, size, records.data(), count);
  // The sign test comes first because a negative n cast to size_t would become huge. The last test
  // requires n whole records to fit in the input, so an empty body must give n = 0.
  if (n < 0 || n > count || static_cast<size_t>(n) * sizeof(Rec) > size) std::abort();
  std::vector<uint8_t> again = EncodeInfoTable(records.data(), n);
  std::vector<Rec> back(static_cast<size_t>(count));
  if (DecodeInfoTable(again.data(), again.size(), back.data(), count) != n) std::abort();
  if (EncodeInfoTable(back.data(), n) != again) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without this return, data[0] would be read out of bounds and size - 1 would wrap around.
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  switch (data[0] % INFO_TABLE_COUNT) {
    case INFO_BGM:
      RoundTrip<BgmInfo>(body, n, BGM_INFO_COUNT);
      break;
    case INFO_SCRIPT:
      RoundTrip<ScriptInfo>(body, n, SCRIPT_INFO_COUNT);
      break;
    case INFO_CG:
      RoundTrip<CgInfo>(body, n, CG_INFO_COUNT);
      break;
    case INFO_VISUAL:
      RoundTrip<VisualInfo>(body, n, VISUAL_INFO_COUNT);
      break;
    case INFO_SCENE:
      RoundTrip<SceneInfoRecord>(body, n, SCENE_INFO_COUNT);
      break;
    // This table has no local record array and skips the round trip; only the loop after the
    // switch checks poses.
    case INFO_STAND:
      DecodeInfoTableInto(INFO_STAND, body, n);
      break;
    case INFO_CHAPTER_FLOW:
      RoundTrip<ChapterFlowInfo>(body, n, CHAPTER_FLOW_COUNT);
      break;
    case INFO_FLOW:
      RoundTrip<FlowInfo>(body, n, FLOW_INFO_COUNT);
      break;
    case INFO_DATABASE:
      RoundTrip<DatabaseEntry>(body, n, DATABASE_ENTRY_COUNT);
      break;
    default:
      RoundTrip<ItemInfo>(body, n, ITEM_INFO_COUNT);
      break;
  }
  for (const StandPose& p : gStandPoses) {
    // The search is bounded by the field's size, so a missing terminator is caught without reading
    // past the array.
    if (std::memchr(p.picture, 0, sizeof p.picture) == nullptr) std::abort();
  }
  return 0;
}
