// The reader registry: the table of readers with their sniff steps, the
// first bytes of a file read once, and the choice of the reader that opens it.
#include "convert/reader_registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "convert/format_guess.h"

namespace tamberlo::kit {

namespace {

// Each row pairs a sniff step with a factory. Sniff keeps this order, so when several sniff steps
// accept a file, the earlier row is opened first and wins if its open succeeds.
constexpr ReaderEntry kReaders[] = {
    // name, file name extensions, MIME types, sniff, make
    {"JPEG", "jpg jpeg jpe jfif", "image/jpeg", &SniffJpeg, &MakeJpegReader},
    {"BMP", "bmp dib", "image/bmp", &SniffBmp, &MakeBmpReader},
    {"TIFF", "tif tiff", "image/tiff", &SniffTiff, &MakeTiffReader},
    {"PNG", "png", "image/png", &SniffPng, &MakePngReader},
    {"PCX", "pcx", "image/vnd.zbrush.pcx", &SniffPcx, &MakePcxReader},
    {"WebP", "webp", "image/webp", &SniffWebp, &MakeWebpReader},
    {"GIF", "gif", "image/gif", &SniffGif, &MakeGifReader},
    {"HEIF", "heic heif avif", "image/heif image/heic image/avif", &SniffHeif, &MakeHeifReader},
    {"PNM", "ppm pgm pbm pnm",
     "image/x-portable-anymap image/x-portable-pixmap image/x-portable-graymap "
     "image/x-portable-bitmap",
     &SniffPnm, &MakePnmReader},
    {"SGI", "sgi rgb rgba bw", "image/x-sgi", &SniffSgi, &MakeSgiReader},
    {"PIC", "pic", "image/x-softimage-pic", &SniffPic, &MakePicReader},
    {"Photo CD", "pcd", "image/x-photo-cd", &SniffPhotoCd, &MakePhotoCdReader},
};

// Every failure to find a regular file shares kNotAFile; only the text after the colon says what
// the path was instead.
Status NotAFile(const std::string& what) {
  return {StatusCode::kNotAFile, "not a regular file: " + what};
}

}  // namespace

std::span<const ReaderEntry> ReaderTable() { return kReaders; }

// The size is computed in long double so that width * height * bytes cannot overflow. For example,
// 20000 x 20000 x 3 gives 1,200,000,000 bytes, which is 1144.4 MiB and rounds to 1144.
Status PictureTooLarge(uint64_t width, uint64_t height, unsigned bytes_per_pixel) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  const long double bytes = static_cast<long double>(width) * height * bytes_per_pixel;
  const uint64_t mib = static_cast<uint64_t>(bytes / kMiB + 0.5L);
  char text[160];
  // Above kMaxPixelBytes the text blames the limit. Otherwise the picture was within the limit but
  // allocation still failed, so it blames memory.
  if (bytes > static_cast<long double>(kMaxPixelBytes)) {
    std::snprintf(text, sizeof text,
                  "too large: %llu x %llu pixels need %llu MiB, over the limit of %llu MiB",
                  static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                  static_cast<unsigned long long>(mib),
                  static_cast<unsigned long long>(kMaxPixelBytes / kMiB));
  } else {
    std::snprintf(text, sizeof text,
                  "too large: %llu x %llu pixels need %llu MiB, more than memory could hold",
                  static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                  static_cast<unsigned long long>(mib));
  }
  return {StatusCode::kTooLarge, text};
}

Status OutOfMemory() { return {StatusCode::kTooLarge, "not enough memory to decode it"}; }

// The head is cleared first, so a failure never leaves bytes from an earlier file.
Status ReadHead(const std::string& path, FileHead& head) {
  head = FileHead();
  struct stat st;
  // stat follows symbolic links, so a link to a regular file passes these checks.
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return NotAFile("no such file");
    return NotAFile(std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) return NotAFile("it is a folder");
  if (S_ISFIFO(st.st_mode)) return NotAFile("it is a pipe");
  if (S_ISSOCK(st.st_mode)) return NotAFile("it is a socket");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return NotAFile("it is a device");
  if (!S_ISREG(st.st_mode)) return NotAFile("it is a special file");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return {StatusCode::kFailed, std::string("cannot be read: ") + std::strerror(errno)};
  head.size = static_cast<uint64_t>(st.st_size);
  // A file shorter than kHeadBytes, or a short fread, leaves only the bytes actually read. Sniff
  // steps must handle any length down to zero.
  head.bytes.resize(kHeadBytes);
  head.bytes.resize(std::fread(head.bytes.data(), 1, kHeadBytes, file));
  std::fclose(file);
  return Status::Ok();
}

Status ReaderChoice::Sniff(const std::string& path) {
  owned_.clear();
  readers_.clear();
  FileHead head;
  // The failure is stored as well as returned, so failure() matches the answer.
  if (Status read = ReadHead(path, head); !read.ok()) return failure_ = read;
  for (const ReaderEntry& entry : kReaders) {
    if (!entry.sniff(head)) continue;
    owned_.push_back(entry.make());
    // Setting the row's name makes Reader::Open's refusals name this format. It also makes
    // ReaderChoice::Open treat any failure of this reader as recognising the file.
    owned_.back()->format_ = entry.name;
    readers_.push_back(owned_.back().get());
  }
  if (!readers_.empty()) return failure_ = Status::Ok();
  // An empty file is reported as corrupt only when no sniff step accepted it.
  if (head.size == 0) return failure_ = {StatusCode::kCorrupt, "the file is empty"};
  std::string reason = "unknown format";
  if (const char* like = LooksLike(head.bytes)) {
    reason += std::string(" (looks like ") + like + ", which no reader decodes)";
  } else {
    reason += ": no reader knows its first bytes";
  }
  return failure_ = {StatusCode::kUnknownFormat, reason};
}

// No names are set here, so these readers count as recognising a file only when they fail with
// something other than kUnknownFormat.
void ReaderChoice::Use(std::span<Reader* const> readers) {
  owned_.clear();
  readers_.clear();
  for (Reader* reader : readers) {
    if (reader != nullptr) readers_.push_back(reader);
  }
}

Reader* ReaderChoice::Open(const std::string& path, KitImage* target) {
  // Cleared so that only the first recognising failure of this call is kept; later readers cannot
  // overwrite it.
  failure_ = Status::Ok();
  for (Reader* reader : readers_) {
    Status opened = reader->Open(path, target);
    if (opened.ok()) return reader;
    reader->Reset();
    // The first reader to recognise the file names the fault: any reader
    // the registry made (its sniff step accepted the file), another one
    // when it says more than that the format is unknown.
    const bool recognised =
        reader->format_ != nullptr || opened.code() != StatusCode::kUnknownFormat;
    if (failure_.ok() && recognised) failure_ = std::move(opened);
  }
  // No reader recognised the file, so the answer is the generic unknown format.
  if (failure_.ok()) failure_ = {StatusCode::kUnknownFormat, "unknown format"};
  return nullptr;
}

}  // namespace tamberlo::kit
