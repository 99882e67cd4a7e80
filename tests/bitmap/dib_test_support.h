// Helpers for the bitmap object's tests: BMP byte images built field by
// field, random images, and pixel dumps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bitmap/dib.h"

namespace dibtest {

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
inline uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

inline int Stride(int bits, int width) { return ((bits * width + 31) >> 3) & ~3; }

// A BMP file image with a 40-byte header (or a 12-byte core header): file
// header, information header, the table bytes as given, the pixel bytes.
struct BmpFields {
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 24;
  uint16_t planes = 1;
  uint32_t colours_used = 0;
  uint32_t compression = 0;
  uint32_t header_size = 40;
  std::vector<uint8_t> table;   // stored as given (4 bytes per entry, 3 for a core header)
  std::vector<uint8_t> pixels;  // stored as given
  int64_t pixel_offset = -1;    // default: right after the table
  int64_t file_size = -1;       // default: the real length
};

inline std::vector<uint8_t> MakeBmp(const BmpFields& s) {
  const bool core = s.header_size == 12;
  const size_t header = core ? 12 : 40;
  const size_t head = 14 + header;
  std::vector<uint8_t> b(head + s.table.size(), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 14, s.header_size);
  if (core) {
    Put16(b, 18, uint32_t(s.width));
    Put16(b, 20, uint32_t(s.height));
    Put16(b, 22, s.planes);
    Put16(b, 24, s.bits);
  } else {
    Put32(b, 18, uint32_t(s.width));
    Put32(b, 22, uint32_t(s.height));
    Put16(b, 26, s.planes);
    Put16(b, 28, s.bits);
    Put32(b, 30, s.compression);
    Put32(b, 46, s.colours_used);
  }
  std::copy(s.table.begin(), s.table.end(), b.begin() + head);
  Put32(b, 10, uint32_t(s.pixel_offset >= 0 ? s.pixel_offset : int64_t(b.size())));
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  // A core-header file shorter than 54 bytes is padded: the loader needs 54.
  if (b.size() < 54) b.resize(54, 0);
  Put32(b, 2, uint32_t(s.file_size >= 0 ? s.file_size : int64_t(b.size())));
  return b;
}

// Default-size table of random entries; with `duplicates` some entries repeat
// earlier ones, so index -> colour -> nearest index is not the identity.
inline std::vector<uint8_t> RandomTable(int entries, std::mt19937& rng, bool duplicates) {
  std::vector<uint8_t> t(4 * entries);
  for (int k = 0; k < entries; ++k) {
    if (duplicates && k > 0 && rng() % 4 == 0) {
      std::memcpy(&t[4 * k], &t[4 * (rng() % k)], 4);
    } else {
      t[4 * k] = uint8_t(rng());
      t[4 * k + 1] = uint8_t(rng());
      t[4 * k + 2] = uint8_t(rng());
      t[4 * k + 3] = uint8_t(rng());  // the reserved byte is carried, never read
    }
  }
  return t;
}

// An image whose every stored byte is random: pixels, row padding, the fourth
// byte of 32-bit pixels, bit 15 of 16-bit words and the colour table.
inline std::vector<uint8_t> RandomBmp(int bits, int width, int height, uint32_t seed,
                                      bool duplicate_entries = true) {
  std::mt19937 rng(seed);
  BmpFields s;
  s.width = width;
  s.height = height;
  s.bits = uint16_t(bits);
  if (bits <= 8) s.table = RandomTable(1 << bits, rng, duplicate_entries);
  s.pixels.resize(size_t(Stride(bits, width)) * height);
  for (auto& p : s.pixels) p = uint8_t(rng());
  return MakeBmp(s);
}

inline bool LoadRandom(tamberlo::DIB& d, int bits, int width, int height, uint32_t seed,
                       bool duplicate_entries = true) {
  return d.LoadData(RandomBmp(bits, width, height, seed, duplicate_entries));
}

// Every pixel's colour, row by row.
inline std::vector<uint32_t> Pixels(tamberlo::DIB& d) {
  std::vector<uint32_t> out;
  const int w = d.GetWidth(), h = d.GetHeight();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(d.GetPixel(x, y));
  return out;
}

inline const int kDepths[] = {1, 4, 8, 16, 24, 32};

inline std::string DepthName(const testing::TestParamInfo<int>& info) {
  return "Bits" + std::to_string(info.param);
}

}  // namespace dibtest
