// The slice request as the window holds it (see window_request.h).
#include "app/window_request.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "app/toolkit.h"
#include "export/formats.h"
#include "settings/rules.h"

namespace tamberlo::app {

namespace {

exporter::AxisRequest AxisOf(const QRadioButton* count_radio, const QLineEdit* count_box,
                             const QLineEdit* pixels_box) {
  exporter::AxisRequest axis;
  axis.mode = count_radio->isChecked() ? exporter::CutMode::kCount : exporter::CutMode::kPixels;
  axis.count = settings::TextToInt(count_box->text().toStdString());
  axis.pixels = settings::TextToInt(pixels_box->text().toStdString());
  return axis;
}

}  // namespace

exporter::SliceRequest WindowRequest(const MainControls& c, const SliceOptions& options,
                                     const std::vector<std::string>& files,
                                     const std::string& folder) {
  exporter::SliceRequest r;
  r.files = files;
  r.rows = AxisOf(c.row_count_radio, c.row_count_box, c.row_pixels_box);
  r.columns = AxisOf(c.column_count_radio, c.column_count_box, c.column_pixels_box);
  r.flip_h = c.mirror_horizontal->isChecked();
  r.flip_v = c.mirror_vertical->isChecked();
  r.rotate = c.rotate->isChecked();
  r.angle_text = c.angle_box->text().toStdString();
  r.grey = c.grey->isChecked();
  r.format = exporter::FormatAt(c.format_list->currentIndex());
  r.quality = c.quality_list->currentData().toInt();
  r.out = folder;
  if (options.smart) {
    r.smart.on = true;
    r.smart.sensitivity = options.sensitivity;
    if (options.range >= 0) r.smart.range = options.range;
    r.smart.margin = options.margin;
  }
  r.stitch = options.stitch;
  r.natural_order = options.stitch && options.natural_order;
  r.fit_width = options.stitch ? options.fit_width : 0;
  r.overlap = options.overlap;
  r.jobs = 1;
  return r;
}

}  // namespace tamberlo::app
