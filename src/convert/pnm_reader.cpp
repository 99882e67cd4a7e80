// PBM, PGM and PPM input, plain (P1, P2, P3) and raw (P4, P5, P6), comments
// anywhere in the header (and between plain values). Bitmaps and grey maps
// become 8-bit grey (a set PBM bit is black), pixel maps 24-bit RGB. Samples
// of any maxval from 1 to 65535 are brought to 0..255 with rounding,
// round(v * 255 / maxval); a sample above maxval is corrupt. Only the first
// picture of a file with several is read.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "convert/own_formats.h"
#include "convert/stdio_reader.h"

namespace tamberlo::kit {

namespace {

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

class PnmReader final : public StdioReader {
 public:
  bool DoOpen(const std::string& path, KitImage* target) override {
    if (!OpenFile(path, target)) return false;
    if (std::getc(file()) != 'P') return Fail();
    kind_ = std::getc(file()) - '0';
    if (kind_ < 1 || kind_ > 6) return Fail();
    uint32_t width = 0, height = 0;
    maxval_ = 1;
    if (!Number(width) || !Number(height) || (!Bitmap() && !Number(maxval_))) {
      if (std::feof(file())) {
        return Fail(StatusCode::kCorrupt, "truncated PNM: the file ends inside its header");
      }
      return Fail(StatusCode::kCorrupt, "damaged PNM header: a size or maxval is not a number");
    }
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) {
      return Fail(StatusCode::kCorrupt, "damaged PNM header: " + std::to_string(width) + " x " +
                                            std::to_string(height) + " pixels");
    }
    if (maxval_ < 1 || maxval_ > 65535) {
      return Fail(StatusCode::kCorrupt,
                  "damaged PNM header: maxval " + std::to_string(maxval_) + " (1 to 65535)");
    }
    // One whitespace byte ends the header of a raw file.
    if (kind_ >= 4 && !IsSpace(std::getc(file()))) {
      return Fail(StatusCode::kCorrupt, "damaged PNM header: no whitespace after its last field");
    }
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height);
    return Accept(target);
  }

 private:
  bool Bitmap() const { return kind_ == 1 || kind_ == 4; }
  bool Colour() const { return kind_ == 3 || kind_ == 6; }

  // Skips whitespace and comments; the next byte, or EOF.
  int NextToken() {
    int c = std::getc(file());
    for (;;) {
      if (c == '#') {
        while (c != '\n' && c != '\r' && c != EOF) c = std::getc(file());
      } else if (!IsSpace(c)) {
        return c;
      }
      c = std::getc(file());
    }
  }

  // A decimal number after whitespace and comments, up to 2^32 - 1.
  bool Number(uint32_t& value) {
    int c = NextToken();
    if (c < '0' || c > '9') return false;
    uint64_t v = 0;
    while (c >= '0' && c <= '9') {
      v = v * 10 + static_cast<uint64_t>(c - '0');
      if (v > UINT32_MAX) return false;
      c = std::getc(file());
    }
    if (c != EOF) std::ungetc(c, file());
    value = static_cast<uint32_t>(v);
    return true;
  }

  // Plain bitmaps may run their digits together: one digit is one pixel.
  bool PlainBit(uint32_t& value) {
    const int c = NextToken();
    if (c != '0' && c != '1') return false;
    value = static_cast<uint32_t>(c - '0');
    return true;
  }

  bool DecodeImage() override {
    const int channels = Colour() ? 3 : 1;
    const uint64_t samples = uint64_t(width_) * uint64_t(height_) * uint64_t(channels);
    const uint64_t sample_bytes = maxval_ > 255 ? 2 : 1;
    const uint64_t row_bytes =
        kind_ == 4 ? (uint64_t(width_) + 7) / 8 : uint64_t(width_) * channels * sample_bytes;
    // The least the rest of the file must hold: raw rows, or one digit per
    // plain value (and a separator between values of P2 and P3).
    const uint64_t least = kind_ >= 4   ? row_bytes * uint64_t(height_)
                           : kind_ == 1 ? samples
                                        : 2 * samples - 1;
    const int64_t size = own::FileSize(file());
    const long at = std::ftell(file());
    if (size < 0 || at < 0 || uint64_t(size - at) < least) {
      return Refuse(StatusCode::kCorrupt, "truncated PNM: " + std::to_string(size - at) +
                                              " bytes of data for " + std::to_string(width_) +
                                              " x " + std::to_string(height_) + " pixels");
    }
    if (!target()->Allocate(width_, height_, channels == 3 ? 24 : 8, 0)) {
      return Refuse(PictureTooLarge(uint64_t(width_), uint64_t(height_), unsigned(channels)));
    }

    uint8_t scale[256];  // maxval <= 255: a table of the scaled levels
    for (uint32_t v = 0; v < 256; ++v) scale[v] = v <= maxval_ ? Scaled(v) : 0;

    if (kind_ >= 4) {
      std::vector<uint8_t> raw(static_cast<size_t>(row_bytes));
      for (int32_t y = 0; y < height_; ++y) {
        if (std::fread(raw.data(), 1, raw.size(), file()) != raw.size()) {
          return Refuse(StatusCode::kCorrupt, "truncated PNM: the file ends early");
        }
        uint8_t* d = target()->row(y);
        if (kind_ == 4) {
          for (int32_t x = 0; x < width_; ++x)
            d[x] = (raw[size_t(x) / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        } else if (sample_bytes == 1) {
          for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] > maxval_) return AboveMaxval(raw[i]);
            d[i] = scale[raw[i]];
          }
        } else {
          for (size_t i = 0; i < raw.size() / 2; ++i) {
            const uint32_t v = own::GetBe16(raw.data() + 2 * i);
            if (v > maxval_) return AboveMaxval(v);
            d[i] = Scaled(v);
          }
        }
      }
      return true;
    }
    const size_t row_samples = size_t(width_) * size_t(channels);
    for (int32_t y = 0; y < height_; ++y) {
      uint8_t* d = target()->row(y);
      for (size_t i = 0; i < row_samples; ++i) {
        uint32_t v = 0;
        if (kind_ == 1) {
          if (!PlainBit(v)) return BadPlainValue();
          d[i] = v != 0 ? 0 : 255;
          continue;
        }
        if (!Number(v)) return BadPlainValue();
        if (v > maxval_) return AboveMaxval(v);
        d[i] = Scaled(v);
      }
    }
    return true;
  }

  bool AboveMaxval(uint32_t v) {
    return Refuse(StatusCode::kCorrupt, "damaged PNM: sample " + std::to_string(v) +
                                            " above maxval " + std::to_string(maxval_));
  }
  bool BadPlainValue() {
    if (std::feof(file()))
      return Refuse(StatusCode::kCorrupt, "truncated PNM: the file ends early");
    return Refuse(StatusCode::kCorrupt, "damaged PNM: a plain value is not a number");
  }

  uint8_t Scaled(uint32_t v) const {
    return static_cast<uint8_t>((uint64_t{v} * 255 + maxval_ / 2) / maxval_);
  }

  int kind_ = 0;
  int32_t width_ = 0, height_ = 0;
  uint32_t maxval_ = 1;
};

}  // namespace

bool SniffPnm(const FileHead& head) {
  return head.bytes.size() >= 2 && head.bytes[0] == 'P' && head.bytes[1] >= '1' &&
         head.bytes[1] <= '6';
}

std::unique_ptr<Reader> MakePnmReader() { return std::make_unique<PnmReader>(); }

}  // namespace tamberlo::kit
