/*
 * Makes the process's private temporary folder with mkdtemp, under $TMPDIR or else /tmp, and
 * deletes its files and the folder in the destructor. The process-wide instance is a
 * function-local static, so it is made on the first path request and destroyed at normal exit.
 */
#include "intake/temp_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tamberlo::intake {

namespace {

std::string MakeUnder(const std::string& base, std::string_view prefix) {
  if (base.empty()) return {};
  std::string pattern = base;
  if (pattern.back() != '/') pattern += '/';
  pattern.append(prefix);
  pattern += "XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) return {};  // mkdtemp makes it 0700
  return std::string(buf.data());
}

}  // namespace

TempDir::TempDir(std::string_view prefix) {
  const char* env = std::getenv("TMPDIR");
  // /tmp is tried when TMPDIR is unset or empty, or when making the folder there fails.
  if (env != nullptr && *env != '\0') path_ = MakeUnder(env, prefix);
  if (path_.empty()) path_ = MakeUnder("/tmp", prefix);
  // The owner pid keeps a forked child, which inherits this object, from deleting the parent's
  // folder when it exits.
  owner_pid_ = static_cast<long>(getpid());
}

TempDir::~TempDir() {
  if (path_.empty() || static_cast<long>(getpid()) != owner_pid_) return;
  if (DIR* dir = opendir(path_.c_str())) {
    std::vector<std::string> names;
    // Names are gathered first and unlinked only after the directory stream is closed.
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) unlink((path_ + "/" + name).c_str());
  }
  rmdir(path_.c_str());
}

std::string TempDir::File(std::string_view name) const {
  if (path_.empty()) return {};
  return path_ + "/" + std::string(name);
}

TempDir& TempDir::Process() {
  // Initialised once even when called from several threads at once, and destroyed at normal
  // program exit.
  static TempDir dir;
  return dir;
}

std::string ConversionSourcePath() { return TempDir::Process().File(kConversionSourceName); }
std::string SliceTempPath() { return TempDir::Process().File(kSliceTempName); }

}  // namespace tamberlo::intake
