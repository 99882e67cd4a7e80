// What the main window tells beyond its captions: a tooltip on every
// setting (what it does, its range) and a tab order that follows the
// window's visual layout, top to bottom and left to right.
#pragma once

namespace tamberlo::app {

struct MainControls;

void AddTooltips(const MainControls& c);
void SetVisualTabOrder(const MainControls& c);

}  // namespace tamberlo::app
