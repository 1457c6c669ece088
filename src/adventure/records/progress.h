// Chapter and scene progress, kept twice: in the settings block for every
// playthrough and in the game context for this one. The two records use
// different words: the settings block marks a chapter (scene) reached in
// words 0 and 1 and finished in word 2; the context marks it entered in
// words 5 and 6 and left in word 7. Everything that reads or writes progress
// goes through the words named here.
#pragma once

#include <cstdint>

constexpr int32_t PROGRESS_EVER_REACHED = 0;  // and word 1, set together
constexpr int32_t PROGRESS_EVER_REACHED2 = 1;
constexpr int32_t PROGRESS_EVER_FINISHED = 2;
constexpr int32_t PROGRESS_NOW_ENTERED = 5;  // and word 6, set together
constexpr int32_t PROGRESS_NOW_ENTERED2 = 6;
constexpr int32_t PROGRESS_NOW_LEFT = 7;

// False for an index outside the records.
bool ChapterReachedEver(int32_t chapter);
bool ChapterReachedNow(int32_t chapter);
bool ChapterFinished(int32_t chapter);
bool SceneReachedEver(int32_t scene);
bool SceneReachedNow(int32_t scene);
bool SceneFinished(int32_t scene);

// The map chapter (scene) becomes reached in both records.
void MarkChapterReached(int32_t chapter);
void MarkSceneReached(int32_t scene);
// Finished in the settings block, left in the context.
void MarkChapterFinished(int32_t chapter);
void MarkSceneFinished(int32_t scene);
