/*
 * Builds the reduced preview copy of a decoded image and runs single-file decodes on a one-thread
 * pool. Start bumps a shared atomic generation. The background task checks it before decoding and
 * again before building the preview, and skips that work once a later Start or Cancel has moved it
 * on. The finishing callback emits Loaded only for the current generation. MakePreviewImage sizes
 * the reduction with ReducedSide, draws it through the preview library, then turns that picture
 * into a 24-bit bitmap with ReducedCopy.
 */
#include "app/image_loader.h"

#include <QBuffer>
#include <algorithm>
#include <cmath>

#include "app/background.h"
#include "intake/load.h"

namespace tamberlo::app {

// The longest side L is chosen so that L × L·shortest/longest stays within kMaxPixels. A 4000×1000
// image gives sqrt(1048576 × 4) = 2048. A 3000×3000 image gives 1024. The shortest side is held at
// 1 or more so that an empty size does not divide by zero.
int ReducedSide(QSize natural) {
  const double longest = std::max(natural.width(), natural.height());
  const double shortest = std::max(1, std::min(natural.width(), natural.height()));
  const double budget = std::sqrt(double(PreviewImage::kMaxPixels) * longest / shortest);
  return static_cast<int>(std::clamp(budget, 1.0, double(PreviewImage::kMaxSide)));
}

PreviewImage MakePreviewImage(DIB& image) {
  PreviewImage out;
  if (image.Empty()) return out;
  out.natural = QSize(image.GetWidth(), image.GetHeight());
  preview::Picture reduced =
      preview::PictureFromDib(image.Block(), image.BlockSize(), ReducedSide(out.natural));
  if (reduced.IsNull()) return out;
  out.plain = reduced;
  // The reduced picture already fits, so ReducedCopy only converts it here.
  out.reduced = ReducedCopy(reduced.image, std::max(reduced.image.width(), reduced.image.height()));
  if (!out.reduced) return out;
  // A 3000-wide image reduced to 1024 gives a scale of about 2.93.
  out.scale = double(std::max(out.natural.width(), out.natural.height())) /
              double(std::max(reduced.image.width(), reduced.image.height()));
  return out;
}

// Into a bitmap object through a BMP file image, so that mirror and
// rotation run the bitmap object's own rules.
std::unique_ptr<DIB> ReducedCopy(const QImage& image, int max_side) {
  if (image.isNull()) return nullptr;
  QImage copy = image;
  if (copy.width() > max_side || copy.height() > max_side) {
    copy = copy.scaled(max_side, max_side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  // Converting to RGB888 makes the BMP 24-bit. A save that fails leaves LoadData failing below,
  // which yields null.
  copy.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
  auto out = std::make_unique<DIB>();
  if (!out->LoadData(reinterpret_cast<const uint8_t*>(bmp.constData()),
                     static_cast<size_t>(bmp.size()))) {
    return nullptr;
  }
  return out;
}

ImageLoader::ImageLoader(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

// Cancel comes first, so a task still queued skips its decode instead of delaying the wait.
ImageLoader::~ImageLoader() {
  Cancel();
  pool_.waitForDone();
}

void ImageLoader::Start(const std::string& path) {
  // waiting_for_ remembers which start Busy() reports on, so a later Cancel makes Busy() false.
  const uint64_t generation = ++generation_;
  waiting_for_ = generation;
  ++pending_;
  RunInBackground(
      pool_, this,
      [this, path, generation] {
        auto result = std::make_shared<LoadedImage>();
        // An import that came later makes this one pointless: skip the decode.
        if (generation == generation_) {
          result->image = std::make_unique<DIB>();
          const Status outcome = intake::LoadThroughConversionFile(path, *result->image);
          if (!outcome.ok()) result->reason = outcome.reason();
          if (generation == generation_) result->preview = MakePreviewImage(*result->image);
        }
        return result;
      },
      [this, generation](std::shared_ptr<LoadedImage> result) {
        // Every finished task is counted off, including ones outdated by a later start, so
        // pending_ falls back to 0.
        --pending_;
        if (generation == generation_) emit Loaded(result);
      });
}

}  // namespace tamberlo::app
