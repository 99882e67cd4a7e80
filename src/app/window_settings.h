// The settings of a run as the window's controls hold them, read from the
// controls at every use (the export reads some of them for every slice).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/main_controls.h"
#include "export/export_run.h"

namespace tamberlo::app {

class WindowSettings : public exporter::ExportSettings {
 public:
  // files: the file list, in the order the run takes it.
  WindowSettings(const MainControls& c, const std::vector<std::string>& files)
      : c_(c), files_(files) {}

  int32_t RowCount() override;
  int32_t ColumnCount() override;
  int32_t RowHeight() override;
  int32_t ColumnWidth() override;
  exporter::CutMode RowMode() override;
  exporter::CutMode ColumnMode() override;
  bool MirrorHorizontal() override;
  bool MirrorVertical() override;
  bool RotateSlices() override;
  std::string AngleText() override;
  bool Grey() override;
  kit::Format OutputFormat() override;
  int Quality() override;
  bool ToSourceFolder() override;
  int64_t FileCount() override;
  std::string FileAt(int64_t position) override;

 private:
  const MainControls& c_;
  const std::vector<std::string>& files_;
};

}  // namespace tamberlo::app
