// The rows two consecutive stitched frames repeat (--stitch --dedupe): a
// fixed header (the rows both begin with), a fixed footer (the rows both
// end with) and the scroll overlap (the last rows of the first frame's
// content are the first rows of the second's). Joining keeps every such
// row once: the first frame up to its footer, the second from below its
// header and the overlap.
//
// Rows are alike when they are equal, or, for frames from a lossy format,
// when no channel of any pixel differs by more than the tolerance
// (kLossyTolerance), and a run of rows (header, footer, overlap) is alike
// when its rows are, one by one, and its channels differ by at most
// kLossyMeanTolerance on average. Measured on a generated screenshot-like
// page (text lines, coloured squares, grey bands on white) cut into two
// 600-row frames 263 rows apart (an offset no JPEG block row divides),
// each written by cjpeg and decoded by djpeg:
//   quality   true overlap: largest, mean   one row off: largest, mean
//     90                   34       1.1                  249     18.3
//     75                   49       2.7                  255     19.4
//     60                   88        -                    -        -
//     50                   97       4.8                  255     20.5
// and shifts further off have channels 249 to 255 apart, means 40 to 52.
// 64 lies between the columns with room on both sides for quality 75 and
// above (15 to spare at 75; a wrong shift would need every channel of all
// its rows within a quarter of the range), and the mean limit of 6 keeps a
// wrong shift of content with soft edges out (a third of the 18 of one
// row off). Frames saved below quality 75 may exceed 64 at a sharp edge:
// their overlap is then not found, and the summary names the pair joined
// as it is.
//
// The overlap taken is the largest one that matches, so a run of rows that
// are alike for another reason (a blank stretch both frames show) can
// join a little more than the scroll did; a header found longer than the
// true one (both frames' content begins with the same rows) is harmless
// when the frames overlap by at least as many rows.
#pragma once

#include <cstdint>

#include "convert/kit_image.h"

namespace tamberlo::exporter {

// Per channel, for frames read from a lossy format (see above).
inline constexpr int kLossyTolerance = 64;
// The average difference per channel a run of alike rows may have at most.
inline constexpr int kLossyMeanTolerance = 6;

struct FrameJoin {
  int32_t header = 0;   // rows both frames begin with
  int32_t footer = 0;   // rows both frames end with (none of them in the header)
  int32_t overlap = 0;  // rows the first frame's content ends with and the second's begins with
  bool same = false;    // the frames are alike throughout: the second adds nothing

  // The first frame is kept up to this row (its footer follows in the
  // second frame, or the last one); the second from this row on.
  int32_t FirstEnd(int32_t first_height) const { return first_height - footer; }
  int32_t SecondStart(int32_t second_height) const {
    return same ? second_height : header + overlap;
  }
  // The frames share no rows: they are joined as they are.
  bool Plain() const { return !same && header == 0 && footer == 0 && overlap == 0; }
  friend bool operator==(const FrameJoin&, const FrameJoin&) = default;
};

// The join of two 24-bit frames of one width; tolerance 0 asks for equal
// rows. The fast path: with tolerance 0 the overlap is sought on row hashes
// (the longest run of the first frame's content hashes that begins the
// second's, by the prefix function), with a tolerance on per-channel row
// sums; every candidate is then compared pixel by pixel on all its rows
// before it is taken, and the next shorter one tried when it fails.
FrameJoin JoinFrames(const kit::KitImage& first, const kit::KitImage& second, int tolerance);

// The same rule, straightforwardly: every overlap from the longest down
// compared pixel by pixel. The differential tests hold JoinFrames to it.
FrameJoin JoinFramesPlainly(const kit::KitImage& first, const kit::KitImage& second, int tolerance);

}  // namespace tamberlo::exporter
