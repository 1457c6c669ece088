/*
 * Builds the six global file systems and fills them from a fixed table, looking for each name
 * locally first and then on a labelled disc. Table order sets both the mounting order and the
 * priority within a file system. Mounting stops at the first name that cannot be found, and
 * releasing nulls the globals so that the whole sequence can be run again.
 */
#include "adventure/run/adv_archives.h"

#include "adventure/base/file_systems.h"
#include "adventure/records/record_text.h"
#include "host/drives.h"
#include "host/message_box.h"
#include "platform/formats/archive.h"
#include "platform/shell/util.h"

namespace {

// Holds the address of the global pointer, not its value, because the table is set up before
// MountArchives creates the objects. A null address ends the table.
struct MountRow {
  ArchiveFileSystem** fs;
  const char* name;
};

// Within a file system the first mounted name wins, so "Update" and "Orbe"
// override what follows them.
const MountRow kMountTable[] = {
    {&gVoiceFileSystem, "Update"},   {&gVoiceFileSystem, "Voice1"},
    {&gVoiceFileSystem, "Voice2"},   {&gStandFileSystem, "Stand"},
    {&gFaceFileSystem, "Face"},      {&gChapterFileSystem, "Chapter"},
    {&gThumbnailFileSystem, "Orbe"}, {&gThumbnailFileSystem, "Thumbnail"},
    {&gMainFileSystem, "Orbe"},      {&gMainFileSystem, "Update"},
    {&gMainFileSystem, "Bgm"},       {&gMainFileSystem, "Movie"},
    {&gMainFileSystem, "Bmp_adv"},   {&gMainFileSystem, "Script"},
    {&gMainFileSystem, "Font"},      {&gMainFileSystem, "Visual"},
    {&gMainFileSystem, "Table"},     {&gMainFileSystem, "Se"},
    {&gMainFileSystem, "Se_Adv"},    {nullptr, nullptr},
};

const char* const kDiscLabels[] = {"ZAVODA", "TV2"};

// The archive is tried first and the plain folder only if it does not mount. An empty prefix makes
// the path relative to the working directory.
bool MountFrom(ArchiveFileSystem* fs, const std::string& prefix, const char* name) {
  std::string base = prefix + name;
  return fs->MountPac(base + ".pac") || fs->AddDirectory(base);
}

}  // namespace

// The label comparison ignores case and the first matching drive wins; root is left unchanged when
// none matches.
int32_t FindCdDriveByLabel(std::string* root, const char* label) {
  for (const host::RemovableDrive& d : host::ListRemovableDrives()) {
    if (TextEqualsIgnoreCase(d.label.c_str(), label)) {
      *root = d.root;
      return 1;
    }
  }
  return 0;
}

int32_t MountArchives() {
  // Releases the file systems of an earlier call, whose pointers would otherwise be overwritten
  // and leaked.
  FreeArchives();
  gMainFileSystem = new ArchiveFileSystem();
  gVoiceFileSystem = new ArchiveFileSystem();
  gStandFileSystem = new ArchiveFileSystem();
  gFaceFileSystem = new ArchiveFileSystem();
  gChapterFileSystem = new ArchiveFileSystem();
  gThumbnailFileSystem = new ArchiveFileSystem();
  for (const MountRow* row = kMountTable; row->fs; ++row) {
    ArchiveFileSystem* fs = *row->fs;
    if (MountFrom(fs, "", row->name)) continue;
    bool mounted = false;
    for (const char* label : kDiscLabels) {
      std::string root;
      if (FindCdDriveByLabel(&root, label)) {
        mounted = MountFrom(fs, root, row->name);
        // The first label found in a drive settles the search, whether or not the name mounts from
        // it; the second label is looked up only when no drive carries the first.
        break;
      }
    }
    if (!mounted) {
      // "%sが見つかりません。TARVO VEKKEのGAME DISCを入れて起動して下さい"
      std::string text = std::string(row->name) +
                         "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42"
                         "TARVO VEKKE\x82\xccGAME DISC\x82\xf0\x93\xfc\x82\xea\x82\xc4\x8bN"
                         "\x93\xae\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2";
      host::ShowMessageBox(text, "TARVO VEKKE");
      // The file systems created so far stay allocated, partly filled, until FreeArchives or
      // another MountArchives call.
      return 0;
    }
  }
  return 1;
}

void FreeArchives() {
  for (ArchiveFileSystem** fs : {&gMainFileSystem, &gVoiceFileSystem, &gStandFileSystem,
                                 &gFaceFileSystem, &gChapterFileSystem, &gThumbnailFileSystem}) {
    // Deleting a null pointer does nothing, so this also works before the first mount or twice in
    // a row.
    delete *fs;
    *fs = nullptr;
  }
}
