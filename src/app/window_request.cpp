// The slice request as the window holds it (see window_request.h).
#include "app/window_request.h"

#include "app/window_settings.h"

namespace tamberlo::app {

exporter::SliceRequest WindowRequest(const MainControls& c, const SliceOptions& options,
                                     const std::vector<std::string>& files,
                                     const std::string& folder, const std::vector<int32_t>& cuts) {
  WindowSettings controls(c, files);
  exporter::SliceRequest r;
  options.ApplyPresetFirst(r);  // the panel's values and the options go on top
  r.files = files;
  r.rows = {controls.RowMode(), controls.RowCount(), controls.RowHeight()};
  r.columns = {controls.ColumnMode(), controls.ColumnCount(), controls.ColumnWidth()};
  r.flip_h = controls.MirrorHorizontal();
  r.flip_v = controls.MirrorVertical();
  r.rotate = controls.RotateSlices();
  r.angle_text = controls.AngleText();
  r.grey = controls.Grey();
  r.format = controls.OutputFormat();
  r.quality = controls.Quality();
  r.out = folder;
  options.FillRequest(r);
  // Hand-placed cuts replace the row grid, as --cuts does; they were
  // placed where smart cuts would have moved them, so smart cuts are off.
  if (!cuts.empty()) {
    r.cuts = cuts;
    r.rows = exporter::AxisRequest();
    r.smart = exporter::SmartRequest();
  }
  r.jobs = 0;
  return r;
}

}  // namespace tamberlo::app
