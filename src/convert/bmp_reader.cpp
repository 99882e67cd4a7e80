// BMP reader: the OS/2 1.x header (12 bytes, palette entries of 3 bytes),
// the OS/2 2.x headers (16 to 64 bytes) and the Windows headers (40 bytes
// and the V2 to V5 successors, whose first fields are the same); 1, 2, 4 and
// 8-bit palette indexes, uncompressed or RLE8/RLE4-compressed; 16 and 32-bit
// pixels with bit fields (5-5-5 and 8-8-8 when the file gives none); 24-bit
// pixels; bottom-up or top-down rows.
//
// Palette files give 8-bit palette images, 16 and 32-bit files 24-bit RGB
// (32-bit A, R, G, B when the bit fields name an alpha channel). A field of
// n bits becomes 8 bits as v * 255 / (2^n - 1), rounded down. Pixels an RLE
// picture never reaches keep palette index 0.
//
// Every size taken from the header is checked against the file's length
// before anything is allocated or read, so a hostile header can neither make
// the reader read past the file nor reserve memory the file cannot fill.
#include <sys/stat.h>

#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "convert/reader.h"

namespace tamberlo::kit {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kOs2HeaderSize = 12;
constexpr uint32_t kLongestHeader = 124;
constexpr uint64_t kChunkBytes = uint64_t{1} << 20;
// Densities above this (25,400 dots per inch) are no scanner's or screen's.
constexpr int32_t kMaxPixelsPerMetre = 1000000;
// An RLE picture may hold at most this many pixels per byte of its data
// (plus kRleSlackPixels): runs, skips and early ends allow more, but only a
// hostile file needs it.
constexpr uint64_t kRlePixelsPerByte = 1024;
constexpr uint64_t kRleSlackPixels = uint64_t{1} << 20;
constexpr uint64_t kSizeFieldSlack = uint64_t{1} << 20;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
int32_t S32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// How the pixel data are laid out.
enum class Layout { kRgb24, kIndexed, kRle8, kRle4, kFields };

// One colour channel given by a bit field: where it lies and how its value
// becomes 8 bits.
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;  // the field's largest value

  void Set(uint32_t m) {
    mask = m;
    shift = m == 0 ? 0 : std::countr_zero(m);
    max = m >> shift;
  }
  uint8_t Of(uint32_t pixel) const {
    const uint32_t v = (pixel & mask) >> shift;
    if (max == 255) return static_cast<uint8_t>(v);
    return static_cast<uint8_t>(uint64_t{v} * 255 / max);
  }
};

// The data after the pixels' offset, a byte at a time through a buffer.
class ByteSource {
 public:
  explicit ByteSource(std::FILE* file) : file_(file) {}
  bool Next(uint8_t& byte) {
    if (pos_ == end_) {
      end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
      pos_ = 0;
      if (end_ == 0) return false;
    }
    byte = buffer_[pos_++];
    return true;
  }

 private:
  std::FILE* file_;
  size_t pos_ = 0, end_ = 0;
  uint8_t buffer_[1 << 16];
};

class BmpReader final : public Reader {
 public:
  ~BmpReader() override { Reset(); }

  bool DoOpen(const std::string& path, KitImage* target) override {
    Reset();
    if (target == nullptr) return false;
    if (!OpenHeader(path)) {
      Reset();
      return false;
    }
    target_ = target;
    return true;
  }

  bool DoDecode() override {
    const bool ok = file_ != nullptr && target_ != nullptr && DecodePixels();
    if (!ok && refusal().ok()) Refuse(StatusCode::kCorrupt, "truncated BMP: the file ends early");
    if (!ok && target_ != nullptr) target_->Clear();
    Reset();
    return ok;
  }

  void Reset() override {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    target_ = nullptr;
  }

 private:
  bool OpenHeader(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    struct stat st;
    if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    file_size_ = static_cast<uint64_t>(st.st_size);

    uint8_t head[kFileHeaderSize];
    if (std::fread(head, 1, sizeof head, file_) != sizeof head) return false;
    if (!(head[0] == 'B' && (head[1] == 'M' || head[1] == 'A'))) return false;
    // An OS/2 bitmap array ("BA") keeps another size where "BM" has the file's.
    bitmap_array_ = head[1] == 'A';
    declared_image_size_ = 0;
    palette_size_ = 0;
    for (Field& f : fields_) f = Field{};
    declared_file_size_ = U32(head + 2);
    data_offset_ = U32(head + 10);
    // The whole block between the file header and the pixel data must exist.
    if (data_offset_ < kFileHeaderSize + kOs2HeaderSize || data_offset_ > file_size_) {
      return Refuse(StatusCode::kCorrupt, "damaged BMP header: the pixels' offset " +
                                              std::to_string(data_offset_) +
                                              " lies outside the headers and the file");
    }

    uint8_t info[kLongestHeader] = {};
    if (std::fread(info, 1, 4, file_) != 4) {
      return Refuse(StatusCode::kCorrupt, "truncated BMP: the file ends inside its header");
    }
    header_size_ = U32(info);
    const bool windows = header_size_ == 40 || header_size_ == 52 || header_size_ == 56 ||
                         header_size_ == 108 || header_size_ == 124;
    const bool os2_v2 =
        !windows && header_size_ >= 16 && header_size_ <= 64 && header_size_ % 4 == 0;
    if (header_size_ != kOs2HeaderSize && !windows && !os2_v2) {
      return Refuse(StatusCode::kUnsupported,
                    "BMP header of " + std::to_string(header_size_) + " bytes is not supported");
    }
    if (kFileHeaderSize + header_size_ > data_offset_) {
      return Refuse(StatusCode::kCorrupt, "damaged BMP header: the pixels' offset " +
                                              std::to_string(data_offset_) + " lies inside the " +
                                              std::to_string(header_size_) + "-byte header");
    }
    if (std::fread(info + 4, 1, header_size_ - 4, file_) != header_size_ - 4) {
      return Refuse(StatusCode::kCorrupt, "truncated BMP: the file ends inside its header");
    }

    uint32_t compression = 0;
    uint32_t colours = 0;
    int planes = 1;
    if (header_size_ == kOs2HeaderSize) {
      width_ = U16(info + 4);
      height_ = U16(info + 6);
      planes = U16(info + 8);
      bits_ = U16(info + 10);
      top_down_ = false;
    } else {
      width_ = S32(info + 4);
      const int32_t height = S32(info + 8);
      if (height == 0 || height == INT32_MIN) {
        return Refuse(StatusCode::kCorrupt, "damaged BMP header: height " + std::to_string(height));
      }
      top_down_ = height < 0;
      height_ = top_down_ ? -height : height;
      planes = U16(info + 12);
      bits_ = U16(info + 14);
      // Fields an OS/2 2.x header leaves out are 0 (the bytes stay zero).
      compression = U32(info + 16);
      declared_image_size_ = U32(info + 20);
      const int32_t x_density = S32(info + 24);
      const int32_t y_density = S32(info + 28);
      if (x_density > kMaxPixelsPerMetre || y_density > kMaxPixelsPerMetre) {
        return Refuse(StatusCode::kCorrupt, "damaged BMP header: resolution " +
                                                std::to_string(x_density) + " x " +
                                                std::to_string(y_density) + " pixels per metre");
      }
      colours = U32(info + 32);
    }
    if (!ChooseLayout(compression, os2_v2)) return false;
    if (width_ < 1 || height_ < 1) {
      return Refuse(StatusCode::kCorrupt, "damaged BMP header: " + std::to_string(width_) + " x " +
                                              std::to_string(height_) + " pixels");
    }
    if (planes != 1) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged BMP header: " + std::to_string(planes) + " planes (must be 1)");
    }
    if ((layout_ == Layout::kRle8 || layout_ == Layout::kRle4) && top_down_) {
      return Refuse(StatusCode::kCorrupt, "damaged BMP header: RLE-compressed rows are top-down");
    }

    uint32_t table_start = kFileHeaderSize + header_size_;
    if (layout_ == Layout::kFields && !ReadFields(compression, info, table_start)) return false;
    if (layout_ == Layout::kIndexed || layout_ == Layout::kRle8 || layout_ == Layout::kRle4) {
      return ReadPalette(colours, table_start);
    }
    return true;
  }

  // The layout from compression and bit count; refuses what this reader
  // does not read.
  bool ChooseLayout(uint32_t compression, bool os2_v2) {
    const auto bad_bits = [&](const std::string& what) {
      return Refuse(StatusCode::kCorrupt, "damaged BMP header: " + what + " with " +
                                              std::to_string(bits_) + " bits per pixel");
    };
    switch (compression) {
      case 0:
        if (bits_ == 1 || bits_ == 2 || bits_ == 4 || bits_ == 8) {
          layout_ = Layout::kIndexed;
        } else if (bits_ == 16 || bits_ == 32) {
          layout_ = Layout::kFields;
        } else if (bits_ == 24) {
          layout_ = Layout::kRgb24;
        } else if (bits_ == 64) {
          return Refuse(StatusCode::kUnsupported, "64-bit BMP is not supported");
        } else {
          return Refuse(StatusCode::kCorrupt,
                        "damaged BMP header: " + std::to_string(bits_) + " bits per pixel");
        }
        return true;
      case 1:
        if (bits_ != 8) return bad_bits("RLE8 compression");
        layout_ = Layout::kRle8;
        return true;
      case 2:
        if (bits_ != 4) return bad_bits("RLE4 compression");
        layout_ = Layout::kRle4;
        return true;
      case 3:
        if (os2_v2 || bits_ == 1) {
          return Refuse(StatusCode::kUnsupported, "Huffman-compressed (OS/2) BMP is not supported");
        }
        [[fallthrough]];
      case 6:
        // Bit fields; with 24 bits laid out as no compression.
        if (bits_ == 24) {
          layout_ = Layout::kRgb24;
        } else if (bits_ == 16 || bits_ == 32) {
          layout_ = Layout::kFields;
        } else {
          return bad_bits("bit fields");
        }
        return true;
      case 4:
        if (os2_v2 && bits_ == 24) {
          return Refuse(StatusCode::kUnsupported, "RLE24-compressed (OS/2) BMP is not supported");
        }
        return Refuse(StatusCode::kUnsupported, "JPEG inside BMP is not supported");
      case 5:
        return Refuse(StatusCode::kUnsupported, "PNG inside BMP is not supported");
      default:
        return Refuse(StatusCode::kUnsupported,
                      "BMP compression " + std::to_string(compression) + " is not supported");
    }
  }

  // The channels' bit fields: from the file with compression 3 or 6 (inside
  // the V2 to V5 headers, after the 40-byte one), else 5-5-5 or 8-8-8.
  // Moves table_start past masks that follow the header.
  bool ReadFields(uint32_t compression, const uint8_t* info, uint32_t& table_start) {
    uint32_t masks[4] = {};
    if (compression == 0) {
      if (bits_ == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
      } else {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
      }
    } else if (header_size_ >= 52) {
      for (int i = 0; i < 3; ++i) masks[i] = U32(info + 40 + 4 * i);
      if (header_size_ >= 56) masks[3] = U32(info + 52);
    } else {
      const uint32_t count = compression == 6 ? 4 : 3;
      uint8_t bytes[16] = {};
      if (table_start + 4 * count > data_offset_) {
        return Refuse(StatusCode::kCorrupt,
                      "damaged BMP header: the bit fields run into the pixels");
      }
      if (std::fread(bytes, 1, 4 * count, file_) != 4 * count) {
        return Refuse(StatusCode::kCorrupt, "truncated BMP: the file ends inside its header");
      }
      for (uint32_t i = 0; i < count; ++i) masks[i] = U32(bytes + 4 * i);
      table_start += 4 * count;
    }
    static const char* const kNames[] = {"red", "green", "blue", "alpha"};
    uint32_t seen = 0;
    for (int i = 0; i < 4; ++i) {
      const uint32_t m = masks[i];
      if (m == 0 && i < 3) {
        return Refuse(StatusCode::kCorrupt,
                      std::string("damaged BMP bit fields: the ") + kNames[i] + " mask is 0");
      }
      if (m == 0) continue;
      if ((m & seen) != 0) {
        return Refuse(StatusCode::kCorrupt, std::string("damaged BMP bit fields: the ") +
                                                kNames[i] + " mask " + Hex(m) +
                                                " overlaps another");
      }
      const uint32_t run = m >> std::countr_zero(m);
      if ((run & (run + 1)) != 0 || (bits_ == 16 && m > 0xFFFF)) {
        return Refuse(StatusCode::kCorrupt, std::string("damaged BMP bit fields: the ") +
                                                kNames[i] + " mask " + Hex(m) + " is not " +
                                                "one run of bits within the pixel");
      }
      seen |= m;
      fields_[i].Set(m);
    }
    return true;
  }

  // The palette between the headers and the pixels: as many entries as the
  // header says (all the bit count allows when it says 0), at most as many
  // as lie before the pixels and 256.
  bool ReadPalette(uint32_t colours, uint32_t table_start) {
    const uint32_t limit = uint32_t{1} << bits_;
    if (colours > 65536) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged BMP header: a palette of " + std::to_string(colours) + " colours");
    }
    if (colours == 0 || colours > limit) colours = limit;
    const uint32_t entry = header_size_ == kOs2HeaderSize ? 3 : 4;
    // Pixels said to start right after the header start after the palette.
    if (data_offset_ == table_start) {
      data_offset_ += colours * entry;
      if (data_offset_ > file_size_) {
        return Refuse(StatusCode::kCorrupt, "truncated BMP: the file ends inside its palette");
      }
    }
    const uint32_t room = (data_offset_ - table_start) / entry;
    palette_size_ = static_cast<int>(colours < room ? colours : room);
    if (palette_size_ == 0) {
      return Refuse(StatusCode::kCorrupt, "damaged BMP header: no palette before the pixels");
    }
    uint8_t bytes[256 * 4];
    const size_t size = static_cast<size_t>(palette_size_) * entry;
    if (std::fseek(file_, static_cast<long>(table_start), SEEK_SET) != 0 ||
        std::fread(bytes, 1, size, file_) != size) {
      return Refuse(StatusCode::kCorrupt, "truncated BMP: the file ends inside its palette");
    }
    for (int i = 0; i < palette_size_; ++i) {
      const uint8_t* p = bytes + static_cast<size_t>(i) * entry;
      palette_[i] = PaletteEntry{p[2], p[1], p[0]};
    }
    return true;
  }

  bool DecodePixels() {
    if (layout_ == Layout::kRle8 || layout_ == Layout::kRle4) {
      if (!CheckDeclaredSizes()) return false;
      return DecodeRle();
    }
    const uint64_t width = static_cast<uint64_t>(width_);
    const uint64_t height = static_cast<uint64_t>(height_);
    const uint64_t row_bytes = (width * static_cast<uint64_t>(bits_) + 7) / 8;
    const uint64_t stride = (row_bytes + 3) & ~uint64_t{3};
    // Rows claimed beyond the end of the file fail before any allocation.
    if (stride > (file_size_ - data_offset_) / height) {
      return Refuse(StatusCode::kCorrupt,
                    "truncated BMP: " + std::to_string(height) + " rows of " +
                        std::to_string(stride) + " bytes do not fit in the file's " +
                        std::to_string(file_size_ - data_offset_) + " bytes of pixels");
    }
    if (!CheckDeclaredSizes()) return false;

    switch (layout_) {
      case Layout::kRgb24:
        if (!target_->Allocate(width_, height_, 24, 0))
          return Refuse(PictureTooLarge(width, height, 3));
        // B, G, R into R, G, B.
        return ReadRawRows(stride, [width](const uint8_t* s, uint8_t* d) {
          for (uint64_t x = 0; x < width; ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
          }
          return true;
        });
      case Layout::kIndexed: {
        if (!AllocateIndexed()) return false;
        const int bits = bits_;
        const unsigned top = 8u - static_cast<unsigned>(bits);
        const unsigned value_mask = (1u << bits) - 1;
        return ReadRawRows(stride,
                           [this, width, bits, top, value_mask](const uint8_t* s, uint8_t* d) {
                             for (uint64_t x = 0; x < width; ++x) {
                               const uint64_t bit = x * static_cast<uint64_t>(bits);
                               const unsigned index = (s[bit / 8] >> (top - bit % 8)) & value_mask;
                               if (!CheckIndex(index)) return false;
                               d[x] = static_cast<uint8_t>(index);
                             }
                             return true;
                           });
      }
      case Layout::kFields: {
        const bool alpha = fields_[3].mask != 0;
        if (!target_->Allocate(width_, height_, alpha ? 32 : 24, 0)) {
          return Refuse(PictureTooLarge(width, height, alpha ? 4 : 3));
        }
        const unsigned bytes = static_cast<unsigned>(bits_ / 8);
        return ReadRawRows(stride, [this, width, bytes, alpha](const uint8_t* s, uint8_t* d) {
          for (uint64_t x = 0; x < width; ++x, s += bytes) {
            const uint32_t pixel = bytes == 2 ? U16(s) : U32(s);
            if (alpha) *d++ = fields_[3].Of(pixel);
            *d++ = fields_[0].Of(pixel);
            *d++ = fields_[1].Of(pixel);
            *d++ = fields_[2].Of(pixel);
          }
          return true;
        });
      }
      default:
        return false;
    }
  }

  bool CheckDeclaredSizes() {
    // Size fields are often wrong by a little; sizes beyond the file and far
    // beyond what the header describes (twice the raw pixels, plus room for
    // a colour profile) are damage.
    const uint64_t raw = (uint64_t(width_) * uint64_t(bits_) + 31) / 32 * 4 * uint64_t(height_);
    const uint64_t most = 2 * raw + kSizeFieldSlack;
    if (declared_image_size_ > file_size_ - data_offset_ && declared_image_size_ > most) {
      return Refuse(StatusCode::kCorrupt, "truncated BMP: the header gives " +
                                              std::to_string(declared_image_size_) +
                                              " bytes of pixels, the file holds " +
                                              std::to_string(file_size_ - data_offset_));
    }
    if (declared_file_size_ > file_size_ && !bitmap_array_ &&
        declared_file_size_ > data_offset_ + most) {
      return Refuse(StatusCode::kCorrupt, "damaged BMP header: a file size of " +
                                              std::to_string(declared_file_size_) +
                                              " bytes, the file has " + std::to_string(file_size_));
    }
    return true;
  }

  bool AllocateIndexed() {
    if (!target_->Allocate(width_, height_, 8, palette_size_)) {
      return Refuse(
          PictureTooLarge(static_cast<uint64_t>(width_), static_cast<uint64_t>(height_), 1));
    }
    std::copy(palette_, palette_ + palette_size_, target_->palette);
    return true;
  }

  bool CheckIndex(unsigned index) {
    if (index < static_cast<unsigned>(palette_size_)) return true;
    return Refuse(StatusCode::kCorrupt, "damaged BMP: pixel index " + std::to_string(index) +
                                            " beyond the palette's " +
                                            std::to_string(palette_size_) + " colours");
  }

  // Reads blocks of whole file rows and turns each into an image row.
  template <typename Convert>
  bool ReadRawRows(uint64_t stride, Convert convert) {
    const uint64_t height = static_cast<uint64_t>(height_);
    if (std::fseek(file_, static_cast<long>(data_offset_), SEEK_SET) != 0) return false;
    const uint64_t rows_per_chunk = stride >= kChunkBytes ? 1 : kChunkBytes / stride;
    std::unique_ptr<uint8_t, decltype(&std::free)> chunk(
        static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rows_per_chunk * stride))),
        &std::free);
    if (chunk == nullptr) return false;
    for (uint64_t first = 0; first < height; first += rows_per_chunk) {
      const uint64_t rows = height - first < rows_per_chunk ? height - first : rows_per_chunk;
      const size_t bytes = static_cast<size_t>(rows * stride);
      if (std::fread(chunk.get(), 1, bytes, file_) != bytes) return false;
      for (uint64_t k = 0; k < rows; ++k) {
        const uint64_t i = first + k;
        const int32_t y = static_cast<int32_t>(top_down_ ? i : height - 1 - i);
        if (!convert(chunk.get() + k * stride, target_->row(y))) return false;
      }
    }
    return true;
  }

  // RLE8 and RLE4: runs of one value (two alternating ones for RLE4),
  // literal runs padded to 16 bits, and the escapes end of line, end of
  // picture and skip. Runs and skips past a row's end or the picture's top
  // are damage; data that end before the end mark, too, unless every row
  // was reached.
  bool DecodeRle() {
    const uint64_t width = static_cast<uint64_t>(width_);
    const uint64_t height = static_cast<uint64_t>(height_);
    const uint64_t data_bytes = file_size_ - data_offset_;
    if (width * height > data_bytes * kRlePixelsPerByte + kRleSlackPixels) {
      return Refuse(StatusCode::kCorrupt, "damaged BMP: " + std::to_string(data_bytes) +
                                              " bytes of RLE data for " + std::to_string(width) +
                                              " x " + std::to_string(height) + " pixels");
    }
    if (!AllocateIndexed()) return false;
    if (std::fseek(file_, static_cast<long>(data_offset_), SEEK_SET) != 0) return false;
    auto source = std::make_unique<ByteSource>(file_);
    const bool four = layout_ == Layout::kRle4;
    const auto overrun = [&](uint64_t row) {
      return Refuse(StatusCode::kCorrupt,
                    "damaged BMP: RLE data run past the end of row " + std::to_string(row));
    };
    uint64_t x = 0, y = 0;  // y counts from the bottom row
    uint64_t consumed = 0;
    const auto next = [&](uint8_t& b) {
      ++consumed;
      return source->Next(b);
    };
    for (;;) {
      uint8_t count, value;
      if (!next(count) || !next(value)) {
        if (y >= height) return true;
        return Refuse(StatusCode::kCorrupt,
                      "truncated BMP: the RLE data end at row " + std::to_string(y));
      }
      if (count > 0) {
        if (y >= height || x + count > width) return overrun(y);
        uint8_t* d = target_->row(static_cast<int32_t>(height - 1 - y)) + x;
        const unsigned a = four ? value >> 4 : value;
        const unsigned b = four ? value & 15 : value;
        if (!CheckIndex(a) || (count > 1 && !CheckIndex(b))) return false;
        for (unsigned i = 0; i < count; ++i) d[i] = static_cast<uint8_t>(i % 2 == 0 ? a : b);
        x += count;
        continue;
      }
      if (value == 0) {  // end of line
        x = 0;
        ++y;
      } else if (value == 1) {  // end of picture
        return true;
      } else if (value == 2) {  // skip right and up
        uint8_t dx, dy;
        if (!next(dx) || !next(dy)) {
          return Refuse(StatusCode::kCorrupt, "truncated BMP: the RLE data end in a skip");
        }
        if (x + dx > width || y + dy > height || (dy == 0 && y >= height)) return overrun(y);
        x += dx;
        y += dy;
      } else {  // a literal run of value pixels
        if (y >= height || x + value > width) return overrun(y);
        uint8_t* d = target_->row(static_cast<int32_t>(height - 1 - y)) + x;
        const unsigned bytes = four ? (value + 1u) / 2 : value;
        uint8_t b = 0;
        for (unsigned i = 0; i < bytes; ++i) {
          if (!next(b)) {
            return Refuse(StatusCode::kCorrupt, "truncated BMP: the RLE data end in a run");
          }
          const unsigned first = four ? b >> 4 : b;
          if (!CheckIndex(first)) return false;
          *d++ = static_cast<uint8_t>(first);
          if (four && 2 * i + 1 < value) {
            if (!CheckIndex(b & 15u)) return false;
            *d++ = static_cast<uint8_t>(b & 15);
          }
        }
        if (bytes % 2 == 1 && !next(b)) {
          return Refuse(StatusCode::kCorrupt, "truncated BMP: the RLE data end in a run");
        }
        x += value;
      }
    }
  }

  std::FILE* file_ = nullptr;
  KitImage* target_ = nullptr;
  uint64_t file_size_ = 0;
  uint32_t declared_file_size_ = 0;
  uint32_t declared_image_size_ = 0;
  uint32_t data_offset_ = 0;
  uint32_t header_size_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int bits_ = 0;
  bool top_down_ = false;
  bool bitmap_array_ = false;
  Layout layout_ = Layout::kRgb24;
  Field fields_[4];
  int palette_size_ = 0;
  PaletteEntry palette_[256];
};

}  // namespace

// The open step's "BM" or "BA" start of a whole file header.
bool SniffBmp(const FileHead& head) {
  return head.bytes.size() >= kFileHeaderSize && head.bytes[0] == 'B' &&
         (head.bytes[1] == 'M' || head.bytes[1] == 'A');
}

std::unique_ptr<Reader> MakeBmpReader() { return std::make_unique<BmpReader>(); }

}  // namespace tamberlo::kit
