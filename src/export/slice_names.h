// Slice names: folder + base name + "_" + row + "_" + column + "." +
// extension, and the base names of one run's sources, decided before any
// slice is written so that no source's slices replace another's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamberlo::exporter {

// The slice file name from a base name already chosen.
std::string SlicePath(const std::string& folder, const std::string& base, int64_t row,
                      int64_t column, const std::string& extension);

// The base name a source's slices take in a run.
struct SliceBase {
  std::string base;   // what its slices are named after
  std::string usual;  // its base name: the file name up to its first "."
  bool Renamed() const { return base != usual; }
};

// The base names of one run's sources, in list order; sources[i] writes
// into the folder folders[i] (folders are compared as given, see
// FolderIdentity). A source keeps its usual base name unless another
// source of the run writes into the same folder under it; then every
// source of that group takes its full stem (the file name without its last
// extension), and where a stem is taken too, the stem with "-2", "-3" ...
// appended, the first that no source of the run takes. For example
// page.1.png, page.2.png and page.png in one folder give page.1, page.2
// and page; shot at 10.22.33.png and shot at 10.41.07.png give those
// stems, not "shot at 10" beside "shot at 10.41.07". A path without a file
// name keeps the empty base (its source fails anyway).
std::vector<SliceBase> PlanSliceBases(const std::vector<std::string>& sources,
                                      const std::vector<std::string>& folders);

// A text that is the same for two folder paths ("" for the current folder)
// exactly when they name the same existing folder: its device and inode,
// or for a folder that cannot be found, its path text.
std::string FolderIdentity(const std::string& folder);

}  // namespace tamberlo::exporter
