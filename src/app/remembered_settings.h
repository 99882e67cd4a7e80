// The "Remember settings" choice of the canvas menu (off by default, so the
// window starts in its described state) and what it keeps in the user's
// settings file: the settings panel's values and the slice options, saved
// when the window closes and put back when it is next created.
#pragma once

#include "app/main_controls.h"
#include "app/slice_options_window.h"

namespace tamberlo::app {

bool RememberSettings();
void SetRememberSettings(bool on);

void SaveSettings(const MainControls& c, const SliceOptions& options);
// Puts the saved values back into the controls (their handlers do not run:
// the caller recomputes the panel) and `options`; false when none are saved.
bool RestoreSettings(const MainControls& c, SliceOptions* options);

}  // namespace tamberlo::app
