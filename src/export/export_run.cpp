#include "export/export_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "bitmap/dib.h"
#include "convert/kit.h"
#include "convert/kit_image.h"
#include "convert/writers.h"
#include "export/formats.h"
#include "export/process.h"
#include "export/raster.h"
#include "intake/names.h"
#include "intake/temp_dir.h"
#include "settings/rules.h"

namespace tamberlo::exporter {

int ProgressPosition(int64_t counter, int64_t total) {
  if (total == 0) return 0;
  const double position =
      std::trunc((static_cast<double>(counter) / static_cast<double>(total)) * 100.0);
  if (!(position > -2147483648.0)) return std::numeric_limits<int>::min();
  if (position > 2147483647.0) return std::numeric_limits<int>::max();
  return static_cast<int>(position);
}

std::string SliceFileName(const std::string& folder, const std::string& source, int64_t row,
                          int64_t column, const std::string& extension) {
  return folder + intake::GetNamePart(source, intake::kBaseName) + "_" + std::to_string(row) + "_" +
         std::to_string(column) + "." + extension;
}

namespace {

int64_t TruncToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The files the run reads from. No slice ever replaces one of them, so an
// output name that happens to be a later source cannot destroy it.
class SourceGuard {
 public:
  void Add(const std::string& path) {
    struct stat st;
    if (!path.empty() && stat(path.c_str(), &st) == 0) keys_.emplace_back(st.st_dev, st.st_ino);
  }
  bool Protects(const struct stat& st) const {
    return std::find(keys_.begin(), keys_.end(), std::make_pair(st.st_dev, st.st_ino)) !=
           keys_.end();
  }

 private:
  std::vector<std::pair<dev_t, ino_t>> keys_;
};

struct Outcome {
  bool ok = false;
  std::string reason;
};

Outcome Fail(std::string reason) { return {false, std::move(reason)}; }

// A slice larger than its format can hold fails with the limit named, before
// anything is written; nothing is cropped to fit.
std::optional<std::string> TooLargeFor(kit::Format format, const kit::KitImage& slice) {
  if (format != kit::Format::kWebp || kit::WebpFits(slice.width(), slice.height()))
    return std::nullopt;
  return "WebP holds at most " + std::to_string(kit::kWebpMaxSide) +
         " pixels on a side; this slice is " + std::to_string(slice.width()) + " x " +
         std::to_string(slice.height());
}

// Writes a slice file under a temporary name in its folder (*part), after
// the checks of what the slice may not replace. The part file is removed
// when the writing fails.
template <class Write>
Outcome WriteToPart(const std::string& final_path, const SourceGuard& guard, Write&& write,
                    std::string* part_path) {
  struct stat st;
  if (lstat(final_path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail("a folder of that name exists");
    if (stat(final_path.c_str(), &st) == 0 && guard.Protects(st))
      return Fail("it would replace one of the source images");
    // A file without any write permission is left alone even by root, for
    // whom access() grants everything.
    if (S_ISREG(st.st_mode) && (access(final_path.c_str(), W_OK) != 0 ||
                                (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
      return Fail("the existing file is read-only");
  }
  static std::atomic<uint64_t> sequence{0};
  const std::string part = intake::FolderOf(final_path) + ".tamberlo-" +
                           std::to_string(static_cast<long>(getpid())) + "-" +
                           std::to_string(sequence.fetch_add(1)) + ".part";
  const int code = write(part.c_str());
  if (code != kit::kSuccess) {
    std::remove(part.c_str());
    return Fail(kit::ResultText(code));
  }
  *part_path = part;
  return {true, {}};
}

// Gives a complete part file its slice's name.
Outcome CommitPart(const std::string& part, const std::string& final_path) {
  if (std::rename(part.c_str(), final_path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(part.c_str());
    return Fail(reason);
  }
  return {true, {}};
}

// Writes a slice file under a temporary name in its folder and renames it
// when complete, so no partial file ever carries a slice's name.
template <class Write>
Outcome WriteAtomically(const std::string& final_path, const SourceGuard& guard, Write&& write) {
  std::string part;
  const Outcome written = WriteToPart(final_path, guard, std::forward<Write>(write), &part);
  if (!written.ok) return written;
  return CommitPart(part, final_path);
}

// One source, decoded.
struct Source {
  int64_t position = 0;
  std::string path;
  kit::KitImage image;  // in memory: 24-bit RGB
  DIB dib;              // through files: the loaded conversion source file
  int32_t width = 0;
  int32_t height = 0;
  // Bookkeeping of the thread pool.
  int64_t pending = 0;
  bool submitted = false;
  std::string key;  // output folder + base name
};

std::optional<std::string> LoadSourceUnguarded(Source& source, SliceRoute route) {
  if (!intake::FindNamePart(source.path, intake::kBaseName))
    return std::string("the path has no file name");
  if (route == SliceRoute::kInMemory) {
    const int code = kit::LoadAnyImage(source.path, source.image);
    if (code != kit::kSuccess) return std::string(kit::ResultText(code));
    if (source.image.bpp() != 24) {
      kit::KitImage rgb;
      if (!kit::ConvertDepth(source.image, rgb, 24)) return std::string("out of memory");
      source.image = std::move(rgb);
    }
    source.width = source.image.width();
    source.height = source.image.height();
    return std::nullopt;
  }
  const std::string conversion = intake::ConversionSourcePath();
  if (conversion.empty()) return std::string("no private temporary folder could be made");
  std::remove(conversion.c_str());  // never load an earlier image in its place
  const int code = kit::ConvertToBmp(source.path.c_str(), conversion.c_str());
  if (code != kit::kSuccess) {
    std::remove(conversion.c_str());
    return std::string(kit::ResultText(code));
  }
  const bool loaded = source.dib.LoadFile(conversion);
  std::remove(conversion.c_str());
  if (!loaded) return source.dib.LastError();
  source.width = source.dib.GetWidth();
  source.height = source.dib.GetHeight();
  if (source.width < 1 || source.height < 1) return std::string("the image has no pixels");
  return std::nullopt;
}

// Memory that runs out while a source is decoded or a slice is made fails
// that source or slice, never the run.
std::optional<std::string> LoadSource(Source& source, SliceRoute route) {
  try {
    return LoadSourceUnguarded(source, route);
  } catch (const std::exception&) {
    source.image.Clear();
    return std::string("out of memory");
  }
}

// One slice to make: where it lies, how it is processed, where it goes.
struct RowGate {
  bool started = false;
};

struct SliceJob {
  std::shared_ptr<Source> source;
  Span rows;
  Span columns;
  SliceProcessing processing;
  int format_index = 0;
  int quality = 100;
  std::string path;
  std::shared_ptr<RowGate> gate;
};

Outcome WriteInMemoryUnguarded(const SliceJob& job, const SourceGuard& guard,
                               kit::KitImage& slice) {
  if (job.format_index == 0 && (job.quality < 1 || job.quality > 100))
    return Fail(kit::ResultText(kit::kBadArguments));
  const kit::KitImage& source = job.source->image;
  const SliceProcessing& p = job.processing;
  // A slice that is the whole picture, unchanged, is written from the
  // picture itself: no second copy of it in memory.
  const bool whole = job.rows == Span{0, source.height()} &&
                     job.columns == Span{0, source.width()} && p.mirror_horizontal != 1 &&
                     p.mirror_vertical != 1 && !p.rotate && !p.grey;
  if (!whole && !ProcessSliceInMemory(source, job.columns, job.rows, p, slice))
    return Fail("the processed slice has no pixels");
  const kit::Format format = KitFormatOf(job.format_index);
  const kit::WriteSettings settings = WriteSettingsOf(job.format_index, job.quality);
  if (auto reason = TooLargeFor(format, whole ? source : slice)) return Fail(*reason);
  return WriteAtomically(job.path, guard, [&](const char* destination) {
    return kit::WriteImage(format, whole ? source : slice, destination, settings);
  });
}

// The straightforward path: the slice cut from the strip with CopyRect, its
// BMP data in the slice temp file, converted by the dispatch table.
Outcome WriteThroughFilesUnguarded(const SliceJob& job, DIB& strip, const SourceGuard& guard) {
  DIB slice;
  CutSlice(strip, job.columns, slice);
  const std::unique_ptr<DIB> processed = ProcessSlice(slice, job.processing);
  const std::vector<uint8_t> data = processed->GetData();
  if (data.empty()) return Fail("the processed slice has no pixels");
  const std::string temp = intake::SliceTempPath();
  if (temp.empty()) return Fail("no private temporary folder could be made");
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(data.data(), 1, data.size(), file) == data.size();
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) {
    std::remove(temp.c_str());
    return Fail("the slice temp file could not be written");
  }
  Outcome outcome = WriteAtomically(job.path, guard, [&](const char* destination) {
    return ConvertByIndex(job.format_index, temp.c_str(), destination, job.quality);
  });
  std::remove(temp.c_str());
  return outcome;
}

// scratch: the slice's memory, kept from one slice to the next.
Outcome WriteInMemory(const SliceJob& job, const SourceGuard& guard, kit::KitImage& scratch) {
  try {
    return WriteInMemoryUnguarded(job, guard, scratch);
  } catch (const std::exception&) {
    return Fail("out of memory");
  }
}

Outcome WriteThroughFiles(const SliceJob& job, DIB& strip, const SourceGuard& guard) {
  try {
    return WriteThroughFilesUnguarded(job, strip, guard);
  } catch (const std::exception&) {
    return Fail("out of memory");
  }
}

// A fixed-size pool of workers taking slice jobs in order.
template <class Job>
class Pool {
 public:
  template <class Work>
  Pool(int threads, size_t capacity, Work work) : capacity_(capacity) {
    for (int i = 0; i < threads; ++i) {
      threads_.emplace_back([this, work] {
        kit::KitImage scratch;  // this worker's slice memory
        for (;;) {
          Job job;
          {
            std::unique_lock lock(mutex_);
            not_empty_.wait(lock, [&] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
          }
          not_full_.notify_one();
          work(job, scratch);
        }
      });
    }
  }
  ~Pool() { Finish(); }

  void Submit(Job job) {
    {
      std::unique_lock lock(mutex_);
      not_full_.wait(lock, [&] { return queue_.size() < capacity_; });
      queue_.push_back(std::move(job));
    }
    not_empty_.notify_one();
  }

  void Finish() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    not_empty_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  size_t capacity_;
  std::mutex mutex_;
  std::condition_variable not_empty_, not_full_;
  std::deque<Job> queue_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

// Decoded rows of a source waiting for their slices: a band of full-width
// rows (from row `top` on), or the whole picture.
struct Band {
  kit::KitImage image;
  int32_t top = 0;
};

// Decoded rows held while their slices are written. Bands come back to the
// pool when their last slice is done and their memory serves the next band,
// so it stays mapped in from one band to the next. At most max_bands bands
// exist at once, holding at most a picture's worth of rows (or
// kBandBudget, whichever is more); a whole picture counts apart.
class BandPool {
 public:
  static constexpr uint64_t kBandBudget = uint64_t{64} << 20;

  explicit BandPool(size_t max_bands) : max_bands_(std::max<size_t>(max_bands, 1)) {}
  ~BandPool() = default;
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;

  // A band for `rows` rows of `width` pixels of a picture of picture_bytes;
  // waits while too many rows wait for their slices. Null when memory runs
  // out.
  std::shared_ptr<Band> Get(int32_t width, int32_t rows, uint64_t picture_bytes) {
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(rows) * 3;
    std::unique_ptr<Band> band;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] {
        return in_use_ == 0 ||
               (in_use_ < max_bands_ && bytes_ + bytes <= std::max(kBandBudget, picture_bytes));
      });
      ++in_use_;
      bytes_ += bytes;
      if (!spare_.empty()) {
        band = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    try {
      if (band == nullptr) band = std::make_unique<Band>();
      if (!band->image.Reshape(width, rows, 24)) band.reset();
    } catch (const std::exception&) {
      band.reset();
    }
    if (band == nullptr) {
      Give(nullptr, bytes);
      return nullptr;
    }
    return std::shared_ptr<Band>(band.release(), [this, bytes](Band* b) { Give(b, bytes); });
  }

  // The whole picture as one band.
  std::shared_ptr<Band> Adopt(kit::KitImage&& picture) {
    auto band = std::make_unique<Band>();
    band->image = std::move(picture);
    {
      std::lock_guard lock(mutex_);
      ++wholes_;
    }
    return std::shared_ptr<Band>(band.release(), [this](Band* b) {
      delete b;
      {
        std::lock_guard lock(mutex_);
        --wholes_;
      }
      changed_.notify_all();
    });
  }

  // Waits until at most `count` whole pictures are held.
  void WaitForWholes(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return wholes_ <= count; });
  }

 private:
  void Give(Band* band, uint64_t bytes) {
    std::unique_ptr<Band> owned(band);
    {
      std::lock_guard lock(mutex_);
      --in_use_;
      bytes_ -= bytes;
      if (owned != nullptr && spare_.size() < max_bands_) spare_.push_back(std::move(owned));
    }
    changed_.notify_all();
  }

  const size_t max_bands_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t in_use_ = 0;
  uint64_t bytes_ = 0;
  int wholes_ = 0;
  std::vector<std::unique_ptr<Band>> spare_;
};

// One slice of a row as it waits for its name: its part file, or a run of
// empty slices.
struct Piece {
  std::string path;  // the slice's name (the first of a run of empty slices)
  std::string part;  // the written slice, until it takes its name
  Outcome outcome;
  int64_t empty_count = 0;  // a run of this many slices without pixels
};

struct RowPieces {
  std::vector<Piece> pieces;
  size_t pending = 0;  // slices still being written
};

// A source of a streaming run: its rows' slices wait in their part files
// until the whole file has been read and found sound (at once for a picture
// decoded whole); then they take their names row by row, in the order of
// the sources.
struct StreamSource {
  enum class State { kReading, kSound, kFailed, kStopped };
  int64_t position = 0;
  std::string path;
  State state = State::kReading;
  std::string reason;          // kFailed
  bool rows_complete = false;  // every row of the source is in `rows`
  std::deque<RowPieces> rows;
  size_t next_row = 0;  // the first row whose slices have not been named or dropped
};

struct StreamJob {
  std::shared_ptr<StreamSource> source;
  std::shared_ptr<Band> band;
  size_t row = 0;    // index into source->rows
  size_t piece = 0;  // index into that row's pieces
  Span rows;         // in source rows
  Span columns;
};

}  // namespace

struct ExportRun::Impl {
  ExportRun& run;
  SourceGuard guard;
  ExportSummary summary;
  int64_t counter = 0;
  int64_t sources_done = 0;
  int64_t source_count = 0;
  int64_t planned = 0;  // fixed settings: slices of the sources loaded so far
  int64_t loaded = 0;
  std::mutex hooks_mutex;  // counters and hook calls
  std::mutex gate_mutex;   // row gates
  std::mutex sources_mutex;
  std::condition_variable sources_cv;
  int in_flight = 0;
  std::multiset<std::string> keys_in_flight;
  std::mutex stream_mutex;  // the streaming run's sources and their rows
  std::deque<std::shared_ptr<StreamSource>> stream_queue;  // not yet named in full

  explicit Impl(ExportRun& r) : run(r) {}

  bool Stopped() const {
    return run.abort_requested_.load() ||
           (run.options_.stop != nullptr && run.options_.stop->load());
  }

  int64_t ProgressTotal() const {
    if (!run.options_.fixed_settings) return run.total_.load();
    if (loaded == 0) return 0;
    return planned + (planned / loaded) * std::max<int64_t>(0, source_count - loaded);
  }

  void Record(const std::string& path, const Outcome& outcome, int64_t count = 1,
              bool no_pixels = false) {
    std::lock_guard lock(hooks_mutex);
    counter += count;
    if (outcome.ok) {
      summary.slices_written += count;
    } else {
      summary.slices_failed += count;
      run.hooks_.SliceFailed({path, outcome.reason, count, no_pixels});
    }
    ExportProgress progress;
    progress.counter = counter;
    progress.total = ProgressTotal();
    progress.position = ProgressPosition(counter, progress.total);
    progress.sources_done = sources_done;
    progress.source_count = source_count;
    progress.path = path;
    run.hooks_.AfterSlice(progress);
  }

  void RecordEmpty(const std::string& first_path, int64_t count) {
    if (count > 0) Record(first_path, Fail("the slice has no pixels"), count, true);
  }

  void SourceFailed(int64_t position, const std::string& path, const std::string& reason) {
    std::lock_guard lock(hooks_mutex);
    ++summary.sources_failed;
    ++sources_done;
    run.hooks_.SourceFailed({position, path, reason});
  }

  ExportSummary RunLive();
  ExportSummary RunFixed();
  ExportSummary RunStreaming();
  void NameReadyRowsLocked();
  void FinishSource(Source& source);
};

ExportRun::ExportRun(ExportSettings& settings, ExportHooks& hooks, ExportOptions options)
    : settings_(settings), hooks_(hooks), options_(options), impl_(std::make_unique<Impl>(*this)) {
  if (options_.route == SliceRoute::kThroughFiles || !options_.fixed_settings) options_.jobs = 1;
  options_.jobs = std::clamp(options_.jobs, 1, 256);
}

ExportRun::~ExportRun() = default;

void ExportRun::Abort() {
  total_.store(0);
  abort_requested_.store(true);
}

ExportSummary ExportRun::Run() {
  if (!options_.fixed_settings) return impl_->RunLive();
  if (options_.route == SliceRoute::kInMemory && options_.stream_rows) return impl_->RunStreaming();
  return impl_->RunFixed();
}

// Live settings, one thread: every setting is read where the steps need it.
ExportSummary ExportRun::Impl::RunLive() {
  ExportSettings& s = run.settings_;
  ExportHooks& hooks = run.hooks_;
  const double r0 = s.RowCount();
  const double c0 = s.ColumnCount();
  const int64_t f0 = s.FileCount();
  run.total_.store(TruncToInt64(r0 * c0 * static_cast<double>(f0)));
  if (run.abort_requested_.load()) run.total_.store(0);
  const int32_t row_height = s.RowHeight();
  const int32_t column_width = s.ColumnWidth();

  std::string folder;
  if (!s.ToSourceFolder()) {
    folder = hooks.AskOutputFolder();
    if (folder.empty()) {
      summary.cancelled = true;
      return summary;
    }
    folder = WithSlash(folder);
  }
  hooks.OpenProgress();
  const std::string extension = s.FormatText();
  source_count = f0;
  for (int64_t i = 1; i <= f0; ++i) guard.Add(s.FileAt(i));

  for (int64_t i = 1; i <= f0; ++i) {
    if (i > s.FileCount()) {
      SourceFailed(i, std::string(), "the file list has no such entry any more");
      continue;
    }
    auto source = std::make_shared<Source>();
    source->position = i;
    source->path = s.FileAt(i);
    ++summary.sources_visited;
    if (auto reason = LoadSource(*source, run.options_.route)) {
      SourceFailed(i, source->path, *reason);
      continue;
    }
    const int32_t width = source->width;
    const int32_t height = source->height;
    const int64_t rows = s.RowCount();
    DIB strip;
    kit::KitImage scratch;
    int64_t j = 1;
    while (j <= rows) {
      if (s.ToSourceFolder())
        folder = intake::FolderOf(i <= s.FileCount() ? s.FileAt(i) : source->path);
      if (run.options_.stop != nullptr && run.options_.stop->load()) run.Abort();
      // The abort test: the total no longer matches the counts and the list.
      const double product = static_cast<double>(s.RowCount()) *
                             static_cast<double>(s.ColumnCount()) *
                             static_cast<double>(s.FileCount());
      if (std::fabs(static_cast<double>(run.total_.load()) - product) > 0.0000001) {
        summary.aborted = true;
        break;
      }
      const CutMode row_mode = s.RowMode();
      const Span row_span = PieceSpan(row_mode, height, s.RowCount(), row_height, j);
      if (row_span.Empty()) {
        const int64_t next =
            std::min(NextNonEmptyPiece(row_mode, height, s.RowCount(), row_height, j), rows + 1);
        const int64_t columns = std::max<int64_t>(0, s.ColumnCount());
        RecordEmpty(SliceFileName(folder, source->path, j, 1, extension), (next - j) * columns);
        j = std::max(next, j + 1);
        continue;
      }
      if (run.options_.route == SliceRoute::kThroughFiles)
        CutRowStrip(source->dib, row_span, strip);
      const int64_t columns = s.ColumnCount();
      int64_t k = 1;
      while (k <= columns) {
        const CutMode column_mode = s.ColumnMode();
        const Span column_span = PieceSpan(column_mode, width, s.ColumnCount(), column_width, k);
        if (column_span.Empty()) {
          const int64_t next = std::min(
              NextNonEmptyPiece(column_mode, width, s.ColumnCount(), column_width, k), columns + 1);
          RecordEmpty(SliceFileName(folder, source->path, j, k, extension), next - k);
          k = std::max(next, k + 1);
          continue;
        }
        SliceJob job;
        job.source = source;
        job.rows = row_span;
        job.columns = column_span;
        job.path = SliceFileName(folder, source->path, j, k, extension);
        job.processing.mirror_horizontal = s.MirrorHorizontal() ? 1 : 0;
        job.processing.mirror_vertical = s.MirrorVertical() ? 1 : 0;
        job.processing.rotate = s.RotateSlices();
        job.processing.angle = job.processing.rotate ? settings::TextToAngle(s.AngleText()) : 0.0f;
        job.processing.grey = s.Grey();
        job.format_index = s.FormatIndex();
        job.quality = s.Quality();
        const Outcome outcome = run.options_.route == SliceRoute::kInMemory
                                    ? WriteInMemory(job, guard, scratch)
                                    : WriteThroughFiles(job, strip, guard);
        Record(job.path, outcome);
        ++k;
      }
      ++j;
    }
    std::lock_guard lock(hooks_mutex);
    ++sources_done;
  }
  hooks.CloseProgress();
  summary.folder = folder;
  if (!folder.empty()) hooks.OpenFolder(folder);
  return summary;
}

void ExportRun::Impl::FinishSource(Source& source) {
  {
    std::lock_guard lock(sources_mutex);
    if (--source.pending > 0 || !source.submitted) return;
    --in_flight;
    keys_in_flight.erase(keys_in_flight.find(source.key));
  }
  {
    std::lock_guard lock(hooks_mutex);
    ++sources_done;
  }
  sources_cv.notify_all();
}

// Fixed settings: read once; pixel-mode counts per source; a pool of jobs.
ExportSummary ExportRun::Impl::RunFixed() {
  ExportSettings& s = run.settings_;
  ExportHooks& hooks = run.hooks_;
  const CutMode row_mode = s.RowMode();
  const CutMode column_mode = s.ColumnMode();
  const int32_t row_count = s.RowCount();
  const int32_t column_count = s.ColumnCount();
  const int32_t row_height = s.RowHeight();
  const int32_t column_width = s.ColumnWidth();
  SliceProcessing processing;
  processing.mirror_horizontal = s.MirrorHorizontal() ? 1 : 0;
  processing.mirror_vertical = s.MirrorVertical() ? 1 : 0;
  processing.rotate = s.RotateSlices();
  processing.angle = processing.rotate ? settings::TextToAngle(s.AngleText()) : 0.0f;
  processing.grey = s.Grey();
  const int format_index = s.FormatIndex();
  const int quality = s.Quality();
  const std::string extension = s.FormatText();
  const bool to_source_folder = s.ToSourceFolder();
  std::vector<std::string> files;
  for (int64_t i = 1, n = s.FileCount(); i <= n; ++i) files.push_back(s.FileAt(i));
  source_count = static_cast<int64_t>(files.size());
  if (row_mode == CutMode::kCount && column_mode == CutMode::kCount)
    run.total_.store(TruncToInt64(static_cast<double>(row_count) * column_count * source_count));

  std::string folder;
  if (!to_source_folder) {
    folder = hooks.AskOutputFolder();
    if (folder.empty()) {
      summary.cancelled = true;
      return summary;
    }
    folder = WithSlash(folder);
  }
  hooks.OpenProgress();
  for (const std::string& file : files) guard.Add(file);

  DIB strip;                     // through files only (one thread)
  kit::KitImage inline_scratch;  // slice memory when there is no pool
  const SliceRoute route = run.options_.route;
  auto execute = [&](SliceJob& job, kit::KitImage& scratch) {
    bool skip = false;
    {
      std::lock_guard lock(gate_mutex);
      if (!job.gate->started) {
        if (Stopped())
          skip = true;
        else
          job.gate->started = true;
      }
    }
    if (!skip) {
      const Outcome outcome = route == SliceRoute::kInMemory ? WriteInMemory(job, guard, scratch)
                                                             : WriteThroughFiles(job, strip, guard);
      Record(job.path, outcome);
    }
    std::shared_ptr<Source> source = std::move(job.source);
    job = SliceJob();
    FinishSource(*source);
  };
  std::optional<Pool<SliceJob>> pool;
  const int jobs = run.options_.jobs;
  if (jobs > 1) pool.emplace(jobs, static_cast<size_t>(jobs) * 2, execute);

  for (size_t index = 0; index < files.size(); ++index) {
    if (Stopped()) {
      summary.aborted = true;
      break;
    }
    auto source = std::make_shared<Source>();
    source->position = static_cast<int64_t>(index) + 1;
    source->path = files[index];
    const std::string source_folder = to_source_folder ? intake::FolderOf(source->path) : folder;
    source->key = source_folder + intake::GetNamePart(source->path, intake::kBaseName);
    {
      // At most one earlier source still being written while this one
      // loads; none when they would write the same names.
      std::unique_lock lock(sources_mutex);
      sources_cv.wait(lock, [&] {
        return in_flight == 0 || (in_flight <= 1 && keys_in_flight.count(source->key) == 0);
      });
    }
    ++summary.sources_visited;
    if (auto reason = LoadSource(*source, route)) {
      SourceFailed(source->position, source->path, *reason);
      continue;
    }
    if (to_source_folder) folder = source_folder;
    const int32_t width = source->width;
    const int32_t height = source->height;
    // Pixel mode: the count from this source's own size by the ceiling
    // rule; a pixel size beyond the image is taken as the image's size.
    const int32_t ph = row_mode == CutMode::kPixels ? std::min(row_height, height) : row_height;
    const int32_t pw =
        column_mode == CutMode::kPixels ? std::min(column_width, width) : column_width;
    const int64_t rows =
        row_mode == CutMode::kCount ? row_count : settings::LinkedValue(height, ph);
    const int64_t columns =
        column_mode == CutMode::kCount ? column_count : settings::LinkedValue(width, pw);
    {
      std::lock_guard lock(hooks_mutex);
      planned += rows * columns;
      ++loaded;
    }
    {
      std::lock_guard lock(sources_mutex);
      ++in_flight;
      keys_in_flight.insert(source->key);
      source->pending = 1;  // held by this loop until every job is submitted
    }
    for (int64_t j = 1; j <= rows; ++j) {
      if (Stopped()) {
        summary.aborted = true;
        break;
      }
      const Span row_span = PieceSpan(row_mode, height, rows, ph, j);
      if (row_span.Empty()) {
        const int64_t next = NextNonEmptyPiece(row_mode, height, rows, ph, j);
        RecordEmpty(SliceFileName(folder, source->path, j, 1, extension), (next - j) * columns);
        j = next - 1;
        continue;
      }
      auto gate = std::make_shared<RowGate>();
      if (route == SliceRoute::kThroughFiles) CutRowStrip(source->dib, row_span, strip);
      for (int64_t k = 1; k <= columns; ++k) {
        const Span column_span = PieceSpan(column_mode, width, columns, pw, k);
        if (column_span.Empty()) {
          const int64_t next = NextNonEmptyPiece(column_mode, width, columns, pw, k);
          RecordEmpty(SliceFileName(folder, source->path, j, k, extension), next - k);
          k = next - 1;
          continue;
        }
        SliceJob job;
        job.source = source;
        job.rows = row_span;
        job.columns = column_span;
        job.processing = processing;
        job.format_index = format_index;
        job.quality = quality;
        job.path = SliceFileName(folder, source->path, j, k, extension);
        job.gate = gate;
        {
          std::lock_guard lock(sources_mutex);
          ++source->pending;
        }
        if (pool)
          pool->Submit(std::move(job));
        else
          execute(job, inline_scratch);
      }
    }
    {
      std::lock_guard lock(sources_mutex);
      source->submitted = true;
    }
    FinishSource(*source);  // drops the loop's own hold
  }
  if (pool) pool->Finish();
  if (Stopped()) summary.aborted = true;
  hooks.CloseProgress();
  summary.folder = folder;
  if (!folder.empty()) hooks.OpenFolder(folder);
  return summary;
}

// Fixed settings in memory, row band by row band: the calling thread reads
// each source's rows from the top, one row strip into one band, and hands
// the strip's slices to the workers while it reads the next strip. A slice
// is written into its part file at once and takes its name once its source
// has been read to the end and found sound (a damaged file yields no
// slices), in the order of the sources and rows; a stop drops every row
// that has not begun to take its names.
ExportSummary ExportRun::Impl::RunStreaming() {
  ExportSettings& s = run.settings_;
  ExportHooks& hooks = run.hooks_;
  const CutMode row_mode = s.RowMode();
  const CutMode column_mode = s.ColumnMode();
  const int32_t row_count = s.RowCount();
  const int32_t column_count = s.ColumnCount();
  const int32_t row_height = s.RowHeight();
  const int32_t column_width = s.ColumnWidth();
  SliceProcessing processing;
  processing.mirror_horizontal = s.MirrorHorizontal() ? 1 : 0;
  processing.mirror_vertical = s.MirrorVertical() ? 1 : 0;
  processing.rotate = s.RotateSlices();
  processing.angle = processing.rotate ? settings::TextToAngle(s.AngleText()) : 0.0f;
  processing.grey = s.Grey();
  const int format_index = s.FormatIndex();
  const int quality = s.Quality();
  const std::string extension = s.FormatText();
  const bool to_source_folder = s.ToSourceFolder();
  std::vector<std::string> files;
  for (int64_t i = 1, n = s.FileCount(); i <= n; ++i) files.push_back(s.FileAt(i));
  source_count = static_cast<int64_t>(files.size());
  if (row_mode == CutMode::kCount && column_mode == CutMode::kCount)
    run.total_.store(TruncToInt64(static_cast<double>(row_count) * column_count * source_count));

  std::string folder;
  if (!to_source_folder) {
    folder = hooks.AskOutputFolder();
    if (folder.empty()) {
      summary.cancelled = true;
      return summary;
    }
    folder = WithSlash(folder);
  }
  hooks.OpenProgress();
  for (const std::string& file : files) guard.Add(file);

  const kit::Format format = KitFormatOf(format_index);
  const kit::WriteSettings write_settings = WriteSettingsOf(format_index, quality);
  const bool unprocessed = processing.mirror_horizontal != 1 && processing.mirror_vertical != 1 &&
                           !processing.rotate && !processing.grey;
  auto encode = [&](const StreamJob& job, const std::string& path, kit::KitImage& slice,
                    std::string* part) -> Outcome {
    if (format_index == 0 && (quality < 1 || quality > 100))
      return Fail(kit::ResultText(kit::kBadArguments));
    const kit::KitImage& rows_image = job.band->image;
    const Span rows{job.rows.offset - job.band->top, job.rows.length};
    // A slice that is its whole band, unchanged, is written from the band.
    const bool whole = unprocessed && rows == Span{0, rows_image.height()} &&
                       job.columns == Span{0, rows_image.width()};
    if (!whole && !ProcessSliceInMemory(rows_image, job.columns, rows, processing, slice))
      return Fail("the processed slice has no pixels");
    if (auto reason = TooLargeFor(format, whole ? rows_image : slice)) return Fail(*reason);
    return WriteToPart(
        path, guard,
        [&](const char* destination) {
          return kit::WriteImage(format, whole ? rows_image : slice, destination, write_settings);
        },
        part);
  };
  // A worker's step: the slice into its part file (unless its source has
  // failed or the run stops, when it would be dropped anyway), then the
  // rows that are ready take their names.
  auto execute = [&](std::pair<StreamJob, std::string>& work, kit::KitImage& scratch) {
    StreamJob& job = work.first;
    bool wanted = false;
    {
      std::lock_guard lock(stream_mutex);
      wanted = job.source->state != StreamSource::State::kFailed && !Stopped();
    }
    Outcome outcome = Fail("not written");
    std::string part;
    if (wanted) {
      try {
        outcome = encode(job, work.second, scratch, &part);
      } catch (const std::exception&) {
        outcome = Fail("out of memory");
      }
    }
    job.band.reset();  // its memory may serve the next band now
    {
      std::lock_guard lock(stream_mutex);
      RowPieces& row = job.source->rows[job.row];
      Piece& piece = row.pieces[job.piece];
      piece.outcome = std::move(outcome);
      piece.part = std::move(part);
      --row.pending;
      NameReadyRowsLocked();
    }
    job = StreamJob();
  };

  const int jobs = run.options_.jobs;
  BandPool bands(static_cast<size_t>(jobs) + 2);
  kit::KitImage inline_scratch;
  std::optional<Pool<std::pair<StreamJob, std::string>>> pool;
  if (jobs > 1) pool.emplace(jobs, static_cast<size_t>(jobs) * 2, execute);

  auto end_source = [&](const std::shared_ptr<StreamSource>& source, StreamSource::State state,
                        std::string reason) {
    std::lock_guard lock(stream_mutex);
    source->state = state;
    source->reason = std::move(reason);
    source->rows_complete = true;
    NameReadyRowsLocked();
  };

  std::vector<uint8_t*> row_pointers;
  for (size_t index = 0; index < files.size(); ++index) {
    if (Stopped()) {
      summary.aborted = true;
      break;
    }
    auto source = std::make_shared<StreamSource>();
    source->position = static_cast<int64_t>(index) + 1;
    source->path = files[index];
    const std::string source_folder = to_source_folder ? intake::FolderOf(source->path) : folder;
    ++summary.sources_visited;
    // At most one earlier picture held whole while this one is read.
    bands.WaitForWholes(1);
    {
      std::lock_guard lock(stream_mutex);
      stream_queue.push_back(source);
    }
    if (!intake::FindNamePart(source->path, intake::kBaseName)) {
      end_source(source, StreamSource::State::kFailed, "the path has no file name");
      continue;
    }
    kit::RowSource reader;
    int code = kit::kUndecodable;
    std::shared_ptr<Band> whole_band;
    try {
      code = reader.Open(source->path);
      if (code == kit::kSuccess && reader.whole()) {
        kit::KitImage picture;
        if (!reader.TakeWhole(picture))
          code = kit::kUndecodable;
        else
          whole_band = bands.Adopt(std::move(picture));
      }
    } catch (const std::exception&) {
      end_source(source, StreamSource::State::kFailed, "out of memory");
      continue;
    }
    if (code != kit::kSuccess) {
      end_source(source, StreamSource::State::kFailed, kit::ResultText(code));
      continue;
    }
    if (to_source_folder) folder = source_folder;
    const int32_t width = reader.width();
    const int32_t height = reader.height();
    const uint64_t picture_bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
    // Pixel mode: the count from this source's own size by the ceiling
    // rule; a pixel size beyond the image is taken as the image's size.
    const int32_t ph = row_mode == CutMode::kPixels ? std::min(row_height, height) : row_height;
    const int32_t pw =
        column_mode == CutMode::kPixels ? std::min(column_width, width) : column_width;
    const int64_t rows =
        row_mode == CutMode::kCount ? row_count : settings::LinkedValue(height, ph);
    const int64_t columns =
        column_mode == CutMode::kCount ? column_count : settings::LinkedValue(width, pw);
    {
      std::lock_guard lock(hooks_mutex);
      planned += rows * columns;
      ++loaded;
    }

    // Reads (and drops) the rows up to `row`.
    int32_t next_row = 0;
    const bool whole = whole_band != nullptr;
    if (whole) {
      // Decoded and found sound already: its slices take their names as
      // soon as they are written.
      std::lock_guard lock(stream_mutex);
      source->state = StreamSource::State::kSound;
    }
    auto skip_to = [&](int32_t row) {
      if (whole) return true;
      row_pointers.assign(64, nullptr);
      while (next_row < row) {
        const int32_t n = std::min<int32_t>(64, row - next_row);
        if (!reader.ReadRows(row_pointers.data(), n)) return false;
        next_row += n;
      }
      return true;
    };

    StreamSource::State state = StreamSource::State::kReading;
    std::string reason;
    auto fail = [&](std::string why) {
      state = StreamSource::State::kFailed;
      reason = std::move(why);
    };
    for (int64_t j = 1; j <= rows; ++j) {
      if (Stopped()) {
        state = StreamSource::State::kStopped;
        break;
      }
      const Span row_span = PieceSpan(row_mode, height, rows, ph, j);
      if (row_span.Empty()) {
        const int64_t next = NextNonEmptyPiece(row_mode, height, rows, ph, j);
        // A column count of 0 or less makes no slices, empty ones included.
        const int64_t empty = (next - j) * std::max<int64_t>(0, columns);
        if (empty > 0) {
          std::lock_guard lock(stream_mutex);
          RowPieces& row = source->rows.emplace_back();
          Piece& piece = row.pieces.emplace_back();
          piece.path = SliceFileName(folder, source->path, j, 1, extension);
          piece.empty_count = empty;
        }
        j = next - 1;
        continue;
      }
      std::shared_ptr<Band> band = whole_band;
      if (band == nullptr) {
        // Strips never overlap: each reaches at most the next one's top.
        if (row_span.offset < next_row) {
          fail("the row strips overlap");
          break;
        }
        if (!skip_to(row_span.offset)) {
          fail(kit::ResultText(kit::kUndecodable));
          break;
        }
        band = bands.Get(width, row_span.length, picture_bytes);
        if (band == nullptr) {
          fail("out of memory");
          break;
        }
        band->top = row_span.offset;
        row_pointers.resize(static_cast<size_t>(row_span.length));
        for (int32_t r = 0; r < row_span.length; ++r)
          row_pointers[static_cast<size_t>(r)] = band->image.row(r);
        if (!reader.ReadRows(row_pointers.data(), row_span.length)) {
          fail(kit::ResultText(kit::kUndecodable));
          break;
        }
        next_row = row_span.offset + row_span.length;
      }
      // The row's pieces, then its slices to the workers.
      std::vector<std::pair<StreamJob, std::string>> work;
      {
        std::lock_guard lock(stream_mutex);
        const size_t row_index = source->rows.size();
        RowPieces& row = source->rows.emplace_back();
        for (int64_t k = 1; k <= columns; ++k) {
          const Span column_span = PieceSpan(column_mode, width, columns, pw, k);
          Piece& piece = row.pieces.emplace_back();
          piece.path = SliceFileName(folder, source->path, j, k, extension);
          if (column_span.Empty()) {
            const int64_t next = NextNonEmptyPiece(column_mode, width, columns, pw, k);
            piece.empty_count = next - k;
            k = next - 1;
            continue;
          }
          StreamJob job;
          job.source = source;
          job.band = band;
          job.row = row_index;
          job.piece = row.pieces.size() - 1;
          job.rows = row_span;
          job.columns = column_span;
          work.emplace_back(std::move(job), piece.path);
          ++row.pending;
        }
      }
      band.reset();
      for (auto& w : work) {
        if (pool)
          pool->Submit(std::move(w));
        else
          execute(w, inline_scratch);
      }
    }
    whole_band.reset();
    if (state == StreamSource::State::kReading) {
      // The rows below the last strip, and what follows them, are read too:
      // only a file read to its end is known to be sound.
      if (!skip_to(height) || !reader.Finish())
        fail(kit::ResultText(kit::kUndecodable));
      else
        state = StreamSource::State::kSound;
    }
    reader.Close();
    end_source(source, state, std::move(reason));
  }
  if (pool) pool->Finish();
  {
    std::lock_guard lock(stream_mutex);
    NameReadyRowsLocked();
  }
  if (Stopped()) summary.aborted = true;
  hooks.CloseProgress();
  summary.folder = folder;
  if (!folder.empty()) hooks.OpenFolder(folder);
  return summary;
}

// With stream_mutex held: the rows whose slices are all written take their
// names (or are dropped), source after source and row after row, as far as
// their sources have been judged.
void ExportRun::Impl::NameReadyRowsLocked() {
  while (!stream_queue.empty()) {
    StreamSource& source = *stream_queue.front();
    if (source.state == StreamSource::State::kReading) return;
    while (source.next_row < source.rows.size()) {
      RowPieces& row = source.rows[source.next_row];
      if (row.pending > 0) return;
      // A row begun is finished even when the run stops meanwhile.
      const bool keep = source.state == StreamSource::State::kSound && !Stopped();
      for (Piece& piece : row.pieces) {
        if (!keep) {
          if (!piece.part.empty()) std::remove(piece.part.c_str());
        } else if (piece.empty_count > 0) {
          RecordEmpty(piece.path, piece.empty_count);
        } else if (piece.outcome.ok) {
          Record(piece.path, CommitPart(piece.part, piece.path));
        } else {
          Record(piece.path, piece.outcome);
        }
      }
      row.pieces = std::vector<Piece>();
      ++source.next_row;
    }
    if (!source.rows_complete) return;
    if (source.state == StreamSource::State::kFailed) {
      SourceFailed(source.position, source.path, source.reason);
    } else {
      std::lock_guard lock(hooks_mutex);
      ++sources_done;
    }
    stream_queue.pop_front();
  }
}

}  // namespace tamberlo::exporter
