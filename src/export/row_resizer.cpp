/*
 * Resizes a picture row by row with pixman while reading its input once, top to bottom. ReadRows
 * hands out output rows from a band and calls Produce when the band runs out. Produce finds the
 * input rows the band's filter reaches, has Fill slide the held window down to them, and
 * composites the window into the band. The window only moves down, so output rows come strictly in
 * order.
 */
#include "export/row_resizer.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace tamberlo::exporter {

namespace {

// A larger band means fewer composites but more input rows held at once.
constexpr int32_t kBandRows = 32;  // output rows made by one composite

}  // namespace

// The filter and transform, made once: the same for every band.
struct RowResizer::Pixman {
  // Made by pixman_filter_create_separable_convolution and released with std::free.
  pixman_fixed_t* params = nullptr;
  int n_params = 0;
  pixman_fixed_t x_step = 0, y_step = 0;
  ~Pixman() { std::free(params); }
};

int32_t RowResizer::ScaledHeight(int32_t width, int32_t height, int32_t new_width) {
  if (width < 1 || height < 1 || new_width < 1) return 0;
  // E.g. 1000 x 3000 to width 800 gives 2400; 1000 x 1 to width 100 rounds to 0 and is raised to
  // 1.
  const double scaled = std::round(static_cast<double>(height) * new_width / width);
  return static_cast<int32_t>(std::clamp(scaled, 1.0, 2147483647.0));
}

RowResizer::RowResizer(int32_t in_width, int32_t in_height, int32_t out_width, int32_t out_height,
                       InputRows input)
    : in_width_(in_width),
      in_height_(in_height),
      out_width_(out_width),
      out_height_(out_height),
      input_(std::move(input)) {
  pixman_ = new Pixman;
  const double x_step = static_cast<double>(in_width) / std::max(out_width, 1);
  y_step_ = static_cast<double>(in_height) / std::max(out_height, 1);
  pixman_->x_step = pixman_double_to_fixed(x_step);
  pixman_->y_step = pixman_double_to_fixed(y_step_);
  // Lanczos-3 sampling stretched over the step when shrinking; at least
  // one input pixel wide when growing.
  pixman_->params = pixman_filter_create_separable_convolution(
      &pixman_->n_params, pixman_double_to_fixed(std::max(1.0, x_step)),
      pixman_double_to_fixed(std::max(1.0, y_step_)), PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE,
      PIXMAN_KERNEL_LANCZOS3, PIXMAN_KERNEL_LANCZOS3, 4, 4);
  // Three input rows per unit of filter stretch, plus two: y_step 2.5 gives ceil(7.5) + 2 = 10,
  // and growing gives 3 + 2 = 5.
  reach_ = static_cast<int32_t>(std::ceil(3.0 * std::max(1.0, y_step_))) + 2;
}

RowResizer::~RowResizer() { delete pixman_; }

bool RowResizer::Fill(int32_t first, int32_t end) {
  first = std::clamp(first, 0, in_height_);
  end = std::clamp(end, first, in_height_);
  if (first < window_top_) return false;  // rows above the window are gone
  // Drop the rows above `first`.
  const int32_t drop = std::min(first - window_top_, window_rows_);
  if (drop > 0) {
    const size_t w = static_cast<size_t>(in_width_);
    std::copy(window_.begin() + static_cast<ptrdiff_t>(drop * w),
              window_.begin() + static_cast<ptrdiff_t>(window_rows_ * w), window_.begin());
    window_rows_ -= drop;
  }
  window_top_ = first;
  // Input rows between the window's end and first are read with a null target, which drops them.
  if (input_read_ < first) {  // skip input rows nobody needs
    input_row_.resize(static_cast<size_t>(in_width_) * 3);
    uint8_t* const row[1] = {nullptr};
    while (input_read_ < first) {
      if (!input_(row, 1)) return false;
      ++input_read_;
    }
  }
  const int32_t rows = end - window_top_;
  window_.resize(static_cast<size_t>(std::max(rows, 1)) * static_cast<size_t>(in_width_));
  input_row_.resize(static_cast<size_t>(in_width_) * 3);
  while (input_read_ < end) {
    uint8_t* const row[1] = {input_row_.data()};
    if (!input_(row, 1)) return false;
    uint32_t* out = window_.data() + static_cast<size_t>(input_read_ - window_top_) * in_width_;
    const uint8_t* p = input_row_.data();
    // Each RGB input row becomes opaque x8r8g8b8 words for pixman.
    for (int32_t x = 0; x < in_width_; ++x, p += 3)
      out[x] = 0xff000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    ++input_read_;
  }
  window_rows_ = end - window_top_;
  max_window_rows_ = std::max(max_window_rows_, window_rows_);
  return true;
}

bool RowResizer::Produce(int32_t first, int32_t count) {
  // The input rows the band's samples reach.
  const int32_t top = static_cast<int32_t>(std::floor((first + 0.5) * y_step_ - 0.5)) - reach_;
  const int32_t bottom =
      static_cast<int32_t>(std::ceil((first + count - 0.5) * y_step_ - 0.5)) + reach_ + 1;
  if (!Fill(std::max(top, 0), std::min(bottom, in_height_))) return false;
  if (window_rows_ < 1) return false;
  // The pixman images wrap window_ and out_band_ in place and are unreferenced before this call
  // returns.
  pixman_image_t* source = pixman_image_create_bits(PIXMAN_x8r8g8b8, in_width_, window_rows_,
                                                    window_.data(), in_width_ * 4);
  out_band_.resize(static_cast<size_t>(out_width_) * static_cast<size_t>(count));
  pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, out_width_, count,
                                                    out_band_.data(), out_width_ * 4);
  bool ok = source != nullptr && target != nullptr;
  if (ok) {
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    transform.matrix[0][0] = pixman_->x_step;
    transform.matrix[1][1] = pixman_->y_step;
    // With src_y = first, target row i samples input row (first + i + 0.5) * y_step, shifted up by
    // window_top_ into window coordinates.
    transform.matrix[1][2] = -pixman_int_to_fixed(window_top_);
    ok = pixman_image_set_transform(source, &transform) &&
         pixman_image_set_filter(source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, pixman_->params,
                                 pixman_->n_params);
    // Samples past the window's first or last row take that row; the reach keeps inner samples
    // within the window, so only the picture's own edges are padded.
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    if (ok)
      pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, first, 0, 0, 0, 0,
                               out_width_, count);
  }
  if (source != nullptr) pixman_image_unref(source);
  if (target != nullptr) pixman_image_unref(target);
  band_first_ = first;
  // A failed band holds no rows, so the next request calls Produce again.
  band_rows_ = ok ? count : 0;
  return ok;
}

bool RowResizer::DrainInput() {
  uint8_t* const row[1] = {nullptr};
  for (; input_read_ < in_height_; ++input_read_)
    if (!input_(row, 1)) return false;
  return true;
}

bool RowResizer::ReadRows(uint8_t* const* rows, int32_t count) {
  if (count < 0 || count > out_height_ - next_out_) return false;
  // Vector growth in Fill and Produce may throw std::bad_alloc, which becomes false.
  try {
    for (int32_t i = 0; i < count; ++i, ++next_out_) {
      // E.g. an output height of 70 is made in bands starting at 0, 32 and 64, the last of 6 rows.
      if (next_out_ >= band_first_ + band_rows_ &&
          !Produce(next_out_, std::min(kBandRows, out_height_ - next_out_)))
        return false;
      // A null entry still uses up its output row.
      if (rows[i] == nullptr) continue;
      const uint32_t* p =
          out_band_.data() + static_cast<size_t>(next_out_ - band_first_) * out_width_;
      uint8_t* q = rows[i];
      for (int32_t x = 0; x < out_width_; ++x, q += 3) {
        // The alpha byte of the pixel word is dropped.
        q[0] = static_cast<uint8_t>(p[x] >> 16);
        q[1] = static_cast<uint8_t>(p[x] >> 8);
        q[2] = static_cast<uint8_t>(p[x]);
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace tamberlo::exporter
