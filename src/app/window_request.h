// The slice request as the window holds it: the settings panel's controls,
// the slice options, the hand-placed cuts and the file list, read once when
// an export starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/main_controls.h"
#include "app/slice_options_window.h"
#include "export/slice_request.h"

namespace tamberlo::app {

// files: the file list as loaded; folder: the chosen output folder, empty
// when the slices go next to their sources; cuts: the hand-placed row cuts
// (the command line's --cuts), empty when the grid cuts the rows. The run
// takes every core, as the command line's does by default.
exporter::SliceRequest WindowRequest(const MainControls& c, const SliceOptions& options,
                                     const std::vector<std::string>& files,
                                     const std::string& folder,
                                     const std::vector<int32_t>& cuts = {});

}  // namespace tamberlo::app
