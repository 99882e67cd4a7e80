// Decodes the file of a single-file import away from the window thread: the
// working image, and the reduced copy every preview redraw works on. One
// decode runs at a time (the conversion file has a fixed name); starting a
// new one cancels the result of any earlier one.
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "bitmap/dib.h"
#include "preview/canvas_surface.h"

namespace tamberlo::app {

// The copy of an image the preview draws from: at most kMaxSide pixels on
// either side and kMaxPixels in all, reduced by area averaging.
struct PreviewImage {
  static constexpr int kMaxSide = 2048;
  static constexpr int64_t kMaxPixels = 1 << 20;
  std::unique_ptr<DIB> reduced;  // 24-bit; null when the image is empty
  QSize natural;                 // the full image's size
  // Full size ÷ reduced size (the same along both sides, up to rounding).
  double scale = 1.0;
  preview::Picture plain;  // the unmirrored, unrotated picture at natural size
};
PreviewImage MakePreviewImage(DIB& image);
// A 24-bit bitmap object of `image` reduced (smoothly) to at most
// `max_side` pixels on either side; null when it cannot be made.
std::unique_ptr<DIB> ReducedCopy(const QImage& image, int max_side);
// The longest side of a reduced copy of a picture of size `natural`:
// kMaxSide, less where the pixel budget asks for it.
int ReducedSide(QSize natural);

struct LoadedImage {
  std::unique_ptr<DIB> image;  // empty when the file could not be read
  std::string reason;          // why; empty when it was read
  PreviewImage preview;
};

class ImageLoader : public QObject {
  Q_OBJECT

 public:
  explicit ImageLoader(QObject* parent = nullptr);
  ~ImageLoader() override;  // waits for a decode under way

  // Starts decoding `path`; Loaded() follows on this object's thread unless
  // another Start or Cancel comes first.
  void Start(const std::string& path);
  void Cancel() { ++generation_; }
  bool Busy() const { return pending_ > 0 && waiting_for_ == generation_; }

 signals:
  void Loaded(std::shared_ptr<LoadedImage> result);

 private:
  QThreadPool pool_;  // one thread: decodes run one after the other
  std::atomic<uint64_t> generation_{0};
  uint64_t waiting_for_ = 0;
  int pending_ = 0;
};

}  // namespace tamberlo::app
