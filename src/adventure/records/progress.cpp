/*
 * Records and answers how far the player has got, chapter by chapter and scene by scene. Marking
 * writes to two places: gSystemData, which spans playthroughs, and the current gGameContext when
 * one exists. Each query reads just one of them, so the "ever" and "now" answers for the same
 * index can differ. Indices are checked before each access, so a bad one reads as false and marks
 * nothing.
 */
#include "adventure/records/progress.h"

#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"

namespace {

bool InEver(int32_t i, int32_t count) {
  return i >= 0 && i < count;
}
// Also needs a live context, so the "now" queries give false and the "now" marks are skipped while
// gGameContext is null.
bool InNow(int32_t i, int32_t count) {
  return gGameContext && i >= 0 && i < count;
}

}  // namespace

bool ChapterReachedEver(int32_t c) {
  return InEver(c, SD_CHAPTER_COUNT) && gSystemData.chapter_records[c][PROGRESS_EVER_REACHED];
}
bool ChapterReachedNow(int32_t c) {
  return InNow(c, CONTEXT_CHAPTERS) && gGameContext->chapter_records[c][PROGRESS_NOW_ENTERED2];
}
bool ChapterFinished(int32_t c) {
  return InEver(c, SD_CHAPTER_COUNT) && gSystemData.chapter_records[c][PROGRESS_EVER_FINISHED];
}
bool SceneReachedEver(int32_t s) {
  return InEver(s, SD_SCENE_COUNT) && gSystemData.scene_records[s][PROGRESS_EVER_REACHED];
}
bool SceneReachedNow(int32_t s) {
  return InNow(s, CONTEXT_SCENES) && gGameContext->scene_records[s][PROGRESS_NOW_ENTERED2];
}
bool SceneFinished(int32_t s) {
  return InEver(s, SD_SCENE_COUNT) && gSystemData.scene_records[s][PROGRESS_EVER_FINISHED];
}

void MarkChapterReached(int32_t c) {
  // The two halves are tested apart because each record has its own count and the context may be
  // absent; one can be marked without the other.
  if (InEver(c, SD_CHAPTER_COUNT)) {
    gSystemData.chapter_records[c][PROGRESS_EVER_REACHED] = 1;
    gSystemData.chapter_records[c][PROGRESS_EVER_REACHED2] = 1;
  }
  if (InNow(c, CONTEXT_CHAPTERS)) {
    gGameContext->chapter_records[c][PROGRESS_NOW_ENTERED] = 1;
    gGameContext->chapter_records[c][PROGRESS_NOW_ENTERED2] = 1;
  }
}

void MarkSceneReached(int32_t s) {
  if (InEver(s, SD_SCENE_COUNT)) {
    gSystemData.scene_records[s][PROGRESS_EVER_REACHED] = 1;
    gSystemData.scene_records[s][PROGRESS_EVER_REACHED2] = 1;
  }
  if (InNow(s, CONTEXT_SCENES)) {
    gGameContext->scene_records[s][PROGRESS_NOW_ENTERED] = 1;
    gGameContext->scene_records[s][PROGRESS_NOW_ENTERED2] = 1;
  }
}

void MarkChapterFinished(int32_t c) {
  if (InEver(c, SD_CHAPTER_COUNT)) gSystemData.chapter_records[c][PROGRESS_EVER_FINISHED] = 1;
  if (InNow(c, CONTEXT_CHAPTERS)) gGameContext->chapter_records[c][PROGRESS_NOW_LEFT] = 1;
}

void MarkSceneFinished(int32_t s) {
  if (InEver(s, SD_SCENE_COUNT)) gSystemData.scene_records[s][PROGRESS_EVER_FINISHED] = 1;
  if (InNow(s, CONTEXT_SCENES)) gGameContext->scene_records[s][PROGRESS_NOW_LEFT] = 1;
}
