// The slice request as the window holds it (see window_request.h).
#include "app/window_request.h"

#include "app/window_settings.h"

namespace tamberlo::app {

exporter::SliceRequest WindowRequest(const MainControls& c, const SliceOptions& options,
                                     const std::vector<std::string>& files,
                                     const std::string& folder) {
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
  r.jobs = 0;
  return r;
}

}  // namespace tamberlo::app
