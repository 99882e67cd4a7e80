// Stitching: several pictures read as one continuous picture, top to
// bottom in the order given, row by row. Only the file being read is open
// and only its decoder's rows (or, when resized, the resizer's window) are
// held, so memory does not grow with the total height. Pictures of
// different widths are refused unless a common width is given; each is
// then resized to it with its aspect kept (RowResizer).
//
// De-duplicated (dedupe): before the rows are handed out, the frames are
// read once, two at a time (one of them in a thread of its own; at most
// three frames are held), and each consecutive pair of one width is joined
// with the rows it repeats kept once (JoinFrames: the header stays at the
// top, the footer at the bottom, the scroll overlap is removed). Each file
// then gives the run of its own rows that is kept; a frame alike with the
// one before it throughout gives none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/kit.h"
#include "convert/status.h"
#include "export/row_resizer.h"

namespace tamberlo::exporter {

struct StitchPart {
  std::string path;
  int32_t width = 0;  // the file's own size
  int32_t height = 0;
  int32_t from = 0;  // the first of its own rows kept (0 unless de-duplicated)
  int32_t kept = 0;  // its own rows kept from there (height unless de-duplicated)
  int32_t top = 0;   // where its rows begin in the stitched picture
  int32_t rows = 0;  // its rows there (kept, or kept resized; 0 when none is kept)
};

// How the command line's words end the reason Open gives for pictures of
// different widths; another front end puts its own in their place.
inline constexpr std::string_view kOneWidthHint = " (--fit-width PX resizes them)";

class StitchSource {
 public:
  StitchSource();
  ~StitchSource();
  StitchSource(const StitchSource&) = delete;
  StitchSource& operator=(const StitchSource&) = delete;

  // Reads the size of every file (fit_width 0: no resizing). Ok, or the
  // reason: a file that cannot be read (naming it), different widths
  // without fit_width (naming the first that differs), or a stitched height
  // beyond 2147483647 rows.
  // keep_orientation: the stored pixels of each file, not turned upright.
  // max_width (0: none): a stitched picture wider than this is resized to
  // it, as if it were fit_width.
  // dedupe: consecutive frames of one width joined with their repeated
  // rows kept once (read before Open returns; a file that fails then is
  // named as above). Rows are compared before any resizing.
  Status Open(const std::vector<std::string>& paths, int32_t fit_width,
              bool keep_orientation = false, int32_t max_width = 0, bool dedupe = false);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  const std::vector<StitchPart>& parts() const { return parts_; }
  // The first file's colour profile (empty when it has none), and whether
  // a later file's differs from it (has another, or has none, or one where
  // the first has none).
  const std::vector<uint8_t>& icc() const { return icc_; }
  bool profiles_differ() const { return profiles_differ_; }
  // De-duplicated: one line per pair of frames joined as they are (no row
  // shared, or widths that differ) and one saying how many rows were left
  // out; empty otherwise.
  const std::vector<std::string>& notes() const { return notes_; }

  // The next count rows of the stitched picture, 24-bit RGB; a null entry
  // drops its row. False when a file fails; failure() then names it.
  bool ReadRows(uint8_t* const* rows, int32_t count);
  // After the last row: whether the last file was sound to its end.
  bool Finish();
  // Why ReadRows or Finish failed (kCorrupt, naming the file); ok otherwise.
  const Status& failure() const { return failure_; }

 private:
  Status FindRepeats();
  bool SkipFileRows(int32_t count);
  bool StartPart(size_t index);
  bool EndPart();
  bool Fail(const std::string& why);

  std::vector<StitchPart> parts_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  size_t part_ = 0;        // the part being read
  int32_t part_done_ = 0;  // its rows handed out
  bool part_open_ = false;
  kit::RowSource reader_;
  std::unique_ptr<RowResizer> resizer_;
  bool failed_ = false;
  Status failure_;
  bool keep_orientation_ = false;
  std::vector<uint8_t> icc_;
  bool profiles_differ_ = false;
  std::vector<std::string> notes_;
};

}  // namespace tamberlo::exporter
