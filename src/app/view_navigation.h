// Moving about the picture at actual size: scroll bars over the canvas's
// right and bottom edges (shown only while the picture is larger than the
// view along them), PageUp / PageDown (a view less a tenth), Home / End
// (the picture's top and bottom). The wheel's step, a tenth of the view, is
// the canvas's own.
#pragma once

#include <QObject>

class QScrollBar;

namespace tamberlo::app {

class PreviewCanvas;
class PreviewController;

class ViewNavigation : public QObject {
  Q_OBJECT

 public:
  // The keys are taken in `window`.
  ViewNavigation(QWidget& window, PreviewCanvas& canvas, PreviewController& preview);

  QScrollBar* Vertical() const { return vertical_; }
  QScrollBar* Horizontal() const { return horizontal_; }
  // The bars set from the view as it stands.
  void Update();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnBarMoved();
  void PageBy(int pages);
  void ToEnd(bool bottom);

  PreviewCanvas& canvas_;
  PreviewController& preview_;
  QScrollBar* vertical_;
  QScrollBar* horizontal_;
  bool updating_ = false;  // the bars are being set, not moved by the user
};

}  // namespace tamberlo::app
