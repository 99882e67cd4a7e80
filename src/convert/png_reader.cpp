// PNG reader: libpng with samples unpacked to one byte each. Palette files
// become 8-bit images with the file's palette, grey files 8-bit grey (1, 2
// and 4-bit levels spread over 0..255), RGB files 24-bit. Files with
// transparency become 32-bit A, R, G, B with the colours those forms would
// have: RGB and grey files with alpha, and files with a transparency chunk
// (palette entries' alpha; for RGB and grey, alpha 0 on the one colour it
// names). 16-bit samples are brought to 8 bits with rounding (libpng's
// scaling, round(v * 255 / 65535), not the top byte). Palette files with
// indexes past their palette are refused.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "convert/png_shared.h"
#include "convert/reader.h"
#include "convert/stdio_buffer.h"

namespace tamberlo::kit {

namespace {

// Ancillary chunks (text, profiles) larger than this are refused by libpng.
constexpr png_alloc_size_t kChunkMallocMax = 8000000;

// Gamma assumed when the file names none, and for sRGB files.
constexpr double kDefaultFileGamma = 0.45455;
constexpr double kScreenGamma = 2.2;

// Ancillary chunks the kit never uses (text, scale, calibration, suggested
// palettes, time, placement): skipped unread, so none costs memory. iCCP
// and eXIf are read: the profile and the orientation are kept; so are iTXt
// chunks, where XMP lives (within kChunkMallocMax).
constexpr png_byte kSkippedChunks[] =
    "tEXt\0zTXt\0sCAL\0pCAL\0sPLT\0tIME\0pHYs\0oFFs\0"
    "hIST\0sTER";
constexpr int kSkippedChunkCount = 10;
static_assert(sizeof kSkippedChunks == 5 * kSkippedChunkCount, "4 letters and a 0 each");

// libpng reads the file strictly in order: the signature, then each chunk's
// 8-byte header, data and CRC. The read routine follows that layout, so it
// sees every chunk header as it passes and refuses a chunk longer than the
// rest of the file before libpng sizes anything by it.
struct PngInput {
  std::FILE* file = nullptr;
  uint64_t size = 0;        // of the file
  uint64_t position = 0;    // bytes read so far
  uint64_t next_chunk = 8;  // where the next chunk header starts
  std::string* message = nullptr;
};

void ReadData(png_structp png, png_bytep data, size_t length) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, in->file) != length) {
    png_error(png, "truncated PNG: the file ends early");
  }
  const uint64_t at = in->position;
  in->position += length;
  if (at != in->next_chunk || length < 8) return;
  const uint64_t declared = (uint64_t{data[0]} << 24) | (uint64_t{data[1]} << 16) |
                            (uint64_t{data[2]} << 8) | uint64_t{data[3]};
  const uint64_t end = at + 12 + declared;  // header, data, CRC
  if (end > in->size) {
    *in->message = "truncated PNG: chunk " +
                   std::string(reinterpret_cast<const char*>(data + 4), 4) + " claims " +
                   std::to_string(declared) + " bytes, the file holds " +
                   std::to_string(in->size - std::min(in->size, at + 8)) + " more";
    png_error(png, in->message->c_str());
  }
  in->next_chunk = end;
}

uint64_t FileSize(std::FILE* file) {
  struct stat st;
  return fstat(fileno(file), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Keeps libpng's message for the refusal, then jumps back.
[[noreturn]] void KeepMessage(png_structp png, png_const_charp message) {
  auto* kept = static_cast<std::string*>(png_get_error_ptr(png));
  if (kept != nullptr && message != nullptr && kept->c_str() != message) *kept = message;
  png_longjmp(png, 1);
}

class PngReader final : public Reader {
 public:
  ~PngReader() override { Reset(); }

  bool DoOpen(const std::string& path, KitImage* target) override {
    Reset();
    meta_ = SourceMeta();
    if (target == nullptr) return false;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    buffer_.Attach(file_);
    input_ = PngInput();
    input_.file = file_;
    input_.size = FileSize(file_);
    input_.message = &message_;
    message_.clear();
    png_ =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &message_, KeepMessage, pngio::IgnoreWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (info_ == nullptr || !ReadHeader()) {
      Reset();
      return false;
    }
    path_ = path;
    target_ = target;
    return true;
  }

  bool DoDecode() override {
    bool ok = target_ != nullptr && png_ != nullptr;
    // A palette with alpha: the indexes are read as for any palette file,
    // then looked up.
    KitImage* const picture = target_;
    KitImage indexes;
    if (ok && expand_palette_) {
      const uint64_t bytes = uint64_t{width_} * height_ * 4;
      if (bytes > kMaxPixelBytes)
        ok = Refuse(PictureTooLarge(width_, height_, 4));
      else
        target_ = &indexes;
    }
    if (ok && (width_ > INT32_MAX || height_ > INT32_MAX ||
               !target_->Allocate(static_cast<int32_t>(width_), static_cast<int32_t>(height_), bpp_,
                                  palette_size_))) {
      ok = Refuse(PictureTooLarge(width_, height_, static_cast<unsigned>(bpp_ / 8)));
    }
    if (ok && palette_size_ > 0) ok = CopyPalette();
    if (ok && !ReadImage()) ok = refusal().ok() ? Refuse(Damaged()) : false;
    if (ok && expand_palette_) {
      ok = picture->Allocate(indexes.width(), indexes.height(), 32, 0);
      if (!ok) Refuse(PictureTooLarge(width_, height_, 4));
      for (int32_t r = 0; ok && r < indexes.height(); ++r)
        LookUp(indexes.row(r), picture->row(r), indexes.width());
    }
    target_ = picture;
    Reset();
    return ok;
  }

  RowStart DoStartRows(RowLayout& layout) override {
    if (target_ == nullptr || png_ == nullptr) return RowStart::kFailed;
    // Interlaced rows are complete only after the last pass.
    if (png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE) return RowStart::kWhole;
    // The sizes Decode's image would refuse.
    const uint64_t bytes = uint64_t{width_} * height_ * static_cast<uint64_t>(bpp_ / 8);
    if (width_ > INT32_MAX || height_ > INT32_MAX || bytes > kMaxPixelBytes) {
      Refuse(PictureTooLarge(width_, height_, static_cast<unsigned>(bpp_ / 8)));
      return RowStart::kFailed;
    }
    if (expand_palette_ && uint64_t{width_} * height_ * 4 > kMaxPixelBytes) {
      Refuse(PictureTooLarge(width_, height_, 4));
      return RowStart::kFailed;
    }
    layout.width = static_cast<int32_t>(width_);
    layout.height = static_cast<int32_t>(height_);
    layout.bpp = expand_palette_ ? 32 : bpp_;
    layout.palette_size = expand_palette_ ? 0 : palette_size_;
    if (palette_size_ > 0 && !expand_palette_) {
      png_colorp palette = nullptr;
      int count = 0;
      if (png_get_PLTE(png_, info_, &palette, &count) != PNG_INFO_PLTE || count != palette_size_ ||
          count > 256) {
        return RowStart::kFailed;
      }
      for (int i = 0; i < 256; ++i) {
        layout.palette[i] = i < count
                                ? PaletteEntry{palette[i].red, palette[i].green, palette[i].blue}
                                : PaletteEntry{};
      }
    }
    spare_.resize(static_cast<size_t>(width_) * static_cast<size_t>(bpp_ / 8));
    highest_index_ = 0;
    rows_read_ = 0;
    if (!PrepareRows() || png_get_rowbytes(png_, info_) != spare_.size()) {
      Reset();
      return RowStart::kFailed;
    }
    streaming_ = true;
    return RowStart::kRows;
  }

  bool DoReadRows(uint8_t* const* rows, int32_t count) override {
    if (!streaming_ || count < 0 || height_ - rows_read_ < static_cast<png_uint_32>(count))
      return false;
    rows_ = rows;
    count_ = count;
    if (!ReadGivenRows()) {
      streaming_ = false;
      return Refuse(Damaged());
    }
    return true;
  }

  bool DoFinishRows() override {
    if (!streaming_ || rows_read_ != height_) return false;
    streaming_ = false;
    if (setjmp(png_jmpbuf(png_))) return Refuse(Damaged());
    png_read_end(png_, nullptr);
    return palette_size_ == 0 || palette_size_ >= 256 || highest_index_ < palette_size_ ||
           Refuse(PaletteOverrun());
  }

  void Reset() override {
    streaming_ = false;
    if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, nullptr);
    png_ = nullptr;
    info_ = nullptr;
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    target_ = nullptr;
    path_.clear();
    width_ = height_ = 0;
    bpp_ = palette_size_ = 0;
    expand_palette_ = false;
  }

 private:
  // Why libpng stopped, from its last error message.
  Status Damaged() const {
    if (message_.rfind("truncated", 0) == 0 || message_.rfind("damaged", 0) == 0) {
      return {StatusCode::kCorrupt, message_};
    }
    if (message_ == "Not a PNG file") return {StatusCode::kUnknownFormat, "not a PNG file"};
    return {StatusCode::kCorrupt,
            message_.empty() ? std::string("damaged PNG data") : "damaged PNG: " + message_};
  }

  static Status PaletteOverrun() {
    return {StatusCode::kCorrupt, "damaged PNG: pixels point past the end of the palette"};
  }

  // libpng's state and everything the steps learn live in members, so nothing
  // local to the functions below is modified between setjmp and a jump back.
  bool ReadHeader() {
    if (setjmp(png_jmpbuf(png_))) return Refuse(Damaged());
    // Width and height are limited by the kit image, which is allocated before
    // libpng sizes its row buffers: lift the library's own default limits.
    png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(png_, kChunkMallocMax);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    png_set_read_fn(png_, &input_, ReadData);
    png_read_info(png_, info_);
    png_get_IHDR(png_, info_, &width_, &height_, &bit_depth_, &colour_type_, nullptr, nullptr,
                 nullptr);
    ReadMeta();
    if (bit_depth_ == 16) png_set_scale_16(png_);
    png_set_packing(png_);
    if (colour_type_ == PNG_COLOR_TYPE_PALETTE) {
      png_colorp palette = nullptr;
      int count = 0;
      if (png_get_PLTE(png_, info_, &palette, &count) != PNG_INFO_PLTE || count < 1) {
        return Refuse(StatusCode::kCorrupt, "damaged PNG: a palette picture without a palette");
      }
      bpp_ = 8;
      palette_size_ = count;
      png_bytep alpha = nullptr;
      int alpha_count = 0;
      if (png_get_tRNS(png_, info_, &alpha, &alpha_count, nullptr) == PNG_INFO_tRNS &&
          alpha != nullptr && alpha_count > 0) {
        expand_palette_ = true;
        for (int i = 0; i < 256; ++i) {
          const bool listed = i < count;
          lookup_[i][0] = i < alpha_count ? alpha[i] : 255;
          lookup_[i][1] = listed ? palette[i].red : 0;
          lookup_[i][2] = listed ? palette[i].green : 0;
          lookup_[i][3] = listed ? palette[i].blue : 0;
        }
      }
    } else {
      const bool keyed = png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
      const bool alpha = (colour_type_ & PNG_COLOR_MASK_ALPHA) != 0 || keyed;
      if (keyed) png_set_tRNS_to_alpha(png_);
      if ((colour_type_ & PNG_COLOR_MASK_COLOR) != 0) {
        bpp_ = alpha ? 32 : 24;
      } else {
        if (bit_depth_ < 8) png_set_expand_gray_1_2_4_to_8(png_);
        // Grey with alpha: the grey level in red, green and blue.
        if (alpha) png_set_gray_to_rgb(png_);
        bpp_ = alpha ? 32 : 8;
      }
    }
    return true;
  }

  // A row of palette indexes into A, R, G, B pixels.
  void LookUp(const uint8_t* indexes, uint8_t* argb, int32_t width) const {
    for (int32_t x = 0; x < width; ++x, argb += 4) std::memcpy(argb, lookup_[indexes[x]], 4);
  }

  // The iCCP profile (decompressed and checked by libpng) and the
  // orientation of an eXIf chunk before the pixels, else that of an XMP
  // packet (an iTXt chunk "XML:com.adobe.xmp") before them.
  void ReadMeta() {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profile_size = 0;
    if (png_get_iCCP(png_, info_, &name, &compression, &profile, &profile_size) == PNG_INFO_iCCP &&
        profile != nullptr)
      KeepProfile(meta_, {profile, profile_size});
    png_uint_32 exif_size = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png_, info_, &exif_size, &exif) == PNG_INFO_eXIf && exif != nullptr)
      meta_.orientation = ExifOrientation({exif, exif_size});
    png_textp texts = nullptr;
    const int text_count = meta_.orientation == 1 ? png_get_text(png_, info_, &texts, nullptr) : 0;
    for (int i = 0; i < text_count; ++i) {
      if (texts[i].key == nullptr || std::strcmp(texts[i].key, "XML:com.adobe.xmp") != 0 ||
          texts[i].text == nullptr)
        continue;
      meta_.orientation = XmpOrientation({texts[i].text, texts[i].itxt_length});
      break;
    }
  }

  bool CopyPalette() {
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png_, info_, &palette, &count) != PNG_INFO_PLTE || count != palette_size_ ||
        count > 256) {
      return false;
    }
    for (int i = 0; i < count; ++i) {
      target_->palette[i] = {palette[i].red, palette[i].green, palette[i].blue};
    }
    return true;
  }

  // The transformations of the decoding; the number of passes.
  bool PrepareRows() {
    if (setjmp(png_jmpbuf(png_))) return false;
    double file_gamma = kDefaultFileGamma;
    if (png_get_valid(png_, info_, PNG_INFO_sRGB) == 0) {
      double stored = 0;
      if (png_get_gAMA(png_, info_, &stored) != 0 && stored > 0) file_gamma = stored;
    }
    // libpng corrects only when screen gamma times file gamma is more than
    // 0.05 away from 1, so files at (or without) 1/2.2 pass through unchanged.
    png_set_gamma(png_, kScreenGamma, file_gamma);
    png_set_swap_alpha(png_);
    passes_ = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    return true;
  }

  bool ReadImage() {
    if (!PrepareRows()) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    // The transformations above must give exactly one kit image row per row.
    if (png_get_rowbytes(png_, info_) != target_->stride()) return false;
    for (int pass = 0; pass < passes_; ++pass) {
      for (png_uint_32 r = 0; r < height_; ++r) {
        png_read_row(png_, target_->row(static_cast<int32_t>(r)), nullptr);
      }
    }
    png_read_end(png_, nullptr);
    return IndexesInPalette() || Refuse(PaletteOverrun());
  }

  bool ReadGivenRows() {
    if (setjmp(png_jmpbuf(png_))) return false;
    for (done_ = 0; done_ < count_; ++done_) {
      uint8_t* row = rows_[done_] != nullptr && !expand_palette_ ? rows_[done_] : spare_.data();
      png_read_row(png_, row, nullptr);
      if (expand_palette_ && rows_[done_] != nullptr)
        LookUp(row, rows_[done_], static_cast<int32_t>(width_));
      ++rows_read_;
      if (palette_size_ > 0 && palette_size_ < 256) {
        uint8_t highest = highest_index_;
        for (size_t i = 0; i < spare_.size(); ++i) highest = row[i] > highest ? row[i] : highest;
        highest_index_ = highest;
      }
    }
    return true;
  }

  // libpng lets palette indexes past the file's palette through (with a
  // warning at most); such a file is damaged, and its pixels would have no
  // colour: refuse it.
  bool IndexesInPalette() const {
    if (palette_size_ == 0 || palette_size_ >= 256) return true;
    const uint8_t* p = target_->pixels();
    const size_t n = target_->size_bytes();
    uint8_t highest = 0;
    for (size_t i = 0; i < n; ++i) highest = p[i] > highest ? p[i] : highest;
    return highest < palette_size_;
  }

  StdioBuffer buffer_{kReadBufferBytes};  // file_ is closed before it goes
  std::FILE* file_ = nullptr;
  PngInput input_;
  std::string message_;  // libpng's last error
  KitImage* target_ = nullptr;
  std::string path_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_uint_32 width_ = 0;
  png_uint_32 height_ = 0;
  int bit_depth_ = 0;
  int colour_type_ = 0;
  int bpp_ = 0;
  int palette_size_ = 0;
  // A palette with alpha: rows handed out as A, R, G, B through lookup_.
  bool expand_palette_ = false;
  uint8_t lookup_[256][4] = {};
  int passes_ = 1;
  // Row-by-row decoding.
  bool streaming_ = false;
  uint8_t* const* rows_ = nullptr;
  int32_t count_ = 0;
  int32_t done_ = 0;
  png_uint_32 rows_read_ = 0;
  uint8_t highest_index_ = 0;
  std::vector<uint8_t> spare_;
};

}  // namespace

// The eight signature bytes libpng checks first.
bool SniffPng(const FileHead& head) {
  return head.bytes.size() >= 8 && png_sig_cmp(head.bytes.data(), 0, 8) == 0;
}

std::unique_ptr<Reader> MakePngReader() { return std::make_unique<PngReader>(); }

}  // namespace tamberlo::kit
