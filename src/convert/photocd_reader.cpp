// Kodak Photo CD input: the Base image (768 x 512) of an Image Pac, stored as
// pairs of luma rows followed by one row of subsampled chroma.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "convert/own_formats.h"
#include "convert/reader.h"

namespace tamberlo::kit {
namespace {

constexpr long kSignatureOffset = 2048;
constexpr char kSignature[] = "PCD_IPI";

constexpr int32_t kBaseWidth = 768;
constexpr int32_t kBaseHeight = 512;
constexpr long kBaseOffset = 196608;
// The Base image ends here: a file holding only the Base resolution (and
// none of the larger ones after it) is complete at this size.
constexpr int64_t kBaseEnd = kBaseOffset + int64_t{kBaseWidth} * kBaseHeight * 3 / 2;

uint8_t Clamp(double v) {
  v = std::floor(v);
  return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint8_t>(v);
}

// One image row from its luma and the chroma shared by the row pair.
void ConvertRow(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2, int32_t width,
                uint8_t* out) {
  for (int32_t x = 0; x < width; ++x, out += 3) {
    const double y = luma[x];
    const double c1 = chroma1[x / 2] - 156;
    const double c2 = chroma2[x / 2] - 137;
    out[0] = Clamp(1.407488 * y + 1.3230336 * c2 + 0.0000256 * c1 + 0.5);
    out[1] = Clamp(1.407488 * y - (0.67392 * c2 + 0.3954176 * c1) + 0.5);
    out[2] = Clamp(1.407488 * y + 0.0000256 * c2 + 2.0360448 * c1 + 0.5);
  }
}

class PhotoCdReader final : public Reader {
 public:
  ~PhotoCdReader() override { Reset(); }

  bool DoOpen(const std::string& path, KitImage* target) override {
    Reset();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    char signature[sizeof kSignature - 1];
    if (std::fseek(file_, kSignatureOffset, SEEK_SET) != 0 ||
        std::fread(signature, 1, sizeof signature, file_) != sizeof signature ||
        std::memcmp(signature, kSignature, sizeof signature) != 0) {
      Reset();
      return false;
    }
    file_size_ = own::FileSize(file_);
    target_ = target;
    return true;
  }

  bool DoDecode() override {
    const bool ok = file_ && target_ && DecodeBase();
    Reset();
    return ok;
  }

  void Reset() override {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    target_ = nullptr;
  }

 private:
  bool DecodeBase() {
    if (file_size_ < kBaseEnd) {
      return Refuse(StatusCode::kCorrupt, "truncated Photo CD: the file ends inside the " +
                                              std::to_string(kBaseWidth) + " x " +
                                              std::to_string(kBaseHeight) + " Base image");
    }
    const int32_t width = kBaseWidth;
    if (!target_->Allocate(width, kBaseHeight, 24, 0)) return false;
    if (std::fseek(file_, kBaseOffset, SEEK_SET) != 0) return false;
    // Upper luma row, lower luma row, chroma row (C1 half, then C2 half).
    std::vector<uint8_t> rows(3 * static_cast<size_t>(width));
    const uint8_t* upper = rows.data();
    const uint8_t* lower = upper + width;
    const uint8_t* chroma1 = lower + width;
    const uint8_t* chroma2 = chroma1 + width / 2;
    for (int32_t y = 0; y < kBaseHeight; y += 2) {
      if (std::fread(rows.data(), 1, rows.size(), file_) != rows.size()) return false;
      ConvertRow(upper, chroma1, chroma2, width, target_->row(y));
      ConvertRow(lower, chroma1, chroma2, width, target_->row(y + 1));
    }
    return true;
  }

  std::FILE* file_ = nullptr;
  KitImage* target_ = nullptr;
  int64_t file_size_ = 0;
};

}  // namespace

// The open step's signature.
bool SniffPhotoCd(const FileHead& head) {
  constexpr size_t n = sizeof kSignature - 1;
  return head.bytes.size() >= kSignatureOffset + n &&
         std::memcmp(head.bytes.data() + kSignatureOffset, kSignature, n) == 0;
}

std::unique_ptr<Reader> MakePhotoCdReader() { return std::make_unique<PhotoCdReader>(); }

}  // namespace tamberlo::kit
