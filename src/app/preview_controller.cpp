// The preview's state and view: its creation and bindings, the reduced
// copy of the working image, the plain picture, actual size and scrolling,
// and the slices window.
#include "app/preview_controller.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QWidget>

#include "app/preview_canvas.h"
#include "app/slices_window.h"
#include "app/toolkit.h"
#include "app/window_settings.h"
#include "app/workflow_preview.h"

namespace tamberlo::app {

PreviewController::PreviewController(QWidget& window, const MainControls& c, SharedState& state)
    : window_(window), c_(c), state_(state), hand_cuts_(new HandCuts(this)) {
  connect(hand_cuts_, &HandCuts::Changed, this, &PreviewController::OnCutPreviewClicked);
  for (QCheckBox* box : {c_.mirror_vertical, c_.mirror_horizontal, c_.grey, c_.rotate}) {
    connect(box, &QCheckBox::clicked, this, &PreviewController::RedrawPreview);
  }
  connect(c_.cut_preview, &QCheckBox::clicked, this, &PreviewController::OnCutPreviewClicked);
  connect(c_.redraw_timer, &PeriodTimer::Tick, this, &PreviewController::OnRedrawTimer);
  connect(c_.canvas, &PreviewCanvas::Scrolled, this, &PreviewController::ScrollView);
  BindSliceOptions();
}

PreviewController::~PreviewController() = default;

void PreviewController::StartOver() {
  hand_cuts_->Drop();  // they belonged to the files replaced
  preview_ = PreviewImage();
  actual_size_ = false;  // a new image shows fitted
  OnFilesChanged();      // slice_options.cpp
  RequestStitchedStrip();
  if (state_.file_list.size() == 1) ShowFitted();
}

void PreviewController::AdoptPreviewImage(PreviewImage preview) {
  preview_ = std::move(preview);
  preview_of_ = state_.working_image->Block();
}

void PreviewController::ShowFitted() {
  c_.canvas->SetPictureMode(preview::kPictureCentredFit);
  ShowPlainWorkingImage();
}

// The working image as the canvas's background picture, in the current
// picture mode: the plain picture, without lines, names, mirror or rotation.
void PreviewController::ShowPlainWorkingImage() {
  placement_.reset();                 // no lines
  if (DrawStitchedPreview()) return;  // several images stitched: the joined strip
  if (actual_size_ && !state_.working_image->Empty()) {
    const QSize view = ViewSize();
    view_origin_ = ClampOrigin(
        view_origin_, QSize(state_.working_image->GetWidth(), state_.working_image->GetHeight()),
        view);
    preview::Picture shown;
    shown.image = DrawActualSize(*state_.working_image, Processing(), view_origin_, view);
    shown.natural = c_.canvas->Surface().Size();
    c_.canvas->SetPictureMode(preview::kPictureTiled);
    c_.canvas->SetBackgroundPicture(std::move(shown));
    return;
  }
  c_.canvas->SetBackgroundPicture(CurrentPreview().plain);
}

// The reduced copy of the working image, made again when the working image
// was replaced by other means than an import (tests fill it directly).
const PreviewImage& PreviewController::CurrentPreview() {
  DIB& image = *state_.working_image;
  if (image.Empty()) {
    if (preview_.reduced) preview_ = PreviewImage();
  } else if (!preview_.reduced || preview_of_ != image.Block()) {
    preview_ = MakePreviewImage(image);
  }
  preview_of_ = image.Block();
  return preview_;
}

void PreviewController::OnCutPreviewClicked() {
  if (c_.cut_preview->isChecked()) {
    RedrawPreview();
  } else {
    ShowPlainWorkingImage();
  }
}

void PreviewController::OnRedrawTimer() {
  RedrawPreview();
  RefreshPublishSummary();  // the grid may have changed
  c_.redraw_timer->SetPeriod(0);
}

QSize PreviewController::ViewSize() const {
  return (QSizeF(c_.canvas->Surface().Size()) * c_.canvas->devicePixelRatioF()).toSize();
}

// Actual size needs the one loaded image; several files show their names.
void PreviewController::SetActualSize(bool on) {
  if (on && (state_.file_list.size() != 1 || state_.working_image->Empty())) return;
  if (on == actual_size_) return;
  actual_size_ = on;
  view_origin_ = QPoint();  // long images start at their top
  if (!on) c_.canvas->SetPictureMode(preview::kPictureCentredFit);
  OnCutPreviewClicked();
}

void PreviewController::ScrollView(QPoint by) {
  if (!actual_size_) return;
  view_origin_ += by;
  OnCutPreviewClicked();
}

void PreviewController::ShowSlices() {
  if (state_.file_list.size() != 1 || state_.working_image->Empty()) return;
  if (!slices_window_) slices_window_ = new SlicesWindow(&window_);
  RefreshSlices();
  slices_window_->show();
  slices_window_->raise();
  slices_window_->activateWindow();
}

SlicesWindow* PreviewController::Slices() const { return slices_window_.data(); }

void PreviewController::RefreshSlices() {
  if (!slices_window_) return;
  if (state_.file_list.size() != 1 || state_.working_image->Empty()) {
    slices_window_->Show(SliceThumbnails());
    return;
  }
  WindowSettings settings(c_, state_.file_list);
  slices_window_->Show(MakeSliceThumbnails(*state_.working_image, state_.file_list.front(),
                                           settings, SlicesWindow::kLimit, SlicesWindow::kSide,
                                           CutsForExport()));
}

}  // namespace tamberlo::app
