// The process's private temporary folder: made on first use (mode 0700, a
// unique name under $TMPDIR or /tmp) and removed with everything in it when
// the process ends. It holds the conversion source file and the slice temp
// file under their fixed names.
#pragma once

#include <string>
#include <string_view>

namespace tamberlo::intake {

inline constexpr const char* kConversionSourceName = "切图转换到BMP.bmp";
inline constexpr const char* kSliceTempName = "临地切图BMP.bmp";

class TempDir {
 public:
  // Makes a new folder named prefix + six random characters; ok() tells
  // whether that worked.
  explicit TempDir(std::string_view prefix = "tamberlo-");
  // Removes the folder and the files in it (only in the process that made it).
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool ok() const { return !path_.empty(); }
  // The folder, without a trailing '/'; empty when it could not be made.
  const std::string& path() const { return path_; }
  // path() + "/" + name; empty when the folder could not be made.
  std::string File(std::string_view name) const;

  // The process-wide folder, made on first call (thread-safe) and removed at
  // exit.
  static TempDir& Process();

 private:
  std::string path_;
  long owner_pid_ = 0;
};

// The fixed temporary files in the process's folder ("" when it is missing).
std::string ConversionSourcePath();
std::string SliceTempPath();

}  // namespace tamberlo::intake
