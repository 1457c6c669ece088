// The transition starters of the script's commands 46-67: each readies the
// scene, registers its effect and closes the message windows unless the
// script keeps them.
#pragma once

#include <cstdint>

class ScreenObject;

// A step of a transition scaled by the effect-speed setting: halved at 1,
// doubled at 3.
int32_t ScaleEffectStep(int32_t n);

// Transition starters (commands 46-67).
void FadeIn(int32_t n);
void FadeOut(int32_t n);
// Kinds 2 and 4 fade in, 3 and 5 out (commands 48, 49, 52, 53).
void FadeTransition(int32_t kind, int32_t n);
void StartTileDissolve(int32_t n, int32_t out);
void StartDiamondTiles(int32_t n);
void DiamondTilesOut(int32_t n);
void CrossFadeVisual(int32_t visual, int32_t n);
void StartScreenDim(int32_t ignored, int32_t draw_flag);
ScreenObject* EndScreenDim();
void StartDiveEffect();
void StartLogoutEffect();
void StartAbortEffect();
