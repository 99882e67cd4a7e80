// The through-files route: the reference the in-memory route is held to.
#include "export/through_files.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "convert/kit.h"
#include "export/formats.h"
#include "export/geometry.h"
#include "export/process.h"
#include "intake/temp_dir.h"

namespace tamberlo::exporter {

namespace {

// Cuts the slice from strip and processes it, then saves the processed bytes to the slice temp
// file. The format converter reads that file inside WriteAtomically to write the destination. Once
// the file may exist, every exit path removes it.
Status WriteThroughFilesUnguarded(const SliceJob& job, DIB& strip, const SourceGuard& guard) {
  DIB slice;
  CutSlice(strip, job.columns, slice);
  const std::unique_ptr<DIB> processed = ProcessSlice(slice, job.processing);
  const std::vector<uint8_t> data = processed->GetData();
  if (data.empty()) return Failed(StatusCode::kFailed, "the processed slice has no pixels");
  const std::string temp = intake::SliceTempPath();
  if (temp.empty()) return Failed(StatusCode::kFailed, "no private temporary folder could be made");
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  // A file that fails to open or a short write counts as failure. A file that did open is still
  // closed, and a failed close also fails the slice.
  bool written = file != nullptr && std::fwrite(data.data(), 1, data.size(), file) == data.size();
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) {
    std::remove(temp.c_str());
    return Failed(StatusCode::kFailed, "the slice temp file could not be written");
  }
  Status outcome = WriteAtomically(job.path, guard, [&](const char* destination) {
    const kit::ResultCode code = ConvertAs(job.format, temp.c_str(), destination, job.quality);
    if (code == kit::kSuccess) return Status::Ok();
    // A kBadArguments code keeps its meaning, and every other kit failure becomes kWriteFailed,
    // carrying the kit's own text.
    return Failed(code == kit::kBadArguments ? StatusCode::kBadArguments : StatusCode::kWriteFailed,
                  kit::ResultText(code));
  });
  // Removal waits until WriteAtomically returns because the callback reads the temp file.
  std::remove(temp.c_str());
  return outcome;
}

}  // namespace

Status LoadThroughFiles(Source& source) {
  const std::string conversion = intake::ConversionSourcePath();
  if (conversion.empty())
    return Failed(StatusCode::kFailed, "no private temporary folder could be made");
  std::remove(conversion.c_str());  // never load an earlier image in its place
  // The source is converted to BMP so that DIB::LoadFile can read it.
  Status converted =
      kit::ConvertFile(source.path.c_str(), conversion.c_str(), kit::Format::kBmp, {});
  if (!converted.ok()) {
    std::remove(conversion.c_str());
    return converted;
  }
  const bool loaded = source.dib.LoadFile(conversion);
  // The conversion file is removed before the load result is checked, so it is gone whether or not
  // the load succeeded.
  std::remove(conversion.c_str());
  if (!loaded) return Failed(StatusCode::kCorrupt, source.dib.LastError());
  source.width = source.dib.GetWidth();
  source.height = source.dib.GetHeight();
  if (source.width < 1 || source.height < 1)
    return Failed(StatusCode::kCorrupt, "the image has no pixels");
  return Status::Ok();
}

Status WriteThroughFiles(const SliceJob& job, DIB& strip, const SourceGuard& guard) {
  // Any std::exception, not only a failed allocation, is reported as out of memory.
  try {
    return WriteThroughFilesUnguarded(job, strip, guard);
  } catch (const std::exception&) {
    return Failed(StatusCode::kFailed, "out of memory");
  }
}

}  // namespace tamberlo::exporter
