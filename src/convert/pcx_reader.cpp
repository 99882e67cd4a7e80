// PCX input: one plane of 8-bit palette indexes with the 256-colour palette
// at the end of the file; three 8-bit planes (red, green, blue); one plane
// of 1, 2 or 4-bit indexes, or 2 to 4 planes of 1 bit (each plane one bit of
// the index, the first plane the lowest), with the 16-colour palette of the
// header; one plane of 1 bit without it is black and white.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "convert/own_formats.h"
#include "convert/reader.h"

namespace tamberlo::kit {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 768;
constexpr int64_t kPaletteBlock = 896;  // header + palette

// The encoded data block, read through a small buffer so that decoding can
// never run past its end.
class DataBlock {
 public:
  DataBlock(std::FILE* file, uint64_t size) : file_(file), remaining_(size) {}

  bool Next(uint8_t& byte) {
    if (pos_ == end_ && !Refill()) return false;
    byte = buffer_[pos_++];
    return true;
  }

 private:
  bool Refill() {
    if (remaining_ == 0) return false;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(remaining_, sizeof buffer_));
    if (std::fread(buffer_, 1, want, file_) != want) {
      remaining_ = 0;  // the file is shorter than it said: the data end here
      return false;
    }
    remaining_ -= want;
    pos_ = 0;
    end_ = want;
    return true;
  }

  std::FILE* file_;
  uint64_t remaining_;
  size_t pos_ = 0, end_ = 0;
  uint8_t buffer_[1 << 16];
};

// Decodes one line of out.size() bytes, continuing where the previous line
// stopped. The part of a run that would overflow the line is dropped. False
// when the data end before the line is complete.
bool DecodeLine(DataBlock& in, std::vector<uint8_t>& out) {
  const size_t length = out.size();
  size_t produced = 0;
  while (produced < length) {
    uint8_t b;
    if (!in.Next(b)) return false;
    if (b < 0xC0) {
      out[produced++] = b;
      continue;
    }
    const size_t n = std::min<size_t>(b & 0x3F, length - produced);
    uint8_t v;
    if (!in.Next(v)) return false;
    std::memset(out.data() + produced, v, n);
    produced += n;
  }
  return true;
}

class PcxReader final : public Reader {
 public:
  ~PcxReader() override { Reset(); }

  bool DoOpen(const std::string& path, KitImage* target) override {
    Reset();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    uint8_t h[kHeaderSize];
    if (std::fread(h, 1, sizeof h, file_) != sizeof h || h[0] != 10) return Fail();
    const uint32_t x_min = own::GetLe16(h + 4), y_min = own::GetLe16(h + 6);
    const uint32_t x_max = own::GetLe16(h + 8), y_max = own::GetLe16(h + 10);
    // The bounds are inclusive: equal ones give one column or row.
    if (x_max < x_min || y_max < y_min) {
      Refuse(StatusCode::kCorrupt, "damaged PCX header: the picture has no pixels");
      return Fail();
    }
    width_ = static_cast<int32_t>(x_max - x_min + 1);
    height_ = static_cast<int32_t>(y_max - y_min + 1);
    planes_ = h[65];
    bits_ = h[3];
    const bool packed = planes_ == 1 && (bits_ == 1 || bits_ == 2 || bits_ == 4);
    const bool planar = bits_ == 1 && planes_ >= 2 && planes_ <= 4;
    if (!(bits_ == 8 && (planes_ == 1 || planes_ == 3)) && !packed && !planar) {
      Refuse(StatusCode::kUnsupported,
             std::to_string(planes_) + " plane(s) of " + std::to_string(bits_) +
                 " bits: PCX is supported with 1, 2, 4 or 8 bits in one plane, 1 bit in 2 to 4 "
                 "planes and 8 bits in 3");
      return Fail();
    }
    rgb_ = bits_ == 8 && planes_ == 3;
    // The header's 16-colour palette (1 bit in one plane: black and white).
    header_colours_ = bits_ == 8 ? 0 : 1 << (bits_ * planes_);
    for (int i = 0; i < 16; ++i) header_palette_[i] = {h[16 + 3 * i], h[17 + 3 * i], h[18 + 3 * i]};
    if (header_colours_ == 2 && planes_ == 1) {
      header_palette_[0] = {0, 0, 0};
      header_palette_[1] = {255, 255, 255};
    }
    bytes_per_line_ = own::GetLe16(h + 66);
    if (uint64_t{bytes_per_line_} * 8 < uint64_t(width_) * bits_) {  // also catches 0
      Refuse(StatusCode::kCorrupt, "damaged PCX header: lines shorter than the picture is wide");
      return Fail();
    }
    target_ = target;
    return true;
  }

  bool DoDecode() override {
    const bool ok = file_ && target_ && DecodeImage();
    if (!ok && refusal().ok()) Refuse(StatusCode::kCorrupt, "truncated PCX: the file ends early");
    Reset();
    return ok;
  }

  void Reset() override {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    target_ = nullptr;
  }

 private:
  bool Fail() {
    Reset();
    return false;
  }

  bool DecodeImage() {
    const int64_t file_size = own::FileSize(file_);
    const bool end_palette = !rgb_ && header_colours_ == 0;
    const int64_t data_size =
        file_size - (end_palette ? kPaletteBlock : static_cast<int64_t>(kHeaderSize));
    if (file_size < 0 || data_size <= 0) return false;

    const uint64_t line_length = uint64_t{bytes_per_line_} * planes_;
    // Every two data bytes yield at most 63 image bytes: data too short for
    // the whole picture are refused before anything is allocated.
    if (line_length * static_cast<uint64_t>(height_) * 2 > static_cast<uint64_t>(data_size) * 63) {
      return false;
    }
    std::vector<uint8_t> line;
    try {
      line.resize(static_cast<size_t>(line_length));
    } catch (const std::bad_alloc&) {
      return false;
    }
    const int colours = rgb_ ? 0 : header_colours_ != 0 ? header_colours_ : 256;
    if (!target_->Allocate(width_, height_, rgb_ ? 24 : 8, colours)) {
      return Refuse(PictureTooLarge(static_cast<uint64_t>(width_), static_cast<uint64_t>(height_),
                                    rgb_ ? 3 : 1));
    }

    std::copy(header_palette_, header_palette_ + header_colours_, target_->palette);
    if (end_palette) {
      uint8_t palette[kPaletteSize];
      if (std::fseek(file_, static_cast<long>(file_size - static_cast<int64_t>(kPaletteSize)),
                     SEEK_SET) != 0 ||
          std::fread(palette, 1, sizeof palette, file_) != sizeof palette) {
        return false;
      }
      for (int i = 0; i < 256; ++i) {
        target_->palette[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
      }
    }
    if (std::fseek(file_, static_cast<long>(kHeaderSize), SEEK_SET) != 0) return false;

    // Heap, not stack: the block carries a 64 KiB read buffer.
    auto data = std::make_unique<DataBlock>(file_, static_cast<uint64_t>(data_size));
    const size_t width = static_cast<size_t>(width_);
    for (int32_t y = 0; y < height_; ++y) {
      if (!DecodeLine(*data, line)) return false;
      uint8_t* row = target_->row(y);
      if (end_palette) {
        std::memcpy(row, line.data(), width);
        continue;
      }
      if (!rgb_) {
        UnpackIndexes(line.data(), row, width);
        continue;
      }
      const uint8_t* red = line.data();
      const uint8_t* green = red + bytes_per_line_;
      const uint8_t* blue = green + bytes_per_line_;
      for (size_t x = 0; x < width; ++x, row += 3) {
        row[0] = red[x];
        row[1] = green[x];
        row[2] = blue[x];
      }
    }
    return true;
  }

  // Indexes of 1, 2 or 4 bits (most significant first) in one plane, or
  // bit p of each index in plane p.
  void UnpackIndexes(const uint8_t* line, uint8_t* row, size_t width) const {
    const unsigned mask = (1u << bits_) - 1;
    for (size_t x = 0; x < width; ++x) {
      unsigned index = 0;
      for (uint32_t p = 0; p < planes_; ++p) {
        const size_t bit = x * bits_;
        const uint8_t byte = line[p * bytes_per_line_ + bit / 8];
        index |= ((byte >> (8 - bits_ - bit % 8)) & mask) << p;
      }
      row[x] = static_cast<uint8_t>(index);
    }
  }

  std::FILE* file_ = nullptr;
  KitImage* target_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  uint32_t planes_ = 0, bits_ = 0, bytes_per_line_ = 0;
  bool rgb_ = false;
  int header_colours_ = 0;  // palette size from the header; 0: the one at the end
  PaletteEntry header_palette_[16];
};

}  // namespace

// The open step's whole header starting with 10.
bool SniffPcx(const FileHead& head) {
  return head.bytes.size() >= kHeaderSize && head.bytes[0] == 10;
}

std::unique_ptr<Reader> MakePcxReader() { return std::make_unique<PcxReader>(); }

}  // namespace tamberlo::kit
