// The through-files route, the straightforward reference the in-memory
// route is tested against (no shipped binary takes it): each source is
// converted to the conversion source file and loaded into a bitmap object,
// each slice cut with CopyRect, processed as a bitmap object, written to
// the slice temp file and converted from there by the dispatch table.
#pragma once

#include <optional>
#include <string>

#include "bitmap/dib.h"
#include "export/slice_output.h"
#include "export/whole_source.h"

namespace tamberlo::exporter {

// source.dib := the source, through the conversion source file.
Status LoadThroughFiles(Source& source);

// The slice of job cut from strip (its row strip of source.dib), through
// the slice temp file. Memory that runs out fails the slice.
Status WriteThroughFiles(const SliceJob& job, DIB& strip, const SourceGuard& guard);

}  // namespace tamberlo::exporter
