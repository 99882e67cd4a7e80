// A test's own folder: made under $TMPDIR (or /tmp) with a unique name and
// removed with everything in it when the object goes.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace tamberlo::test
