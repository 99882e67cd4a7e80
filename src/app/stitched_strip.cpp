/*
 * Reads a list of files as one stitched picture through exporter::StitchSource, then makes a
 * reduced copy for the preview and, when asked, a smart-cut measure for every full-size row.
 * BuildStitchedStrip reads full-size rows in bands, one band per 16 reduced rows, scales each band
 * down and copies it into place. Failures are written to strip->error rather than thrown.
 * StripBuilder runs builds on a one-thread pool. Each Start or Cancel bumps an atomic generation;
 * a running build polls it to stop early, and its result is emitted only while its generation is
 * still the current one.
 */
#include "app/stitched_strip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "app/background.h"
#include "app/image_loader.h"
#include "export/stitch_source.h"

namespace tamberlo::app {

namespace {

// Reduced rows made from one band of full-size rows.
constexpr int kReducedRowsPerBand = 16;

}  // namespace

// Two requests differ if their files, their order or their fit width differ.
bool StripRequest::SameAs(const StripRequest& other) const {
  if (files != other.files || fit_width != other.fit_width) return false;
  if (smart.has_value() != other.smart.has_value()) return false;
  // Both without smart cuts count as the same; otherwise only sensitivity and margin are compared.
  return !smart ||
         (smart->sensitivity == other.smart->sensitivity && smart->margin == other.smart->margin);
}

QSize StitchedSize(const StripRequest& request, std::string* why) {
  exporter::StitchSource source;
  // Opening the source is enough to learn the stitched size; no rows are read.
  if (Status opened = source.Open(request.files, request.fit_width); !opened.ok()) {
    if (why != nullptr) *why = opened.reason();
    return QSize();
  }
  return QSize(source.width(), source.height());
}

std::shared_ptr<StitchedStrip> BuildStitchedStrip(const StripRequest& request,
                                                  const std::function<bool()>& cancelled) {
  auto strip = std::make_shared<StitchedStrip>();
  strip->request = request;
  try {
    exporter::StitchSource source;
    if (Status opened = source.Open(request.files, request.fit_width); !opened.ok()) {
      strip->error = opened.reason();
      return strip;
    }
    const int32_t width = source.width();
    const int32_t height = source.height();
    strip->natural = QSize(width, height);
    // An empty picture returns with its natural size set, no error and a null reduced image.
    if (width < 1 || height < 1) return strip;
    // The reduced size: the single image's rule, applied to the whole
    // strip; never enlarged.
    const int side = ReducedSide(strip->natural);
    // The scale is never below 1, so a small picture keeps its size; if side were 2000, a 1000 x
    // 20000 picture would get scale 10 and become 100 x 2000.
    const double scale = std::max(1.0, double(std::max(width, height)) / double(side));
    const int reduced_width = std::max(1, static_cast<int>(std::lround(width / scale)));
    const int reduced_height = std::max(1, static_cast<int>(std::lround(height / scale)));
    strip->reduced = QImage(reduced_width, reduced_height, QImage::Format_RGB32);
    // One measure per full-size row, filled band by band below.
    if (request.smart) strip->measures.assign(static_cast<size_t>(height), {});

    // Each band of full-size rows becomes whole reduced rows: the band
    // for reduced rows [a, b) holds the full rows [a·H/h, b·H/h).
    std::vector<uint8_t*> rows;
    for (int a = 0; a < reduced_height; a += kReducedRowsPerBand) {
      // A cancelled build returns null, which the builder's callback drops.
      if (cancelled()) return nullptr;
      const int b = std::min(reduced_height, a + kReducedRowsPerBand);
      // The products are taken in 64 bits to avoid overflow. With height 20000 and reduced height
      // 2000, rows 0 to 16 map to full rows 0 to 160. The last band ends exactly at height because
      // b reaches reduced_height.
      const int32_t top = static_cast<int32_t>(int64_t{a} * height / reduced_height);
      const int32_t bottom = static_cast<int32_t>(int64_t{b} * height / reduced_height);
      QImage band(width, std::max(1, bottom - top), QImage::Format_RGB888);
      // A null image here means the band could not be allocated.
      if (band.isNull()) {
        strip->error = "out of memory";
        return strip;
      }
      rows.resize(static_cast<size_t>(bottom - top));
      for (int32_t r = 0; r < bottom - top; ++r) rows[static_cast<size_t>(r)] = band.scanLine(r);
      // No row offset is passed, so the source reads on from where the previous band stopped;
      // bands must go top to bottom.
      if (bottom > top && !source.ReadRows(rows.data(), bottom - top)) {
        strip->error = source.failure().reason();
        return strip;
      }
      if (request.smart) {
        for (int32_t r = 0; r < bottom - top; ++r)
          strip->measures[static_cast<size_t>(top + r)] = exporter::MeasureRow(
              band.constScanLine(r), width, request.smart->sensitivity, request.smart->margin);
      }
      // The band is scaled to exactly b - a rows, so its full rows land on their own reduced rows.
      const QImage reduced =
          band.scaled(reduced_width, b - a, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_RGB32);
      for (int r = 0; r < b - a; ++r)
        std::memcpy(strip->reduced.scanLine(a + r), reduced.constScanLine(r),
                    static_cast<size_t>(reduced_width) * 4);
    }
    // A failure at Finish sets the error but keeps the reduced picture already made.
    if (!source.Finish()) strip->error = source.failure().reason();
  } catch (const std::exception&) {
    // Any standard exception is reported as running out of memory.
    strip->error = "out of memory";
  }
  return strip;
}

// One thread, so builds run one at a time in the order they were started.
StripBuilder::StripBuilder(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

// Cancel makes a running build stop at its next poll. Waiting is needed because the task captures
// this.
StripBuilder::~StripBuilder() {
  Cancel();
  pool_.waitForDone();
}

void StripBuilder::Start(const StripRequest& request) {
  const uint64_t generation = ++generation_;
  waiting_for_ = generation;
  ++pending_;
  RunInBackground(
      pool_, this,
      [this, request, generation] {
        // The cancel test runs on the worker thread and reads the atomic generation; any later
        // Start or Cancel makes it true.
        return BuildStitchedStrip(request,
                                  [this, generation] { return generation != generation_; });
      },
      [this, generation](std::shared_ptr<StitchedStrip> strip) {
        // pending_ counts builds started and not yet reported back; Busy is true only while the
        // newest one is still out.
        --pending_;
        // Null (cancelled) and stale results are dropped.
        if (strip && generation == generation_) emit Built(strip);
      });
}

}  // namespace tamberlo::app
