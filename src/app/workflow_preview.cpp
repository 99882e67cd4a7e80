// The preview of the slice options: the row cuts the smart cut planner
// makes (the export's own planner and row measure on the full-size rows),
// and, with several images stitched, the joined strip top to bottom with
// its cut lines in place of the list of names.
//
// Speed: the smart rows of a single image are planned on the full working
// image on the window thread, once per change of the image or of a setting
// they follow (then kept); the planner measures only the rows
// in each cut's search range. On a 1080 × 60,000 image that is about 10 ms,
// and under 50 ms when no row at all is quiet (a debug build on a loaded
// machine; bench/RESULTS.md). A reduced copy would not do: whether a row is
// quiet depends on its full-size pixels. The stitched strip is read away
// from the window thread (stitched_strip.h).
#include "app/workflow_preview.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "app/language.h"
#include "app/preview_canvas.h"
#include "app/preview_controller.h"
#include "app/toolkit.h"
#include "export/run_settings.h"
#include "export/stitch_source.h"
#include "intake/names.h"
#include "preview/cut_lines.h"
#include "settings/rules.h"

namespace tamberlo::app {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kNameLeft = 14;
constexpr int kNameTop = 14;
constexpr double kNearestLines = 3.0;  // device pixels

int32_t ValueOf(const QLineEdit* box) { return settings::TextToInt(box->text().toStdString()); }

// The plain lines of the preview's rule for one direction.
void DrawPlainCuts(PreviewCanvas& canvas, const QRect& picture, const preview::CutLines& lines,
                   bool across) {
  const int32_t length = across ? picture.height() : picture.width();
  std::vector<int32_t> at = preview::VisibleCutLinePositions(lines, length);
  while (!at.empty() && at.back() >= length) at.pop_back();
  DrawCutLines(canvas, picture, at, lines.count, lines.step, across);
}

// The row slices' upper edges (all but the first), scaled from the
// picture's `height` rows to the `placed` length the lines are placed on:
// trunc(row / height × placed); then, at actual size, seen from `from` and
// scaled by `to_canvas` logical pixels per unit (fitted: 0 and 1, with the
// drawn picture's height as the placed length).
void DrawRowSpans(PreviewCanvas& canvas, const QRect& picture,
                  const std::vector<exporter::Span>& spans, int32_t height, int32_t placed,
                  int32_t from, double to_canvas) {
  if (spans.size() < 2 || height < 1) return;
  std::vector<int32_t> at;
  for (size_t i = 1; i < spans.size(); ++i) {
    const auto p = static_cast<int32_t>(
        std::trunc(static_cast<double>(spans[i].offset) / height * static_cast<double>(placed)));
    if (p >= placed) break;
    if (p < from) continue;
    const auto c = static_cast<int32_t>(std::floor((p - std::max(from, 0)) * to_canvas));
    if (c >= picture.height()) break;
    if (at.empty() || at.back() != c) at.push_back(c);
  }
  DrawCutLines(canvas, picture, at, static_cast<int64_t>(spans.size()) - 1,
               static_cast<double>(placed) / static_cast<double>(spans.size()) * to_canvas, true);
}

QString BaseName(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(intake::GetNamePart(path, intake::kBaseName)));
}

bool SameSmart(const exporter::SmartCutSettings& a, const exporter::SmartCutSettings& b) {
  return a.sensitivity == b.sensitivity && a.range == b.range && a.margin == b.margin;
}

}  // namespace

void DrawCutLines(PreviewCanvas& canvas, const QRect& picture, const std::vector<int32_t>& at,
                  int64_t count, double step, bool across) {
  if (at.size() >= 2 && step * canvas.devicePixelRatioF() < kNearestLines) {
    const QRect band = across ? QRect(picture.left(), picture.top() + at.front(), picture.width(),
                                      at.back() - at.front() + 1)
                              : QRect(picture.left() + at.front(), picture.top(),
                                      at.back() - at.front() + 1, picture.height());
    canvas.DrawBand(band, QCoreApplication::translate("Tamberlo", "%1 条切线").arg(count));
    return;
  }
  for (int32_t p : at) {
    if (across) {
      canvas.DrawLine(picture.left(), picture.top() + p, picture.right(), picture.top() + p);
    } else {
      canvas.DrawLine(picture.left() + p, picture.top(), picture.left() + p, picture.bottom());
    }
  }
}

QString InWindowWords(const QString& reason) {
  const QString cli = QString::fromUtf8(exporter::kOneWidthHint.data(),
                                        static_cast<qsizetype>(exporter::kOneWidthHint.size()));
  if (!reason.endsWith(cli)) return reason;
  return reason.chopped(cli.size()) +
         QCoreApplication::translate("Tamberlo",
                                     "；可在切片选项（Ctrl+K）中设置统一宽度来缩放它们");
}

QStringList WrappedLines(const QString& text, const QFont& font, int room) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(room);
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

std::vector<exporter::Span> PlanRows(exporter::CutMode mode, int32_t count, int32_t row_height,
                                     int32_t height, const exporter::SmartCutSettings& smart,
                                     const std::function<exporter::RowMeasure(int32_t)>& measure) {
  exporter::FixedPlan plan;
  plan.row_mode = mode;
  plan.row_count = count;
  plan.row_height = row_height;
  const exporter::SourceGrid grid = exporter::GridOf(plan, 1, height);
  return exporter::PlanSmartRows(mode, height, grid.rows, grid.row_pixels, smart, measure);
}

std::function<exporter::RowMeasure(int32_t)> ImageRowMeasure(
    DIB& image, const exporter::SmartCutSettings& smart) {
  const int32_t width = image.GetWidth();
  const int32_t height = image.GetHeight();
  // A 24-bit image's rows are read where they lie (stored bottom-up, blue
  // first: the quiet test's grey is the plain mean of the three bytes, the
  // same in either order); other depths go through their pixel colours.
  const uint8_t* block = image.Block();
  auto field = [&](size_t at, size_t bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value |= uint32_t{block[at + i]} << (8 * i);
    return value;
  };
  const uint64_t stride = ((uint64_t{24} * static_cast<uint64_t>(width) + 31) / 32) * 4;
  const uint64_t first_row = block != nullptr ? 40 + uint64_t{4} * field(32, 4) : 0;
  const bool direct = block != nullptr && image.BlockSize() >= 40 && field(14, 2) == 24 &&
                      field(16, 4) == 0 && static_cast<int32_t>(field(8, 4)) == height &&
                      first_row + stride * static_cast<uint64_t>(height) <= image.BlockSize();
  return [&image, smart, width, height, block, stride, first_row, direct,
          scratch = std::vector<uint8_t>()](int32_t r) mutable {
    const uint8_t* row = nullptr;
    if (direct) {
      row = block + first_row + stride * static_cast<uint64_t>(height - 1 - r);
    } else {
      scratch.resize(static_cast<size_t>(width) * 3);
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t colour = image.GetPixel(x, r);  // 0x00BBGGRR
        scratch[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(colour);
        scratch[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(colour >> 8);
        scratch[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(colour >> 16);
      }
      row = scratch.data();
    }
    return exporter::MeasureRow(row, width, smart.sensitivity, smart.margin);
  };
}

std::vector<exporter::Span> PlanRowsOfImage(DIB& image, exporter::CutMode mode, int32_t count,
                                            int32_t row_height,
                                            const exporter::SmartCutSettings& smart) {
  if (image.Empty() || image.GetWidth() < 1 || image.GetHeight() < 1) return {};
  return PlanRows(mode, count, row_height, image.GetHeight(), smart, ImageRowMeasure(image, smart));
}

bool PreviewController::DrawSmartRowLines(const QRect& picture, int32_t placed, int32_t from,
                                          double to_canvas) {
  const std::vector<exporter::Span>* spans = SmartRowSpans();
  if (spans == nullptr) return false;
  DrawRowSpans(*c_.canvas, picture, *spans, state_.image_height, placed, from, to_canvas);
  return true;
}

const std::vector<exporter::Span>* PreviewController::SmartRowSpans() {
  const std::optional<exporter::SmartCutSettings> smart = workflow_->options.Workflow().smart;
  DIB& image = *state_.working_image;
  // A shaped picture (a preset's resizing) is cut by the smart rule after
  // shaping, which the working image is not: its plain lines stand in.
  if (!smart || image.Empty() || GridSize().isValid()) return nullptr;
  WorkflowPreview::SmartRows wanted;
  wanted.block = image.Block();
  wanted.mode =
      c_.row_count_radio->isChecked() ? exporter::CutMode::kCount : exporter::CutMode::kPixels;
  wanted.count = ValueOf(c_.row_count_box);
  wanted.row_height = ValueOf(c_.row_pixels_box);
  wanted.height = state_.image_height;
  wanted.smart = *smart;
  auto& kept = workflow_->smart_rows;
  if (!kept || kept->block != wanted.block || kept->mode != wanted.mode ||
      kept->count != wanted.count || kept->row_height != wanted.row_height ||
      kept->height != wanted.height || !SameSmart(kept->smart, wanted.smart)) {
    wanted.spans =
        PlanRowsOfImage(image, wanted.mode, wanted.count, wanted.row_height, wanted.smart);
    kept = std::move(wanted);
  }
  return &kept->spans;
}

bool PreviewController::DrawStitchedPreview() {
  if (!Stitching()) return false;
  PreviewCanvas* canvas = c_.canvas;
  c_.export_button->setEnabled(true);
  const std::shared_ptr<StitchedStrip>& strip = workflow_->strip;
  if (!strip || !strip->error.empty() || strip->reduced.isNull()) {
    canvas->SetPictureMode(preview::kPictureTiled);
    canvas->SetBackgroundPicture(
        preview::PictureFromImage(QImage(LanguagePicture(QStringLiteral("watermark_canvas.png")))));
    const QString text = workflow_->failure.isEmpty()
                             ? QCoreApplication::translate("Tamberlo", "正在拼接预览……")
                             : QCoreApplication::translate("Tamberlo", "无法拼接：%1")
                                   .arg(InWindowWords(workflow_->failure));
    // As many lines as the reason needs, each as wide as the canvas allows,
    // broken between words.
    const QFontMetrics metrics(canvas->font());
    const int room = std::max(1, canvas->width() - 2 * kNameLeft);
    int top = kNameTop;
    for (const QString& line : WrappedLines(text, canvas->font(), room)) {
      canvas->WriteAt(kNameLeft, top, kWhite, line);
      top += metrics.height();
    }
    return true;
  }
  preview::Picture shown = preview::PictureFromImage(strip->reduced);
  shown.natural = strip->natural;
  canvas->SetPictureMode(preview::kPictureCentredFit);
  canvas->SetBackgroundPicture(std::move(shown));
  if (!c_.cut_preview->isChecked()) return true;

  const QRect picture = canvas->Surface().PictureRect();
  const int32_t height = strip->natural.height();
  if (c_.cut_rows->isChecked()) {
    PlaceRowLines(picture, height, picture.height(), 0, 1.0);
  }
  if (c_.cut_rows->isChecked() && !DrawHandCuts()) {
    const std::optional<exporter::SmartCutSettings> smart = workflow_->options.Workflow().smart;
    if (smart && strip->measures.size() == static_cast<size_t>(height)) {
      const exporter::CutMode mode =
          c_.row_count_radio->isChecked() ? exporter::CutMode::kCount : exporter::CutMode::kPixels;
      const std::vector<exporter::Span> spans =
          PlanRows(mode, ValueOf(c_.row_count_box), ValueOf(c_.row_pixels_box), height, *smart,
                   [&](int32_t r) { return strip->measures[static_cast<size_t>(r)]; });
      DrawRowSpans(*canvas, picture, spans, height, picture.height(), 0, 1.0);
    } else {
      const int32_t rows = ValueOf(c_.row_count_box);
      DrawPlainCuts(
          *canvas, picture,
          c_.row_count_radio->isChecked()
              ? preview::CountModeLines(picture.height(), rows)
              : preview::PixelModeLines(ValueOf(c_.row_pixels_box), height, picture.height(), rows),
          true);
    }
  }
  if (c_.cut_columns->isChecked()) {
    const int32_t columns = ValueOf(c_.column_count_box);
    DrawPlainCuts(*canvas, picture,
                  c_.column_count_radio->isChecked()
                      ? preview::CountModeLines(picture.width(), columns)
                      : preview::PixelModeLines(ValueOf(c_.column_pixels_box),
                                                strip->natural.width(), picture.width(), columns),
                  false);
    // Every slice takes the first file's base name.
    canvas->WriteAt(kNameLeft, kNameTop, kWhite, BaseName(strip->request.files.front()));
  }
  return true;
}

}  // namespace tamberlo::app
