// Presets and packs in the window: the settings panel written from a
// preset, the reason an export is refused in the window's words, and the
// note on the information line that names the preset and container in
// effect. The options themselves and their controls are the slice
// options' (slice_options_window.h; made in publish_options.cpp).
#pragma once

#include <QString>

#include "app/main_controls.h"
#include "app/slice_options_window.h"
#include "convert/status.h"
#include "export/presets.h"
#include "export/slice_request.h"

namespace tamberlo::app {

// Writes what the preset fills of the settings panel: JPG slices, and its
// rows and columns (by count or by pixels, their direction switched on).
// The boxes' handlers do not run (a pixel size is kept as the preset gives
// it, before any picture is loaded too); the caller recomputes the panel.
void FillPanelFromPreset(const MainControls& c, const exporter::Preset& preset);

// Why the request made from the window cannot run, in the window's words:
// a field the options cannot read, or the rule Validate finds broken
// (told in the options' words where the window can break it, else as the
// core says it). Empty when it can run.
QString RefusalOf(const SliceOptions& options, const exporter::SliceRequest& request);

// "预设 webtoon-canvas，打包 CBZ" for the information line; empty when
// neither a preset nor a container is chosen.
QString PublishNote(const SliceOptions& options);

// The container's name in the window's lists: "CBZ", "PDF", "EPUB".
QString PackName(pack::PackKind kind);

}  // namespace tamberlo::app
