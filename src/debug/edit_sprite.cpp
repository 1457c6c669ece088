// The step entry dialog "スプライト情報(SPR_BRAIN)": one entry of a step,
// with a cancel that puts the entry back as it was.
#include <cstdio>
#include <cstring>

#include "battle/bat_voice.h"
#include "debug/edit.h"
#include "debug/edit_form.h"
#include "debug/edit_internal.h"
#include "stage/effect.h"
#include "stage/se.h"
#include "stage/sprite.h"

namespace {

using host::DialogHandle;

// Ids of the controls handled one by one, because the form tables cover just number fields, radio
// groups and runs of check boxes. The same ids appear in the template, in Fill and in the handler
// of Edit_RunSprBrain, so a changed number here moves all three together.
enum : int32_t {
  kActions = 1300,
  kDrawMode = 1051,
  kSePlay = 1052,
  kSeStop = 1053,
  kSeLoop = 1047,
  kVoiceKind = 1055,
  kVoiceVariant = 1056,
  kZoom = 1601,
  kBoxFirst = 6600,
};

// Each row gives control, byte offset, width, signed read, minimum and maximum. The offsets are
// plain numbers, so a change to the layout of WazaStepEntry must be carried over here by hand.
// Typing 150 into control 1149, for example, stores 100 in the byte at offset 30.
constexpr EditField kEntryFields[] = {
    {1151, 0, 2, false, -999, 9999}, {1160, 2, 2, false, -999, 9999},
    {1162, 6, 2, true, -9999, 9999}, {1148, 10, 1, false, 0, 99},
    {1192, 16, 1, true, -128, 127},  {1158, 20, 2, false, 0, 9999},
    {1149, 30, 1, false, 0, 100},
};
// Eight radios share the byte at offset 9 and store their position: 5803 writes 0 + (5803 - 5800)
// = 3.
constexpr EditRadios kEntryRadios[] = {{5800, 8, 9, 0}};
// Eight check boxes own the bits of the byte at offset 8: 5505 switches bit 5, mask 0x20.
constexpr EditChecks kEntryChecks[] = {{5500, 8, 8, 1}};
constexpr EditForm kEntryForm{kEntryFields, kEntryRadios, kEntryChecks};

// The attack-box check boxes and the sprite box each stands for.
struct BoxCheck {
  // Must match the id in the template; the click handler finds the row by it.
  int32_t control;
  const char* label;
  // Bit number within hit_box_mask, not a mask: 10 means 1u << 10, or 0x400.
  int32_t bit;
};
// The bits don't follow the order of the controls, so an EditChecks run, which derives the bit
// from the id, can't describe them. Each digit stands in a literal of its own because a hex escape
// takes in every hex digit after it: \x69 directly followed by 1 would be read as one longer
// escape.
constexpr BoxCheck kBoxes[] = {
    // "下段1" "下段2" "中段1" "中段2"
    {6600,
     "\x89\xba\x92\x69"
     "1",
     1},
    {6601,
     "\x89\xba\x92\x69"
     "2",
     10},
    {6602,
     "\x92\x86\x92\x69"
     "1",
     2},
    {6603,
     "\x92\x86\x92\x69"
     "2",
     11},
    // "中段3" "中段4" "中段5" "上段1-1"
    {6604,
     "\x92\x86\x92\x69"
     "3",
     16},
    {6605,
     "\x92\x86\x92\x69"
     "4",
     17},
    {6606,
     "\x92\x86\x92\x69"
     "5",
     18},
    {6607,
     "\x8f\xe3\x92\x69"
     "1-1",
     4},
    // "上段1-2" "上段2" "上段3" "火器1"
    {6608,
     "\x8f\xe3\x92\x69"
     "1-2",
     12},
    {6609,
     "\x8f\xe3\x92\x69"
     "2",
     19},
    {6610,
     "\x8f\xe3\x92\x69"
     "3",
     20},
    {6611,
     "\x89\xce\x8a\xed"
     "1",
     5},
    // "火器2" "火器3" "火器4"
    {6612,
     "\x89\xce\x8a\xed"
     "2",
     6},
    {6613,
     "\x89\xce\x8a\xed"
     "3",
     7},
    {6614,
     "\x89\xce\x8a\xed"
     "4",
     8},
};

// The position in this table is the value stored in draw_mode, with no offset for an empty row.
// Inserting or reordering names would change the meaning of existing entries.
const char* const kDrawModes[] = {
    // "ノーマル" "左右反転" "上下反転" "半透明" "１００％加算"
    "\x83\x6d\x81\x5b\x83\x7d\x83\x8b", "\x8d\xb6\x89\x45\x94\xbd\x93\x5d",
    "\x8f\xe3\x89\xba\x94\xbd\x93\x5d", "\x94\xbc\x93\xa7\x96\xbe",
    "\x82\x50\x82\x4f\x82\x4f\x81\x93\x89\xc1\x8e\x5a",
    // "　５０％加算" "　２５％加算" "１００％減算" "　５０％減算" "　２５％減算"
    "\x81\x40\x82\x54\x82\x4f\x81\x93\x89\xc1\x8e\x5a",
    "\x81\x40\x82\x51\x82\x54\x81\x93\x89\xc1\x8e\x5a",
    "\x82\x50\x82\x4f\x82\x4f\x81\x93\x8c\xb8\x8e\x5a",
    "\x81\x40\x82\x54\x82\x4f\x81\x93\x8c\xb8\x8e\x5a",
    "\x81\x40\x82\x51\x82\x54\x81\x93\x8c\xb8\x8e\x5a",
    // "タイルパターン" "アルファブレンド" "加算アルファ" "塗りつぶし" "フェード"
    "\x83\x5e\x83\x43\x83\x8b\x83\x70\x83\x5e\x81\x5b\x83\x93",
    "\x83\x41\x83\x8b\x83\x74\x83\x40\x83\x75\x83\x8c\x83\x93\x83\x68",
    "\x89\xc1\x8e\x5a\x83\x41\x83\x8b\x83\x74\x83\x40", "\x93\x68\x82\xe8\x82\xc2\x82\xd4\x82\xb5",
    "\x83\x74\x83\x46\x81\x5b\x83\x68"};

// Builds the layout afresh on each call. Control ids have to agree with the form tables and
// kBoxes, since filling and storing both find controls by id; group captions use id 0 as nothing
// looks them up.
host::DialogTemplate EntryTemplate() {
  using namespace host;
  // "スプライト情報(SPR_BRAIN)"
  DialogTemplate t{DLG_SPR_BRAIN,
                   "\x83\x58\x83\x76\x83\x89\x83\x43\x83\x67\x8f\xee\x95\xf1(SPR_BRAIN)",
                   -1,
                   -1,
                   {}};
  auto& c = t.controls;
  c.push_back({1151, DLG_EDIT, "WAIT"});
  c.push_back({1160, DLG_EDIT, ""});
  // "ﾀﾞｯｼｭ時"
  c.push_back({1162, DLG_EDIT, "\xc0\xde\xaf\xbc\xad\x8e\x9e"});
  // "方向修正"
  c.push_back({1148, DLG_EDIT, "\x95\xfb\x8c\xfc\x8f\x43\x90\xb3"});
  c.push_back({kActions, DLG_LIST, "", 23, DLG_NEW_LINE});
  // "各ﾌﾗｸﾞ"
  c.push_back({0, DLG_GROUP, "\x8a\x65\xcc\xd7\xb8\xde"});
  // The dialog's own captions; bits 0 and 4 ("影", "高さ1/2しない影") are
  // the sprite's loop mode in battle (WAZA_ENTRY_LOOP, WAZA_ENTRY_LOOP_MODE2).
  // "影"
  static const char* const kFlags[] = {"\x89\x65",
                                       // "地面にめりこむ"
                                       "\x92\x6e\x96\xca\x82\xc9\x82\xdf\x82\xe8\x82\xb1\x82\xde",
                                       // "弾発射位置ﾛｯｸ"
                                       "\x92\x65\x94\xad\x8e\xcb\x88\xca\x92\x75\xdb\xaf\xb8",
                                       // "弾発射"
                                       "\x92\x65\x94\xad\x8e\xcb",
                                       // "高さ1/2しない影"
                                       "\x8d\x82\x82\xb3\x31/2\x82\xb5\x82\xc8\x82\xa2\x89\x65",
                                       // "どこにいてもHIT"
                                       "\x82\xc7\x82\xb1\x82\xc9\x82\xa2\x82\xc4\x82\xe0HIT",
                                       // "未定"
                                       "\x96\xa2\x92\xe8",
                                       // "未定"
                                       "\x96\xa2\x92\xe8"};
  // The caption's index is also its bit in the byte at offset 8, through kEntryChecks. In the
  // fifth caption the digit 1 is written as \x31, because a plain 1 would be swallowed by the hex
  // escape before it.
  for (int32_t i = 0; i < 8; ++i) c.push_back({5500 + i, DLG_CHECK, kFlags[i]});
  // "ｱﾆﾒﾀｲﾌﾟ"
  c.push_back({0, DLG_GROUP, "\xb1\xc6\xd2\xc0\xb2\xcc\xdf"});
  static const char* const kTimings[] = {
      // "指定ｳｪｲﾄに詰める" "指定％増減させる" "指定ｳｪｲﾄ間ﾙｰﾌﾟ" "地面に着地するまで"
      "\x8e\x77\x92\xe8\xb3\xaa\xb2\xc4\x82\xc9\x8b\x6c\x82\xdf\x82\xe9",
      "\x8e\x77\x92\xe8\x81\x93\x91\x9d\x8c\xb8\x82\xb3\x82\xb9\x82\xe9",
      "\x8e\x77\x92\xe8\xb3\xaa\xb2\xc4\x8a\xd4\xd9\xb0\xcc\xdf",
      "\x92\x6e\x96\xca\x82\xc9\x92\x85\x92\x6e\x82\xb7\x82\xe9\x82\xdc\x82\xc5",
      // "弾を撃ち終わるまで" "(未定)" "(未定)" "(未定)"
      "\x92\x65\x82\xf0\x8c\x82\x82\xbf\x8f\x49\x82\xed\x82\xe9\x82\xdc\x82\xc5",
      "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)", "(\x96\xa2\x92\xe8)"};
  // All eight radios carry 5800, the id of the first one, as their common group value.
  for (int32_t i = 0; i < 8; ++i) c.push_back({5800 + i, DLG_RADIO, kTimings[i], 5800});
  // "攻撃判定"
  c.push_back({0, DLG_GROUP, "\x8d\x55\x8c\x82\x94\xbb\x92\xe8"});
  for (const BoxCheck& box : kBoxes) c.push_back({box.control, DLG_CHECK, box.label});
  // "未定"
  c.push_back({6615, DLG_CHECK, "\x96\xa2\x92\xe8"});
  // "装甲効果率"
  c.push_back({1192, DLG_EDIT, "\x91\x95\x8d\x62\x8c\xf8\x89\xca\x97\xa6", 0, DLG_NEW_LINE});
  // "ｱﾄﾘﾋﾞｭｰﾄ"
  c.push_back({kDrawMode, DLG_COMBO, "\xb1\xc4\xd8\xcb\xde\xad\xb0\xc4", 0, DLG_NEW_LINE});
  // "値"
  c.push_back({1158, DLG_EDIT, "\x92\x6c"});
  // "効果音 再生"
  c.push_back({kSePlay, DLG_COMBO, "\x8c\xf8\x89\xca\x89\xb9 \x8d\xc4\x90\xb6", 0, DLG_NEW_LINE});
  // "ﾙｰﾌﾟ"
  c.push_back({kSeLoop, DLG_CHECK, "\xd9\xb0\xcc\xdf"});
  // "停止"
  c.push_back({kSeStop, DLG_COMBO, "\x92\xe2\x8e\x7e", 0, DLG_NEW_LINE});
  // "ボイス 種類"
  c.push_back(
      {kVoiceKind, DLG_COMBO, "\x83\x7b\x83\x43\x83\x58 \x8e\xed\x97\xde", 0, DLG_NEW_LINE});
  // "指定"
  c.push_back({kVoiceVariant, DLG_COMBO, "\x8e\x77\x92\xe8"});
  // "発生確率"
  c.push_back({1149, DLG_EDIT, "\x94\xad\x90\xb6\x8a\x6d\x97\xa6"});
  // "拡大縮小"
  c.push_back({kZoom, DLG_BUTTON, "\x8a\x67\x91\xe5\x8f\x6b\x8f\xac", 0, DLG_NEW_LINE});
  c.push_back({DLG_ID_OK, DLG_BUTTON, "OK"});
  // "ｷｬﾝｾﾙ"
  c.push_back({DLG_ID_CANCEL, DLG_BUTTON, "\xb7\xac\xdd\xbe\xd9"});
  return t;
}

// Runs on the dialog's init message. The entry isn't const in effect: filling the number fields
// sends change commands back to the handler, which writes the clamped values into it. The lists
// must receive their rows before a row can be selected.
void Fill(DialogHandle dialog, WazaStepEntry* entry) {
  Edit_FormFill(kEntryForm, dialog, reinterpret_cast<uint8_t*>(entry));
  // "【変更しない】"
  host::DialogListAdd(dialog, kActions, "\x81\x79\x95\xcf\x8d\x58\x82\xb5\x82\xc8\x82\xa2\x81\x7a");
  for (int32_t n = 0; n < ANIM_SEQUENCE_COUNT; ++n)
    host::DialogListAdd(dialog, kActions, Edit_ActionRow(n));
  // Row 0 is the "no change" row and stands for -1, so animation n sits at row n + 1.
  host::DialogListSelect(dialog, kActions, entry->animation + 1);
  // The list is 23 rows high, so a selection up to 22 rows below the first visible one still
  // shows. From the top of the list, animation 40 is row 41, and the list scrolls to 41 - 11 = 30,
  // which puts it near the middle.
  Edit_ScrollTo(dialog, kActions, entry->animation + 1, 22, 11);
  for (const BoxCheck& box : kBoxes) {
    host::DialogSetCheck(dialog, box.control, ((entry->hit_box_mask >> box.bit) & 1) != 0);
  }
  for (const char* mode : kDrawModes) host::DialogListAdd(dialog, kDrawMode, mode);
  host::DialogListSelect(dialog, kDrawMode, entry->draw_mode);
  Edit_FillSeCombo(dialog, kSePlay);
  // The sound and voice drop-downs share the convention of the action list: row 0 means -1, none
  // chosen.
  host::DialogListSelect(dialog, kSePlay, entry->se + 1);
  Edit_FillSeCombo(dialog, kSeStop);
  host::DialogListSelect(dialog, kSeStop, entry->se_stop + 1);
  host::DialogSetCheck(dialog, kSeLoop, entry->se_loop != 0);
  Edit_FillVoiceKindCombo(dialog, kVoiceKind);
  host::DialogListSelect(dialog, kVoiceKind, entry->voice_kind + 1);
  Edit_FillVoiceVariantCombo(dialog, kVoiceVariant);
  host::DialogListSelect(dialog, kVoiceVariant, entry->voice_variant + 1);
}

// Stores the chosen row as the animation and, in bullet mode, moves the effect reference from the
// old animation to the new one. Each move goes into the journal so that a cancel can reverse it.
void ActionChosen(DialogHandle dialog, WazaStepEntry* entry, EditJournal* journal) {
  const int32_t row = host::DialogListSelection(dialog, kActions);
  // A negative row means no selection; the entry keeps its animation.
  if (row < 0) return;
  // Read before the field is overwritten, since the old number is needed for the comparison and
  // for giving back its reference.
  const int16_t previous = entry->animation;
  entry->animation = static_cast<int16_t>(row - 1);
  // Bullets play effect animations: their images follow the entry.
  if (EditMode != EDIT_MODE_TAMA || entry->animation == previous) return;
  // The new reference is taken before the old one is given back. Going from 5 to 9 journals +1 for
  // 9, then -1 for 5. An animation of -1 has no images, so that half is skipped.
  if (entry->animation >= 0) {
    EFT_Spr_Add(entry->animation);
    journal->push_back({EDIT_RES_EFT, entry->animation, +1});
  }
  if (previous >= 0) {
    EFT_Spr_Del(previous);
    journal->push_back({EDIT_RES_EFT, previous, -1});
  }
}

}  // namespace

// Formats one list row: number, step count after P, total duration after F, then the name. With no
// sprite set, or a number outside the sequences, both counts stay 0 and the row is still produced.
std::string Edit_ActionRow(int32_t animation) {
  int32_t frames = 0, time = 0;
  if (const SpriteSet* set = SPR_Set_Get(EditSpriteSet);
      set && animation >= 0 && animation < ANIM_SEQUENCE_COUNT) {
    for (const AnimStep& step : set->sequences[static_cast<size_t>(animation)]) {
      ++frames;
      // A step lasts one more than its stored time, so steps with times 3 and 0 add up to 4 + 1 =
      // 5.
      time += step.time + 1;
    }
  }
  // The name table has its own bound, separate from the number of sequences; numbers past it get
  // an empty name.
  const char* name = animation >= 0 && animation < EDIT_ACTION_COUNT ? ActionNames[animation] : "";
  char row[EDIT_ACTION_NAME_SIZE + 64];
  std::snprintf(row, sizeof row, "%03d  (P:%02d)  (F:%03d)  %s", animation, frames, time, name);
  return row;
}

// Walks the journal backwards and does the opposite of each note. For +1 on 9 followed by -1 on 5,
// it takes 5 again first and then gives back 9.
void Edit_UndoJournal(const EditJournal& journal) {
  for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
    if (it->kind == EDIT_RES_SE) {
      if (it->delta > 0) {
        SE_Release(it->id);
      } else {
        SE_Load(it->id);
      }
    } else if (it->delta > 0) {
      EFT_Spr_Del(it->id);
    } else {
      EFT_Spr_Add(it->id);
    }
  }
}

// Runs the dialog directly on the caller's entry, so edits land in it while the dialog is open.
// Returns 1 when closed with OK, and 0 for a null entry or any other way of closing, after the
// entry and the references have been put back.
int32_t Edit_RunSprBrain(WazaStepEntry* entry) {
  if (!entry) return 0;
  // The copy is taken before the fields are filled (and so clamped): a
  // cancel brings back the entry exactly as it was.
  const WazaStepEntry saved = *entry;
  // Collects the reference moves of this run alone; it is replayed only when the edits are
  // dropped.
  EditJournal journal;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(entry);
  const int32_t code =
      host::DialogRunModal(EntryTemplate(), [&](DialogHandle h, const host::DialogEvent& e) {
        // Filling triggers change commands that come back into this same handler, and these are
        // stored by the form branch below.
        if (e.message == host::DLG_MSG_INIT) {
          Fill(h, entry);
          return;
        }
        if (e.message != host::DLG_MSG_COMMAND) return;
        const int32_t id = e.control;
        // The table-driven controls go first; what remains is told apart by notification, list
        // selections and then clicks.
        if (Edit_FormCommand(kEntryForm, h, e, bytes)) return;
        if (e.notify == host::DLG_SELCHANGE) {
          switch (id) {
            case kActions:
              ActionChosen(h, entry, &journal);
              break;
            case kDrawMode:
              entry->draw_mode = static_cast<int16_t>(host::DialogListSelection(h, kDrawMode));
              break;
            case kSePlay:
              Edit_SeComboChanged(h, kSePlay, bytes + offsetof(WazaStepEntry, se), &journal);
              break;
            case kSeStop:
              Edit_SeComboChanged(h, kSeStop, bytes + offsetof(WazaStepEntry, se_stop), &journal);
              break;
            case kVoiceKind:
              // Row 0 gives -1, the reverse of the + 1 in Fill.
              entry->voice_kind = static_cast<int8_t>(host::DialogListSelection(h, kVoiceKind) - 1);
              break;
            case kVoiceVariant:
              entry->voice_variant =
                  static_cast<int8_t>(host::DialogListSelection(h, kVoiceVariant) - 1);
              // A preview needs both a kind and a variant, so nothing plays while either is -1.
              if (entry->voice_variant >= 0 && entry->voice_kind >= 0) {
                BatVoice_Preview(EditMeka, entry->voice_kind, entry->voice_variant);
              }
              break;
            default:
              break;
          }
          return;
        }
        if (e.notify != host::DLG_CLICKED) return;
        if (id == kSeLoop) {
          entry->se_loop = host::DialogGetCheck(h, kSeLoop) ? 1 : 0;
        } else if (id == kZoom) {
          // The nested dialog works on the scale bytes inside this entry, so cancelling here also
          // undoes what was changed there.
          Edit_RunBlockDialog(DLG_ZOOM, bytes + offsetof(WazaStepEntry, scale));
        } else if (id == host::DLG_ID_OK || id == host::DLG_ID_CANCEL) {
          host::DialogEnd(h, id);
        } else {
          // An id that isn't in the table falls through without effect. Only the one bit changes,
          // so mask bits that have no check box keep their values.
          for (const BoxCheck& box : kBoxes) {
            if (box.control != id) continue;
            const uint32_t bit = 1u << box.bit;
            entry->hit_box_mask = host::DialogGetCheck(h, id) ? entry->hit_box_mask | bit
                                                              : entry->hit_box_mask & ~bit;
          }
        }
      });
  // With OK the journal is simply dropped: the references it lists now belong to the values left
  // in the entry.
  if (code == host::DLG_ID_OK) return 1;
  *entry = saved;
  // Restoring the bytes doesn't move any references, so they are reversed separately. The journal
  // holds its own ids and doesn't depend on what the entry contains.
  Edit_UndoJournal(journal);
  return 0;
}
