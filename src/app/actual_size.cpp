#include "app/actual_size.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <memory>

#include "export/geometry.h"
#include "preview/canvas_surface.h"

namespace tamberlo::app {

namespace {

// Clockwise quarter turns of the angle (0 … 3), or −1 for other angles:
// the bitmap object's own test (a float multiple of 90).
int Quarters(const Processing& p) {
  if (!p.rotate) return 0;
  const double degrees = p.angle;
  if (!std::isfinite(degrees) || std::fmod(degrees, 90.0) != 0.0) return -1;
  double turn = std::fmod(degrees, 360.0);
  if (turn < 0) turn += 360.0;
  return static_cast<int>(turn / 90.0) % 4;
}

// The part of `image` in [x, x + w) × [y, y + h), as a new bitmap object.
std::unique_ptr<DIB> Crop(DIB& image, int64_t x, int64_t y, int64_t w, int64_t h) {
  DIB strip;
  auto slice = std::make_unique<DIB>();
  if (!exporter::CutRowStrip(image, {static_cast<int32_t>(y), static_cast<int32_t>(h)}, strip) ||
      !exporter::CutSlice(strip, {static_cast<int32_t>(x), static_cast<int32_t>(w)}, *slice)) {
    return nullptr;
  }
  return slice;
}

QImage ImageOf(DIB& dib) {
  return preview::PictureFromDib(dib.Block(), dib.BlockSize(), preview::Picture::kMaxStoredSide)
      .image;
}

// Mirrors and quarter turns permute pixels: the processed pixel (tx, ty)
// comes from one source pixel, and a rectangle of the processed picture
// from a rectangle of the source. Cropping that rectangle and processing
// it with the bitmap object's own Mirror and Rotate gives exactly that part.
QPoint SourcePixel(QPoint processed, int quarters, const Processing& p, QSize natural) {
  const int64_t w = natural.width(), h = natural.height(), tx = processed.x(), ty = processed.y();
  // Undo the turn: the mirrored image is w × h.
  int64_t mx = tx, my = ty;
  switch (quarters) {
    case 1:
      mx = ty;
      my = h - 1 - tx;
      break;
    case 2:
      mx = w - 1 - tx;
      my = h - 1 - ty;
      break;
    case 3:
      mx = w - 1 - ty;
      my = tx;
      break;
    default:
      break;
  }
  return QPoint(static_cast<int>(p.mirror_horizontal ? w - 1 - mx : mx),
                static_cast<int>(p.mirror_vertical ? h - 1 - my : my));
}

void DrawPermuted(QPainter& painter, DIB& image, const Processing& p, int quarters, QRect shown,
                  QPoint origin) {
  const QSize natural(image.GetWidth(), image.GetHeight());
  const QPoint a = SourcePixel(shown.topLeft(), quarters, p, natural);
  const QPoint b = SourcePixel(shown.bottomRight(), quarters, p, natural);
  const QRect source(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
  std::unique_ptr<DIB> part = Crop(image, source.x(), source.y(), source.width(), source.height());
  if (!part) return;
  std::unique_ptr<DIB> done = part->Mirror(p.mirror_horizontal ? 1 : 0, p.mirror_vertical ? 1 : 0);
  if (quarters != 0) done = done->Rotate(static_cast<float>(quarters * 90), 0);
  painter.drawImage(shown.topLeft() - origin, ImageOf(*done));
}

// Other angles: the visible part's source region (the view's corners taken
// back through the rotation), drawn through the same rotation, smoothly.
void DrawTurned(QPainter& painter, DIB& image, const Processing& p, QSize picture, QRect shown,
                QPoint origin) {
  const int64_t w = image.GetWidth(), h = image.GetHeight();
  // Processed = rotate(mirror(source) − half size) + processed half size.
  QTransform forward;
  forward.translate(static_cast<qreal>(picture.width() / 2),
                    static_cast<qreal>(picture.height() / 2));
  forward.rotate(p.angle);
  forward.translate(-static_cast<qreal>(w / 2), -static_cast<qreal>(h / 2));
  QTransform mirror(p.mirror_horizontal ? -1 : 1, 0, 0, p.mirror_vertical ? -1 : 1,
                    p.mirror_horizontal ? static_cast<qreal>(w) : 0,
                    p.mirror_vertical ? static_cast<qreal>(h) : 0);
  const QTransform to_picture = mirror * forward;
  const QRect region = to_picture.inverted()
                           .mapRect(QRectF(shown))
                           .toAlignedRect()
                           .adjusted(-2, -2, 2, 2)
                           .intersected(QRect(0, 0, static_cast<int>(w), static_cast<int>(h)));
  if (region.isEmpty()) return;
  std::unique_ptr<DIB> part = Crop(image, region.x(), region.y(), region.width(), region.height());
  if (!part) return;
  QTransform place;
  place.translate(region.x(), region.y());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipRect(shown.translated(-origin));
  painter.setTransform(place * to_picture * QTransform::fromTranslate(-origin.x(), -origin.y()));
  painter.drawImage(0, 0, ImageOf(*part));
}

}  // namespace

QSize ProcessedSize(QSize natural, const Processing& p) {
  if (!p.rotate) return natural;
  const auto [w, h] = DIB::RotatedSize(natural.width(), natural.height(), p.angle);
  return QSize(static_cast<int>(std::min<int64_t>(w, INT32_MAX)),
               static_cast<int>(std::min<int64_t>(h, INT32_MAX)));
}

QPoint ClampOrigin(QPoint origin, QSize picture, QSize view) {
  auto clamp = [](int at, int picture_length, int view_length) {
    if (picture_length <= view_length) return -((view_length - picture_length) / 2);
    return std::clamp(at, 0, picture_length - view_length);
  };
  return QPoint(clamp(origin.x(), picture.width(), view.width()),
                clamp(origin.y(), picture.height(), view.height()));
}

QImage DrawActualSize(DIB& image, const Processing& p, QPoint origin, QSize view) {
  QImage out(view, QImage::Format_RGB32);
  out.fill(Qt::black);
  if (image.Empty() || view.isEmpty()) return out;
  const QSize picture = ProcessedSize(QSize(image.GetWidth(), image.GetHeight()), p);
  const QRect shown = QRect(origin, view).intersected(QRect(QPoint(), picture));
  if (shown.isEmpty()) return out;
  QPainter painter(&out);
  const int quarters = Quarters(p);
  if (quarters >= 0) {
    DrawPermuted(painter, image, p, quarters, shown, origin);
  } else {
    DrawTurned(painter, image, p, picture, shown, origin);
  }
  return out;
}

}  // namespace tamberlo::app
