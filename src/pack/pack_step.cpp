// Packing each source's slices once the run has written them.
#include "pack/pack_step.h"

#include <string>
#include <vector>

namespace tamberlo::pack {
namespace {

// The reason with the slices called by their names where it names the part
// files they were read from.
Status WithSliceNames(const Status& status, const exporter::WrittenSource& source) {
  if (status.ok()) return status;
  std::string reason = status.reason();
  for (const exporter::WrittenSlice& slice : source.slices) {
    // A slice whose file already carries its name needs no rewriting.
    if (slice.file == slice.name) continue;
    // After each replacement the search resumes past the inserted name, so a name that itself
    // contains the file path is not matched again.
    for (size_t at = reason.find(slice.file); at != std::string::npos;
         at = reason.find(slice.file, at + slice.name.size()))
      reason.replace(at, slice.file.size(), slice.name);
  }
  return Status(status.code(), reason);
}

}  // namespace

// Poster pages are always a PDF, so a poster request overrides any pack kind the request names.
PackStep::PackStep(const exporter::PublishRequest& publish)
    : publish_(publish),
      kind_(publish.poster > 0 ? PackKind::kPdf : publish.pack.value_or(PackKind::kPdf)) {}

std::string PackStep::PathFor(const std::string& folder, const std::string& base) const {
  // The folder is joined as given, so it must already end in a separator: folder "out/", base
  // "comic" and kind CBZ give "out/comic.cbz".
  return folder + base + "." + PackExtension(kind_);
}

exporter::StepOutcome PackStep::AfterSource(const exporter::WrittenSource& source) {
  exporter::StepOutcome outcome;
  // The path is set before any check so that a failed outcome still names the container it was
  // meant for.
  outcome.path = PathFor(source.folder, source.base);
  if (source.slices_failed > 0) {
    outcome.status = Status(StatusCode::kFailed, std::to_string(source.slices_failed) +
                                                     " of its slices were not written");
    return outcome;
  }
  if (publish_.poster > 0) {
    if (source.slices.size() != 1) {
      outcome.status =
          Status(StatusCode::kBadArguments,
                 "poster pages are made of one slice, not " + std::to_string(source.slices.size()));
      return outcome;
    }
    PosterSettings poster;
    poster.pages_across = publish_.poster;
    poster.paper = publish_.paper.value_or(Paper::kA4);
    poster.landscape = publish_.landscape;
    // Only a glue margin given in the request replaces the 10 mm default of PosterSettings; the
    // paper falls back to A4 when none is named.
    if (publish_.glue_margin_mm) poster.glue_margin_mm = *publish_.glue_margin_mm;
    poster.marks = publish_.marks;
    poster.title = source.base;
    outcome.status =
        WithSliceNames(WritePoster(source.slices.front().file, poster, outcome.path), source);
    return outcome;
  }
  std::vector<PackPage> pages;
  for (const exporter::WrittenSlice& slice : source.slices)
    pages.push_back({slice.file, slice.width, slice.height, source.format});
  PackInfo info;
  info.title = source.base;
  if (publish_.dpi) info.dpi = *publish_.dpi;
  outcome.status = WithSliceNames(WritePack(kind_, pages, info, outcome.path), source);
  return outcome;
}

std::unique_ptr<exporter::SourceStep> PackStepFor(const exporter::SliceRequest& request) {
  // A poster count above zero asks for a step even when no pack kind is set.
  if (!request.publish.pack && request.publish.poster == 0) return nullptr;
  return std::make_unique<PackStep>(request.publish);
}

}  // namespace tamberlo::pack
