// Small helpers shared by the fuzz harnesses: parameters read from the end of
// the input (so that the front of a seed stays a real image file) and a
// private temporary directory that lives as long as the process.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace fuzz {

// Takes bytes from the end of a block; once the block is used up every
// value is 0.
class TailParams {
 public:
  TailParams(const uint8_t* data, size_t size) : data_(data), end_(size) {}

  uint8_t Byte() { return end_ > 0 ? data_[--end_] : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  bool Bit() { return Byte() & 1; }
  // A value in [lo, hi] (both inclusive; swapped when hi < lo).
  int32_t Range(int32_t lo, int32_t hi) {
    if (hi < lo) std::swap(lo, hi);
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return static_cast<int32_t>(lo + static_cast<int64_t>(U32() % span));
  }
  // Mostly small coordinates, now and then any 32-bit value.
  int32_t Coord(int32_t small) {
    if ((Byte() & 7) == 0) return I32();
    return Range(-2, small > INT32_MAX - 2 ? INT32_MAX : small + 2);
  }
  float Float() {
    uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  size_t Remaining() const { return end_; }

 private:
  const uint8_t* data_;
  size_t end_;
};

// A directory of its own under $TMPDIR (or /tmp), removed at exit.
class PrivateDir {
 public:
  PrivateDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tamberlo-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      pattern = "/tmp/tamberlo-fuzz-XXXXXX";
      if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    }
    path_ = pattern;
  }
  ~PrivateDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  // Empties the directory without removing it.
  void Clear() const {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path_, ec))
      std::filesystem::remove_all(e.path(), ec);
  }

 private:
  std::string path_;
};

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size,
                      off_t extend_to = 0) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  bool ok = true;
  if (extend_to > static_cast<off_t>(size)) ok = ::ftruncate(fd, extend_to) == 0;
  return ::close(fd) == 0 && ok;
}

// Crash on a broken invariant so that the fuzzer reports it.
#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

}  // namespace fuzz
