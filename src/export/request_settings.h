// A slice request read through the settings interface of the runs: every
// answer is the request's, and the files come in the order the run takes
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/export_run.h"
#include "export/slice_request.h"

namespace tamberlo::exporter {

class RequestSettings : public ExportSettings {
 public:
  explicit RequestSettings(const SliceRequest& request)
      : request_(request), files_(OrderedFiles(request)) {}

  // Explicit cuts make one row more than they are.
  int32_t RowCount() override {
    return request_.cuts.empty() ? request_.rows.count
                                 : static_cast<int32_t>(request_.cuts.size()) + 1;
  }
  int32_t ColumnCount() override { return request_.columns.count; }
  int32_t RowHeight() override { return request_.rows.pixels; }
  int32_t ColumnWidth() override { return request_.columns.pixels; }
  CutMode RowMode() override {
    return request_.cuts.empty() ? request_.rows.mode : CutMode::kCount;
  }
  CutMode ColumnMode() override { return request_.columns.mode; }
  bool MirrorHorizontal() override { return request_.flip_h; }
  bool MirrorVertical() override { return request_.flip_v; }
  bool RotateSlices() override { return request_.rotate; }
  std::string AngleText() override { return request_.angle_text; }
  bool Grey() override { return request_.grey; }
  kit::Format OutputFormat() override { return request_.format; }
  int Quality() override { return request_.quality; }
  bool ToSourceFolder() override { return request_.out.empty(); }
  int64_t FileCount() override { return static_cast<int64_t>(files_.size()); }
  std::string FileAt(int64_t position) override {
    return files_[static_cast<size_t>(position - 1)];
  }

 private:
  const SliceRequest request_;  // a copy: the run keeps the request it started with
  const std::vector<std::string> files_;
};

}  // namespace tamberlo::exporter
