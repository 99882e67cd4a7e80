// A container written the way slices are: to a part file in its folder,
// renamed to its name once complete, never over a folder, a read-only file
// or one of the files it is made from.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "convert/status.h"

namespace tamberlo::pack {

// Writes the whole container at the part path it is given.
using WriteContainerFile = std::function<Status(const std::string& part)>;

// Runs write on a part file beside path and renames it to path when write
// succeeds; removes the part file otherwise. sources are the files the
// container is made from: it never replaces one of them.
Status WriteContainer(const std::string& path, const std::vector<std::string>& sources,
                      const WriteContainerFile& write);

}  // namespace tamberlo::pack
