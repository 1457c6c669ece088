/*
 * A linear congruential generator whose whole state is one 32-bit word, so seeding it with a value
 * from GameRandState resumes the sequence exactly there.
 */
#include "platform/shell/random.h"

namespace {
uint32_t g_state = 1;
}

void GameSrand(uint32_t seed) {
  g_state = seed;
}

int32_t GameRand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int32_t>((g_state >> 16) & 0x7FFF);
}

int32_t GameRandRange(int32_t minimum, int32_t maximum) {
  // Widened first, as the span of the full 32-bit range would overflow.
  int64_t span = static_cast<int64_t>(maximum) - minimum + 1;
  if (span <= 0) return minimum;
  return static_cast<int32_t>(minimum + GameRand() % span);
}

uint32_t GameRandState() {
  return g_state;
}
