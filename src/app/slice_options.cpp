// The preview's side of the slice options: the entry point that shows
// their window (Ctrl+K, named in the settings panel's tooltip), the options
// taken over at every change, the stitched strip asked for whenever the
// file list or an option it follows changes, the size of the picture the
// grid cuts, and the window's summary of the request.
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "app/preview_controller.h"
#include "app/publish_options.h"
#include "app/window_request.h"
#include "app/workflow_preview.h"
#include "export/shaped_source.h"

namespace tamberlo::app {

void PreviewController::BindSliceOptions() {
  workflow_ = std::make_unique<WorkflowPreview>();
  workflow_->builder = new StripBuilder(this);
  connect(workflow_->builder, &StripBuilder::Built, this, &PreviewController::OnStripBuilt);
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &window_);
  connect(shortcut, &QShortcut::activated, this, &PreviewController::ShowSliceOptions);
  c_.settings_group->setToolTip(QCoreApplication::translate(
      "Tamberlo", "更多切片选项（智能切线、拼接后切片、重叠）：Ctrl+K"));
  // The format and quality decide whether the size budgets apply.
  for (QComboBox* list : {c_.format_list, c_.quality_list})
    connect(list, &QComboBox::currentIndexChanged, this, &PreviewController::RefreshPublishSummary);
}

void PreviewController::ShowSliceOptions() {
  if (!workflow_->window) {
    workflow_->window = new SliceOptionsWindow(&window_);
    workflow_->window->SetFiles(state_.file_list);
    workflow_->window->SetOptions(workflow_->options);
    connect(workflow_->window, &SliceOptionsWindow::Changed, this,
            &PreviewController::OnSliceOptionsChanged);
    connect(workflow_->window, &SliceOptionsWindow::PresetChosen, this,
            &PreviewController::PresetChosen);
    // Beside the main window, on the right where the screen has room, so
    // that the preview stays in sight; no larger than the screen (its
    // controls scroll).
    SliceOptionsWindow* window = workflow_->window;
    const QRect main = window_.frameGeometry();
    QPoint at(main.right() + 8, main.top());
    if (const QScreen* screen = window_.screen()) {
      const QRect area = screen->availableGeometry();
      window->resize(window->FittedSize(area));
      if (at.x() + window->width() > area.right())
        at.setX(std::max(area.left(), main.left() - window->width() - 8));
      at.setY(std::clamp(at.y(), area.top(),
                         std::max(area.top(), area.bottom() - window->height() - 40)));
    } else {
      window->adjustSize();
    }
    window->move(at);
    RefreshPublishSummary();
  }
  SliceOptionsWindow* window = workflow_->window;
  window->setEnabled(!options_locked_);
  window->show();
  window->raise();
  window->activateWindow();
}

void PreviewController::LockSliceOptions(bool locked) {
  options_locked_ = locked;
  if (workflow_->window) workflow_->window->setEnabled(!locked);
}

SliceOptionsWindow* PreviewController::SliceOptionsShown() const { return workflow_->window; }

const SliceOptions& PreviewController::CurrentSliceOptions() const { return workflow_->options; }

void PreviewController::OnFilesChanged() {
  workflow_->options.page_order.clear();
  if (workflow_->window) workflow_->window->SetFiles(state_.file_list);
}

void PreviewController::SetSliceOptions(const SliceOptions& options) {
  workflow_->options = options;
  if (workflow_->window) workflow_->window->SetOptions(options);
  RequestStitchedStrip();
  emit SliceOptionsChanged();
}

bool PreviewController::Stitching() const {
  return workflow_->options.stitch && state_.file_list.size() >= 2;
}

QSize PreviewController::JoinedSize() const {
  return Stitching() ? workflow_->stitched_size : QSize();
}

QSize PreviewController::GridSize() const {
  if (Stitching()) return JoinedSize();
  if (state_.file_list.size() != 1 || state_.working_image->Empty()) return QSize();
  const exporter::SliceRequest request =
      WindowRequest(c_, workflow_->options, state_.file_list, std::string());
  const exporter::ShapeOptions shape = exporter::WorkflowOf(request, nullptr).shape;
  if (!shape.Any() || (shape.canvas != exporter::Canvas::kNone && shape.unit <= 0)) return QSize();
  const exporter::ShapeGeometry g =
      exporter::ShapeOf(shape, state_.working_image->GetWidth(), state_.working_image->GetHeight());
  return QSize(g.width, g.height);
}

void PreviewController::RefreshPublishSummary() {
  SliceOptionsWindow* window = workflow_->window;
  if (window == nullptr) return;
  exporter::SliceRequest request =
      WindowRequest(c_, workflow_->options, state_.file_list, std::string());
  // Before any picture is loaded the rest of the request is checked.
  if (request.files.empty()) request.files = {"picture.png"};
  window->ShowRequest(request, RefusalOf(workflow_->options, request));
}

bool PreviewController::BuildingStrip() const { return workflow_->builder->Busy(); }

void PreviewController::OnSliceOptionsChanged() {
  if (!workflow_->window) return;
  workflow_->options = workflow_->window->Options();
  RequestStitchedStrip();
  emit SliceOptionsChanged();  // the stitched size may have changed
  RefreshPublishSummary();
}

// While stitching, the joined picture's size stands for the image size (its
// files' headers only are read here); the strip itself is read away from
// the window thread, unless the same one is read or shown already.
void PreviewController::RequestStitchedStrip() {
  WorkflowPreview& w = *workflow_;
  w.smart_rows.reset();
  if (!Stitching()) {
    w.builder->Cancel();
    w.request.reset();
    w.strip.reset();
    w.stitched_size = QSize();
    w.failure.clear();
    return;
  }
  const exporter::WorkflowOptions workflow = w.options.Workflow();
  StripRequest request;
  request.files = w.options.Ordered(state_.file_list);
  request.fit_width = workflow.fit_width;
  request.smart = workflow.smart;
  if (w.request && w.request->SameAs(request)) return;
  w.request = request;
  w.strip.reset();
  std::string why;
  w.stitched_size = StitchedSize(request, &why);
  w.failure = QString::fromStdString(why);
  if (w.stitched_size.isValid()) {
    w.builder->Start(request);
  } else {
    w.builder->Cancel();
  }
}

void PreviewController::OnStripBuilt(std::shared_ptr<StitchedStrip> strip) {
  workflow_->strip = std::move(strip);
  if (!workflow_->strip->error.empty())
    workflow_->failure = QString::fromStdString(workflow_->strip->error);
  RedrawPreview();
}

}  // namespace tamberlo::app
