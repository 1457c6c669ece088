/*
 * Builds the list of removable media by walking two mount bases, then adds one folder taken from
 * the settings. A folder counts as media when its device number differs from its parent's, tested
 * at the first level and, where that one is not a mount, at the second. The configured folder
 * comes last and skips the mount test, so an ordinary folder can stand in for a disc.
 */
#include "host/common/removable_drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "host/settings.h"

namespace host {

namespace {

constexpr char kDataKey[] = "Software\\VORN\\ZI_V01\\Data";

std::vector<std::string> SubFolders(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // stat follows links, so a link to a folder counts; an entry that cannot be examined is left
    // out.
    if (::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
  }
  ::closedir(d);
  // readdir promises no order; sorting keeps the drive list repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// A folder on another device than its parent is a mount point.
bool IsMountPoint(const std::string& dir, const std::string& parent) {
  struct stat a, b;
  return ::stat(dir.c_str(), &a) == 0 && ::stat(parent.c_str(), &b) == 0 && a.st_dev != b.st_dev;
}

// Media mount as /media/LABEL or, per user, /media/USER/LABEL.
void ScanBase(const std::string& base, std::vector<RemovableDrive>* out) {
  for (const std::string& first : SubFolders(base)) {
    std::string dir = base + "/" + first;
    if (IsMountPoint(dir, base)) {
      out->push_back({dir + "/", first});
      // A mounted medium is not searched further, so its own folders are not tested.
      continue;
    }
    for (const std::string& second : SubFolders(dir)) {
      std::string inner = dir + "/" + second;
      if (IsMountPoint(inner, dir)) out->push_back({inner + "/", second});
    }
  }
}

}  // namespace

std::vector<RemovableDrive> ScanRemovableDrives() {
  std::vector<RemovableDrive> drives;
  ScanBase("/media", &drives);
  ScanBase("/run/media", &drives);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (SettingsRead(kDataKey, "DiscFolder", &type, &data) && type == SETTING_STRING) {
    // Takes the text up to the first zero byte, or all of it when there is none.
    std::string folder(data.begin(), std::find(data.begin(), data.end(), 0));
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // "/mnt/disc1/" gives label "disc1" and root "/mnt/disc1/"; "/" alone leaves an empty label
    // and adds nothing.
    size_t cut = folder.find_last_of("/\\");
    std::string label = cut == std::string::npos ? folder : folder.substr(cut + 1);
    if (!label.empty()) drives.push_back({folder + "/", label});
  }
  return drives;
}

}  // namespace host
