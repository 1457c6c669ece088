// tvo-ranking: the ranking file "Save\Ranking.dat" (ten records of seven
// little-endian s32, 280 bytes).
//   tvo-ranking dump Ranking.dat
//   tvo-ranking build TEXT -o Ranking.dat
// The text form is in tools/README.md; dump then build gives back the same
// bytes.
#include "lib/text/dump_build.h"
#include "lib/text/field_text.h"
#include "screens/menus/ranking_layout.h"
#include "screens/menus/ranking_screen.h"

namespace {

bool Dump(const std::vector<uint8_t>& file, std::string* text, std::string* error) {
  // The game reads shorter files too, but only a whole one comes back
  // byte for byte.
  if (file.size() != RANKING_FILE_SIZE) {
    *error = "not a ranking file of 280 bytes";
    return false;
  }
  RankingRecord records[RANKING_ENTRIES];
  Ranking_Decode(file.data(), file.size(), records);
  FieldTextWriter out;
  for (const RankingRecord& r : records) {
    out.Begin("entry");
    WalkRankingRecord(out, r);
    out.End();
  }
  *text = out.text();
  return true;
}

bool Build(std::string_view text, std::vector<uint8_t>* file, std::string* error) {
  FieldTextReader in(text);
  RankingRecord records[RANKING_ENTRIES] = {};
  for (RankingRecord& r : records) {
    if (!in.Begin("entry")) {
      in.Fail("ten entry records");
      break;
    }
    WalkRankingRecord(in, r);
  }
  in.ExpectEnd();
  if (!in.ok()) {
    *error = in.error();
    return false;
  }
  file->assign(RANKING_FILE_SIZE, 0);
  Ranking_Encode(records, file->data());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return DumpBuildMain(argc, argv, {"tvo-ranking", "Ranking.dat", Dump, Build});
}
