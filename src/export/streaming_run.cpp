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
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "convert/writers.h"
#include "export/band_pool.h"
#include "export/formats.h"
#include "export/grid_walk.h"
#include "export/raster.h"
#include "export/row_carry.h"
#include "export/row_shaper.h"
#include "export/run_settings.h"
#include "export/runs.h"
#include "export/shaped_source.h"
#include "export/size_budget.h"
#include "export/slice_names.h"
#include "export/stitch_source.h"
#include "export/work_queue.h"
#include "intake/names.h"

namespace tamberlo::exporter {

namespace {

// A source the row reader refuses, or whose rows stop short, as the kit's
// LoadImage reports a file it cannot decode.
// Why a source could not be read: the reader's own reason, or the kit's
// word for an undecodable file when the reader gave none.
Status Unreadable(const kit::RowSource& reader) {
  const Status& failure = reader.failure();
  if (!failure.ok()) return failure;
  return Failed(StatusCode::kCorrupt, kit::ResultText(kit::kUndecodable));
}

// One slice of a row as it waits for its name: its part file, or a run of
// empty slices.
struct Piece {
  std::string path;  // the slice's name (the first of a run of empty slices)
  std::string part;  // the written slice, until it takes its name
  Status outcome;
  int64_t empty_count = 0;  // a run of this many slices without pixels
  // For the manifest and the size budget's summary.
  int64_t row = 0, column = 0;
  Span rows, columns;
  int quality = 0;                // JPEG, lossy WebP: the quality written
  int32_t width = 0, height = 0;  // the slice as written, for the step after the source
  uint64_t bytes = 0;             // its file's size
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
  std::string base;    // the base name of its slices
  std::string stem;    // its file name without the last extension (name templates)
  std::string suffix;  // name templates: "-2", "-3" ... when an earlier source names alike
  State state = State::kReading;
  Status failure;              // kFailed: why
  bool rows_complete = false;  // every row of the source is in `rows`
  int64_t slices_planned = 0;  // its grid's slices, for the progress
  std::deque<RowPieces> rows;
  size_t next_row = 0;       // the first row whose slices have not been named or dropped
  ManifestSource manifest;   // its slices as they take their names
  std::string folder;        // where its slices go
  WrittenSource written;     // the step after the source: its slices as they take their names
  std::vector<uint8_t> icc;  // the profile its slices carry; set before they are handed out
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
  std::unique_ptr<StitchSource> stitch;  // stitching: read in place of reader
  std::unique_ptr<ShapedSource> shaped;  // a shaped picture: read in place of reader
  std::shared_ptr<Band> whole;           // a picture decoded whole, until its last strip
  bool whole_picture = false;            // decoded whole: no rows left to read
  int32_t next_row = 0;                  // the first row not read

  int32_t width() const {
    return stitch ? stitch->width() : shaped ? shaped->width() : reader.width();
  }
  int32_t height() const {
    return stitch ? stitch->height() : shaped ? shaped->height() : reader.height();
  }
  // 24, or 32 (A, R, G, B) for a picture whose alpha the format keeps;
  // stitched and shaped pictures are 24-bit.
  int bpp() const { return stitch || shaped ? 24 : reader.bpp(); }
  bool ReadRows(uint8_t* const* rows, int32_t count) {
    if (stitch) return stitch->ReadRows(rows, count);
    return shaped ? shaped->ReadRows(rows, count) : reader.ReadRows(rows, count);
  }
  bool Finish() { return stitch ? stitch->Finish() : shaped ? shaped->Finish() : reader.Finish(); }
};

// How often the frame hears how far a source has been read: every this
// many rows (a few hundred kilobytes of a picture 1,000 pixels wide).
constexpr int32_t kReportRows = 256;

kit::WriteSettings WithLossless(kit::WriteSettings settings, bool lossless) {
  if (lossless) settings.lossless = 1;
  return settings;
}

// Writes bytes made in memory as the file at destination, as a writer does.
Status WriteBytesFile(const char* destination, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(destination, "wb");
  if (file == nullptr) return kit::WriteFailed();
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0) ok = false;
  return kit::Written(ok);
}

class StreamingRun {
 public:
  StreamingRun(ExportSettings& settings, RunFrame& frame)
      : frame_(frame),
        plan_(ReadFixedPlan(settings)),
        write_settings_(
            WithLossless(WriteSettingsOf(plan_.format, plan_.quality), frame.options.lossless)),
        budgeted_format_(TakesSizeBudget(plan_.format, write_settings_)),
        unprocessed_(plan_.processing.mirror_horizontal != 1 &&
                     plan_.processing.mirror_vertical != 1 && !plan_.processing.rotate &&
                     !plan_.processing.grey),
        workflow_(frame.options.workflow),
        bands_(static_cast<size_t>(frame.options.jobs) + 2) {}

  ExportSummary Run();

 private:
  // What to do next: the source's row slices, as the row shaper cuts
  // them, read into bands and their slices handed to the work queue. The
  // state the source ends in.
  StreamSource::State ReadSource(const std::shared_ptr<StreamSource>& source, RowReading& reading,
                                 const std::string& folder, Status* failure);
  // A row slice's rows read into a new band: from the carry when the shaper
  // reads ahead (carry not null), else straight from the source.
  Status ReadBand(RowReading& reading, RowCarry* carry, Span rows, std::shared_ptr<Band>* band);
  // Name templates: the collision rule for names that do not tell the
  // sources apart. When an earlier source of the run names its first slice
  // alike in the same folder, this source's names take "-2", "-3" ...
  std::string TemplateSuffix(const StreamSource& source, const std::string& folder);
  std::set<std::string> template_names_;  // folder identity + first slice name
  // Stitching: every file read as one source, named after the first.
  void RunStitched(std::string* folder);
  // Reads `count` rows of the source into `rows` (null pointers drop
  // theirs), telling the frame the rows read at every kReportRows-th row
  // and at the last.
  bool ReadRows(RowReading& reading, uint8_t* const* rows, int32_t count);
  // Reads (and drops) the rows up to `row`.
  bool SkipTo(RowReading& reading, int32_t row);
  // The slice's file name: the template's, or base_row_col.
  std::string SliceName(const StreamSource& source, const std::string& folder, int64_t row,
                        int64_t column, int64_t columns) const;
  // The row's pieces recorded and its slices handed out.
  void SubmitRow(const std::shared_ptr<StreamSource>& source, std::shared_ptr<Band> band,
                 const SourceGrid& grid, int32_t width, int64_t j, Span row_span,
                 const std::string& folder);

  // The work: the slice into its part file (unless its source has failed
  // or the run stops, when it would be dropped anyway), then the rows that
  // are ready take their names.
  void WriteSlice(StreamJob& job, kit::KitImage& scratch);
  Status Encode(const StreamJob& job, kit::KitImage& slice, std::string* part, int* quality,
                int32_t* width, int32_t* height);

  // A source that failed while being read is passed: its rows count as
  // read and the slices it did not hand out as done, so the progress still
  // meets its totals.
  void PassFailedSource(const StreamSource& source, const RowReading& reading);

  // The ordered commit.
  void EndSource(const std::shared_ptr<StreamSource>& source, StreamSource::State state,
                 Status failure);
  // With mutex_ held: the rows whose slices are all written take their
  // names (or are dropped), source after source and row after row, as far
  // as their sources have been judged.
  void NameReadyRowsLocked();
  // With mutex_ held: a slice that took its name, for the manifest and the
  // size budget's summary.
  void NoteWritten(StreamSource& source, const Piece& piece);
  // With mutex_ held: a written slice for the step after its source, at
  // file (its name, or its part file when the step takes the slices).
  void NoteForStep(StreamSource& source, const Piece& piece, const std::string& file);
  // On the calling thread: the step after each source judged sound since
  // the last call, in source order. When the run has stopped, the sources
  // are passed (and the part files the step would have taken removed).
  void RunSteps();

  RunFrame& frame_;
  FixedPlan plan_;
  const kit::WriteSettings write_settings_;
  const bool budgeted_format_;  // written at a quality a size budget can lower
  const bool unprocessed_;      // no mirror, rotation or grey
  const WorkflowOptions& workflow_;
  BandPool bands_;
  kit::KitImage inline_scratch_;  // slice memory when there is no queue
  std::vector<uint8_t*> row_pointers_;
  std::mutex mutex_;                                   // the sources and their rows
  std::deque<std::shared_ptr<StreamSource>> sources_;  // not yet named in full
  std::deque<WrittenSource> stepped_;                  // sound sources awaiting the step
  std::optional<WorkQueue<StreamJob>> queue_;          // last: its workers use the above
};

Status StreamingRun::Encode(const StreamJob& job, kit::KitImage& slice, std::string* part,
                            int* quality, int32_t* width, int32_t* height) {
  if (!kit::SettingsValid(plan_.format, write_settings_))
    return Failed(StatusCode::kBadArguments, kit::ResultText(kit::kBadArguments));
  // The source's profile, which grey slices do not carry.
  kit::WriteSettings settings = write_settings_;
  if (!plan_.processing.grey) settings.icc = job.source->icc;
  const kit::KitImage& rows_image = job.band->image;
  const Span rows{job.rows.offset - job.band->top, job.rows.length};
  // A slice that is its whole band, unchanged, is written from the band.
  const bool whole = unprocessed_ && rows == Span{0, rows_image.height()} &&
                     job.columns == Span{0, rows_image.width()};
  if (!whole && !ProcessSliceInMemory(rows_image, job.columns, rows, plan_.processing, slice))
    return Failed(StatusCode::kFailed, "the processed slice has no pixels");
  if (Status fits = FitsFormat(plan_.format, whole ? rows_image : slice); !fits.ok()) return fits;
  *width = (whole ? rows_image : slice).width();
  *height = (whole ? rows_image : slice).height();
  if (budgeted_format_) *quality = plan_.quality;
  if (workflow_.max_bytes > 0 && budgeted_format_) {
    BudgetedEncode budgeted;
    if (!EncodeWithinBudget(QualityEncoderFor(plan_.format, whole ? rows_image : slice, settings),
                            plan_.quality, workflow_.max_bytes, budgeted))
      return Failed(StatusCode::kFailed, OverBudgetReason(budgeted, workflow_.max_bytes));
    *quality = budgeted.quality;
    return WriteToPart(
        job.path, frame_.guard,
        [&](const char* destination) { return WriteBytesFile(destination, budgeted.bytes); }, part);
  }
  return WriteToPart(
      job.path, frame_.guard,
      [&](const char* destination) {
        return kit::WriteImage(plan_.format, whole ? rows_image : slice, destination, settings);
      },
      part);
}

void StreamingRun::WriteSlice(StreamJob& job, kit::KitImage& scratch) {
  bool wanted = false;
  {
    std::lock_guard lock(mutex_);
    wanted = job.source->state != StreamSource::State::kFailed && !frame_.Stopped();
  }
  Status outcome = Failed(StatusCode::kFailed, "not written");
  std::string part;
  int quality = 0;
  int32_t width = 0, height = 0;
  uint64_t bytes = 0;
  if (wanted) {
    try {
      // A run that stops drops the slice it is writing: no wait for it.
      const kit::WriteCancel cancel([this] { return frame_.Stopped(); });
      outcome = Encode(job, scratch, &part, &quality, &width, &height);
    } catch (const std::exception&) {
      outcome = Failed(StatusCode::kFailed, "out of memory");
    }
    std::error_code error;
    if (outcome.ok()) bytes = std::filesystem::file_size(part, error);
    if (error) bytes = 0;
  }
  job.band.reset();      // its memory may serve the next band now
  frame_.SlicesMade(1);  // before the slice can pass through writing
  {
    std::lock_guard lock(mutex_);
    RowPieces& row = job.source->rows[job.row];
    Piece& piece = row.pieces[job.piece];
    piece.outcome = std::move(outcome);
    piece.part = std::move(part);
    piece.quality = quality;
    piece.width = width;
    piece.height = height;
    piece.bytes = bytes;
    --row.pending;
    NameReadyRowsLocked();
  }
  job = StreamJob();
}

void StreamingRun::PassFailedSource(const StreamSource& source, const RowReading& reading) {
  frame_.RowsRead(reading.height());
  int64_t handed = 0;
  {
    std::lock_guard lock(mutex_);
    for (const RowPieces& row : source.rows)
      for (const Piece& piece : row.pieces) handed += piece.empty_count > 0 ? piece.empty_count : 1;
  }
  if (source.slices_planned > handed) frame_.SlicesMade(source.slices_planned - handed);
}

void StreamingRun::EndSource(const std::shared_ptr<StreamSource>& source, StreamSource::State state,
                             Status failure) {
  std::lock_guard lock(mutex_);
  source->state = state;
  source->failure = std::move(failure);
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
        } else if (piece.outcome.ok() && workflow_.step != nullptr &&
                   !workflow_.step->KeepsSlices()) {
          // The step takes the slice from its part file.
          NoteWritten(source, piece);
          NoteForStep(source, piece, piece.part);
          frame_.Record(piece.path, piece.outcome);
        } else if (piece.outcome.ok()) {
          const Status committed = CommitPart(piece.part, piece.path);
          if (committed.ok()) {
            NoteWritten(source, piece);
            NoteForStep(source, piece, piece.path);
          } else {
            ++source.written.slices_failed;
          }
          frame_.Record(piece.path, committed);
        } else {
          ++source.written.slices_failed;
          frame_.Record(piece.path, piece.outcome);
        }
      }
      row.pieces = std::vector<Piece>();
      ++source.next_row;
    }
    if (!source.rows_complete) return;
    if (source.state == StreamSource::State::kFailed) {
      frame_.SourceFailed(source.position, source.path, source.failure);
    } else {
      frame_.SourceDone();
      if (workflow_.step != nullptr && source.state == StreamSource::State::kSound) {
        WrittenSource& written = stepped_.emplace_back(std::move(source.written));
        written.position = source.position;
        written.path = source.path;
        written.base = source.base;
        written.folder = source.folder;
        written.format = plan_.format;
      }
    }
    if (workflow_.manifest != nullptr && !source.manifest.slices.empty())
      workflow_.manifest->sources.push_back(std::move(source.manifest));
    sources_.pop_front();
  }
}

std::string StreamingRun::SliceName(const StreamSource& source, const std::string& folder,
                                    int64_t row, int64_t column, int64_t columns) const {
  if (!workflow_.names) return SlicePath(folder, source.base, row, column, plan_.extension);
  NameFields fields;
  fields.base = source.base;
  fields.stem = source.stem;
  fields.row = row;
  fields.col = column;
  fields.n = (row - 1) * std::max<int64_t>(columns, 1) + column;
  return folder + workflow_.names->Render(fields) + source.suffix + "." + plan_.extension;
}

std::string StreamingRun::TemplateSuffix(const StreamSource& source, const std::string& folder) {
  StreamSource probe = source;
  const std::string identity = FolderIdentity(folder) + "/";
  for (int n = 1;; ++n) {
    probe.suffix = n == 1 ? std::string() : "-" + std::to_string(n);
    if (template_names_.insert(identity + SliceName(probe, "", 1, 1, 1)).second)
      return probe.suffix;
  }
}

void StreamingRun::NoteWritten(StreamSource& source, const Piece& piece) {
  frame_.summary.bytes_written += piece.bytes;
  if (workflow_.max_bytes > 0 && piece.quality > 0 && piece.quality < plan_.quality) {
    ExportSummary& summary = frame_.summary;
    ++summary.slices_lowered;
    if (summary.lowest_quality == 0 || piece.quality < summary.lowest_quality)
      summary.lowest_quality = piece.quality;
  }
  if (workflow_.manifest == nullptr) return;
  ManifestSlice& slice = source.manifest.slices.emplace_back();
  slice.file = SlicePathForManifest(piece.path, workflow_.manifest_path);
  slice.row = piece.row;
  slice.col = piece.column;
  slice.x = piece.columns.offset;
  slice.y = piece.rows.offset;
  slice.width = piece.columns.length;
  slice.height = piece.rows.length;
  slice.quality = piece.quality;
  const SliceProcessing& p = plan_.processing;
  slice.processing = {p.mirror_horizontal == 1,
                      p.mirror_vertical == 1,
                      p.rotate,
                      p.rotate ? static_cast<double>(p.angle) : 0.0,
                      p.grey,
                      workflow_.overlap};
}

void StreamingRun::NoteForStep(StreamSource& source, const Piece& piece, const std::string& file) {
  if (workflow_.step == nullptr) return;
  WrittenSlice& slice = source.written.slices.emplace_back();
  slice.file = file;
  slice.name = piece.path;
  slice.row = piece.row;
  slice.column = piece.column;
  slice.width = piece.width;
  slice.height = piece.height;
}

void StreamingRun::RunSteps() {
  if (workflow_.step == nullptr) return;
  while (true) {
    WrittenSource written;
    {
      std::lock_guard lock(mutex_);
      if (stepped_.empty()) return;
      written = std::move(stepped_.front());
      stepped_.pop_front();
    }
    if (!frame_.Stopped()) frame_.StepDone(workflow_.step->AfterSource(written));
    if (!workflow_.step->KeepsSlices())
      for (const WrittenSlice& slice : written.slices) std::remove(slice.file.c_str());
  }
}

bool StreamingRun::ReadRows(RowReading& reading, uint8_t* const* rows, int32_t count) {
  for (int32_t done = 0; done < count;) {
    const int32_t n = std::min(count - done, kReportRows - reading.next_row % kReportRows);
    if (!reading.ReadRows(rows + done, n)) return false;
    done += n;
    reading.next_row += n;
    if (reading.next_row % kReportRows == 0 || reading.next_row == reading.height())
      frame_.RowsRead(reading.next_row);
  }
  return true;
}

bool StreamingRun::SkipTo(RowReading& reading, int32_t row) {
  if (reading.whole_picture) return true;
  row_pointers_.assign(kReportRows, nullptr);
  while (reading.next_row < row) {
    const int32_t n = std::min<int32_t>(kReportRows, row - reading.next_row);
    if (!ReadRows(reading, row_pointers_.data(), n)) return false;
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
    for (const PieceStep& column :
         PieceWalk(plan_.column_mode, width, grid.columns, grid.column_pixels)) {
      Piece& piece = row.pieces.emplace_back();
      piece.path = SliceName(*source, folder, j, column.index, grid.columns);
      piece.row = j;
      piece.column = column.index;
      piece.rows = row_span;
      piece.columns = column.span;
      if (column.empty()) {
        piece.empty_count = column.count;
        frame_.SlicesMade(piece.empty_count);
        continue;
      }
      StreamJob& job = work.emplace_back();
      job.source = source;
      job.band = band;
      job.row = row_index;
      job.piece = row.pieces.size() - 1;
      job.rows = row_span;
      job.columns = column.span;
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
                                             Status* failure) {
  const int32_t width = reading.width();
  const int32_t height = reading.height();
  const int bpp = reading.bpp();
  SourceGrid grid = GridOf(plan_, width, height);
  if (!workflow_.cuts.empty()) grid.rows = static_cast<int64_t>(workflow_.cuts.size()) + 1;
  frame_.SourceLoaded(grid.rows * grid.columns, height);
  if (reading.whole_picture) frame_.RowsRead(height);
  {
    std::lock_guard lock(mutex_);
    source->slices_planned = grid.rows * grid.columns;
    source->manifest.path = source->path;
    source->manifest.width = width;
    source->manifest.height = height;
    source->manifest.cuts = workflow_.cuts;
    source->folder = folder;
    if (reading.stitch) {
      for (const StitchPart& part : reading.stitch->parts())
        source->manifest.parts.push_back({part.path, part.top, part.rows, part.width, part.from,
                                          workflow_.dedupe ? part.kept : -1});
    }
  }
  if (reading.whole_picture) {
    // Decoded and found sound already: its slices take their names as
    // soon as they are written.
    std::lock_guard lock(mutex_);
    source->state = StreamSource::State::kSound;
  }
  const kit::KitImage* whole = reading.whole ? &reading.whole->image : nullptr;
  auto failed = [&](Status why) {
    *failure = reading.stitch && !reading.stitch->failure().ok() ? reading.stitch->failure()
                                                                 : std::move(why);
    return StreamSource::State::kFailed;
  };
  if (Status cuts = CheckCuts(workflow_.cuts, height); !cuts.ok()) return failed(std::move(cuts));
  RowShaper shaper(plan_.row_mode, height, grid.rows, grid.row_pixels, workflow_.smart,
                   workflow_.overlap, workflow_.cuts);
  // Rows read ahead wait in the carry; a picture decoded whole needs none.
  std::optional<RowCarry> carry;
  if (shaper.ReadsAhead() && whole == nullptr) {
    carry.emplace(
        width, [&](uint8_t* const* rows, int32_t count) { return ReadRows(reading, rows, count); },
        bpp / 8);
  }
  // Smart cuts judge rows with alpha by their colours.
  std::vector<uint8_t> rgb_row(bpp == 32 ? static_cast<size_t>(width) * 3 : 0);
  auto measure = [&](int32_t r) {
    const uint8_t* row = whole ? whole->row(r) : carry->Row(r);
    if (bpp == 32) {
      kit::RowToRgb(row, rgb_row.data(), width, 32, nullptr, 0);
      row = rgb_row.data();
    }
    return MeasureRow(row, width, workflow_.smart->sensitivity, workflow_.smart->margin);
  };
  while (!shaper.Done()) {
    if (frame_.Stopped()) return StreamSource::State::kStopped;
    if (carry && !carry->ReadThrough(shaper.LookAheadRow()))
      return failed(Unreadable(reading.reader));
    const PieceStep row = shaper.Next(measure);
    if (row.empty()) {
      // A column count of 0 or less makes no slices, empty ones included.
      const int64_t empty = row.count * std::max<int64_t>(0, grid.columns);
      if (empty > 0) {
        std::lock_guard lock(mutex_);
        Piece& piece = source->rows.emplace_back().pieces.emplace_back();
        piece.path = SliceName(*source, folder, row.index, 1, grid.columns);
        piece.empty_count = empty;
        frame_.SlicesMade(empty);
      }
      continue;
    }
    std::shared_ptr<Band> band = reading.whole;
    if (band == nullptr) {
      if (Status read = ReadBand(reading, carry ? &*carry : nullptr, row.span, &band); !read.ok())
        return failed(std::move(read));
    }
    SubmitRow(source, std::move(band), grid, width, row.index, row.span, folder);
  }
  reading.whole.reset();
  // The rows below the last slice, and what follows them, are read too:
  // only a file read to its end is known to be sound.
  if (!(carry ? carry->DropAbove(height) : SkipTo(reading, height)) || !reading.Finish())
    return failed(Unreadable(reading.reader));
  return StreamSource::State::kSound;
}

Status StreamingRun::ReadBand(RowReading& reading, RowCarry* carry, Span rows,
                              std::shared_ptr<Band>* band) {
  const int32_t width = reading.width();
  const int bpp = reading.bpp();
  const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(bpp / 8);
  const uint64_t picture_bytes = uint64_t{row_bytes} * static_cast<uint64_t>(reading.height());
  if (carry != nullptr) {
    if (!carry->DropAbove(rows.offset) || !carry->ReadThrough(rows.offset + rows.length - 1))
      return Unreadable(reading.reader);
  } else {
    // Strips never overlap: each reaches at most the next one's top.
    if (rows.offset < reading.next_row)
      return Failed(StatusCode::kFailed, "the row strips overlap");
    if (!SkipTo(reading, rows.offset)) return Unreadable(reading.reader);
  }
  *band = bands_.Get(width, rows.length, picture_bytes, bpp);
  if (*band == nullptr) return Failed(StatusCode::kFailed, "out of memory");
  (*band)->top = rows.offset;
  if (carry != nullptr) {
    for (int32_t r = 0; r < rows.length; ++r) {
      const uint8_t* row = carry->Row(rows.offset + r);
      std::copy(row, row + row_bytes, (*band)->image.row(r));
    }
    return Status::Ok();
  }
  row_pointers_.resize(static_cast<size_t>(rows.length));
  for (int32_t r = 0; r < rows.length; ++r)
    row_pointers_[static_cast<size_t>(r)] = (*band)->image.row(r);
  if (!ReadRows(reading, row_pointers_.data(), rows.length)) return Unreadable(reading.reader);
  return Status::Ok();
}

void StreamingRun::RunStitched(std::string* folder) {
  if (plan_.sources.empty()) return;
  const PlannedSource& first = plan_.sources.front();
  frame_.source_count = 1;
  if (plan_.row_mode == CutMode::kCount && plan_.column_mode == CutMode::kCount)
    frame_.SetTotal(static_cast<double>(plan_.row_count) * plan_.column_count);
  auto source = std::make_shared<StreamSource>();
  source->position = first.position;
  source->path = first.path;
  source->base = first.name.base;
  source->stem = StemOf(first.path);
  frame_.SourceVisited(first.position, first.path, first.name);
  {
    std::lock_guard lock(mutex_);
    sources_.push_back(source);
  }
  RowReading reading;
  reading.stitch = std::make_unique<StitchSource>();
  Status opened;
  try {
    opened =
        reading.stitch->Open(plan_.files, workflow_.fit_width, frame_.options.meta.keep_orientation,
                             workflow_.shape.max_width, workflow_.dedupe);
  } catch (const std::exception&) {
    opened = Failed(StatusCode::kFailed, "out of memory");
  }
  if (!opened.ok()) {
    EndSource(source, StreamSource::State::kFailed, Failed(StatusCode::kFailed, opened.reason()));
    return;
  }
  // What de-duplication found that the user should hear: frames joined as
  // they are, the rows left out.
  if (!reading.stitch->notes().empty()) {
    std::lock_guard lock(mutex_);
    for (const std::string& note : reading.stitch->notes()) frame_.summary.notes.push_back(note);
  }
  // The first picture's profile goes into the slices; a later one that
  // differs is told once.
  if (!frame_.options.meta.strip) {
    source->icc = reading.stitch->icc();
    if (reading.stitch->profiles_differ()) {
      std::lock_guard lock(mutex_);
      frame_.summary.notes.push_back(
          "the stitched pictures have different colour profiles: the slices carry the first "
          "one's ('" +
          first.path + "')");
    }
  }
  *folder = first.folder;
  Status failure;
  const StreamSource::State state = ReadSource(source, reading, *folder, &failure);
  if (state == StreamSource::State::kFailed) PassFailedSource(*source, reading);
  reading.stitch.reset();
  EndSource(source, state, std::move(failure));
}

ExportSummary StreamingRun::Run() {
  std::string folder;
  if (!OpenFixedRun(plan_, frame_, &folder)) return frame_.summary;
  const int jobs = frame_.options.jobs;
  if (jobs > 1)
    queue_.emplace(jobs, static_cast<size_t>(jobs) * 2,
                   [this](StreamJob& job, kit::KitImage& scratch) { WriteSlice(job, scratch); });

  if (workflow_.stitch) {
    RunStitched(&folder);
    plan_.sources.clear();  // read as one above
  }
  for (size_t index = 0; index < plan_.sources.size(); ++index) {
    if (frame_.Stopped()) {
      frame_.summary.aborted = true;
      break;
    }
    const PlannedSource& planned = plan_.sources[index];
    auto source = std::make_shared<StreamSource>();
    source->position = planned.position;
    source->path = planned.path;
    source->base = planned.name.base;
    source->stem = StemOf(planned.path);
    if (workflow_.names) source->suffix = TemplateSuffix(*source, planned.folder);
    frame_.SourceVisited(planned.position, planned.path, planned.name);
    // At most one earlier picture held whole while this one is read.
    bands_.WaitForWholes(1);
    {
      std::lock_guard lock(mutex_);
      sources_.push_back(source);
    }
    if (!intake::FindNamePart(source->path, intake::kBaseName)) {
      EndSource(source, StreamSource::State::kFailed,
                Failed(StatusCode::kNotAFile, "the path has no file name"));
      continue;
    }
    RowReading reading;
    // A picture with alpha keeps it when the format can hold it (and it
    // is not shaped: the resizer takes colours only).
    reading.reader.KeepAlpha(kit::RowOf(plan_.format).keeps_alpha && !workflow_.shape.Any());
    bool opened = false;
    try {
      opened = reading.reader.Open(source->path, frame_.options.meta.keep_orientation).ok();
      if (opened && !frame_.options.meta.strip) source->icc = reading.reader.meta().icc;
      if (opened && workflow_.shape.Any()) {
        const ShapeGeometry shape =
            ShapeOf(workflow_.shape, reading.reader.width(), reading.reader.height());
        if (!shape.Unchanged(reading.reader.width(), reading.reader.height()))
          reading.shaped =
              std::make_unique<ShapedSource>(reading.reader, shape, workflow_.shape.pad);
      }
      if (opened && reading.reader.whole() && !reading.shaped) {
        kit::KitImage picture;
        if (!reading.reader.TakeWhole(picture))
          opened = false;
        else
          reading.whole = bands_.Adopt(std::move(picture));
        reading.whole_picture = reading.whole != nullptr;
      }
    } catch (const std::exception&) {
      EndSource(source, StreamSource::State::kFailed, Failed(StatusCode::kFailed, "out of memory"));
      continue;
    }
    if (!opened) {
      EndSource(source, StreamSource::State::kFailed, Unreadable(reading.reader));
      continue;
    }
    folder = planned.folder;
    Status failure;
    const StreamSource::State state = ReadSource(source, reading, folder, &failure);
    if (state == StreamSource::State::kFailed) PassFailedSource(*source, reading);
    reading.whole.reset();
    reading.shaped.reset();
    reading.reader.Close();
    EndSource(source, state, std::move(failure));
    RunSteps();
  }
  if (queue_) queue_->Finish();
  {
    std::lock_guard lock(mutex_);
    NameReadyRowsLocked();
  }
  RunSteps();
  return FinishFixedRun(frame_, folder);
}

}  // namespace

ExportSummary RunStreaming(ExportSettings& settings, RunFrame& frame) {
  return StreamingRun(settings, frame).Run();
}

}  // namespace tamberlo::exporter
