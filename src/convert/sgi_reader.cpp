// SGI image input: a 512-byte big-endian header, then channel after channel,
// each from the bottom row up, stored verbatim or as run-length rows found
// through the offset and length tables. One channel becomes 8-bit grey, two
// grey (the alpha dropped, as for PNG), three 24-bit RGB, four 32-bit A, R,
// G, B. Two-byte samples are brought to 0..255 with rounding. Only the
// normal colour map type is read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "convert/own_formats.h"
#include "convert/stdio_reader.h"

namespace tamberlo::kit {

namespace {

// Reads SGI files for the kit. DoOpen opens the file through StdioReader, checks the 512-byte
// header and keeps the storage, bytes per sample, size and channel count. It then calls Accept,
// and Decode later runs DecodeImage from the file position just after the header. DecodeImage
// checks that the file size can hold the samples and allocates the target. It reads the run-length
// tables if there are any, then decodes each channel's rows into a 16-bit line and stores them,
// bottom row first, in that channel's byte of each pixel.
constexpr size_t kHeaderSize = 512;
constexpr uint32_t kMagic = 474;
// A two-byte run-length code repeats one value at most 127 times.
constexpr uint64_t kMostSamplesPerRleByte = 64;

class SgiReader final : public StdioReader {
 public:
  bool DoOpen(const std::string& path, KitImage* target) override {
    if (!OpenFile(path, target)) return false;
    uint8_t h[kHeaderSize];
    const size_t got = std::fread(h, 1, sizeof h, file());
    // Fewer than two bytes or a wrong magic gives Fail() with no cause, so other readers may still
    // claim the file; a truncated SGI header records kCorrupt.
    if (got < 2 || own::GetBe16(h) != kMagic) return Fail();
    if (got != sizeof h) {
      return Fail(StatusCode::kCorrupt, "truncated SGI: the file ends inside its 512-byte header");
    }
    rle_ = h[2] == 1;
    bpc_ = h[3];
    const uint32_t dimension = own::GetBe16(h + 4);
    width_ = static_cast<int32_t>(own::GetBe16(h + 6));
    // Dimension 1 means one row and dimension 2 means one channel, whatever the y and z fields
    // say; with dimension 2 and z = 3 the picture still has one channel.
    height_ = dimension == 1 ? 1 : static_cast<int32_t>(own::GetBe16(h + 8));
    channels_ = dimension < 3 ? 1 : static_cast<int>(own::GetBe16(h + 10));
    // Storage 0 is verbatim and 1 is run-length; this check comes after the fields are read, so
    // only the error message depends on the order.
    if (h[2] > 1) {
      return Fail(StatusCode::kCorrupt, "damaged SGI header: storage " + std::to_string(h[2]));
    }
    if (bpc_ != 1 && bpc_ != 2) {
      return Fail(StatusCode::kCorrupt,
                  "damaged SGI header: " + std::to_string(bpc_) + " bytes per sample");
    }
    if (dimension < 1 || dimension > 3) {
      return Fail(StatusCode::kCorrupt,
                  "damaged SGI header: dimension " + std::to_string(dimension));
    }
    if (width_ < 1 || height_ < 1 || channels_ < 1) {
      return Fail(StatusCode::kCorrupt, "damaged SGI header: " + std::to_string(width_) + " x " +
                                            std::to_string(height_) + " pixels of " +
                                            std::to_string(channels_) + " channels");
    }
    if (channels_ > 4) {
      return Fail(StatusCode::kUnsupported,
                  "SGI with " + std::to_string(channels_) + " channels is not supported (1 to 4)");
    }
    if (own::GetBe32(h + 104) != 0) {
      return Fail(
          StatusCode::kUnsupported,
          "SGI colour map type " + std::to_string(own::GetBe32(h + 104)) + " is not supported");
    }
    return Accept(target);
  }

 private:
  // Where channel c's samples go in a kit pixel, or -1 for a dropped alpha.
  int Slot(int c) const {
    // With four channels, channel 3 (alpha) goes to byte 0 and channels 0 to 2 go to bytes 1 to 3,
    // giving A, R, G, B; with two channels, channel 1 returns -1 and is skipped.
    switch (channels_) {
      case 1:
        return 0;
      case 2:
        return c == 0 ? 0 : -1;
      case 3:
        return c;
      default:
        return c == 3 ? 0 : c + 1;
    }
  }

  bool DecodeImage() override {
    const int64_t size = own::FileSize(file());
    // Rows are counted per channel: a 100 x 50 picture with 3 channels has 150 rows and 15000
    // samples. Run-length tables then need 150 * 8 = 1200 bytes beyond the header.
    const uint64_t rows = uint64_t(height_) * uint64_t(channels_);
    const uint64_t samples = rows * uint64_t(width_);
    const uint64_t data = size > int64_t{kHeaderSize} ? uint64_t(size) - kHeaderSize : 0;
    if (rle_ && data < rows * 8) {
      return Refuse(StatusCode::kCorrupt, "truncated SGI: the file ends inside its row tables");
    }
    // Refuses before allocating anything: verbatim data must hold samples * bpc_ bytes, and
    // run-length data at most 64 samples per byte.
    if (rle_ ? samples > data * kMostSamplesPerRleByte : data < samples * bpc_) {
      return Refuse(StatusCode::kCorrupt, "truncated SGI: " + std::to_string(data) +
                                              " bytes of data cannot hold " +
                                              std::to_string(samples) + " samples");
    }
    const int bpp = channels_ <= 2 ? 8 : channels_ == 3 ? 24 : 32;
    if (!target()->Allocate(width_, height_, bpp, 0)) {
      return Refuse(PictureTooLarge(uint64_t(width_), uint64_t(height_), unsigned(bpp / 8)));
    }

    std::vector<uint32_t> starts, lengths;
    if (rle_) {
      starts.resize(rows);
      lengths.resize(rows);
      if (!ReadTable(starts) || !ReadTable(lengths)) {
        return Refuse(StatusCode::kCorrupt, "truncated SGI: the file ends inside its row tables");
      }
    }
    const size_t width = size_t(width_);
    std::vector<uint8_t> packed;
    std::vector<uint16_t> line(width);
    const size_t step = size_t(bpp / 8);
    for (int c = 0; c < channels_; ++c) {
      const int slot = Slot(c);
      for (int32_t r = 0; r < height_; ++r) {
        // The tables run channel by channel and then row by row, so channel 1 of a 50-row picture
        // starts at index 50.
        const size_t at = size_t(c) * size_t(height_) + size_t(r);
        if (rle_ ? !ReadRleRow(starts[at], lengths[at], packed, line) : !ReadRow(packed, line))
          return false;
        if (slot < 0) continue;
        // Stored rows run bottom-up, so file row r goes to target row height_ - 1 - r, and step
        // moves one whole pixel at a time.
        uint8_t* d = target()->row(height_ - 1 - r) + slot;
        // Two-byte samples round to 0..255: 257 gives (65535 + 32767) / 65535 = 1, and 65535 gives
        // 255.
        for (size_t x = 0; x < width; ++x, d += step) {
          *d = bpc_ == 1 ? static_cast<uint8_t>(line[x])
                         : static_cast<uint8_t>((uint32_t{line[x]} * 255 + 32767) / 65535);
        }
      }
    }
    return true;
  }

  bool ReadTable(std::vector<uint32_t>& table) {
    std::vector<uint8_t> raw(table.size() * 4);
    // Reads from the current position, so the start table must be read just after the header and
    // the length table straight after it.
    if (std::fread(raw.data(), 1, raw.size(), file()) != raw.size()) return false;
    for (size_t i = 0; i < table.size(); ++i) table[i] = own::GetBe32(raw.data() + 4 * i);
    return true;
  }

  // Verbatim rows are read in sequence with no seek, so the caller's channel-then-row order must
  // match the file.
  bool ReadRow(std::vector<uint8_t>& packed, std::vector<uint16_t>& line) {
    packed.resize(line.size() * bpc_);
    if (std::fread(packed.data(), 1, packed.size(), file()) != packed.size()) {
      return Refuse(StatusCode::kCorrupt, "truncated SGI: the file ends early");
    }
    for (size_t x = 0; x < line.size(); ++x)
      line[x] = bpc_ == 1 ? packed[x] : static_cast<uint16_t>(own::GetBe16(&packed[2 * x]));
    return true;
  }

  // One run-length row: a code's low 7 bits count samples (0 ends the row);
  // with the high bit set that many samples follow, else one sample to repeat.
  bool ReadRleRow(uint32_t start, uint32_t length, std::vector<uint8_t>& packed,
                  std::vector<uint16_t>& line) {
    // No encoder needs more than a code per 127 samples over the samples themselves.
    const uint64_t most = (uint64_t(line.size()) * 2 + 4) * bpc_;
    // Caps a row before packed is resized: 100 one-byte samples allow at most 204 bytes.
    if (length > most) {
      return Refuse(StatusCode::kCorrupt, "damaged SGI: a run-length row of " +
                                              std::to_string(length) + " bytes for " +
                                              std::to_string(line.size()) + " samples");
    }
    // Any offset below 512 would point into the header; fseek also takes care of offsets the
    // stream cannot reach.
    if (start < kHeaderSize || std::fseek(file(), long(start), SEEK_SET) != 0) {
      return Refuse(StatusCode::kCorrupt, "damaged SGI: a row starts at " + std::to_string(start) +
                                              ", inside the header");
    }
    packed.resize(length);
    if (std::fread(packed.data(), 1, length, file()) != length) {
      return Refuse(StatusCode::kCorrupt, "truncated SGI: a row lies past the end of the file");
    }
    const auto wrong_length = [this] {
      return Refuse(StatusCode::kCorrupt,
                    "damaged SGI: a run-length row does not fill the picture's width");
    };
    size_t in = 0, out = 0;
    auto next = [&](uint32_t& v) {
      // Fails when fewer than bpc_ bytes remain, so a two-byte sample is never half read.
      if (packed.size() - in < bpc_) return false;
      v = bpc_ == 1 ? packed[in] : own::GetBe16(&packed[in]);
      in += bpc_;
      return true;
    };
    for (;;) {
      uint32_t code = 0;
      // If the data end with no zero code, the row is accepted only when it is already full.
      if (!next(code)) return out == line.size() || wrong_length();  // no closing code
      const size_t count = code & 0x7F;
      if (count == 0) break;
      // A run longer than the space left in the line is refused, so writes never pass the
      // picture's width.
      if (count > line.size() - out) return wrong_length();
      uint32_t v = 0;
      // Code 0x83 copies the next 3 samples, while 0x05 repeats the next sample 5 times.
      if ((code & 0x80) != 0) {
        for (size_t i = 0; i < count; ++i) {
          if (!next(v)) return wrong_length();
          line[out++] = static_cast<uint16_t>(v);
        }
      } else {
        if (!next(v)) return wrong_length();
        std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(out), count,
                    static_cast<uint16_t>(v));
        out += count;
      }
    }
    // After the zero code the line must be exactly full; a short row is refused.
    return out == line.size() || wrong_length();
  }

  // These are set by DoOpen and read by DecodeImage; bpc_ is 1 or 2 once the header has been
  // accepted.
  bool rle_ = false;
  unsigned bpc_ = 1;
  int32_t width_ = 0, height_ = 0;
  int channels_ = 0;
};

}  // namespace

// Applies the same magic test as DoOpen to the first two bytes of the file head.
bool SniffSgi(const FileHead& head) {
  return head.bytes.size() >= 2 && own::GetBe16(head.bytes.data()) == kMagic;
}

std::unique_ptr<Reader> MakeSgiReader() { return std::make_unique<SgiReader>(); }

}  // namespace tamberlo::kit
