// A source decoded whole, and its slices written from memory.
#include "export/whole_source.h"

#include <exception>
#include <utility>

#include "convert/kit.h"
#include "export/formats.h"
#include "export/raster.h"
#include "export/through_files.h"
#include "intake/names.h"

namespace tamberlo::exporter {

namespace {

std::optional<std::string> LoadSourceUnguarded(Source& source, SliceRoute route) {
  if (!intake::FindNamePart(source.path, intake::kBaseName))
    return std::string("the path has no file name");
  if (route == SliceRoute::kThroughFiles) return LoadThroughFiles(source);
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
  return WriteAtomically(job.path, guard, [&](const char* destination) {
    return kit::WriteImage(format, whole ? source : slice, destination, settings);
  });
}

}  // namespace

std::optional<std::string> LoadSource(Source& source, SliceRoute route) {
  try {
    return LoadSourceUnguarded(source, route);
  } catch (const std::exception&) {
    source.image.Clear();
    return std::string("out of memory");
  }
}

Outcome WriteInMemory(const SliceJob& job, const SourceGuard& guard, kit::KitImage& scratch) {
  try {
    return WriteInMemoryUnguarded(job, guard, scratch);
  } catch (const std::exception&) {
    return Fail("out of memory");
  }
}

}  // namespace tamberlo::exporter
