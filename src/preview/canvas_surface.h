// The preview canvas's own image: a background colour, a background picture
// placed by the picture mode, and lines and texts drawn over them that stay
// until the background picture is assigned again. Qt GUI level only (QImage,
// QPainter); the widget that shows it lives in the desktop tool.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace tamberlo::preview {

// A colour value laid out 0x00BBGGRR.
QColor ColourFromValue(uint32_t bbggrr);

enum PictureMode : int {
  kPictureTiled = 1,       // tiled from the top-left corner at natural size
  kPictureCentredFit = 2,  // centred; scaled down to fit, proportions kept, never enlarged
};

// Where a picture of natural size `picture` lands in an area of size `area`
// in picture mode 2.
QRect FittedRect(QSize picture, QSize area);

// A picture held for showing: a copy no larger than kMaxStoredSide (or a
// smaller bound) on either side, reduced by area averaging when the source
// is larger, and the source's natural size.
struct Picture {
  static constexpr int kMaxStoredSide = 4096;
  QImage image;   // Format_RGB32 or Format_ARGB32_Premultiplied; null for none
  QSize natural;  // size of the source in pixels
  bool IsNull() const { return image.isNull() || natural.isEmpty(); }
};

// A picture from a packed device-independent bitmap (information header,
// colour table, pixel rows): 24- and 32-bit images are read straight from
// the rows; other depths go through a BMP file image. A block that holds no
// image gives a null picture.
// `max_side` bounds the stored copy (kMaxStoredSide unless given).
Picture PictureFromDib(const uint8_t* block, size_t size, int max_side = Picture::kMaxStoredSide);
// A picture from a complete BMP file image (file header first).
Picture PictureFromBmpFile(const uint8_t* data, size_t size);
Picture PictureFromImage(const QImage& image, int max_side = Picture::kMaxStoredSide);

class CanvasSurface {
 public:
  explicit CanvasSurface(QSize size = QSize());

  // Changing the size or the device pixel ratio recomposes the background
  // and the picture; lines and texts drawn before are dropped. Coordinates
  // are in logical pixels; the image holds `ratio` device pixels per logical
  // pixel, so a high-density screen shows the picture at its own resolution.
  void Resize(QSize size, qreal ratio = 1.0);
  QSize Size() const { return size_; }
  // Where the background picture lands in picture mode 2 (logical pixels);
  // empty without a picture.
  QRect PictureRect() const;

  void SetBackgroundColour(uint32_t bbggrr);
  void SetPictureMode(int mode) { mode_ = mode; }
  int PictureMode() const { return mode_; }

  // Assigning the background picture repaints the whole surface with the
  // background colour and the picture, discarding everything drawn before.
  // A null picture leaves the background colour alone.
  void SetBackgroundPicture(Picture picture);
  const Picture& BackgroundPicture() const { return picture_; }

  void SetPen(uint32_t bbggrr, int width);
  void DrawLine(int x1, int y1, int x2, int y2);
  // Lines too close to tell apart: `area` hatched in the pen colour, with
  // `label` written in white on a black box at its centre.
  void DrawBand(QRect area, const QString& label);
  // `text` in white on a black box framed in the pen colour, 4 pixels in
  // from the bottom-right corner (the names are written at the top); the
  // box it took.
  QRect DrawBadge(const QString& text);
  // `text` in the text colour on a black box whose top-left corner is at
  // `at`, the box 2 pixels wider than the text on each side.
  void WriteOnBox(QPoint at, const QString& text);

  void SetFont(const QFont& font) { font_ = font; }
  void SetTextColour(uint32_t bbggrr) { text_colour_ = bbggrr; }
  void SetWritePosition(int x, int y) {
    write_x_ = x;
    write_y_ = y;
  }
  // Writes with the text's top-left corner at the write position.
  void Write(const QString& text);

  const QImage& Image() const { return image_; }

 private:
  void Recompose();

  QImage image_;
  QSize size_;
  uint32_t background_ = 0;
  int mode_ = kPictureTiled;
  Picture picture_;
  uint32_t pen_colour_ = 0;
  int pen_width_ = 1;
  uint32_t text_colour_ = 0;
  int write_x_ = 0;
  int write_y_ = 0;
  QFont font_;
};

}  // namespace tamberlo::preview
