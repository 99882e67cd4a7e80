// Stitching: pictures read as one, row by row; different widths refused
// unless resized; the streamed resize against one pixman composite of the
// whole picture.
#include <gtest/gtest.h>
#include <pixman.h>

#include <string>
#include <vector>

#include "export/row_resizer.h"
#include "export/stitch_source.h"
#include "export_test_util.h"
#include "intake/temp_dir.h"

namespace {

using tamberlo::Status;

// The straightforward rule: one composite of the whole picture with the
// filter and transform the resizer uses.
kit::KitImage ResizeWhole(const kit::KitImage& in, int32_t out_w, int32_t out_h) {
  // Packs each 3-byte pixel into one x8r8g8b8 word, with the first byte in bits 16 to 23, the
  // second in bits 8 to 15 and the third in the low byte. The unused top byte is set to 0xff.
  std::vector<uint32_t> src(static_cast<size_t>(in.width()) * in.height());
  for (int32_t y = 0; y < in.height(); ++y)
    for (int32_t x = 0; x < in.width(); ++x) {
      const uint8_t* p = in.row(y) + 3 * x;
      src[static_cast<size_t>(y) * in.width() + x] =
          0xff000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  std::vector<uint32_t> dst(static_cast<size_t>(out_w) * out_h);
  // pixman draws straight into the vectors' buffers, so src and dst must outlive both images. The
  // stride argument is in bytes, four per pixel.
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, in.width(), in.height(), src.data(),
                                               in.width() * 4);
  pixman_image_t* d =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, out_w, out_h, dst.data(), out_w * 4);
  // The transform maps destination coordinates back to source ones, so each scale is input size
  // over output size. For example, 120 wide to 50 gives xs = 2.4, and 40 to 97 gives about 0.41.
  const double xs = static_cast<double>(in.width()) / out_w,
               ys = static_cast<double>(in.height()) / out_h;
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(xs);
  t.matrix[1][1] = pixman_double_to_fixed(ys);
  int n = 0;
  // When shrinking, the Lanczos3 kernel is widened to the scale so each output pixel gathers all
  // of its 2.4 source pixels. When enlarging, the width stays 1. The 4, 4 are the subsample bits.
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n, pixman_double_to_fixed(std::max(1.0, xs)), pixman_double_to_fixed(std::max(1.0, ys)),
      PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_LANCZOS3, PIXMAN_KERNEL_LANCZOS3,
      4, 4);
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  // PAD repeats edge pixels past the border, so the kernel near the picture's edges reads edge
  // colours instead of nothing.
  pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
  // SRC replaces the destination outright. There is no mask, and the whole out_w by out_h area is
  // drawn.
  pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, out_w, out_h);
  pixman_image_unref(s);
  pixman_image_unref(d);
  // params is allocated by pixman, and the images that used it are already released.
  std::free(params);
  // Unpacks back to 24 bpp, dropping the top byte, in the same byte order as the packing.
  kit::KitImage out;
  out.Allocate(out_w, out_h, 24, 0);
  for (int32_t y = 0; y < out_h; ++y)
    for (int32_t x = 0; x < out_w; ++x) {
      const uint32_t v = dst[static_cast<size_t>(y) * out_w + x];
      uint8_t* q = out.row(y) + 3 * x;
      q[0] = static_cast<uint8_t>(v >> 16), q[1] = static_cast<uint8_t>(v >> 8),
      q[2] = static_cast<uint8_t>(v);
    }
  return out;
}

// Fills a w by h picture by handing read a batch of at most step row pointers at a time. The last
// batch is shorter: 60 rows in steps of 7 gives eight batches of 7 and one of 4. An empty image
// means some read failed.
kit::KitImage ReadAll(const std::function<bool(uint8_t* const*, int32_t)>& read, int32_t w,
                      int32_t h, int32_t step) {
  kit::KitImage out;
  out.Allocate(w, h, 24, 0);
  std::vector<uint8_t*> rows;
  for (int32_t y = 0; y < h; y += step) {
    const int32_t n = std::min(step, h - y);
    rows.clear();
    for (int32_t r = 0; r < n; ++r) rows.push_back(out.row(y + r));
    if (!read(rows.data(), n)) return kit::KitImage();
  }
  return out;
}

TEST(RowResizer, StreamedRowsEqualOneWholeComposite) {
  struct Case {
    int32_t in_w, in_h, out_w;
  } cases[] = {{120, 700, 50}, {40, 300, 97}, {64, 64, 64}, {33, 1000, 7}};
  for (const Case& c : cases) {
    const kit::KitImage in = PhotoImage(c.in_w, c.in_h, 3);
    // The same out_h feeds both the resizer and ResizeWhole, so the two results have equal size.
    const int32_t out_h = ex::RowResizer::ScaledHeight(c.in_w, c.in_h, c.out_w);
    int32_t next = 0;
    // The callback hands over source rows strictly in order, counted by next. A null slot still
    // consumes a row without copying it, so next counts every row asked for.
    ex::RowResizer resizer(c.in_w, c.in_h, c.out_w, out_h, [&](uint8_t* const* rows, int32_t n) {
      for (int32_t r = 0; r < n; ++r, ++next)
        if (rows[r] != nullptr) std::copy(in.row(next), in.row(next) + in.stride(), rows[r]);
      return true;
    });
    const kit::KitImage streamed =
        ReadAll([&](uint8_t* const* rows, int32_t n) { return resizer.ReadRows(rows, n); }, c.out_w,
                out_h, 5);
    ASSERT_FALSE(streamed.Empty());
    EXPECT_TRUE(SameImage(streamed, ResizeWhole(in, c.out_w, out_h))) << c.in_w << "x" << c.in_h;
    // After all output is read, draining must succeed. next must then equal in_h: every source row
    // was asked for once, none beyond the end.
    EXPECT_TRUE(resizer.DrainInput());
    EXPECT_EQ(next, c.in_h);
    // Tall inputs must never hold a third of their rows at once. For 700 rows that means at most
    // 232 rows in the window.
    if (c.in_h >= 700) {
      EXPECT_LT(resizer.max_window_rows(), c.in_h / 3);
    }
  }
}

TEST(StitchSource, EqualWidthsReadAsOnePicture) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  // The heights 17, 40 and 3 stack to 60 rows, so the tops are 0, 17 and 57. Mixing PNG and BMP
  // shows the parts need not share a format.
  const kit::KitImage a = PhotoImage(31, 17, 1), b = PhotoImage(31, 40, 2),
                      c = PhotoImage(31, 3, 3);
  ASSERT_TRUE(SaveAs(kit::Format::kPng, a, dir.File("a.png")));
  ASSERT_TRUE(SaveAs(kit::Format::kBmp, b, dir.File("b.bmp")));
  ASSERT_TRUE(SaveAs(kit::Format::kPng, c, dir.File("c.png")));
  ex::StitchSource stitch;
  ASSERT_TRUE(stitch.Open({dir.File("a.png"), dir.File("b.bmp"), dir.File("c.png")}, 0).ok());
  ASSERT_EQ(stitch.width(), 31);
  ASSERT_EQ(stitch.height(), 60);
  EXPECT_EQ(stitch.parts()[1].top, 17);
  EXPECT_EQ(stitch.parts()[2].top, 57);
  // Batches of 7 straddle the part boundaries; for example, rows 14 to 20 cross from a into b at
  // row 17.
  const kit::KitImage all =
      ReadAll([&](uint8_t* const* rows, int32_t n) { return stitch.ReadRows(rows, n); }, 31, 60, 7);
  ASSERT_FALSE(all.Empty()) << stitch.failure().reason();
  // Finish is called only after every row is read, and must report success.
  EXPECT_TRUE(stitch.Finish());
  EXPECT_TRUE(SameImage(Region(all, 0, 0, 31, 17), a));
  EXPECT_TRUE(SameImage(Region(all, 0, 17, 31, 40), b));
  EXPECT_TRUE(SameImage(Region(all, 0, 57, 31, 3), c));
}

TEST(StitchSource, DifferentWidthsRefusedUnlessFitted) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const kit::KitImage a = PhotoImage(40, 30, 1), b = PhotoImage(80, 50, 2);
  ASSERT_TRUE(SaveAs(kit::Format::kPng, a, dir.File("a.png")));
  ASSERT_TRUE(SaveAs(kit::Format::kPng, b, dir.File("b.png")));
  ex::StitchSource stitch;
  // A fit width of 0 means no resizing, so the second part's width must be refused. The refusal
  // names the file and its width, and points at the option.
  const Status refusal = stitch.Open({dir.File("a.png"), dir.File("b.png")}, 0);
  ASSERT_FALSE(refusal.ok());
  EXPECT_NE(refusal.reason().find("b.png' is 80 pixels wide"), std::string::npos)
      << refusal.reason();
  EXPECT_NE(refusal.reason().find("--fit-width"), std::string::npos);

  // Fitting to 40 halves b from 80 by 50 to 40 by 25. Part a is already 40 wide.
  ASSERT_TRUE(stitch.Open({dir.File("a.png"), dir.File("b.png")}, 40).ok());
  ASSERT_EQ(stitch.height(), 30 + 25);
  const kit::KitImage all =
      ReadAll([&](uint8_t* const* rows, int32_t n) { return stitch.ReadRows(rows, n); }, 40, 55, 9);
  ASSERT_FALSE(all.Empty()) << stitch.failure().reason();
  EXPECT_TRUE(stitch.Finish());
  EXPECT_TRUE(SameImage(Region(all, 0, 0, 40, 30), a));  // already 40 wide: untouched
  // The resized part must match one whole composite of b at the same size.
  EXPECT_TRUE(SameImage(Region(all, 0, 30, 40, 25), ResizeWhole(b, 40, 25)));
}

TEST(StitchSource, ADamagedPartIsNamed) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(SaveAs(kit::Format::kPng, PhotoImage(20, 10), dir.File("a.png")));
  ASSERT_TRUE(SaveAs(kit::Format::kJpeg, PhotoImage(20, 200), dir.File("b.jpg")));
  std::vector<uint8_t> bytes = ReadBytes(dir.File("b.jpg"));
  bytes.resize(bytes.size() * 3 / 5);  // a JPEG streams: the loss shows while reading
  ASSERT_TRUE(WriteText(dir.File("b.jpg"), std::string(bytes.begin(), bytes.end())));
  ex::StitchSource stitch;
  // Opening reads only what it needs, so the damaged part still opens; the damage surfaces while
  // rows are read.
  const Status opened = stitch.Open({dir.File("a.png"), dir.File("b.jpg")}, 0);
  ASSERT_TRUE(opened.ok()) << opened.reason();
  const kit::KitImage all = ReadAll(
      [&](uint8_t* const* rows, int32_t n) { return stitch.ReadRows(rows, n); }, 20, 210, 10);
  // ReadAll gives back an empty picture once any read fails. The failure names the damaged part,
  // and Finish then fails too.
  EXPECT_TRUE(all.Empty());
  EXPECT_NE(stitch.failure().reason().find("b.jpg"), std::string::npos)
      << stitch.failure().reason();
  EXPECT_FALSE(stitch.Finish());
}

}  // namespace
