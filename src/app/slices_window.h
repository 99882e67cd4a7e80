// The slices window: the slices an export will write from the working
// image, each drawn as it will be written (mirrored, rotated, grey as set)
// under its file name. A window of its own, owned by the main window, so
// the main window stays as it is. The slices lie in a uniform grid: each
// picture scaled into an equal square cell whatever its size, its name
// below it (shortened in the middle when long; the tooltip has it whole).
#pragma once

#include <QImage>
#include <QWidget>

#include "app/slice_thumbnails.h"

class QLabel;
class QListWidget;

namespace tamberlo::app {

class SlicesWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLimit = 300;  // slices drawn at most
  static constexpr int kSide = 160;   // their longest side before processing

  explicit SlicesWindow(QWidget* owner);
  // A slice's picture scaled to fit a `side` x `side` square and centred on
  // it, the rest transparent.
  static QImage CellPicture(const QImage& slice, int side);
  void Show(const SliceThumbnails& thumbnails);
  QListWidget* List() const { return list_; }
  QLabel* Summary() const { return summary_; }

 private:
  QLabel* summary_;
  QListWidget* list_;
};

}  // namespace tamberlo::app
