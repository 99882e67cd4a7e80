// The writers' stop question: a PNG or JPEG write stops between rows once it
// answers true and fails, on the thread that set it only; nested scopes
// give the outer question back.
#include <atomic>
#include <string>
#include <thread>

#include "convert/writers.h"
#include "png_jpeg_tiff_support.h"

namespace tamberlo::kit {
namespace {

using namespace codectest;

TEST(WriteCancel, StopsPngAndJpegWritesBetweenRows) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const KitImage image = MakeRgbImage(64, 300, PatternRgb);
  int asked = 0;
  {
    const WriteCancel cancel([&] { return ++asked > 10; });
    EXPECT_FALSE(WritePng(dir.File("a.png"), image, 24, 0).ok());
    EXPECT_EQ(asked, 11);  // the rows before the answer were written
    EXPECT_FALSE(WriteJpeg(dir.File("a.jpg"), image, 90, true, 0, 0, {}).ok());
  }
  // Out of the scope the writes run whole again.
  EXPECT_FALSE(WriteCancelled());
  EXPECT_TRUE(WritePng(dir.File("b.png"), image, 24, 0).ok());
  EXPECT_TRUE(WriteJpeg(dir.File("b.jpg"), image, 90, true, 0, 0, {}).ok());
}

TEST(WriteCancel, BelongsToItsThreadAndNests) {
  const WriteCancel outer([] { return true; });
  EXPECT_TRUE(WriteCancelled());
  {
    const WriteCancel inner([] { return false; });
    EXPECT_FALSE(WriteCancelled());
  }
  EXPECT_TRUE(WriteCancelled());
  std::atomic<bool> elsewhere{true};
  std::thread([&] { elsewhere = WriteCancelled(); }).join();
  EXPECT_FALSE(elsewhere.load());
}

}  // namespace
}  // namespace tamberlo::kit
