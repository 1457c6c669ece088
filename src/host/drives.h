// Removable media that may carry the game's data discs: their mount points
// and volume labels.
#pragma once

#include <string>
#include <vector>

namespace host {

struct RemovableDrive {
  std::string root;   // a path ending in a separator, usable as a game path prefix
  std::string label;  // the volume label (the mount point's folder name)
};

// The mounted removable media (folders under /media and /run/media that are
// mount points), then the folder named by the setting "DiscFolder" of the
// "Data" key when there is one. Empty when there are none.
std::vector<RemovableDrive> ListRemovableDrives();

}  // namespace host
