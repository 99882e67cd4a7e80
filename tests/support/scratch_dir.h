// A test's own folder: made under $TMPDIR (or /tmp) with a unique name and
// removed with everything in it when the object goes; and what a folder holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::test {

class ScratchDir {
 public:
  // A new folder named prefix + six random characters; ok() tells whether
  // that worked.
  explicit ScratchDir(std::string_view prefix = "tamberlo-test-");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool ok() const { return !path_.empty(); }
  // The folder, without a trailing '/'; empty when it could not be made.
  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

// Every entry of a folder, hidden ones (part files) included, sorted by
// name; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace tamberlo::test
