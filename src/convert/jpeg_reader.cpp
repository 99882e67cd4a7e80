// JPEG reader: libjpeg decodes straight into the kit image's rows. The open
// step checks the FF D8 start, reads the header and starts decompression with
// the library's default output (RGB for colour, grey for greyscale). CMYK
// and YCCK files are decoded to CMYK and turned into RGB row by row:
// R = round((255 - C) * (255 - K) / 255), likewise G from M and B from Y,
// with C, M, Y, K the stored values inverted first when the file carries an
// Adobe APP14 marker (Adobe's programs store them inverted).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert/jpeg_shared.h"
#include "convert/reader.h"
#include "convert/stdio_buffer.h"

// After jpeglib.h (through jpeg_shared.h): the warning codes.
#include <jerror.h>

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

// libjpeg meets missing or damaged scan data with a warning, fills the gap
// with grey and carries on, so a truncated or corrupt file would come out as
// a picture and be reported as decoded (and a huge declared size over a few
// bytes of data would cost a full-size decode of nothing). These warnings end
// the decoding instead; harmless ones (stray bytes between markers, unknown
// marker versions) are still passed over.
//
// Reaching the end of the file is only remembered (client_data points at the
// reader's flag): a single-scan file that merely lacks its closing EOI marker
// is complete, and one whose data really run short raises JWRN_HIT_MARKER as
// soon as the missing bits are needed. Multi-scan files are judged after
// their scans have been read.
void FailOnLostData(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
      // A progressive file that ends early lacks scans: stop now rather than
      // run every remaining scan over the whole (declared) picture.
      if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->progressive_mode)
        jpeg::JumpBack(cinfo);
      *static_cast<bool*>(cinfo->client_data) = true;
      break;
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
      jpeg::JumpBack(cinfo);
    default:
      break;
  }
}

class JpegReader final : public Reader {
 public:
  ~JpegReader() override { Reset(); }

  bool DoOpen(const std::string& path, KitImage* target) override {
    Reset();
    meta_ = SourceMeta();
    if (target == nullptr) return false;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    buffer_.Attach(file_);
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

  bool DoDecode() override {
    bool ok = false;
    if (target_ != nullptr && !started_ && created_) {
      TooLarge();  // the open step stops short of starting such a picture
    } else if (target_ != nullptr && started_) {
      const int bpp = OutComponents() == 3 ? 24 : 8;
      if (cmyk_) spare_.resize(size_t{4} * cinfo_.output_width);
      if (!target_->Allocate(static_cast<int32_t>(cinfo_.output_width),
                             static_cast<int32_t>(cinfo_.output_height), bpp, 0)) {
        TooLarge();
      } else {
        ok = ReadAllRows();
        if (!ok) DataLost();
      }
    }
    Reset();
    return ok;
  }

  RowStart DoStartRows(RowLayout& layout) override {
    if (target_ != nullptr && !started_ && created_) TooLarge();
    if (target_ == nullptr || !started_) return RowStart::kFailed;
    layout.width = static_cast<int32_t>(cinfo_.output_width);
    layout.height = static_cast<int32_t>(cinfo_.output_height);
    layout.bpp = OutComponents() == 3 ? 24 : 8;
    layout.palette_size = 0;
    spare_.resize(static_cast<size_t>(cinfo_.output_width) *
                  static_cast<size_t>(cinfo_.output_components));
    return RowStart::kRows;
  }

  bool DoReadRows(uint8_t* const* rows, int32_t count) override {
    if (!started_) return false;
    if (count < 0 || cinfo_.output_height - cinfo_.output_scanline < static_cast<JDIMENSION>(count))
      return false;
    rows_ = rows;
    count_ = count;
    if (ReadGivenRows()) return true;
    DataLost();
    return false;
  }

  bool DoFinishRows() override {
    return started_ && cinfo_.output_scanline == cinfo_.output_height;
  }

  void Reset() override {
    if (created_) jpeg_destroy_decompress(&cinfo_);
    created_ = false;
    started_ = false;
    cmyk_ = false;
    inverted_ = false;
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    target_ = nullptr;
    path_.clear();
  }

 private:
  bool TooLarge() {
    return Refuse(PictureTooLarge(cinfo_.output_width, cinfo_.output_height,
                                  static_cast<unsigned>(OutComponents())));
  }

  // Bytes per pixel of the rows handed out: CMYK rows become RGB.
  int OutComponents() const { return cmyk_ ? 3 : cinfo_.output_components; }

  // One decoded CMYK row (spare_) into RGB.
  void CmykToRgb(uint8_t* out) const {
    const uint8_t flip = inverted_ ? 255 : 0;
    const uint8_t* in = spare_.data();
    for (JDIMENSION x = 0; x < cinfo_.output_width; ++x, in += 4, out += 3) {
      const unsigned white = 255u - (in[3] ^ flip);
      for (int i = 0; i < 3; ++i) out[i] = MulDiv255(255u - (in[i] ^ flip), white);
    }
  }
  // round(a * b / 255) for a, b in 0..255, exactly.
  static uint8_t MulDiv255(unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return static_cast<uint8_t>(((t >> 8) + t) >> 8);
  }

  // Why reading the rows stopped: the file ended, or its data are damaged
  // (a too-large refusal of the same step is not replaced).
  void DataLost() {
    if (!refusal().ok()) return;
    Refuse(StatusCode::kCorrupt, file_ended_
                                     ? "truncated JPEG: the file ends before the picture does"
                                     : "damaged JPEG data");
  }

  // Why the header was refused, from libjpeg's last message.
  bool HeaderRefused() {
    if (!created_) return false;
    if (cinfo_.err->msg_code == JERR_BAD_PRECISION) {
      return Refuse(StatusCode::kUnsupported,
                    std::to_string(cinfo_.data_precision) + "-bit JPEG is not supported");
    }
    const int code = cinfo_.err->msg_code;
    if (file_ended_ || code == JERR_INPUT_EMPTY || code == JERR_INPUT_EOF ||
        code == JWRN_JPEG_EOF) {
      return Refuse(StatusCode::kCorrupt, "truncated JPEG: the file ends early");
    }
    char text[JMSG_LENGTH_MAX] = {};
    cinfo_.err->format_message(reinterpret_cast<j_common_ptr>(&cinfo_), text);
    return Refuse(
        StatusCode::kCorrupt,
        std::string(header_read_ ? "damaged JPEG data: " : "damaged JPEG header: ") + text);
  }

  // Everything libjpeg touches lives in members, so nothing local to these
  // two functions is modified between their setjmp and a jump back.
  bool StartDecompression() {
    cinfo_.err = jpeg::InstallErrorManager(errors_);
    errors_.pub.emit_message = FailOnLostData;
    file_ended_ = false;
    cinfo_.client_data = &file_ended_;
    if (setjmp(errors_.jump)) return HeaderRefused();
    jpeg_create_decompress(&cinfo_);
    created_ = true;
    // Coefficient buffers of progressive files are the library's only large
    // allocation; past this budget it fails instead of exhausting memory.
    cinfo_.mem->max_memory_to_use = static_cast<long>(kMaxPixelBytes);
    progress_.progress_monitor = LimitScans;
    cinfo_.progress = &progress_;
    jpeg_stdio_src(&cinfo_, file_);
    // APP1 (EXIF) and APP2 (ICC profile) are kept for ReadMeta.
    jpeg_save_markers(&cinfo_, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo_, JPEG_APP0 + 2, 0xFFFF);
    header_read_ = false;
    if (jpeg_read_header(&cinfo_, TRUE) != JPEG_HEADER_OK) {
      return Refuse(StatusCode::kCorrupt, "damaged JPEG: no picture in the file");
    }
    header_read_ = true;
    cmyk_ = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
    inverted_ = cmyk_ && cinfo_.saw_Adobe_marker;
    if (cmyk_) cinfo_.out_color_space = JCS_CMYK;
    ReadMeta();
    jpeg_calc_output_dimensions(&cinfo_);
    if (cinfo_.output_width < 1 || cinfo_.output_height < 1) {
      return Refuse(StatusCode::kCorrupt, "damaged JPEG header: the picture has no pixels");
    }
    if (cmyk_ ? cinfo_.output_components != 4
              : cinfo_.output_components != 1 && cinfo_.output_components != 3) {
      return Refuse(StatusCode::kUnsupported,
                    std::to_string(cinfo_.num_components) + "-component JPEG is not supported");
    }
    // A picture over the kit's limit has a valid header but cannot be
    // decoded: the decode step refuses it before anything large exists.
    const uint64_t bytes = uint64_t{cinfo_.output_width} * cinfo_.output_height *
                           static_cast<uint64_t>(OutComponents());
    if (bytes > kMaxPixelBytes) return true;
    jpeg_start_decompress(&cinfo_);
    // A multi-scan file has been read whole by now: if the file ended before
    // its EOI marker, scans (refinements, components) may be missing.
    if (file_ended_ && jpeg_has_multiple_scans(&cinfo_)) {
      return Refuse(StatusCode::kCorrupt, "truncated JPEG: the file ends before its last scan");
    }
    started_ = true;
    return true;
  }

  // The ICC profile (libjpeg-turbo joins its APP2 chunks; a damaged set is
  // passed over with a warning) and the orientation of the first EXIF APP1.
  void ReadMeta() {
    JOCTET* icc = nullptr;
    unsigned int icc_size = 0;
    if (jpeg_read_icc_profile(&cinfo_, &icc, &icc_size) && icc != nullptr)
      KeepProfile(meta_, {icc, icc_size});
    std::free(icc);
    for (jpeg_saved_marker_ptr m = cinfo_.marker_list; m != nullptr; m = m->next) {
      if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
          std::memcmp(m->data, "Exif\0\0", 6) == 0) {
        meta_.orientation = ExifOrientation({m->data, m->data_length});
        break;
      }
    }
  }

  bool ReadAllRows() {
    if (setjmp(errors_.jump)) return false;
    while (cinfo_.output_scanline < cinfo_.output_height) {
      uint8_t* const out = target_->row(static_cast<int32_t>(cinfo_.output_scanline));
      JSAMPROW row = cmyk_ ? spare_.data() : out;
      if (jpeg_read_scanlines(&cinfo_, &row, 1) != 1) return false;
      if (cmyk_) CmykToRgb(out);
    }
    return true;
  }

  bool ReadGivenRows() {
    if (setjmp(errors_.jump)) {
      started_ = false;
      return false;
    }
    for (done_ = 0; done_ < count_; ++done_) {
      JSAMPROW row = rows_[done_] != nullptr && !cmyk_ ? rows_[done_] : spare_.data();
      if (jpeg_read_scanlines(&cinfo_, &row, 1) != 1) {
        started_ = false;
        return false;
      }
      if (cmyk_ && rows_[done_] != nullptr) CmykToRgb(rows_[done_]);
    }
    return true;
  }

  StdioBuffer buffer_{kReadBufferBytes};  // file_ is closed before it goes
  std::FILE* file_ = nullptr;
  KitImage* target_ = nullptr;
  // Row-by-row decoding: the rows of the current call, and a row for the
  // ones the caller drops.
  uint8_t* const* rows_ = nullptr;
  int32_t count_ = 0;
  int32_t done_ = 0;
  std::vector<uint8_t> spare_;
  std::string path_;
  jpeg_decompress_struct cinfo_{};
  jpeg::ErrorManager errors_{};
  jpeg_progress_mgr progress_{};
  bool created_ = false;
  bool started_ = false;
  bool header_read_ = false;  // past jpeg_read_header: later faults lie in the data
  bool file_ended_ = false;
  bool cmyk_ = false;      // CMYK or YCCK, decoded to CMYK and handed out as RGB
  bool inverted_ = false;  // the CMYK values are stored inverted (Adobe marker)
};

}  // namespace

// The open step's FF D8 start.
bool SniffJpeg(const FileHead& head) {
  return head.bytes.size() >= 2 && head.bytes[0] == 0xFF && head.bytes[1] == 0xD8;
}

std::unique_ptr<Reader> MakeJpegReader() { return std::make_unique<JpegReader>(); }

}  // namespace tamberlo::kit
