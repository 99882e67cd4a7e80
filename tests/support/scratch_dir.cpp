// A test's own folder, removed with everything in it.
#include "support/scratch_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tamberlo::test {

ScratchDir::ScratchDir(std::string_view prefix) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp replaces the trailing XXXXXX in pattern's own buffer; on failure path_ stays empty, so
  // ok() is false and the destructor removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::File(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With ec set, an unreadable folder yields no entries instead of throwing; sorting then makes
  // the order independent of the iterator's.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tamberlo::test
