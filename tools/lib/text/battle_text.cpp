/*
 * Converts five kinds of battle data between their binary files and an editable text. A dump
 * decodes the bytes into a struct and writes its fields with a FieldTextWriter; the matching build
 * takes the same fields in the same order with a FieldTextReader, mostly through one shared Walk
 * function, then encodes the struct. The reader keeps its first fault and yields zeros from then
 * on, so the builds run straight through without checking. Finish, the last step of each build,
 * decides whether the encoded bytes are handed out.
 */
#include "lib/text/battle_text.h"

#include <algorithm>
#include <memory>

#include "battle/bat_voice.h"
#include "battle/cpu_layout.h"
#include "battle/progress_layout.h"
#include "battle/snapshot_layout.h"
#include "battle/waza_layout.h"
#include "lib/text/field_text.h"

namespace {

// Indexed by record number / 4, with the remainder as the variant: record 17 is kind 17 / 4 = 4
// and variant 17 % 4 = 1, "damage_small.1". Twelve kinds of four variants cover the 48 records.
// Dump and build both take their keys from here, so renaming an entry makes older texts
// unreadable.
constexpr const char* kVoiceKinds[12] = {
    "attack", "evade",        "intercept", "super", "damage_small", "damage_large",
    "get_up", "battle_start", "victory",   "ko",    "taunt",        "other"};

// The text's last words: a fault, or the built bytes.
bool Finish(FieldTextReader& in, TextBytes bytes, TextBytes* file, std::string* error) {
  // Turns a left-over line into a fault, so the one ok() test below covers it too. After an
  // earlier fault it does nothing.
  in.ExpectEnd();
  if (!in.ok()) {
    *error = in.error();
    return false;
  }
  // Empty bytes mean that the encoder refused the data. Tested after ok(), because a faulty text
  // can also lead here and its own message names the line.
  if (bytes.empty()) {
    *error = "more records than the file's counts hold";
    return false;
  }
  *file = std::move(bytes);
  return true;
}

// Step is deduced as const when dumping and as mutable when building, so one body serves both
// directions.
template <typename Io, typename Step>
void WalkStepTail(Io& io, Step& step) {
  io.Spare("spare393", step.spare393, 3);
}

}  // namespace

bool DumpWazaText(const TextBytes& file, std::string* text, std::string* error) {
  // Read as the game reads it, as far as it goes; what was dropped is said
  // (the text then builds a file of the records kept).
  WazaFileRead read = ReadWazaFile(file.data(), file.size());
  const std::vector<WazaRecord>& records = read.records;
  // The message is set even though the dump may still succeed; DumpBuildMain then prints it as a
  // warning. With 300 of 1000 bytes used it says 700 bytes were dropped. A negative count is shown
  // as 0.
  if (!read.whole) {
    *error = "damaged from offset " + std::to_string(read.used) + ": kept " +
             std::to_string(records.size()) + " of " + std::to_string(std::max(read.count, 0)) +
             " records, dropped " + std::to_string(file.size() - read.used) + " bytes";
    // With no record kept there is nothing to edit, so this is a failure and *text stays
    // untouched.
    if (records.empty()) {
      *error = "not a technique file, or " + *error;
      return false;
    }
  }
  FieldTextWriter out;
  out.Comment(std::to_string(records.size()) + " records");
  // The warning goes into the text as a '#' line, which the reader skips, so the text still
  // builds.
  if (!read.whole) out.Comment(*error);
  for (const WazaRecord& r : records) {
    out.Begin("technique");
    WalkWazaRecordData(out, r);
    out.Spare("spare107", &r.spare107, 1);
    // Steps follow the record's own fields, and entries follow the step's. The build reads in that
    // order, and End writes no line, so a record ends where the next word differs.
    for (const WazaStep& s : r.steps) {
      out.Begin("step");
      WalkWazaStepData(out, s);
      WalkStepTail(out, s);
      for (const WazaStepEntry& e : s.entries) {
        out.Begin("entry");
        WalkWazaEntry(out, e);
        out.End();
      }
      out.End();
    }
    out.End();
  }
  *text = out.text();
  return true;
}

bool BuildWazaText(std::string_view text, TextBytes* file, std::string* error) {
  FieldTextReader in(text);
  std::vector<WazaRecord> records;
  // Begin returns false without a fault when the next line is another word. That ends the loop,
  // and a line no loop wants is reported by Finish.
  while (in.Begin("technique")) {
    // The reference holds only until the next emplace_back on records, which may move them; each
    // turn takes a new one.
    WazaRecord& r = records.emplace_back();
    WalkWazaRecordData(in, r);
    in.Spare("spare107", &r.spare107, 1);
    while (in.Begin("step")) {
      WazaStep& s = r.steps.emplace_back();
      WalkWazaStepData(in, s);
      WalkStepTail(in, s);
      while (in.Begin("entry")) WalkWazaEntry(in, s.entries.emplace_back());
    }
  }
  // The encoder runs even when the text had a fault; Finish then drops its bytes and leaves *file
  // as it was.
  return Finish(in, EncodeWazaFile(records), file, error);
}

bool DumpCpuText(const TextBytes& file, std::string* text, std::string* error) {
  CpuData data;
  int32_t stale = 0;
  // Repeats that differ are no failure: stale counts them, and the dump succeeds with a message.
  if (!DecodeCpuFile(file.data(), file.size(), &data, &stale)) {
    *error = "not an enemy AI file, or damaged";
    return false;
  }
  // Read as the game reads it; the text then builds both copies alike.
  if (stale > 0) {
    *error = std::to_string(stale) +
             " count word(s) differ from their repeats; the repeated ones were read";
  }
  FieldTextWriter out;
  // The one param record comes first, followed by all moves, combos and counters. The build
  // accepts only this order.
  out.Begin("param");
  WalkCpuParam(out, data.param);
  out.Spare("header_spare", data.header_spare, 2);
  out.End();
  for (const CpuMove& m : data.moves) {
    out.Begin("move");
    WalkCpuMove(out, m);
    out.End();
  }
  for (const CpuCombo& c : data.combos) {
    out.Begin("combo");
    out.U8("flag", c.flag);
    out.Spare("spare1", &c.spare1, 1);
    for (const CpuAttack& a : c.attacks) {
      out.Begin("attack");
      WalkCpuAttack(out, a);
      out.End();
    }
    out.End();
  }
  for (const CpuCounter& c : data.counters) {
    out.Begin("counter");
    WalkCpuCounter(out, c);
    out.End();
  }
  *text = out.text();
  return true;
}

bool BuildCpuText(std::string_view text, TextBytes* file, std::string* error) {
  FieldTextReader in(text);
  CpuData data;
  // When Begin has already reported a fault of its own, this message is ignored. The reads below
  // then take no lines and set zeros.
  if (!in.Begin("param")) in.Fail("the text starts with \"param\"");
  WalkCpuParam(in, data.param);
  in.Spare("header_spare", data.header_spare, 2);
  while (in.Begin("move")) WalkCpuMove(in, data.moves.emplace_back());
  // Each group has its own loop, passed once: a "move" line after the first combo matches no loop
  // any more and ends as an "unexpected" fault.
  while (in.Begin("combo")) {
    CpuCombo& c = data.combos.emplace_back();
    in.U8("flag", c.flag);
    in.Spare("spare1", &c.spare1, 1);
    while (in.Begin("attack")) WalkCpuAttack(in, c.attacks.emplace_back());
  }
  while (in.Begin("counter")) WalkCpuCounter(in, data.counters.emplace_back());
  return Finish(in, EncodeCpuFile(data), file, error);
}

bool DumpBatVoiceText(const TextBytes& file, std::string* text, std::string* error) {
  BatVoiceTable table;
  if (!DecodeBatVoiceTable(file.data(), file.size(), &table)) {
    *error = "not a battle voice table (48 records of 32 bytes)";
    return false;
  }
  FieldTextWriter out;
  out.Comment("kind.variant \"wave under Se\\Voice\"");
  // No Begin lines here: each record is a single line whose key is its kind and variant.
  for (int32_t n = 0; n < BATVOICE_RECORDS; ++n) {
    const std::string name = std::string(kVoiceKinds[n / 4]) + "." + std::to_string(n % 4);
    out.Text(name.c_str(), table.names[n], BATVOICE_RECORD_SIZE);
  }
  *text = out.text();
  return true;
}

bool BuildBatVoiceText(std::string_view text, TextBytes* file, std::string* error) {
  FieldTextReader in(text);
  BatVoiceTable table;
  // All 48 lines must be present and in record order, an unused name as an empty literal "". Text
  // zeroes a whole record before reading, so even after a fault no name is left unset.
  for (int32_t n = 0; n < BATVOICE_RECORDS; ++n) {
    const std::string name = std::string(kVoiceKinds[n / 4]) + "." + std::to_string(n % 4);
    in.Text(name.c_str(), table.names[n], BATVOICE_RECORD_SIZE);
  }
  return Finish(in, EncodeBatVoiceTable(table), file, error);
}

bool DumpProgressText(const TextBytes& file, std::string* text, std::string* error) {
  auto block = std::make_unique<PlayerProgress>();
  if (!DecodePlayerProgress(file.data(), file.size(), block.get())) {
    *error = "not a progress block of 10,548 bytes, or damaged";
    return false;
  }
  FieldTextWriter out;
  WalkPlayerProgress(out, *block);
  *text = out.text();
  return true;
}

bool BuildProgressText(std::string_view text, TextBytes* file, std::string* error) {
  FieldTextReader in(text);
  auto block = std::make_unique<PlayerProgress>();
  WalkPlayerProgress(in, *block);
  TextBytes bytes(PLAYER_PROGRESS_SIZE);
  // Tested only when the walk succeeded, since a faulty read leaves zeros rather than the text's
  // values. 9 passes and 10 is refused.
  if (in.ok() && (block->current_loadout < 0 || block->current_loadout >= WAZA_LOADOUTS)) {
    in.Fail("current_loadout is 0-9");
  }
  // The encoder writes into a buffer already sized for the block. Its refusal is passed to Finish
  // as an empty vector.
  if (!EncodePlayerProgress(block.get(), bytes.data())) bytes.clear();
  return Finish(in, std::move(bytes), file, error);
}

bool DumpSnapshotText(const TextBytes& file, std::string* text, std::string* error) {
  auto block = std::make_unique<BattleSnapshot>();
  if (!DecodeBattleSnapshot(file.data(), file.size(), block.get())) {
    *error = "not a battle snapshot of 48,844 bytes";
    return false;
  }
  FieldTextWriter out;
  WalkBattleSnapshot(out, *block);
  *text = out.text();
  return true;
}

bool BuildSnapshotText(std::string_view text, TextBytes* file, std::string* error) {
  FieldTextReader in(text);
  auto block = std::make_unique<BattleSnapshot>();
  WalkBattleSnapshot(in, *block);
  TextBytes bytes(BATTLE_SNAPSHOT_SIZE);
  // As in the progress build, a refusal becomes empty bytes, and a fault in the text takes
  // precedence over it in Finish.
  if (!EncodeBattleSnapshot(*block, bytes.data())) bytes.clear();
  return Finish(in, std::move(bytes), file, error);
}
