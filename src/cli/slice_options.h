// The options of `tamberlo-cli slice`: its option table, filling one slice
// request.
#pragma once

#include <span>

#include "cli/option_table.h"
#include "export/slice_request.h"

namespace tamberlo::cli {

// What a slice command line asks for: the request, and what only the
// command line itself does with it.
struct SliceInvocation {
  exporter::SliceRequest request;
  bool help = false;
  bool quiet = false;
};

std::span<const OptionRow<SliceInvocation>> SliceOptionTable();

}  // namespace tamberlo::cli
