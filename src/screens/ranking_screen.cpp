/*
 * Runs PENDING() and hands back null, so no ranking is registered.
 */
#include "screens/ranking_screen.h"

#include "platform/pending.h"

RankingScreen* NewRankingScreen() {
  PENDING();
  return nullptr;
}
