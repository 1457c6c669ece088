// The one random generator of the game. Every chance and random pick draws
// from it; the order of draws is behaviour (replays repeat a wave exactly by
// reseeding it), so nothing may call the C library's rand.
#pragma once

#include <cstdint>

// state = state * 214013 + 2531011 (mod 2^32); a draw gives bits 16-30.
void GameSrand(uint32_t seed);
int32_t GameRand();
// minimum + rand % (maximum - minimum + 1)
int32_t GameRandRange(int32_t minimum, int32_t maximum);
uint32_t GameRandState();
