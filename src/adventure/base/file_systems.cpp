/*
 * Provides storage for the shared archive pointers, which stay null until the start-up sets them.
 */
#include "adventure/base/file_systems.h"

ArchiveFileSystem* gMainFileSystem = nullptr;
ArchiveFileSystem* gVoiceFileSystem = nullptr;
ArchiveFileSystem* gStandFileSystem = nullptr;
ArchiveFileSystem* gFaceFileSystem = nullptr;
ArchiveFileSystem* gChapterFileSystem = nullptr;
ArchiveFileSystem* gThumbnailFileSystem = nullptr;
