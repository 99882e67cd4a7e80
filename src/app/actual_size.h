// The canvas at actual size: one pixel of the processed picture (the image
// mirrored and rotated as set) to one device pixel, the view scrolled over
// it. Only the part in view is drawn, from the full image, so the cost
// follows the canvas's size, not the image's.
//
// Coordinates are the processed picture's pixels. For a 1080 × 60,000
// image turned by 90 degrees the processed picture is 60,000 × 1080; a
// canvas of 500 × 400 device pixels at origin (1,000, 0) shows its columns
// 1,000 … 1,499 and rows 0 … 399, drawn from the source's rows 1,000 …
// 1,499 (the source's columns 680 … 1,079).
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include "bitmap/dib.h"

namespace tamberlo::app {

struct Processing {
  bool mirror_horizontal = false;
  bool mirror_vertical = false;
  bool rotate = false;
  float angle = 0.0f;  // degrees, clockwise
};

// The size of the processed picture of an image of size `natural`: the
// size the bitmap object's Rotate gives it.
QSize ProcessedSize(QSize natural, const Processing& processing);

// The view's top-left corner kept inside the picture: from 0 to the last
// place where the view still shows picture. Along a side where the picture
// is smaller than the view, the picture is centred (a negative origin).
// Picture 60,000 wide, view 500: x stays within 0 … 59,500; picture 300
// wide, view 500: x is −100.
QPoint ClampOrigin(QPoint origin, QSize picture, QSize view);

// The view of `view` device pixels at `origin` (see ClampOrigin), black
// where no picture is. Quarter turns and mirrors place every pixel exactly
// as the bitmap object's Mirror and Rotate do; other angles are drawn
// smoothly by the same rotation.
QImage DrawActualSize(DIB& image, const Processing& processing, QPoint origin, QSize view);

}  // namespace tamberlo::app
