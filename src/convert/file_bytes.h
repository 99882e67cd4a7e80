// A source file read whole into memory, for the codecs that decode from a
// block of bytes (WebP, HEIF): its first bytes for the open step's signature
// check, then all of it, refused when the file is larger than a bound.
#pragma once

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "convert/own_formats.h"

namespace tamberlo::kit {

// Up to n first bytes of path (fewer when the file is shorter).
inline std::vector<uint8_t> FirstBytes(const std::string& path, size_t n) {
  std::vector<uint8_t> bytes(n);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  bytes.resize(std::fread(bytes.data(), 1, n, file));
  std::fclose(file);
  return bytes;
}

// The whole file into bytes; false when it cannot be read, is not a regular
// file or is larger than max_bytes (nothing is allocated then).
inline bool WholeFile(const std::string& path, uint64_t max_bytes, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  const int64_t size = own::FileSize(file);
  bool ok = size > 0 && static_cast<uint64_t>(size) <= max_bytes;
  if (ok) {
    try {
      bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  ok = ok && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace tamberlo::kit
