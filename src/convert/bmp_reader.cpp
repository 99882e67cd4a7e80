// BMP reader: uncompressed 24-bit files with the OS/2 12-byte header or the
// Windows header (40 bytes and its longer successors, whose first fields are
// the same), bottom-up or top-down.
//
// Every size taken from the header is checked against the file's length
// before anything is allocated or read, so a hostile header can neither make
// the reader read past the file nor reserve memory the file cannot fill.
#include <sys/stat.h>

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
constexpr uint32_t kWindowsFieldsSize = 20;  // the fields up to and including compression
constexpr uint64_t kChunkBytes = uint64_t{1} << 20;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
int32_t S32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

class BmpReader final : public Reader {
 public:
  ~BmpReader() override { Reset(); }

  bool Open(const std::string& path, KitImage* target) override {
    Reset();
    if (target == nullptr) return false;
    if (!OpenHeader(path)) {
      Reset();
      return false;
    }
    target_ = target;
    return true;
  }

  bool Decode() override {
    const bool ok = file_ != nullptr && target_ != nullptr && ReadRows();
    if (!ok && refusal().ok()) Refuse(StatusCode::kCorrupt, "truncated BMP: the file ends early");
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
    data_offset_ = U32(head + 10);
    // The whole block between the file header and the pixel data must exist.
    if (data_offset_ < kFileHeaderSize + kOs2HeaderSize || data_offset_ > file_size_) {
      return Refuse(StatusCode::kCorrupt, "damaged BMP header: the pixels' offset " +
                                              std::to_string(data_offset_) +
                                              " lies outside the headers and the file");
    }
    const uint32_t block = data_offset_ - kFileHeaderSize;

    uint8_t info[kWindowsFieldsSize] = {};
    const size_t want = block < sizeof info ? block : sizeof info;
    if (std::fread(info, 1, want, file_) != want) {
      return Refuse(StatusCode::kCorrupt, "truncated BMP: the file ends inside its header");
    }

    int bit_count = 0;
    if (U32(info) == kOs2HeaderSize) {
      width_ = U16(info + 4);
      height_ = U16(info + 6);
      bit_count = U16(info + 10);
      top_down_ = false;
    } else {
      if (block < kWindowsFieldsSize) {
        return Refuse(StatusCode::kCorrupt, "damaged BMP header: shorter than its fields");
      }
      width_ = S32(info + 4);
      const int32_t height = S32(info + 8);
      if (height == 0 || height == INT32_MIN) {
        return Refuse(StatusCode::kCorrupt, "damaged BMP header: height " + std::to_string(height));
      }
      top_down_ = height < 0;
      height_ = top_down_ ? -height : height;
      bit_count = U16(info + 14);
      const uint32_t compression = U32(info + 16);
      // 0: none; 3: bit fields, which with 24 bits is laid out as none.
      if (compression != 0 && compression != 3) {
        return Refuse(StatusCode::kUnsupported,
                      CompressionName(compression) + " is not supported (only uncompressed BMP)");
      }
    }
    if (width_ < 1 || height_ < 1) {
      return Refuse(StatusCode::kCorrupt, "damaged BMP header: " + std::to_string(width_) + " x " +
                                              std::to_string(height_) + " pixels");
    }
    if (bit_count != 24) {
      return Refuse(StatusCode::kUnsupported,
                    std::to_string(bit_count) + "-bit BMP is not supported (only 24-bit)");
    }
    return true;
  }

  static std::string CompressionName(uint32_t compression) {
    switch (compression) {
      case 1:
        return "RLE8-compressed BMP";
      case 2:
        return "RLE4-compressed BMP";
      case 4:
        return "JPEG inside BMP";
      case 5:
        return "PNG inside BMP";
      default:
        return "BMP compression " + std::to_string(compression);
    }
  }

  bool ReadRows() {
    const uint64_t width = static_cast<uint64_t>(width_);
    const uint64_t height = static_cast<uint64_t>(height_);
    const uint64_t row_bytes = width * 3;
    const uint64_t stride = (row_bytes + 3) & ~uint64_t{3};
    // Rows claimed beyond the end of the file fail before any allocation.
    if (stride > (file_size_ - data_offset_) / height) {
      return Refuse(StatusCode::kCorrupt,
                    "truncated BMP: " + std::to_string(height) + " rows of " +
                        std::to_string(stride) + " bytes do not fit in the file's " +
                        std::to_string(file_size_ - data_offset_) + " bytes of pixels");
    }
    if (!target_->Allocate(width_, height_, 24, 0))
      return Refuse(PictureTooLarge(width, height, 3));
    if (std::fseek(file_, static_cast<long>(data_offset_), SEEK_SET) != 0) return false;

    // Read a block of whole file rows at a time, then turn each row's
    // B, G, R into R, G, B on its way into the image.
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
        const uint8_t* s = chunk.get() + k * stride;
        uint8_t* d = target_->row(y);
        for (uint64_t x = 0; x < width; ++x, s += 3, d += 3) {
          d[0] = s[2];
          d[1] = s[1];
          d[2] = s[0];
        }
      }
    }
    return true;
  }

  std::FILE* file_ = nullptr;
  KitImage* target_ = nullptr;
  uint64_t file_size_ = 0;
  uint32_t data_offset_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool top_down_ = false;
};

}  // namespace

// The open step's "BM" or "BA" start of a whole file header.
bool SniffBmp(const FileHead& head) {
  return head.bytes.size() >= kFileHeaderSize && head.bytes[0] == 'B' &&
         (head.bytes[1] == 'M' || head.bytes[1] == 'A');
}

std::unique_ptr<Reader> MakeBmpReader() { return std::make_unique<BmpReader>(); }

}  // namespace tamberlo::kit
