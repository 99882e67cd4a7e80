// The through-files route: the reference the in-memory route is held to.
#include "oracles/through_files.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "convert/kit.h"
#include "export/formats.h"
#include "export/geometry.h"
#include "export/process.h"
#include "intake/names.h"
#include "intake/temp_dir.h"

namespace tamberlo::oracles {

namespace ex = exporter;

namespace {

// Converts the file source into destination in format with the export's
// settings; the kit's result code.
kit::ResultCode ConvertAs(kit::Format format, const char* source, const char* destination,
                          int quality) {
  // kit::CodeOf reduces ConvertFile's Status to a kit result code, which the write below maps back
  // to a StatusCode.
  return kit::CodeOf(
      kit::ConvertFile(source, destination, format, ex::WriteSettingsOf(format, quality)));
}

// picture := the source, through the conversion source file.
Status LoadThroughFiles(ex::Source& source, DIB& picture) {
  // An empty path means no private temporary folder could be made, so nothing is converted.
  const std::string conversion = intake::ConversionSourcePath();
  if (conversion.empty())
    return ex::Failed(StatusCode::kFailed, "no private temporary folder could be made");
  std::remove(conversion.c_str());  // never load an earlier image in its place
  // Every source becomes BMP with default settings, so the bitmap object only ever loads that one
  // format.
  Status converted =
      kit::ConvertFile(source.path.c_str(), conversion.c_str(), kit::Format::kBmp, {});
  if (!converted.ok()) {
    std::remove(conversion.c_str());
    return converted;
  }
  const bool loaded = picture.LoadFile(conversion);
  // The conversion file is removed on every path out, whether the load worked or not.
  std::remove(conversion.c_str());
  if (!loaded) return ex::Failed(StatusCode::kCorrupt, picture.LastError());
  source.width = picture.GetWidth();
  source.height = picture.GetHeight();
  // A picture with no width or height is refused here, before GridOf would cut it into rows and
  // columns.
  if (source.width < 1 || source.height < 1)
    return ex::Failed(StatusCode::kCorrupt, "the image has no pixels");
  return Status::Ok();
}

Status WriteThroughFilesUnguarded(const ex::SliceJob& job, DIB& strip,
                                  const ex::SourceGuard& guard) {
  // The slice comes from the strip cut by the last BeginRow, so each job must follow BeginRow for
  // its own row; job.rows is not read.
  DIB slice;
  ex::CutSlice(strip, job.columns, slice);
  const std::unique_ptr<DIB> processed = ex::ProcessSlice(slice, job.processing);
  const std::vector<uint8_t> data = processed->GetData();
  if (data.empty()) return ex::Failed(StatusCode::kFailed, "the processed slice has no pixels");
  const std::string temp = intake::SliceTempPath();
  if (temp.empty())
    return ex::Failed(StatusCode::kFailed, "no private temporary folder could be made");
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  // The write counts only if the file opened and every byte went out.
  bool written = file != nullptr && std::fwrite(data.data(), 1, data.size(), file) == data.size();
  // A failing fclose also fails the write, since buffered bytes may not have reached the file.
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) {
    std::remove(temp.c_str());
    return ex::Failed(StatusCode::kFailed, "the slice temp file could not be written");
  }
  // The conversion goes into whatever destination WriteAtomically hands the lambda, with the job's
  // format and quality.
  Status outcome = ex::WriteAtomically(job.path, guard, [&](const char* destination) {
    const kit::ResultCode code = ConvertAs(job.format, temp.c_str(), destination, job.quality);
    if (code == kit::kSuccess) return Status::Ok();
    // A kBadArguments code stays kBadArguments; any other failure becomes kWriteFailed, with the
    // kit's text as reason.
    return ex::Failed(
        code == kit::kBadArguments ? StatusCode::kBadArguments : StatusCode::kWriteFailed,
        kit::ResultText(code));
  });
  std::remove(temp.c_str());
  return outcome;
}

}  // namespace

Status ThroughFilesSlicer::Load(ex::Source& source, const kit::MetaRule&) {
  try {
    // A path with no base name is refused as kNotAFile before any conversion starts.
    if (!intake::FindNamePart(source.path, intake::kBaseName))
      return ex::Failed(StatusCode::kNotAFile, "the path has no file name");
    return LoadThroughFiles(source, picture_);
  } catch (const std::exception&) {
    return ex::Failed(StatusCode::kFailed, "out of memory");
  }
}

void ThroughFilesSlicer::BeginRow(ex::Source&, ex::Span rows) {
  // The Source argument is not read: the strip always comes from picture_, the source loaded last.
  ex::CutRowStrip(picture_, rows, strip_);
}

Status ThroughFilesSlicer::Write(const ex::SliceJob& job, const ex::SourceGuard& guard,
                                 kit::KitImage&) {
  try {
    return WriteThroughFilesUnguarded(job, strip_, guard);
  } catch (const std::exception&) {
    return ex::Failed(StatusCode::kFailed, "out of memory");
  }
}

}  // namespace tamberlo::oracles
