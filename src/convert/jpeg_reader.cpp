// JPEG reader: libjpeg decodes straight into the kit image's rows. The open
// step checks the FF D8 start, reads the header and starts decompression with
// the library's default output (RGB for colour, grey for greyscale); only 1-
// and 3-component output is taken, so CMYK and YCCK files are refused there.
#include <cstdint>
#include <cstdio>
#include <string>

#include "convert/jpeg_shared.h"
#include "convert/reader.h"

namespace tamberlo::kit {

namespace {

// A progressive file may carry any number of scans, each one a pass over the
// whole coefficient buffer; real encoders stay far below this.
constexpr int kMaxScans = 1000;

void LimitScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    cinfo->err->error_exit(cinfo);
  }
}

class JpegReader final : public Reader {
 public:
  ~JpegReader() override { Reset(); }

  bool Open(const std::string& path, KitImage* target) override {
    Reset();
    if (target == nullptr) return false;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    unsigned char start[2] = {0, 0};
    if (std::fread(start, 1, 2, file_) != 2 || start[0] != 0xFF || start[1] != 0xD8 ||
        std::fseek(file_, 0, SEEK_SET) != 0 || !StartDecompression()) {
      Reset();
      return false;
    }
    path_ = path;
    target_ = target;
    return true;
  }

  bool Decode() override {
    bool ok = false;
    if (target_ != nullptr && started_) {
      const int bpp = cinfo_.output_components == 3 ? 24 : 8;
      ok = target_->Allocate(static_cast<int32_t>(cinfo_.output_width),
                             static_cast<int32_t>(cinfo_.output_height), bpp, 0) &&
           ReadRows();
    }
    Reset();
    return ok;
  }

  void Reset() override {
    if (created_) jpeg_destroy_decompress(&cinfo_);
    created_ = false;
    started_ = false;
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    target_ = nullptr;
    path_.clear();
  }

 private:
  // Everything libjpeg touches lives in members, so nothing local to these
  // two functions is modified between their setjmp and a jump back.
  bool StartDecompression() {
    cinfo_.err = jpeg::InstallErrorManager(errors_);
    if (setjmp(errors_.jump)) return false;
    jpeg_create_decompress(&cinfo_);
    created_ = true;
    // Coefficient buffers of progressive files are the library's only large
    // allocation; past this budget it fails instead of exhausting memory.
    cinfo_.mem->max_memory_to_use = static_cast<long>(kMaxPixelBytes);
    progress_.progress_monitor = LimitScans;
    cinfo_.progress = &progress_;
    jpeg_stdio_src(&cinfo_, file_);
    if (jpeg_read_header(&cinfo_, TRUE) != JPEG_HEADER_OK) return false;
    jpeg_calc_output_dimensions(&cinfo_);
    if (cinfo_.output_width < 1 || cinfo_.output_height < 1) return false;
    if (cinfo_.output_components != 1 && cinfo_.output_components != 3) return false;
    // A picture over the kit's limit has a valid header but cannot be
    // decoded: the decode step refuses it before anything large exists.
    const uint64_t bytes = uint64_t{cinfo_.output_width} * cinfo_.output_height *
                           static_cast<uint64_t>(cinfo_.output_components);
    if (bytes > kMaxPixelBytes) return true;
    jpeg_start_decompress(&cinfo_);
    started_ = true;
    return true;
  }

  bool ReadRows() {
    if (setjmp(errors_.jump)) return false;
    while (cinfo_.output_scanline < cinfo_.output_height) {
      JSAMPROW row = target_->row(static_cast<int32_t>(cinfo_.output_scanline));
      if (jpeg_read_scanlines(&cinfo_, &row, 1) != 1) return false;
    }
    return true;
  }

  std::FILE* file_ = nullptr;
  KitImage* target_ = nullptr;
  std::string path_;
  jpeg_decompress_struct cinfo_{};
  jpeg::ErrorManager errors_{};
  jpeg_progress_mgr progress_{};
  bool created_ = false;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<Reader> MakeJpegReader() { return std::make_unique<JpegReader>(); }

}  // namespace tamberlo::kit
