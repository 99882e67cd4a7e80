// The bitmap object's direct paths beside the per-pixel rule they replace:
// a 1080 x 1000 strip cut out of a 1080 x 40000 24-bit image, and Mirror and
// Rotate of a 1080 x 1000 image. After the table, one line per pair gives
// how many times faster the direct path is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bitmap/dib.h"

namespace {

using tamberlo::DIB;

constexpr int kWidth = 1080;
constexpr int kTallHeight = 40000;
constexpr int kStripHeight = 1000;

// A 24-bit image of random pixels, built as BMP data (fast to make even at
// 130 MB).
std::unique_ptr<DIB> RandomImage(int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes. For 1080 pixels, 25,920 bits round up to 810
  // words, which is 3,240 bytes, with no padding needed.
  const size_t stride = ((24 * size_t(width) + 31) / 32) * 4;
  // The 54 bytes are the 14-byte file header followed by the 40-byte info header.
  const size_t size = 54 + stride * height;
  std::vector<uint8_t> bmp(size);
  std::mt19937 rng(7);
  // The pixel bytes total 3,240 × height, a multiple of 4, so whole 4-byte words fill every one of
  // them.
  for (size_t i = 54; i + 4 <= size; i += 4) {
    uint32_t v = rng();
    std::memcpy(&bmp[i], &v, 4);
  }
  // Writes `v` little-endian, as the BMP header expects.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = uint8_t(v >> (8 * i));
  };
  // The fields are the total size, the pixel offset, the info header size, the width and the
  // height. Then come one plane and 24 bits per pixel; fields left zero mean no compression.
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, uint32_t(size));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  bmp[26] = 1;
  bmp[28] = 24;
  auto d = std::make_unique<DIB>();
  // Every benchmark depends on this image, so a failed load stops the run.
  if (!d->LoadData(bmp)) std::abort();
  return d;
}

// Built once, on first use, and shared by the fast and rule runs alike.
DIB& Tall() {
  static std::unique_ptr<DIB> image = RandomImage(kWidth, kTallHeight);
  return *image;
}

DIB& Strip() {
  static std::unique_ptr<DIB> image = RandomImage(kWidth, kStripHeight);
  return *image;
}

void CopyStrip(benchmark::State& state, bool fast) {
  DIB& source = Tall();
  // The switch lives on the shared image, so it is set on every run and turned back on at the end.
  source.SetFastPaths(fast);
  DIB strip;
  // The destination is made once, so only the copy is timed.
  strip.Create(kWidth, kStripHeight, 24);
  int row = 0;
  for (auto _ : state) {
    // Strips one after another down the image, as the export cuts them.
    if (!source.CopyRect(0, row, kWidth, kStripHeight, &strip, 0, 0))
      state.SkipWithError("copy failed");
    // Moves down through rows 0, 1000 … 39,000 and back to 0. The height 40,000 is a multiple of
    // 1000, so no strip runs past the bottom.
    row = (row + kStripHeight) % kTallHeight;
    benchmark::DoNotOptimize(strip.Block());
  }
  // Counts only pixel bytes: 1080 × 1000 × 3 = 3,240,000 per iteration.
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kStripHeight * 3);
  source.SetFastPaths(true);
}

void MirrorStrip(benchmark::State& state, bool fast, int horizontal, int vertical) {
  DIB& source = Strip();
  source.SetFastPaths(fast);
  for (auto _ : state) {
    // Each iteration builds a new image, so allocation is part of the time.
    auto result = source.Mirror(horizontal, vertical);
    benchmark::DoNotOptimize(result->Block());
  }
  source.SetFastPaths(true);
}

void RotateStrip(benchmark::State& state, bool fast, float degrees) {
  DIB& source = Strip();
  source.SetFastPaths(fast);
  for (auto _ : state) {
    auto result = source.Rotate(degrees, 0);
    benchmark::DoNotOptimize(result->Block());
  }
  source.SetFastPaths(true);
}

// Prints the usual table and remembers each run's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the median stands for the repetitions.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // The median is stored under the same name as the single runs, and it replaces them when it
      // comes after them.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median)
        times_[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
  }
  void PrintRatios() const {
    std::printf("\nDirect path vs per-pixel rule (times faster, by wall time and by CPU time):\n");
    // The map keeps names sorted, so the pairs print in alphabetical order.
    for (const auto& [name, fast] : times_) {
      const std::string suffix = "/fast";
      if (name.size() < suffix.size() ||
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      const std::string base = name.substr(0, name.size() - suffix.size());
      auto rule = times_.find(base + "/rule");
      // A pair is skipped when its rule run is absent, for example because a filter left it out,
      // or when a zero time would divide.
      if (rule == times_.end() || fast.wall <= 0 || fast.cpu <= 0) continue;
      // For example, a rule time of 12 ms against a fast time of 1.5 ms prints 8.0x.
      std::printf("  %-16s %8.1fx wall %8.1fx cpu\n", base.c_str(), rule->second.wall / fast.wall,
                  rule->second.cpu / fast.cpu);
    }
  }

 private:
  struct Times {
    double wall, cpu;
  };
  std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Each case is registered twice, once per path, under names ending in "/fast" and "/rule".
  // PrintRatios pairs them by those names.
  for (bool fast : {true, false}) {
    const char* path = fast ? "fast" : "rule";
    benchmark::RegisterBenchmark((std::string("CopyStrip24/") + path).c_str(), CopyStrip, fast)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("MirrorH/") + path).c_str(), MirrorStrip, fast, 1, 0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("MirrorNone/") + path).c_str(), MirrorStrip, fast, 0,
                                 0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Rotate90/") + path).c_str(), RotateStrip, fast,
                                 90.0f)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Rotate30/") + path).c_str(), RotateStrip, fast,
                                 30.0f)
        ->Unit(benchmark::kMillisecond);
  }
  // Called after registration so that the command-line flags, such as filters and repetitions,
  // apply to these benchmarks.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Runs after all benchmarks, once both halves of each pair have been recorded.
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
