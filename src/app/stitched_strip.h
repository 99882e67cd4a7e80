// The stitched strip the preview shows while several images are loaded
// and stitching is on: the pictures read exactly as the export reads them
// (the core's StitchSource, resized to a common width when asked), top to
// bottom, reduced to the preview's size, with the quiet rows of the smart
// cut settings found on the full-size rows on the way. Built away from the
// window thread, one at a time; a newer request makes an older one's result
// pointless, so it is dropped.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/smart_cuts.h"

namespace tamberlo::app {

struct StripRequest {
  std::vector<std::string> files;                   // in the order stitched
  int32_t fit_width = 0;                            // 0: the files must have one width
  std::optional<exporter::SmartCutSettings> smart;  // the quiet test, when smart cuts are on

  bool SameAs(const StripRequest& other) const;
};

struct StitchedStrip {
  StripRequest request;
  QSize natural;      // the stitched picture's size
  QImage reduced;     // at most the preview's reduced size, RGB32
  std::string error;  // why the files cannot be stitched; empty when they can
  // With smart cuts: each row of the stitched picture as smart cuts weigh it.
  std::vector<exporter::RowMeasure> measures;
};

// The stitched picture's size without reading any rows; an invalid size
// and the reason when the files cannot be stitched.
QSize StitchedSize(const StripRequest& request, std::string* why);

// Reads the whole stitched picture once (on the calling thread); `cancelled`
// is polled between bands of rows.
std::shared_ptr<StitchedStrip> BuildStitchedStrip(const StripRequest& request,
                                                  const std::function<bool()>& cancelled);

class StripBuilder : public QObject {
  Q_OBJECT

 public:
  explicit StripBuilder(QObject* parent = nullptr);
  ~StripBuilder() override;  // waits for a build under way

  // Starts building; Built() follows on this object's thread unless another
  // Start or Cancel comes first.
  void Start(const StripRequest& request);
  void Cancel() { ++generation_; }
  bool Busy() const { return pending_ > 0 && waiting_for_ == generation_; }

 signals:
  void Built(std::shared_ptr<StitchedStrip> strip);

 private:
  QThreadPool pool_;
  std::atomic<uint64_t> generation_{0};
  uint64_t waiting_for_ = 0;
  int pending_ = 0;
};

}  // namespace tamberlo::app
