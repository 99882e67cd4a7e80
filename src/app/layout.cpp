/*
 * With the defaults and an 800 by 600 window: group_left 800-264-25=511, canvas_width 511-16=495,
 * canvas_height 600-8-75=517, info_width 780, info_left 400-390=10, info_top 8+517+6=531.
 */
#include "app/layout.h"

#include <cmath>

namespace tamberlo::app {

namespace {

// Truncation toward zero of a double that came from 32-bit operands.
int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }
double D(int32_t v) { return static_cast<double>(v); }

}  // namespace

MainLayout ComputeMainLayout(int32_t W, int32_t H, const LayoutInputs& in) {
  MainLayout out{};
  out.group_left = Trunc(D(W) - D(in.group_width) - 25);
  out.about_left = Trunc(D(W) - D(in.about_width) - 24);
  out.credits_left = Trunc(D(out.about_left) - D(in.credits_width) - 5);
  out.canvas_width = Trunc(D(out.group_left) - 16);
  out.canvas_height = Trunc(D(H) - D(in.canvas_top) - 75);
  out.info_width = Trunc(D(W) - 20);
  out.info_left = Trunc(D(W) / 2 - D(out.info_width) / 2);
  out.info_top = Trunc(D(in.canvas_top) + D(out.canvas_height) + 6);
  return out;
}

}  // namespace tamberlo::app
