// The preview's redraw: the working image mirrored as set (fitted, or at
// actual size), the cut lines (the hand-placed ones where set) and the base
// names; with several images, the list of their names or the stitched
// strip. A rotation turns each slice on
// its own, so the picture is shown unturned with its cut lines and a badge
// in the canvas's corner says how each slice is turned.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <vector>

#include "app/actual_size.h"
#include "app/language.h"
#include "app/preview_canvas.h"
#include "app/preview_controller.h"
#include "app/slices_window.h"
#include "app/toolkit.h"
#include "intake/names.h"
#include "preview/cut_lines.h"
#include "settings/rules.h"

namespace tamberlo::app {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x5050FF;  // 0xBBGGRR
constexpr int kNameLeft = 14;
constexpr double kNameStep = 14.0;
constexpr double kNearestLines = 3.0;  // device pixels

int32_t ValueOf(const QLineEdit* box) { return settings::TextToInt(box->text().toStdString()); }

QString BaseName(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(intake::GetNamePart(path, intake::kBaseName)));
}

QString FileName(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(intake::GetNamePart(path, intake::kFileName)));
}

QString UnreadableName(const std::string& path, const std::string& problem) {
  return QCoreApplication::translate("Tamberlo", "%1 ✗ 无法读取：%2")
      .arg(FileName(path), QString::fromStdString(problem));
}

}  // namespace

void PreviewController::RedrawPreview() {
  ++redraw_count_;
  placement_.reset();  // placed again with the lines
  PreviewCanvas* canvas = c_.canvas;
  const auto& files = state_.file_list;

  // Several images: the list of their full file names (names alike up to
  // their first dot stay apart).
  auto write_names = [&] {
    for (size_t i = 1; i <= files.size(); ++i) {
      const double y = static_cast<double>(i) * kNameStep;
      if (y > canvas->height()) break;  // the rest would land below the canvas
      // A file found unreadable at load time: in red, with the reason.
      const std::string* problem =
          i <= state_.file_problems.size() && !state_.file_problems[i - 1].empty()
              ? &state_.file_problems[i - 1]
              : nullptr;
      canvas->WriteAt(kNameLeft, static_cast<int>(y), problem ? kRed : kWhite,
                      problem ? UnreadableName(files[i - 1], *problem) : FileName(files[i - 1]));
    }
  };

  if (DrawStitchedPreview()) return;  // several images stitched: the joined strip
  if (files.size() >= 2) {
    canvas->SetPictureMode(preview::kPictureTiled);
    canvas->SetBackgroundPicture(preview::PictureFromImage(
        QPixmap(LanguagePicture(QStringLiteral("watermark_canvas.png"))).toImage()));
    write_names();
    c_.export_button->setEnabled(true);
    return;
  }

  if (state_.working_image->Empty() || !c_.cut_preview->isChecked()) return;
  c_.export_button->setEnabled(true);

  const double ratio = canvas->devicePixelRatioF();
  // The part of the canvas the picture covers (logical pixels), and the
  // picture's length along each side in the units the lines are placed in:
  // the drawn picture's logical pixels, or at actual size the processed
  // picture's pixels, seen from the view's origin.
  QRect picture;
  QSize placed;
  QPoint from;
  double to_canvas = 1.0;  // logical canvas pixels per unit
  if (actual_size_) {
    const Processing processing = PreviewProcessing();
    const QSize view = ViewSize();
    placed = ProcessedSize(
        QSize(state_.working_image->GetWidth(), state_.working_image->GetHeight()), processing);
    view_origin_ = ClampOrigin(view_origin_, placed, view);
    if (c_.cut_rows->isChecked()) {
      preview::Picture shown;
      shown.image = DrawActualSize(*state_.working_image, processing, view_origin_, view);
      shown.natural = canvas->Surface().Size();
      canvas->SetPictureMode(preview::kPictureTiled);
      canvas->SetBackgroundPicture(std::move(shown));
    }
    from = view_origin_;
    to_canvas = 1.0 / ratio;
    const QRect seen = QRect(QPoint(), placed).translated(-from).intersected(QRect(QPoint(), view));
    picture = QRect(
        QPoint(static_cast<int>(seen.left() * to_canvas), static_cast<int>(seen.top() * to_canvas)),
        QPoint(static_cast<int>((seen.right() + 1) * to_canvas) - 1,
               static_cast<int>((seen.bottom() + 1) * to_canvas) - 1));
  } else {
    if (c_.cut_rows->isChecked()) {
      preview::Picture shown = ProcessedPicture();
      if (!shown.IsNull()) {
        canvas->SetPictureMode(preview::kPictureCentredFit);
        canvas->SetBackgroundPicture(std::move(shown));
      }
    }
    // The lines divide the rectangle the picture is drawn in.
    picture = canvas->Surface().PictureRect();
    placed = picture.size();
  }
  // Lines closer than 3 device pixels would merge into a solid block: a
  // hatched band with their count stands for them.
  auto draw = [&](const preview::CutLines& lines, int32_t length, bool across) {
    std::vector<int32_t> at = preview::VisibleCutLinePositions(lines, length);
    while (!at.empty() && at.back() >= length) at.pop_back();
    // Only the lines in view, placed on the canvas.
    const int32_t skip = across ? from.y() : from.x();
    const int32_t seen = across ? picture.height() : picture.width();
    std::vector<int32_t> on_canvas;
    for (int32_t p : at) {
      const int32_t c = static_cast<int32_t>(std::floor((p - std::max(skip, 0)) * to_canvas));
      if (p >= skip && c >= 0 && c < seen) on_canvas.push_back(c);
    }
    if (at.size() >= 2 && lines.step * ratio * to_canvas < kNearestLines) {
      if (on_canvas.empty()) return;
      const int32_t first = on_canvas.front(), extent = on_canvas.back() - first + 1;
      const QRect band =
          across ? QRect(picture.left(), picture.top() + first, picture.width(), extent)
                 : QRect(picture.left() + first, picture.top(), extent, picture.height());
      canvas->DrawBand(band, QCoreApplication::translate("Tamberlo", "%1 条切线").arg(lines.count));
      return;
    }
    for (int32_t c : on_canvas) {
      if (across) {
        canvas->DrawLine(picture.left(), picture.top() + c, picture.right(), picture.top() + c);
      } else {
        canvas->DrawLine(picture.left() + c, picture.top(), picture.left() + c, picture.bottom());
      }
    }
  };
  if (c_.cut_rows->isChecked()) {
    PlaceRowLines(picture, state_.image_height, placed.height(), from.y(), to_canvas);
  }
  if (c_.cut_rows->isChecked() && !DrawHandCuts() &&
      !DrawSmartRowLines(picture, placed.height(), from.y(), to_canvas)) {
    const int32_t rows = ValueOf(c_.row_count_box);
    draw(c_.row_count_radio->isChecked()
             ? preview::CountModeLines(placed.height(), rows)
             : preview::PixelModeLines(ValueOf(c_.row_pixels_box), state_.image_height,
                                       placed.height(), rows),
         placed.height(), true);
  }
  if (c_.cut_columns->isChecked()) {
    const int32_t columns = ValueOf(c_.column_count_box);
    draw(c_.column_count_radio->isChecked()
             ? preview::CountModeLines(placed.width(), columns)
             : preview::PixelModeLines(ValueOf(c_.column_pixels_box), state_.image_width,
                                       placed.width(), columns),
         placed.width(), false);
    WriteCaption(picture);
  }
  if (const QString badge = RotationBadge(); !badge.isEmpty()) canvas->DrawBadge(badge);
  // A line being dragged: the slices follow when it is let go.
  if (slices_window_ && slices_window_->isVisible() && !hand_cuts_->Dragging()) RefreshSlices();
}

// The base name over the canvas's corner, as the list of names writes it;
// where that would lie on the picture, in the margin above or beside it,
// else on a black box so that it stays legible on any picture.
void PreviewController::WriteCaption(const QRect& picture) {
  PreviewCanvas* canvas = c_.canvas;
  if (state_.file_list.empty()) return;  // a working image of no file: no name
  const QString name = BaseName(state_.file_list.front());
  const QFontMetrics metrics(canvas->font());
  QRect caption(kNameLeft, static_cast<int>(kNameStep), metrics.horizontalAdvance(name),
                metrics.height());
  if (!caption.intersects(picture)) {
    canvas->WriteAt(caption.left(), caption.top(), kWhite, name);
    return;
  }
  if (picture.top() >= caption.height() + 2) {
    caption.moveTop((picture.top() - caption.height()) / 2);
  } else if (picture.left() >= caption.width() + 4) {
    caption.moveLeft((picture.left() - caption.width()) / 2);
  } else {
    canvas->WriteOnBox(caption.left(), caption.top(), kWhite, name);
    return;
  }
  canvas->WriteAt(caption.left(), caption.top(), kWhite, name);
}

// The mirror as set; never a rotation (each slice is turned on its own).
Processing PreviewController::PreviewProcessing() const {
  Processing p;
  p.mirror_horizontal = c_.mirror_horizontal->isChecked();
  p.mirror_vertical = c_.mirror_vertical->isChecked();
  return p;
}

QString PreviewController::RotationBadge() const {
  if (!c_.rotate->isChecked()) return QString();
  const float angle = settings::TextToAngle(c_.angle_box->text().toStdString());
  if (std::fmod(angle, 360.0f) == 0.0f) return QString();
  return QCoreApplication::translate("Tamberlo", "每个切片旋转 %1°")
      .arg(QString::fromStdString(settings::SixDigitText(angle)));
}

// The mirror works on the reduced copy, never the full image.
preview::Picture PreviewController::ProcessedPicture() {
  const PreviewImage& source = CurrentPreview();
  if (!source.reduced) return preview::Picture();
  const Processing p = PreviewProcessing();
  std::unique_ptr<DIB> display =
      source.reduced->Mirror(p.mirror_horizontal ? 1 : 0, p.mirror_vertical ? 1 : 0);
  preview::Picture shown = preview::PictureFromDib(display->Block(), display->BlockSize());
  shown.natural = source.natural;  // drawn at the full image's size
  return shown;
}

}  // namespace tamberlo::app
