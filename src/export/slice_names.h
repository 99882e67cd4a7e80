// Slice names: folder + base name + "_" + row + "_" + column + "." +
// extension.
#pragma once

#include <cstdint>
#include <string>

namespace tamberlo::exporter {

// The slice file name from a base name already chosen.
std::string SlicePath(const std::string& folder, const std::string& base, int64_t row,
                      int64_t column, const std::string& extension);

}  // namespace tamberlo::exporter
