/*
 * Turns bitmap blocks and Qt images into size-capped Pictures, and keeps a CanvasSurface image
 * painted with a background colour, a picture and overlay drawings. Device-independent bitmaps
 * first go through ReadDirectRows, which averages 24- and 32-bit rows itself, possibly on several
 * threads. Other layouts get a BMP file header and go through Qt's reader and PictureFromImage.
 * Recompose repaints the colour and the picture when Resize changes the size or ratio, or when the
 * colour or picture is set, and this erases everything drawn since. The pen, font, text colour and
 * write position are state set beforehand and read by each draw call.
 */
#include "preview/canvas_surface.h"

#include <QBrush>
#include <QByteArray>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace tamberlo::preview {

namespace {

// Little-endian, the byte order of bitmap header fields.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Reads 24- or 32-bit uncompressed rows into an RGB32 image, averaging
// factor × factor blocks when the image is larger than the stored size.
// Rows the block does not hold read as black. Returns false for a layout it
// does not handle.
bool ReadDirectRows(const uint8_t* block, size_t size, int max_side, Picture& out) {
  // The fields read are width at 4, height at 8, bit count at 14, compression at 16 and colours
  // used at 32, all within the first 40 bytes.
  if (size < 40) return false;
  const uint32_t header = ReadU32(block);
  const int64_t width = static_cast<int32_t>(ReadU32(block + 4));
  const int64_t signed_height = static_cast<int32_t>(ReadU32(block + 8));
  const uint16_t depth = ReadU16(block + 14);
  const uint32_t compression = ReadU32(block + 16);
  const uint64_t colours = ReadU32(block + 32);
  if ((depth != 24 && depth != 32) || compression != 0 || header < 40) return false;
  // A negative height marks rows stored top-down; INT32_MIN is refused because its negation does
  // not fit.
  if (width <= 0 || signed_height == 0 || signed_height == INT32_MIN) return false;
  const int64_t height = signed_height < 0 ? -signed_height : signed_height;
  const bool bottom_up = signed_height > 0;
  const uint64_t offset = uint64_t(header) + colours * 4;
  if (offset > size) return false;
  // Rows are padded to whole 4-byte words: 3 pixels at 24 bits take 9 bytes but occupy (72 + 31) /
  // 32 × 4 = 12.
  const int64_t stride = (width * depth + 31) / 32 * 4;
  // Only rows wholly inside the block count, so a truncated block leaves its last rows unread.
  const int64_t rows_held = static_cast<int64_t>((size - offset) / uint64_t(stride));
  const int bytes = depth / 8;

  const int64_t longest = std::max(width, height);
  // This is the smallest whole factor that brings the longest side within max_side: 10000 × 5000
  // with 4096 gives factor 3 and a 3334 × 1667 image.
  const int64_t factor = (longest + max_side - 1) / max_side;
  const int out_w = static_cast<int>((width + factor - 1) / factor);
  const int out_h = static_cast<int>((height + factor - 1) / factor);
  QImage image(out_w, out_h, QImage::Format_RGB32);
  if (image.isNull()) return false;

  // Output rows [first, last), each from its own block of source rows.
  uint8_t* const lines = image.bits();  // detached here, once
  const qsizetype line_bytes = image.bytesPerLine();
  auto reduce = [&](int first, int last) {
    std::vector<uint64_t> sums(size_t(out_w) * 3);
    for (int oy = first; oy < last; ++oy) {
      std::fill(sums.begin(), sums.end(), 0);
      const int64_t y0 = oy * factor;
      const int64_t y1 = std::min(height, y0 + factor);
      for (int64_t y = y0; y < y1; ++y) {
        // Bottom-up bitmaps store the last image row first.
        const int64_t stored = bottom_up ? height - 1 - y : y;
        if (stored >= rows_held) continue;  // missing rows are black
        const uint8_t* px = block + offset + stored * stride;
        for (int ox = 0; ox < out_w; ++ox) {
          // The last column block may hold fewer than factor pixels.
          const int64_t run = std::min<int64_t>(factor, width - int64_t(ox) * factor);
          uint64_t b = 0, g = 0, r = 0;
          for (int64_t i = 0; i < run; ++i, px += bytes) {
            b += px[0];
            g += px[1];
            r += px[2];
          }
          uint64_t* s = &sums[size_t(ox) * 3];
          s[0] += r;
          s[1] += g;
          s[2] += b;
        }
      }
      auto* line = reinterpret_cast<QRgb*>(lines + oy * line_bytes);
      for (int ox = 0; ox < out_w; ++ox) {
        const int64_t x0 = ox * factor;
        // The divisor counts every pixel of the block, including rows the block does not hold, so
        // those rows darken the average.
        const uint64_t n = uint64_t(std::min(width, x0 + factor) - x0) * uint64_t(y1 - y0);
        const uint64_t* s = &sums[size_t(ox) * 3];
        line[ox] = qRgb(int(s[0] / n), int(s[1] / n), int(s[2] / n));
      }
    }
  };
  // Large images: the output rows split between threads (each output row
  // depends on its own source rows only, so the result is the same).
  const int64_t pixels = width * height;
  // Images below 2^22 pixels use one thread; larger ones use up to four, capped by
  // hardware_concurrency.
  const int threads =
      pixels < (int64_t(1) << 22)
          ? 1
          : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) {
    // Helper t takes output rows out_h × t / threads up to out_h × (t + 1) / threads. The calling
    // thread takes the first slice, which ends where helper 1 begins.
    helpers.emplace_back(reduce, int(int64_t(out_h) * t / threads),
                         int(int64_t(out_h) * (t + 1) / threads));
  }
  reduce(0, int(out_h / threads));
  for (std::thread& helper : helpers) helper.join();
  out.image = std::move(image);
  out.natural = QSize(static_cast<int>(width), static_cast<int>(height));
  return true;
}

}  // namespace

QColor ColourFromValue(uint32_t v) {
  return QColor(int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF));
}

QRect FittedRect(QSize picture, QSize area) {
  if (picture.isEmpty()) return QRect();
  int w = picture.width();
  int h = picture.height();
  // Larger pictures shrink by the smaller of the two ratios, and smaller ones keep their size: 800
  // × 600 in a 400 × 400 area gives ratio 0.5 and a 400 × 300 rectangle at (0, 50).
  if (w > area.width() || h > area.height()) {
    const double ratio = std::min(double(area.width()) / w, double(area.height()) / h);
    w = static_cast<int>(std::lround(w * ratio));
    h = static_cast<int>(std::lround(h * ratio));
  }
  return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

Picture PictureFromImage(const QImage& image, int max_side) {
  Picture picture;
  if (image.isNull()) return picture;
  // A picture drawn for a high-density screen (NAME@2x.png) keeps its size
  // in logical pixels.
  picture.natural = image.deviceIndependentSize().toSize();
  // The copy is scaled smoothly, keeping its aspect ratio, only when a side exceeds the clamped
  // bound.
  max_side = std::clamp(max_side, 1, Picture::kMaxStoredSide);
  QImage stored = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (stored.width() > max_side || stored.height() > max_side) {
    stored = stored.scaled(max_side, max_side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  picture.image = std::move(stored);
  return picture;
}

Picture PictureFromDib(const uint8_t* block, size_t size, int max_side) {
  Picture picture;
  if (block == nullptr || size == 0) return picture;
  max_side = std::clamp(max_side, 1, Picture::kMaxStoredSide);
  if (ReadDirectRows(block, size, max_side, picture)) return picture;
  // Other depths and layouts: through Qt's reader of BMP files.
  QByteArray file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  const uint64_t total = 14 + uint64_t(size);
  for (int i = 0; i < 4; ++i) file[2 + i] = char(total >> (8 * i) & 0xFF);
  uint64_t offset = 14;
  if (size >= 40) {
    const uint32_t header = ReadU32(block);
    const uint16_t depth = ReadU16(block + 14);
    uint64_t colours = ReadU32(block + 32);
    const uint32_t compression = ReadU32(block + 16);
    // A zero colour count at 8 bits or fewer means a full table, so an 8-bit block with a 40-byte
    // header gives an offset of 14 + 40 + 256 × 4 = 1078.
    if (colours == 0 && depth <= 8) colours = uint64_t(1) << depth;
    // Bit-field compression with a 40-byte header is followed by three 4-byte colour masks.
    offset += header + colours * 4 + (compression == 3 && header == 40 ? 12 : 0);
  }
  for (int i = 0; i < 4; ++i) file[10 + i] = char(offset >> (8 * i) & 0xFF);
  file.append(reinterpret_cast<const char*>(block), static_cast<qsizetype>(size));
  return PictureFromImage(QImage::fromData(file, "BMP"), max_side);
}

Picture PictureFromBmpFile(const uint8_t* data, size_t size) {
  if (data != nullptr && size > 14 && data[0] == 'B' && data[1] == 'M') {
    // The file header's own offset field is not used; PictureFromDib works the offset out again
    // from the information header.
    return PictureFromDib(data + 14, size - 14);
  }
  return Picture();
}

CanvasSurface::CanvasSurface(QSize size) { Resize(size); }

void CanvasSurface::Resize(QSize size, qreal ratio) {
  // Negative sides become 0, and a ratio that is not positive, NaN included, becomes 1.
  size = size.expandedTo(QSize(0, 0));
  if (!(ratio > 0)) ratio = 1.0;
  // An unchanged size and ratio keeps the image and whatever is drawn on it.
  if (!image_.isNull() && size_ == size && image_.devicePixelRatio() == ratio) return;
  size_ = size;
  // The image is in device pixels: 300 × 200 at ratio 2 gives 600 × 400.
  image_ = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
  image_.setDevicePixelRatio(ratio);
  Recompose();
}

QRect CanvasSurface::PictureRect() const {
  return picture_.IsNull() ? QRect() : FittedRect(picture_.natural, size_);
}

void CanvasSurface::SetBackgroundColour(uint32_t bbggrr) {
  background_ = bbggrr;
  Recompose();
}

void CanvasSurface::SetBackgroundPicture(Picture picture) {
  picture_ = std::move(picture);
  Recompose();
}

void CanvasSurface::Recompose() {
  if (image_.isNull()) return;
  image_.fill(ColourFromValue(background_));
  if (picture_.IsNull()) return;
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSize natural = picture_.natural;
  // The stored copy differs from the natural size when it was reduced on loading.
  const bool reduced = picture_.image.size() != natural;
  if (mode_ == kPictureCentredFit) {
    const QRect target = FittedRect(natural, size_);
    // At the same size and ratio 1 the copy is drawn pixel for pixel, without resampling.
    if (target.size() == picture_.image.size() && image_.devicePixelRatio() == 1.0) {
      painter.drawImage(target.topLeft(), picture_.image);
    } else {
      painter.drawImage(target, picture_.image);
    }
    return;
  }
  if (!reduced) {
    // A brush made from the full-size image tiles it from the surface origin.
    painter.fillRect(QRect(QPoint(), size_), QBrush(picture_.image));
    return;
  }
  // A reduced copy is stretched back to the natural size for each tile, so the tiles keep the
  // spacing of the natural size.
  for (int y = 0; y < size_.height(); y += natural.height()) {
    for (int x = 0; x < size_.width(); x += natural.width()) {
      painter.drawImage(QRect(QPoint(x, y), natural), picture_.image);
    }
  }
}

void CanvasSurface::SetPen(uint32_t bbggrr, int width) {
  pen_colour_ = bbggrr;
  pen_width_ = width;
}

void CanvasSurface::DrawLine(int x1, int y1, int x2, int y2) {
  if (image_.isNull()) return;
  QPainter painter(&image_);
  QPen pen(ColourFromValue(pen_colour_));
  pen.setWidth(pen_width_ <= 1 ? 0 : pen_width_);  // 0: one pixel wide at any scale
  painter.setPen(pen);
  painter.drawLine(x1, y1, x2, y2);
}

void CanvasSurface::DrawBand(QRect area, const QString& label) {
  if (image_.isNull() || area.isEmpty()) return;
  QPainter painter(&image_);
  const QColor pen = ColourFromValue(pen_colour_);
  // Hatched every 4 device pixels: the picture shows between the strokes.
  QBrush hatch(pen, Qt::BDiagPattern);
  // The pattern is scaled by 1 / ratio so its spacing stays in device pixels at any ratio.
  hatch.setTransform(
      QTransform::fromScale(1 / image_.devicePixelRatio(), 1 / image_.devicePixelRatio()));
  painter.fillRect(area, hatch);
  painter.setPen(QPen(pen, 0));
  // Shrunk by one pixel so the outline stays inside area.
  painter.drawRect(area.adjusted(0, 0, -1, -1));
  if (label.isEmpty()) return;
  painter.setFont(font_);
  const QFontMetrics metrics(font_);
  QRect box = metrics.boundingRect(label).adjusted(-3, -1, 3, 1);
  box.moveCenter(area.center());
  painter.fillRect(box, Qt::black);
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, label);
}

QRect CanvasSurface::DrawBadge(const QString& text) {
  if (image_.isNull() || text.isEmpty()) return QRect();
  QPainter painter(&image_);
  painter.setFont(font_);
  const QFontMetrics metrics(font_);
  QRect box = metrics.boundingRect(text).adjusted(-4, -2, 4, 2);
  // The last pixel is at size − 1, so the box's bottom-right corner sits 4 pixels in from it.
  box.moveBottomRight(QPoint(Size().width() - 1 - 4, Size().height() - 1 - 4));
  painter.fillRect(box, Qt::black);
  painter.setPen(QPen(ColourFromValue(pen_colour_), 0));
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, text);
  return box;
}

void CanvasSurface::WriteOnBox(QPoint at, const QString& text) {
  if (image_.isNull() || text.isEmpty()) return;
  QPainter painter(&image_);
  painter.setFont(font_);
  const QFontMetrics metrics(font_);
  const QRect box(at, QSize(metrics.horizontalAdvance(text) + 4, metrics.height()));
  painter.fillRect(box, Qt::black);
  painter.setPen(ColourFromValue(text_colour_));
  // drawText with a point takes the baseline, so adding the ascent puts the text's top at the box
  // top.
  painter.drawText(QPoint(box.left() + 2, box.top() + metrics.ascent()), text);
}

void CanvasSurface::Write(const QString& text) {
  if (image_.isNull()) return;
  QPainter painter(&image_);
  painter.setFont(font_);
  painter.setPen(ColourFromValue(text_colour_));
  const QFontMetrics metrics(font_);
  painter.drawText(QPoint(write_x_, write_y_ + metrics.ascent()), text);
}

}  // namespace tamberlo::preview
