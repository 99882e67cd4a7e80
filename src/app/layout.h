// Where the main window's layout pass puts its five moving controls, as a
// pure function of the window's outer size.
#pragma once

#include <cstdint>

namespace tamberlo::app {

// The sizes and places the layout reads; the defaults are those of the
// window description (they never change while the program runs).
struct LayoutInputs {
  int32_t group_width = 264;    // 分组框_划分切片
  int32_t about_width = 18;     // 按钮_关于
  int32_t credits_width = 219;  // 标签_关于
  int32_t canvas_top = 8;       // 画板_展示
};

struct MainLayout {
  int32_t group_left;     // 分组框_划分切片.left
  int32_t about_left;     // 按钮_关于.left
  int32_t credits_left;   // 标签_关于.left
  int32_t canvas_width;   // 画板_展示.width
  int32_t canvas_height;  // 画板_展示.height
  int32_t info_width;     // 标签_图片信息.width
  int32_t info_left;      // 标签_图片信息.left
  int32_t info_top;       // 标签_图片信息.top
};

// W and H: the window's outer width and height, frame and caption included.
// Each value is computed in double precision and truncated toward zero;
// later values use the earlier ones.
MainLayout ComputeMainLayout(int32_t W, int32_t H, const LayoutInputs& in = {});

}  // namespace tamberlo::app
