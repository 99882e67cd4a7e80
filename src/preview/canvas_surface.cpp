#include "preview/canvas_surface.h"

#include <QBrush>
#include <QByteArray>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tamberlo::preview {

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Reads 24- or 32-bit uncompressed rows into an RGB32 image, averaging
// factor × factor blocks when the image is larger than the stored size.
// Rows the block does not hold read as black. Returns false for a layout it
// does not handle.
bool ReadDirectRows(const uint8_t* block, size_t size, Picture& out) {
  if (size < 40) return false;
  const uint32_t header = ReadU32(block);
  const int64_t width = static_cast<int32_t>(ReadU32(block + 4));
  const int64_t signed_height = static_cast<int32_t>(ReadU32(block + 8));
  const uint16_t depth = ReadU16(block + 14);
  const uint32_t compression = ReadU32(block + 16);
  const uint64_t colours = ReadU32(block + 32);
  if ((depth != 24 && depth != 32) || compression != 0 || header < 40) return false;
  if (width <= 0 || signed_height == 0 || signed_height == INT32_MIN) return false;
  const int64_t height = signed_height < 0 ? -signed_height : signed_height;
  const bool bottom_up = signed_height > 0;
  const uint64_t offset = uint64_t(header) + colours * 4;
  if (offset > size) return false;
  const int64_t stride = (width * depth + 31) / 32 * 4;
  const int64_t rows_held = static_cast<int64_t>((size - offset) / uint64_t(stride));
  const int bytes = depth / 8;

  const int64_t longest = std::max(width, height);
  const int64_t factor = (longest + Picture::kMaxStoredSide - 1) / Picture::kMaxStoredSide;
  const int out_w = static_cast<int>((width + factor - 1) / factor);
  const int out_h = static_cast<int>((height + factor - 1) / factor);
  QImage image(out_w, out_h, QImage::Format_RGB32);
  if (image.isNull()) return false;

  std::vector<uint64_t> sums(size_t(out_w) * 3);
  for (int oy = 0; oy < out_h; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const int64_t y0 = oy * factor;
    const int64_t y1 = std::min(height, y0 + factor);
    for (int64_t y = y0; y < y1; ++y) {
      const int64_t stored = bottom_up ? height - 1 - y : y;
      if (stored >= rows_held) continue;  // missing rows are black
      const uint8_t* row = block + offset + stored * stride;
      for (int64_t x = 0; x < width; ++x) {
        uint64_t* s = &sums[size_t(x / factor) * 3];
        const uint8_t* px = row + x * bytes;
        s[0] += px[2];
        s[1] += px[1];
        s[2] += px[0];
      }
    }
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(oy));
    for (int ox = 0; ox < out_w; ++ox) {
      const int64_t x0 = ox * factor;
      const uint64_t n = uint64_t(std::min(width, x0 + factor) - x0) * uint64_t(y1 - y0);
      const uint64_t* s = &sums[size_t(ox) * 3];
      line[ox] = qRgb(int(s[0] / n), int(s[1] / n), int(s[2] / n));
    }
  }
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
  if (w > area.width() || h > area.height()) {
    const double ratio = std::min(double(area.width()) / w, double(area.height()) / h);
    w = static_cast<int>(std::lround(w * ratio));
    h = static_cast<int>(std::lround(h * ratio));
  }
  return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

Picture PictureFromImage(const QImage& image) {
  Picture picture;
  if (image.isNull()) return picture;
  picture.natural = image.size();
  QImage stored = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (stored.width() > Picture::kMaxStoredSide || stored.height() > Picture::kMaxStoredSide) {
    stored = stored.scaled(Picture::kMaxStoredSide, Picture::kMaxStoredSide, Qt::KeepAspectRatio,
                           Qt::SmoothTransformation);
  }
  picture.image = std::move(stored);
  return picture;
}

Picture PictureFromDib(const uint8_t* block, size_t size) {
  Picture picture;
  if (block == nullptr || size == 0) return picture;
  if (ReadDirectRows(block, size, picture)) return picture;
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
    if (colours == 0 && depth <= 8) colours = uint64_t(1) << depth;
    offset += header + colours * 4 + (compression == 3 && header == 40 ? 12 : 0);
  }
  for (int i = 0; i < 4; ++i) file[10 + i] = char(offset >> (8 * i) & 0xFF);
  file.append(reinterpret_cast<const char*>(block), static_cast<qsizetype>(size));
  return PictureFromImage(QImage::fromData(file, "BMP"));
}

Picture PictureFromBmpFile(const uint8_t* data, size_t size) {
  if (data != nullptr && size > 14 && data[0] == 'B' && data[1] == 'M') {
    return PictureFromDib(data + 14, size - 14);
  }
  return Picture();
}

CanvasSurface::CanvasSurface(QSize size) { Resize(size); }

void CanvasSurface::Resize(QSize size) {
  size = size.expandedTo(QSize(0, 0));
  if (!image_.isNull() && image_.size() == size) return;
  image_ = QImage(size, QImage::Format_RGB32);
  Recompose();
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
  const bool reduced = picture_.image.size() != natural;
  if (mode_ == kPictureCentredFit) {
    const QRect target = FittedRect(natural, image_.size());
    if (target.size() == picture_.image.size()) {
      painter.drawImage(target.topLeft(), picture_.image);
    } else {
      painter.drawImage(target, picture_.image);
    }
    return;
  }
  if (!reduced) {
    painter.fillRect(image_.rect(), QBrush(picture_.image));
    return;
  }
  for (int y = 0; y < image_.height(); y += natural.height()) {
    for (int x = 0; x < image_.width(); x += natural.width()) {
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

void CanvasSurface::Write(const QString& text) {
  if (image_.isNull()) return;
  QPainter painter(&image_);
  painter.setFont(font_);
  painter.setPen(ColourFromValue(text_colour_));
  const QFontMetrics metrics(font_);
  painter.drawText(QPoint(write_x_, write_y_ + metrics.ascent()), text);
}

}  // namespace tamberlo::preview
