// The preview's side of hand-placed cuts: the one picture the canvas shows
// (a single image, or several stitched: the command line applies --cuts to
// each picture it cuts, and the canvas shows one only then; not a picture
// a preset shapes, which the canvas shows unshaped), the grid's
// row cuts the first edit starts from, the hand-placed lines drawn in place
// of the grid's, and the smart cut rule's row near a row for snapping.
#include <QCheckBox>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "app/preview_canvas.h"
#include "app/preview_controller.h"
#include "app/window_settings.h"
#include "app/workflow_preview.h"
#include "export/grid_walk.h"
#include "export/run_settings.h"

namespace tamberlo::app {

namespace {
constexpr uint32_t kAmber = 0x00A0FF;  // 0x00BBGGRR: RGB(255, 160, 0)
}  // namespace

CutPicture PreviewController::ShownPicture() const {
  CutPicture picture;
  if (Stitching()) {
    if (!workflow_->request || !workflow_->stitched_size.isValid()) return picture;
    picture.files = workflow_->request->files;
    picture.size = workflow_->stitched_size;
  } else if (state_.file_list.size() == 1 && !state_.working_image->Empty() &&
             !GridSize().isValid()) {  // a picture the options shape is cut after shaping
    picture.files = state_.file_list;
    picture.size = QSize(state_.working_image->GetWidth(), state_.working_image->GetHeight());
  }
  return picture.Valid() ? picture : CutPicture();
}

// The slices' upper edges but the first, as the export makes them from the
// grid: the smart rows when smart cuts are on, else the grid's pieces.
std::vector<int32_t> PreviewController::GridCuts() {
  const CutPicture picture = ShownPicture();
  if (!picture.Valid()) return {};
  const int32_t height = picture.size.height();
  std::vector<exporter::Span> spans;
  if (const std::optional<exporter::SmartCutSettings> smart = workflow_->options.Workflow().smart) {
    if (!Stitching()) {
      if (const std::vector<exporter::Span>* rows = SmartRowSpans()) spans = *rows;
    } else if (const auto& strip = workflow_->strip;
               strip && strip->measures.size() == static_cast<size_t>(height)) {
      WindowSettings settings(c_, state_.file_list);
      spans = PlanRows(settings.RowMode(), settings.RowCount(), settings.RowHeight(), height,
                       *smart, [&](int32_t r) { return strip->measures[static_cast<size_t>(r)]; });
    }
  }
  if (spans.empty()) {
    WindowSettings settings(c_, state_.file_list);
    const exporter::FixedPlan plan = exporter::ReadFixedPlan(settings);
    const exporter::SourceGrid grid = exporter::GridOf(plan, picture.size.width(), height);
    for (const exporter::PieceStep& row :
         exporter::PieceWalk(plan.row_mode, height, grid.rows, grid.row_pixels)) {
      if (!row.empty()) spans.push_back(row.span);
    }
  }
  std::vector<int32_t> cuts;
  for (size_t i = 1; i < spans.size(); ++i) {
    const int32_t at = spans[i].offset;
    if (at > 0 && at < height && (cuts.empty() || at > cuts.back())) cuts.push_back(at);
  }
  return cuts;
}

std::vector<int32_t> PreviewController::ShownCuts() {
  if (hand_cuts_->On(ShownPicture())) return hand_cuts_->Cuts();
  return GridCuts();
}

std::vector<int32_t> PreviewController::CutsForExport() const {
  if (hand_cuts_->On(ShownPicture())) return hand_cuts_->Cuts();
  return {};
}

int32_t PreviewController::SnapRow(int32_t row, int32_t reach) {
  const std::optional<exporter::SmartCutSettings> smart = workflow_->options.Workflow().smart;
  const CutPicture picture = ShownPicture();
  if (!smart || !picture.Valid()) return row;
  const int32_t height = picture.size.height();
  const int32_t lowest = std::max(1, row - reach);
  const int32_t target = std::min(height - 1, row + reach);
  if (lowest > target) return row;
  if (Stitching()) {
    const std::shared_ptr<StitchedStrip>& strip = workflow_->strip;
    if (!strip || strip->measures.size() != static_cast<size_t>(height)) return row;
    return exporter::BestRowInReach(
        target, lowest, [&](int32_t r) { return strip->measures[static_cast<size_t>(r)]; });
  }
  return exporter::BestRowInReach(target, lowest, ImageRowMeasure(*state_.working_image, *smart));
}

void PreviewController::PlaceRowLines(const QRect& picture, int32_t rows, int32_t placed,
                                      int32_t from, double to_canvas) {
  CutPlacement placement;
  placement.picture = picture;
  placement.rows = rows;
  placement.placed = placed;
  placement.from = from;
  placement.to_canvas = to_canvas;
  placement.pixel_ratio = c_.canvas->devicePixelRatioF();
  if (placement.Valid() && ShownPicture().Valid()) placement_ = placement;
}

// The hand-placed lines, the one last grabbed or added in amber.
bool PreviewController::DrawHandCuts() {
  if (!placement_ || !hand_cuts_->On(ShownPicture())) return false;
  const CutPlacement& placement = *placement_;
  const std::vector<int32_t>& cuts = hand_cuts_->Cuts();
  std::vector<int32_t> at;
  std::optional<int> selected;
  for (int32_t row : cuts) {
    const std::optional<int> y = placement.LineAt(row);
    if (!y) continue;
    at.push_back(*y - placement.picture.top());
    if (row == hand_cuts_->Selected()) selected = *y;
  }
  at.erase(std::unique(at.begin(), at.end()), at.end());
  const double step = placement.placed * placement.to_canvas / static_cast<double>(cuts.size() + 1);
  DrawCutLines(*c_.canvas, placement.picture, at, static_cast<int64_t>(cuts.size()), step, true);
  if (selected && step * placement.pixel_ratio >= 3.0) {
    c_.canvas->DrawLine(placement.picture.left(), *selected, placement.picture.right(), *selected,
                        kAmber);
  }
  return true;
}

}  // namespace tamberlo::app
