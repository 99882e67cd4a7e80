// The conversion kit: validate, decode by content, write.
#include "convert/kit.h"

#include <exception>
#include <memory>
#include <utility>

#include "convert/checkerboard.h"
#include "convert/reader_registry.h"
#include "convert/writers.h"

namespace tamberlo::kit {

namespace {

// A path counts as given only when it is non-null and has at least one character, so an empty
// string is refused like a null one.
bool Given(const char* path) { return path != nullptr && path[0] != '\0'; }

// Maps each named result code to a status carrying its ResultText; any other value falls through
// to kFailed. CodeOf turns kFailed back into kUndecodable, so a round trip does not restore every
// code.
Status Failure(ResultCode code) {
  switch (code) {
    case kSuccess:
      return Status::Ok();
    case kBadArguments:
      return {StatusCode::kBadArguments, ResultText(code)};
    case kMissingSource:
      return {StatusCode::kNotAFile, ResultText(code)};
    case kUndecodable:
      return {StatusCode::kCorrupt, ResultText(code)};
    case kWriteFailed:
      return {StatusCode::kWriteFailed, ResultText(code)};
  }
  return {StatusCode::kFailed, ResultText(code)};
}

}  // namespace

// Only four status kinds keep their own result code; unknown format, unsupported, corrupt, too
// large, generic failure and any unlisted value all collapse to kUndecodable.
ResultCode CodeOf(const Status& status) {
  switch (status.code()) {
    case StatusCode::kOk:
      return kSuccess;
    case StatusCode::kBadArguments:
      return kBadArguments;
    case StatusCode::kNotAFile:
      return kMissingSource;
    case StatusCode::kWriteFailed:
      return kWriteFailed;
    case StatusCode::kUnknownFormat:
    case StatusCode::kUnsupported:
    case StatusCode::kCorrupt:
    case StatusCode::kTooLarge:
    case StatusCode::kFailed:
      break;
  }
  return kUndecodable;
}

namespace {

// Opens with the choice's readers and decodes whole, turned by the rule.
Status Decode(ReaderChoice& choice, const std::string& path, KitImage& image,
              const MetaRule& rule = {}, SourceMeta* meta = nullptr) {
  // Whenever this returns a failure, the image has been cleared, so the caller never sees a
  // half-decoded picture.
  Reader* reader = choice.Open(path, &image);
  if (reader == nullptr) {
    image.Clear();
    return choice.failure();
  }
  const Status decoded = reader->Decode();
  // The reader is reset before its metadata is read. The shown readers' Reset leaves meta_ alone,
  // and only their DoOpen clears it.
  reader->Reset();
  if (!decoded.ok()) {
    image.Clear();
    return decoded;
  }
  SourceMeta found = reader->meta();
  // Applies the source orientation unless the rule keeps it; a failure here is reported as out of
  // memory.
  if (!Upright(image, found, rule.keep_orientation)) {
    image.Clear();
    return OutOfMemory();
  }
  // The caller's metadata is filled only on success and is left untouched on every failure path.
  if (meta != nullptr) *meta = std::move(found);
  return Status::Ok();
}

}  // namespace

ResultCode LoadWithReaders(const std::string& path, KitImage& image,
                           std::span<Reader* const> readers) {
  // Uses exactly the given readers, with no sniffing, the default rule and no metadata.
  ReaderChoice choice;
  choice.Use(readers);
  return CodeOf(Decode(choice, path, image));
}

Status LoadImage(const std::string& path, KitImage& image, const MetaRule& rule, SourceMeta* meta) {
  // Both outputs are emptied up front, so an early return from Sniff leaves them empty too.
  image.Clear();
  if (meta != nullptr) *meta = SourceMeta();
  try {
    ReaderChoice choice;
    if (Status sniffed = choice.Sniff(path); !sniffed.ok()) return sniffed;
    return Decode(choice, path, image, rule, meta);
  } catch (const std::exception&) {  // out of memory inside a reader
    image.Clear();
    return OutOfMemory();
  }
}

Status LoadImage(const std::string& path, KitImage& image) {
  return LoadImage(path, image, MetaRule(), nullptr);
}

ResultCode LoadAnyImage(const std::string& path, KitImage& image) {
  return CodeOf(LoadImage(path, image));
}

Status WriteImage(Format format, const KitImage& image, const char* destination,
                  const WriteSettings& settings) {
  const FormatRow& row = RowOf(format);
  // Refuses before calling the writer: no destination, an empty image, or a format the table marks
  // as not writable.
  if (!Given(destination) || image.Empty() || !row.can_write) return WriteFailed();
  if (!SettingsValid(format, settings)) return WriteFailed();
  try {
    return row.write(destination, image, settings);
  } catch (const std::exception&) {  // out of memory inside a writer
    return WriteFailed();
  }
}

namespace {

// The conversion: transparency dropped (the colours kept), or composited
// over the checkerboard for display.
Status Convert(const char* source, const char* destination, Format format,
               const WriteSettings& settings, const MetaRule& rule, bool show_transparency) {
  // Settings and both paths are checked before anything is read, so bad arguments never touch the
  // source file.
  if (!SettingsValid(format, settings) || !Given(source) || !Given(destination)) {
    return Failure(kBadArguments);
  }
  KitImage image;
  SourceMeta meta;
  Status loaded = LoadImage(source, image, rule, &meta);
  if (!loaded.ok()) return loaded;
  // The operations write colour only, whatever the format could hold,
  // unless the rule keeps alpha (WriteImage then keeps it where it can).
  if (show_transparency) OverCheckerboard(image);
  // A 32-bit image loses alpha unless the rule asks to keep it and the format can hold it. The
  // conversion runs in place.
  if (image.bpp() == 32 && !(rule.keep_alpha && RowOf(format).keeps_alpha) &&
      !ConvertDepth(image, image, 24)) {
    return OutOfMemory();
  }
  WriteSettings with_profile = settings;
  // With strip the profile is an empty span. Otherwise the span points into meta.icc, which
  // outlives the WriteImage call.
  with_profile.icc = rule.strip ? std::span<const uint8_t>() : std::span<const uint8_t>(meta.icc);
  return WriteImage(format, image, destination, with_profile);
}

}  // namespace

Status ConvertFile(const char* source, const char* destination, Format format,
                   const WriteSettings& settings, const MetaRule& rule) {
  return Convert(source, destination, format, settings, rule, false);
}

Status ConvertFileForDisplay(const char* source, const char* destination, Format format) {
  return Convert(source, destination, format, {}, MetaRule(), true);
}

Status ConvertFile(const char* source, const char* destination, Format format,
                   const WriteSettings& settings) {
  return ConvertFile(source, destination, format, settings, MetaRule());
}

}  // namespace tamberlo::kit
