// Slice names.
#include "export/slice_names.h"

#include "export/export_run.h"
#include "intake/names.h"

namespace tamberlo::exporter {

std::string SlicePath(const std::string& folder, const std::string& base, int64_t row,
                      int64_t column, const std::string& extension) {
  return folder + base + "_" + std::to_string(row) + "_" + std::to_string(column) + "." + extension;
}

std::string SliceFileName(const std::string& folder, const std::string& source, int64_t row,
                          int64_t column, const std::string& extension) {
  return SlicePath(folder, intake::GetNamePart(source, intake::kBaseName), row, column, extension);
}

}  // namespace tamberlo::exporter
