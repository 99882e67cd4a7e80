// The ten conversion operations: validate, decode by content, write.
#include "convert/kit.h"

#include <sys/stat.h>

#include <exception>
#include <memory>

#include "convert/reader.h"
#include "convert/writers.h"

namespace tamberlo::kit {

namespace {

bool Given(const char* path) { return path != nullptr && path[0] != '\0'; }

bool JpegSettingsValid(int quality, int smoothing) {
  return quality >= 1 && quality <= 100 && smoothing >= 0 && smoothing <= 100;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The depth ConvertToBmp and ConvertToPcx hand to their writers.
int WriteAt24(bool (*writer)(const std::string&, const KitImage&, int), const KitImage& image,
              const std::string& destination) {
  if (image.bpp() == 24) return writer(destination, image, 24) ? kSuccess : kWriteFailed;
  KitImage rgb;
  if (!ConvertDepth(image, rgb, 24)) return kWriteFailed;
  return writer(destination, rgb, 24) ? kSuccess : kWriteFailed;
}

int Write(Format format, const KitImage& image, const std::string& dst, const WriteSettings& s) {
  switch (format) {
    case Format::kJpeg:
      return WriteJpeg(dst, image, s.quality, s.grey != 1, s.optimise, s.smoothing) ? kSuccess
                                                                                    : kWriteFailed;
    case Format::kPng:
      return WritePng(dst, image, 24, 0) ? kSuccess : kWriteFailed;
    case Format::kBmp:
      return WriteAt24(&WriteBmp, image, dst);
    case Format::kTiff:
      return WriteTiff(dst, image, s.grey == 1 ? 8 : 24) ? kSuccess : kWriteFailed;
    case Format::kPpm:
      return WritePnm(dst, image, 24, s.raw != 1) ? kSuccess : kWriteFailed;
    case Format::kPgm:
      return WritePnm(dst, image, 8, s.raw != 1) ? kSuccess : kWriteFailed;
    case Format::kPbm:
      return WritePnm(dst, image, 1, true) ? kSuccess : kWriteFailed;
    case Format::kPcx:
      return WriteAt24(&WritePcx, image, dst);
    case Format::kPic:
      return WritePic(dst, image, 24) ? kSuccess : kWriteFailed;
    case Format::kSgi:
      return WriteSgi(dst, image) ? kSuccess : kWriteFailed;
  }
  return kWriteFailed;
}

// Every operation after its own validation: decode, then write.
int Convert(const char* source, const char* destination, Format format,
            const WriteSettings& settings) {
  if (!Given(source) || !Given(destination)) return kBadArguments;
  KitImage image;
  const int loaded = LoadAnyImage(source, image);
  if (loaded != kSuccess) return loaded;
  return WriteImage(format, image, destination, settings);
}

}  // namespace

int LoadWithReaders(const std::string& path, KitImage& image, std::span<Reader* const> readers) {
  for (Reader* reader : readers) {
    if (reader == nullptr) continue;
    if (!reader->Open(path, &image)) {
      reader->Reset();
      continue;
    }
    const bool decoded = reader->Decode();
    reader->Reset();
    if (decoded && !image.Empty()) return kSuccess;
    image.Clear();
    return kUndecodable;
  }
  image.Clear();
  return kUndecodable;
}

int LoadAnyImage(const std::string& path, KitImage& image) {
  image.Clear();
  if (!IsRegularFile(path)) return kMissingSource;
  try {
    const std::unique_ptr<Reader> readers[] = {
        MakeJpegReader(), MakeBmpReader(),  MakeTiffReader(), MakePngReader(),
        MakePcxReader(),  MakeWebpReader(), MakeGifReader(),  MakeHeifReader(),
        MakePnmReader(),  MakeSgiReader(),  MakePicReader(),  MakePhotoCdReader()};
    Reader* order[std::size(readers)];
    for (size_t i = 0; i < std::size(readers); ++i) order[i] = readers[i].get();
    return LoadWithReaders(path, image, order);
  } catch (const std::exception&) {  // out of memory inside a reader
    image.Clear();
    return kUndecodable;
  }
}

int WriteImage(Format format, const KitImage& image, const char* destination,
               const WriteSettings& settings) {
  if (!Given(destination) || image.Empty()) return kWriteFailed;
  if (format == Format::kJpeg && !JpegSettingsValid(settings.quality, settings.smoothing)) {
    return kWriteFailed;
  }
  try {
    return Write(format, image, destination, settings);
  } catch (const std::exception&) {  // out of memory inside a writer
    return kWriteFailed;
  }
}

int ConvertToJpeg(const char* source, const char* destination, int grey, int quality, int optimise,
                  int smoothing) {
  if (!JpegSettingsValid(quality, smoothing)) return kBadArguments;
  WriteSettings settings;
  settings.grey = grey;
  settings.quality = quality;
  settings.optimise = optimise;
  settings.smoothing = smoothing;
  return Convert(source, destination, Format::kJpeg, settings);
}

int ConvertToPng(const char* source, const char* destination, int depth) {
  if (depth != 24) return kBadArguments;
  return Convert(source, destination, Format::kPng, {});
}

int ConvertToBmp(const char* source, const char* destination) {
  return Convert(source, destination, Format::kBmp, {});
}

int ConvertToTiff(const char* source, const char* destination, int grey) {
  WriteSettings settings;
  settings.grey = grey;
  return Convert(source, destination, Format::kTiff, settings);
}

int ConvertToPpm(const char* source, const char* destination, int raw) {
  WriteSettings settings;
  settings.raw = raw;
  return Convert(source, destination, Format::kPpm, settings);
}

int ConvertToPgm(const char* source, const char* destination, int raw) {
  WriteSettings settings;
  settings.raw = raw;
  return Convert(source, destination, Format::kPgm, settings);
}

int ConvertToPbm(const char* source, const char* destination) {
  return Convert(source, destination, Format::kPbm, {});
}

int ConvertToPcx(const char* source, const char* destination) {
  return Convert(source, destination, Format::kPcx, {});
}

int ConvertToPic(const char* source, const char* destination) {
  return Convert(source, destination, Format::kPic, {});
}

int ConvertToSgi(const char* source, const char* destination) {
  return Convert(source, destination, Format::kSgi, {});
}

}  // namespace tamberlo::kit
