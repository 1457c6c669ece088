// The six archive file systems of the adventure side; the start-up mounts
// the data archives into them.
#pragma once

class ArchiveFileSystem;

extern ArchiveFileSystem* gMainFileSystem;
extern ArchiveFileSystem* gVoiceFileSystem;
extern ArchiveFileSystem* gStandFileSystem;
extern ArchiveFileSystem* gFaceFileSystem;
extern ArchiveFileSystem* gChapterFileSystem;
extern ArchiveFileSystem* gThumbnailFileSystem;
