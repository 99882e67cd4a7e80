// Helpers shared by the kit's own format units (PNM, PCX, PIC, SGI, Photo CD):
// a buffered output file, byte-order loads and stores, and the PCX run-length coder.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "convert/kit_image.h"

namespace tamberlo::kit::own {

inline void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

inline void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

inline uint32_t GetLe16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
inline uint32_t GetBe16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
inline uint32_t GetBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A destination file written through a heap buffer. Any failed write is
// remembered; Finish() flushes, closes and reports whether every byte reached
// the file. Discard() closes and deletes the file.
class OutputFile {
 public:
  static constexpr size_t kBufferSize = size_t{1} << 20;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() {
    if (file_) std::fclose(file_);
  }

  bool Create(const std::string& path) {
    buffer_.reset(new (std::nothrow) uint8_t[kBufferSize]);
    if (!buffer_) return false;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    path_ = path;
    used_ = 0;
    ok_ = true;
    return true;
  }

  // Room for at least n bytes (n <= kBufferSize); write them, then Commit(n).
  uint8_t* Reserve(size_t n) {
    if (kBufferSize - used_ < n) Flush();
    return buffer_.get() + used_;
  }
  void Commit(size_t n) { used_ += n; }

  void Write(const void* data, size_t n) {
    if (n >= kBufferSize / 2) {
      Flush();
      if (ok_ && std::fwrite(data, 1, n, file_) != n) ok_ = false;
      return;
    }
    std::memcpy(Reserve(n), data, n);
    used_ += n;
  }

  bool Finish() {
    Flush();
    if (std::fclose(file_) != 0) ok_ = false;
    file_ = nullptr;
    return ok_;
  }

  bool ok() const { return ok_; }

  void Discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::remove(path_.c_str());
  }

 private:
  void Flush() {
    if (used_ != 0 && ok_ && std::fwrite(buffer_.get(), 1, used_, file_) != used_) ok_ = false;
    used_ = 0;
  }

  std::FILE* file_ = nullptr;
  std::string path_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0;
  bool ok_ = false;
};

// Size of an open file in bytes, or -1.
inline int64_t FileSize(std::FILE* file) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Hands the image on when it already has the wanted form, else converts it
// into scratch; null when the conversion fails. bpp 24 means RGB, 8 grey.
inline const KitImage* AtDepth(const KitImage& image, int bpp, KitImage& scratch) {
  if (image.bpp() == bpp && image.palette_size() == 0) return &image;
  return ConvertDepth(image, scratch, bpp) ? &scratch : nullptr;
}

// PCX run-length encoding of one whole scan line of n bytes. Runs of up to 63
// equal bytes become (0xC0 + count, byte); a single byte below 0xC0 stands
// alone, a single byte from 0xC0 up becomes (0xC1, byte). out must hold 2n
// bytes; returns the number of bytes written.
size_t PcxEncode(const uint8_t* in, size_t n, uint8_t* out);

}  // namespace tamberlo::kit::own
