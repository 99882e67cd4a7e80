// A source decoded whole, and its slices written from memory.
#include "export/whole_source.h"

#include <exception>
#include <utility>

#include "convert/kit.h"
#include "export/formats.h"
#include "export/raster.h"
#include "intake/names.h"

namespace tamberlo::exporter {

namespace {

Status LoadSourceUnguarded(Source& source, const kit::MetaRule& rule) {
  if (!intake::FindNamePart(source.path, intake::kBaseName))
    return Failed(StatusCode::kNotAFile, "the path has no file name");
  // The kit's own text of the failure's result code, as the streaming run
  // tells it.
  kit::SourceMeta meta;
  const Status loaded = kit::LoadImage(source.path, source.image, rule, &meta);
  if (!loaded.ok()) return loaded;
  if (!rule.strip) source.icc = std::move(meta.icc);
  // A picture with alpha stays at 32 bits: each slice's writer keeps the
  // alpha or drops it, as its format can hold it.
  if (source.image.bpp() != 24 && source.image.bpp() != 32) {
    kit::KitImage rgb;
    if (!kit::ConvertDepth(source.image, rgb, 24))
      return Failed(StatusCode::kFailed, "out of memory");
    source.image = std::move(rgb);
  }
  source.width = source.image.width();
  source.height = source.image.height();
  return Status::Ok();
}

Status WriteInMemoryUnguarded(const SliceJob& job, const SourceGuard& guard, kit::KitImage& slice) {
  kit::WriteSettings settings = WriteSettingsOf(job.format, job.quality);
  if (!job.processing.grey) settings.icc = job.source->icc;
  if (job.lossless) settings.lossless = 1;
  if (!kit::SettingsValid(job.format, settings))
    return Failed(StatusCode::kBadArguments, kit::ResultText(kit::kBadArguments));
  const kit::KitImage& source = job.source->image;
  const SliceProcessing& p = job.processing;
  // A slice that is the whole picture, unchanged, is written from the
  // picture itself: no second copy of it in memory.
  const bool whole = job.rows == Span{0, source.height()} &&
                     job.columns == Span{0, source.width()} && p.mirror_horizontal != 1 &&
                     p.mirror_vertical != 1 && !p.rotate && !p.grey;
  if (!whole && !ProcessSliceInMemory(source, job.columns, job.rows, p, slice))
    return Failed(StatusCode::kFailed, "the processed slice has no pixels");
  if (Status fits = FitsFormat(job.format, whole ? source : slice); !fits.ok()) return fits;
  return WriteAtomically(job.path, guard, [&](const char* destination) {
    return kit::WriteImage(job.format, whole ? source : slice, destination, settings);
  });
}

}  // namespace

Status LoadSource(Source& source, const kit::MetaRule& rule) {
  try {
    return LoadSourceUnguarded(source, rule);
  } catch (const std::exception&) {
    source.image.Clear();
    return Failed(StatusCode::kFailed, "out of memory");
  }
}

Status WriteInMemory(const SliceJob& job, const SourceGuard& guard, kit::KitImage& scratch) {
  try {
    return WriteInMemoryUnguarded(job, guard, scratch);
  } catch (const std::exception&) {
    return Failed(StatusCode::kFailed, "out of memory");
  }
}

}  // namespace tamberlo::exporter
