// The streaming run (the command line): fixed settings, each source read
// row strip by row strip into bands on the calling thread while the work
// queue writes the slices of the strips already read into part files, and
// the slices named in order once their source has been read to its end and
// found sound. Three roles, as members of StreamingRun: what to do next
// (ReadSource: read a strip, hand out its slices), the work (WriteSlice),
// and the ordered commit (NameReadyRowsLocked, single-threaded under the
// run's lock, never leaving a gap).
#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "export/band_pool.h"
#include "export/formats.h"
#include "export/raster.h"
#include "export/run_settings.h"
#include "export/runs.h"
#include "export/slice_names.h"
#include "export/work_queue.h"
#include "intake/names.h"

namespace tamberlo::exporter {

namespace {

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
  std::string base;  // the base name of its slices
  State state = State::kReading;
  std::string reason;          // kFailed
  bool rows_complete = false;  // every row of the source is in `rows`
  std::deque<RowPieces> rows;
  size_t next_row = 0;  // the first row whose slices have not been named or dropped
};

// One slice for the work queue.
struct StreamJob {
  std::shared_ptr<StreamSource> source;
  std::shared_ptr<Band> band;
  size_t row = 0;    // index into source->rows
  size_t piece = 0;  // index into that row's pieces
  Span rows;         // in source rows
  Span columns;
  std::string path;
};

// A source's rows as they are read: the reader and the rows read so far.
struct RowReading {
  kit::RowSource reader;
  std::shared_ptr<Band> whole;  // a picture decoded whole, until its last strip
  bool whole_picture = false;   // decoded whole: no rows left to read
  int32_t next_row = 0;         // the first row not read
};

class StreamingRun {
 public:
  StreamingRun(ExportSettings& settings, RunFrame& frame)
      : frame_(frame),
        plan_(ReadFixedPlan(settings)),
        format_(KitFormatOf(plan_.format_index)),
        write_settings_(WriteSettingsOf(plan_.format_index, plan_.quality)),
        unprocessed_(plan_.processing.mirror_horizontal != 1 &&
                     plan_.processing.mirror_vertical != 1 && !plan_.processing.rotate &&
                     !plan_.processing.grey),
        bands_(static_cast<size_t>(frame.options.jobs) + 2) {}

  ExportSummary Run();

 private:
  // What to do next: the source's strips read into bands and their slices
  // handed to the work queue. The state the source ends in.
  StreamSource::State ReadSource(const std::shared_ptr<StreamSource>& source, RowReading& reading,
                                 const std::string& folder, std::string* reason);
  // Reads (and drops) the rows up to `row`.
  bool SkipTo(RowReading& reading, int32_t row);
  // The row's pieces recorded and its slices handed out.
  void SubmitRow(const std::shared_ptr<StreamSource>& source, std::shared_ptr<Band> band,
                 const SourceGrid& grid, int32_t width, int64_t j, Span row_span,
                 const std::string& folder);

  // The work: the slice into its part file (unless its source has failed
  // or the run stops, when it would be dropped anyway), then the rows that
  // are ready take their names.
  void WriteSlice(StreamJob& job, kit::KitImage& scratch);
  Outcome Encode(const StreamJob& job, kit::KitImage& slice, std::string* part);

  // The ordered commit.
  void EndSource(const std::shared_ptr<StreamSource>& source, StreamSource::State state,
                 std::string reason);
  // With mutex_ held: the rows whose slices are all written take their
  // names (or are dropped), source after source and row after row, as far
  // as their sources have been judged.
  void NameReadyRowsLocked();

  RunFrame& frame_;
  FixedPlan plan_;
  const kit::Format format_;
  const kit::WriteSettings write_settings_;
  const bool unprocessed_;  // no mirror, rotation or grey
  BandPool bands_;
  kit::KitImage inline_scratch_;  // slice memory when there is no queue
  std::vector<uint8_t*> row_pointers_;
  std::mutex mutex_;  // the sources and their rows
  std::deque<std::shared_ptr<StreamSource>> sources_;  // not yet named in full
  std::optional<WorkQueue<StreamJob>> queue_;          // last: its workers use the above
};

Outcome StreamingRun::Encode(const StreamJob& job, kit::KitImage& slice, std::string* part) {
  if (plan_.format_index == 0 && (plan_.quality < 1 || plan_.quality > 100))
    return Fail(kit::ResultText(kit::kBadArguments));
  const kit::KitImage& rows_image = job.band->image;
  const Span rows{job.rows.offset - job.band->top, job.rows.length};
  // A slice that is its whole band, unchanged, is written from the band.
  const bool whole = unprocessed_ && rows == Span{0, rows_image.height()} &&
                     job.columns == Span{0, rows_image.width()};
  if (!whole && !ProcessSliceInMemory(rows_image, job.columns, rows, plan_.processing, slice))
    return Fail("the processed slice has no pixels");
  return WriteToPart(
      job.path, frame_.guard,
      [&](const char* destination) {
        return kit::WriteImage(format_, whole ? rows_image : slice, destination, write_settings_);
      },
      part);
}

void StreamingRun::WriteSlice(StreamJob& job, kit::KitImage& scratch) {
  bool wanted = false;
  {
    std::lock_guard lock(mutex_);
    wanted = job.source->state != StreamSource::State::kFailed && !frame_.Stopped();
  }
  Outcome outcome = Fail("not written");
  std::string part;
  if (wanted) {
    try {
      outcome = Encode(job, scratch, &part);
    } catch (const std::exception&) {
      outcome = Fail("out of memory");
    }
  }
  job.band.reset();  // its memory may serve the next band now
  {
    std::lock_guard lock(mutex_);
    RowPieces& row = job.source->rows[job.row];
    Piece& piece = row.pieces[job.piece];
    piece.outcome = std::move(outcome);
    piece.part = std::move(part);
    --row.pending;
    NameReadyRowsLocked();
  }
  job = StreamJob();
}

void StreamingRun::EndSource(const std::shared_ptr<StreamSource>& source,
                             StreamSource::State state, std::string reason) {
  std::lock_guard lock(mutex_);
  source->state = state;
  source->reason = std::move(reason);
  source->rows_complete = true;
  NameReadyRowsLocked();
}

void StreamingRun::NameReadyRowsLocked() {
  while (!sources_.empty()) {
    StreamSource& source = *sources_.front();
    if (source.state == StreamSource::State::kReading) return;
    while (source.next_row < source.rows.size()) {
      RowPieces& row = source.rows[source.next_row];
      if (row.pending > 0) return;
      // A row begun is finished even when the run stops meanwhile.
      const bool keep = source.state == StreamSource::State::kSound && !frame_.Stopped();
      for (Piece& piece : row.pieces) {
        if (!keep) {
          if (!piece.part.empty()) std::remove(piece.part.c_str());
        } else if (piece.empty_count > 0) {
          frame_.RecordEmpty(piece.path, piece.empty_count);
        } else if (piece.outcome.ok) {
          frame_.Record(piece.path, CommitPart(piece.part, piece.path));
        } else {
          frame_.Record(piece.path, piece.outcome);
        }
      }
      row.pieces = std::vector<Piece>();
      ++source.next_row;
    }
    if (!source.rows_complete) return;
    if (source.state == StreamSource::State::kFailed)
      frame_.SourceFailed(source.position, source.path, source.reason);
    else
      frame_.SourceDone();
    sources_.pop_front();
  }
}

bool StreamingRun::SkipTo(RowReading& reading, int32_t row) {
  if (reading.whole_picture) return true;
  row_pointers_.assign(64, nullptr);
  while (reading.next_row < row) {
    const int32_t n = std::min<int32_t>(64, row - reading.next_row);
    if (!reading.reader.ReadRows(row_pointers_.data(), n)) return false;
    reading.next_row += n;
  }
  return true;
}

void StreamingRun::SubmitRow(const std::shared_ptr<StreamSource>& source,
                             std::shared_ptr<Band> band, const SourceGrid& grid, int32_t width,
                             int64_t j, Span row_span, const std::string& folder) {
  std::vector<StreamJob> work;
  {
    std::lock_guard lock(mutex_);
    const size_t row_index = source->rows.size();
    RowPieces& row = source->rows.emplace_back();
    for (int64_t k = 1; k <= grid.columns; ++k) {
      const Span column_span =
          PieceSpan(plan_.column_mode, width, grid.columns, grid.column_pixels, k);
      Piece& piece = row.pieces.emplace_back();
      piece.path = SlicePath(folder, source->base, j, k, plan_.extension);
      if (column_span.Empty()) {
        const int64_t next =
            NextNonEmptyPiece(plan_.column_mode, width, grid.columns, grid.column_pixels, k);
        piece.empty_count = next - k;
        k = next - 1;
        continue;
      }
      StreamJob& job = work.emplace_back();
      job.source = source;
      job.band = band;
      job.row = row_index;
      job.piece = row.pieces.size() - 1;
      job.rows = row_span;
      job.columns = column_span;
      job.path = piece.path;
      ++row.pending;
    }
  }
  band.reset();
  for (StreamJob& job : work) {
    if (queue_)
      queue_->Submit(std::move(job));
    else
      WriteSlice(job, inline_scratch_);
  }
}

StreamSource::State StreamingRun::ReadSource(const std::shared_ptr<StreamSource>& source,
                                             RowReading& reading, const std::string& folder,
                                             std::string* reason) {
  const int32_t width = reading.reader.width();
  const int32_t height = reading.reader.height();
  const uint64_t picture_bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
  const SourceGrid grid = GridOf(plan_, width, height);
  frame_.SourceLoaded(grid.rows * grid.columns);
  if (reading.whole_picture) {
    // Decoded and found sound already: its slices take their names as
    // soon as they are written.
    std::lock_guard lock(mutex_);
    source->state = StreamSource::State::kSound;
  }
  for (int64_t j = 1; j <= grid.rows; ++j) {
    if (frame_.Stopped()) return StreamSource::State::kStopped;
    const Span row_span = PieceSpan(plan_.row_mode, height, grid.rows, grid.row_pixels, j);
    if (row_span.Empty()) {
      const int64_t next = NextNonEmptyPiece(plan_.row_mode, height, grid.rows, grid.row_pixels, j);
      // A column count of 0 or less makes no slices, empty ones included.
      const int64_t empty = (next - j) * std::max<int64_t>(0, grid.columns);
      if (empty > 0) {
        std::lock_guard lock(mutex_);
        RowPieces& row = source->rows.emplace_back();
        Piece& piece = row.pieces.emplace_back();
        piece.path = SlicePath(folder, source->base, j, 1, plan_.extension);
        piece.empty_count = empty;
      }
      j = next - 1;
      continue;
    }
    std::shared_ptr<Band> band = reading.whole;
    if (band == nullptr) {
      // Strips never overlap: each reaches at most the next one's top.
      if (row_span.offset < reading.next_row) {
        *reason = "the row strips overlap";
        return StreamSource::State::kFailed;
      }
      if (!SkipTo(reading, row_span.offset)) {
        *reason = kit::ResultText(kit::kUndecodable);
        return StreamSource::State::kFailed;
      }
      band = bands_.Get(width, row_span.length, picture_bytes);
      if (band == nullptr) {
        *reason = "out of memory";
        return StreamSource::State::kFailed;
      }
      band->top = row_span.offset;
      row_pointers_.resize(static_cast<size_t>(row_span.length));
      for (int32_t r = 0; r < row_span.length; ++r)
        row_pointers_[static_cast<size_t>(r)] = band->image.row(r);
      if (!reading.reader.ReadRows(row_pointers_.data(), row_span.length)) {
        *reason = kit::ResultText(kit::kUndecodable);
        return StreamSource::State::kFailed;
      }
      reading.next_row = row_span.offset + row_span.length;
    }
    SubmitRow(source, std::move(band), grid, width, j, row_span, folder);
  }
  reading.whole.reset();
  // The rows below the last strip, and what follows them, are read too:
  // only a file read to its end is known to be sound.
  if (!SkipTo(reading, height) || !reading.reader.Finish()) {
    *reason = kit::ResultText(kit::kUndecodable);
    return StreamSource::State::kFailed;
  }
  return StreamSource::State::kSound;
}

ExportSummary StreamingRun::Run() {
  std::string folder;
  if (!OpenFixedRun(plan_, frame_, &folder)) return frame_.summary;
  const int jobs = frame_.options.jobs;
  if (jobs > 1)
    queue_.emplace(jobs, static_cast<size_t>(jobs) * 2,
                   [this](StreamJob& job, kit::KitImage& scratch) { WriteSlice(job, scratch); });

  for (size_t index = 0; index < plan_.sources.size(); ++index) {
    if (frame_.Stopped()) {
      frame_.summary.aborted = true;
      break;
    }
    const PlannedSource& planned = plan_.sources[index];
    auto source = std::make_shared<StreamSource>();
    source->position = planned.position;
    source->path = planned.path;
    source->base = planned.base;
    ++frame_.summary.sources_visited;
    // At most one earlier picture held whole while this one is read.
    bands_.WaitForWholes(1);
    {
      std::lock_guard lock(mutex_);
      sources_.push_back(source);
    }
    if (!intake::FindNamePart(source->path, intake::kBaseName)) {
      EndSource(source, StreamSource::State::kFailed, "the path has no file name");
      continue;
    }
    RowReading reading;
    int code = kit::kUndecodable;
    try {
      code = reading.reader.Open(source->path);
      if (code == kit::kSuccess && reading.reader.whole()) {
        kit::KitImage picture;
        if (!reading.reader.TakeWhole(picture))
          code = kit::kUndecodable;
        else
          reading.whole = bands_.Adopt(std::move(picture));
        reading.whole_picture = reading.whole != nullptr;
      }
    } catch (const std::exception&) {
      EndSource(source, StreamSource::State::kFailed, "out of memory");
      continue;
    }
    if (code != kit::kSuccess) {
      EndSource(source, StreamSource::State::kFailed, kit::ResultText(code));
      continue;
    }
    folder = planned.folder;
    std::string reason;
    const StreamSource::State state = ReadSource(source, reading, folder, &reason);
    reading.whole.reset();
    reading.reader.Close();
    EndSource(source, state, std::move(reason));
  }
  if (queue_) queue_->Finish();
  {
    std::lock_guard lock(mutex_);
    NameReadyRowsLocked();
  }
  return FinishFixedRun(frame_, folder);
}

}  // namespace

ExportSummary RunStreaming(ExportSettings& settings, RunFrame& frame) {
  return StreamingRun(settings, frame).Run();
}

}  // namespace tamberlo::exporter
