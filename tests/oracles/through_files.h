// The through-files route, the straightforward reference the in-memory
// route is tested against: each source converted to the conversion source
// file and loaded into a bitmap object, each row strip cut from it with
// CopyRect, each slice cut from its strip, processed as a bitmap object,
// written to the slice temp file and converted from there with the
// export's settings. One source and one slice at a time: one thread only.
#pragma once

#include "bitmap/dib.h"
#include "export/whole_source.h"

namespace tamberlo::oracles {

class ThroughFilesSlicer : public exporter::WholeSlicer {
 public:
  // The source through the conversion source file; its orientation and
  // profile as the conversion leaves them (the rule is not read).
  Status Load(exporter::Source& source, const kit::MetaRule& rule) override;
  // The strip of the picture loaded last.
  void BeginRow(exporter::Source& source, exporter::Span rows) override;
  // The slice of the strip begun last, through the slice temp file; the
  // scratch image is not used.
  Status Write(const exporter::SliceJob& job, const exporter::SourceGuard& guard,
               kit::KitImage& scratch) override;

 private:
  DIB picture_;  // the loaded conversion source file
  DIB strip_;    // the row strip being written
};

}  // namespace tamberlo::oracles
