// The fields of a ranking record in the file's order, walked by the game's
// reader and writer (platform/field_io.h) and by the tool's text form.
#pragma once

#include "platform/formats/field_io.h"
#include "screens/menus/ranking_screen.h"

template <typename Io, typename R>
void WalkRankingRecord(Io& io, R& r) {
  io.S32("score", r.score);
  io.S32("year", r.year);
  io.S32("month", r.month);
  io.S32("day", r.day);
  io.S32("hour", r.hour);
  io.S32("minute", r.minute);
  io.S32("second", r.second);
}
