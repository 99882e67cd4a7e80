// Test helpers: file fingerprints, a folder's names, and test names made
// of any text.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace hostile {

// FNV-1a over the whole content, with the size, mode and modification time:
// any change to a file shows up here (for other entries: kind and mode).
struct Fingerprint {
  uint64_t hash = 0;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  uint32_t mode = 0;
  bool exists = false;
  friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

inline Fingerprint FingerprintOf(const std::string& path) {
  Fingerprint f;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return f;
  f.exists = true;
  f.mode = st.st_mode;
  if (!S_ISREG(st.st_mode)) return f;
  f.size = static_cast<uint64_t>(st.st_size);
  f.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : tamberlo::test::ReadBytes(path)) h = (h ^ b) * 1099511628211ull;
  f.hash = h;
  return f;
}

// The names in a folder (not recursive), sorted.
inline std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A test name made of letters, digits and underscores.
inline std::string TestName(const std::string& text) {
  std::string name;
  for (unsigned char c : text) name += std::isalnum(c) ? static_cast<char>(c) : '_';
  return name.empty() ? std::string("empty") : name;
}

}  // namespace hostile
