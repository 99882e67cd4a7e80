// Fuzzes one reader of the reader registry on arbitrary file contents, with
// no sniffing in the way: built once per registry entry (fuzz_reader_webp,
// replay_reader_webp, ...), the entry named by TAMBERLO_FUZZ_READER, matched
// against the entry names lower-cased without spaces. The input is written
// to a file (padded like load_any's when it carries the Photo CD signature)
// and opened by a fresh reader of that entry. A file the reader opens must
// pass the entry's sniff step, or content sniffing would never reach it.
// The opened reader then decodes row by row when StartRows offers it, in
// runs of growing length, and a second reader decodes the same file whole:
// both must agree on success, layout and every row. A reader that answers
// kWhole decodes whole at once, after StartRows changed nothing. A decoded
// image must be well formed; its pixels are all read and converted to both
// output depths.
#include <sys/types.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "convert/reader.h"
#include "convert/reader_registry.h"
#include "decoded_check.h"
#include "fuzz_util.h"

#ifndef TAMBERLO_FUZZ_READER
#error "TAMBERLO_FUZZ_READER names the registry entry to fuzz"
#endif

namespace {

using namespace tamberlo::kit;

constexpr off_t kPhotoCdMinimum = 1048576;

const fuzz::PrivateDir& Dir() {
  static fuzz::PrivateDir dir;
  return dir;
}

std::string Key(const char* name) {
  std::string key;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return key;
}

const ReaderEntry& Entry() {
  static const ReaderEntry* entry = [] {
    for (const ReaderEntry& e : ReaderTable()) {
      if (Key(e.name) == TAMBERLO_FUZZ_READER) return &e;
    }
    std::fprintf(stderr, "no reader '%s' in the registry\n", TAMBERLO_FUZZ_READER);
    std::abort();
  }();
  return *entry;
}

bool HasPhotoCdSignature(const uint8_t* data, size_t size) {
  return size >= 2048 + 7 && std::memcmp(data + 2048, "PCD_IPI", 7) == 0;
}

// Open and Decode as LoadAnyImage runs them: an exception (memory running
// out inside a reader) is a failure.
bool Decoded(Reader& reader, const std::string& path, KitImage& image) {
  bool ok = false;
  try {
    ok = reader.Open(path, &image).ok() && reader.Decode().ok();
  } catch (const std::exception&) {
    ok = false;
  }
  reader.Reset();
  if (!ok || image.Empty()) image.Clear();
  return !image.Empty();
}

// Rows of an opened reader that offered them, in runs of 1, 2, 3, ... rows.
// Empty when a step fails.
std::vector<uint8_t> ReadAllRows(Reader& reader, const RowLayout& layout) {
  const size_t stride = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.bpp / 8);
  std::vector<uint8_t> pixels(stride * static_cast<size_t>(layout.height));
  std::vector<uint8_t*> rows;
  int32_t done = 0;
  for (int32_t run = 1; done < layout.height; ++run) {
    const int32_t count = run < layout.height - done ? run : layout.height - done;
    rows.clear();
    for (int32_t i = 0; i < count; ++i) rows.push_back(pixels.data() + stride * size_t(done + i));
    if (!reader.ReadRows(rows.data(), count).ok()) return {};
    done += count;
  }
  if (!reader.FinishRows().ok()) return {};
  return pixels;
}

}  // namespace

// The HEIF library's AV1 plugin leaks the block it hands the AV1 decoder
// (made by dav1d_data_create, inside libdav1d) when that decoder refuses the
// data: 40 bytes per damaged file, out of this program's reach. Blocks that
// libdav1d allocates are excused (matched by module: the stack of such a leak
// often stops inside the library); a leak of any other block still fails.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdav1d.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Entry();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ReaderEntry& entry = Entry();
  const std::string path = Dir().File("input");
  const off_t extend = HasPhotoCdSignature(data, size) ? kPhotoCdMinimum : 0;
  FUZZ_CHECK(fuzz::WriteFile(path, data, size, extend));

  std::unique_ptr<Reader> reader = entry.make();
  KitImage target;
  bool opened = false;
  try {
    opened = reader->Open(path, &target).ok();
  } catch (const std::exception&) {
    opened = false;
  }
  if (!opened) {
    reader->Reset();
    return 0;
  }
  FileHead head;
  FUZZ_CHECK(ReadHead(path, head).ok());
  FUZZ_CHECK(entry.sniff(head));

  RowLayout layout;
  Reader::RowStart start = Reader::RowStart::kFailed;
  std::vector<uint8_t> rows;
  bool decoded = false;
  try {
    const tamberlo::Result<Reader::RowStart> offered = reader->StartRows(layout);
    start = offered.ok() ? *offered : Reader::RowStart::kFailed;
    if (start == Reader::RowStart::kWhole) {
      decoded = reader->Decode().ok() && !target.Empty();
    } else if (start == Reader::RowStart::kRows) {
      FUZZ_CHECK(layout.width >= 1 && layout.height >= 1);
      FUZZ_CHECK(layout.bpp == 8 || layout.bpp == 24 || layout.bpp == 32);
      FUZZ_CHECK(layout.palette_size >= 0 && layout.palette_size <= 256);
      FUZZ_CHECK(static_cast<uint64_t>(layout.width) * layout.height * (layout.bpp / 8) <=
                 kMaxPixelBytes);
      if (static_cast<uint64_t>(layout.width) * layout.height * (layout.bpp / 8) <=
          (uint64_t{256} << 20)) {
        rows = ReadAllRows(*reader, layout);
      } else {
        start = Reader::RowStart::kFailed;  // too large to hold twice here
      }
    }
  } catch (const std::exception&) {
    start = Reader::RowStart::kFailed;
  }
  reader->Reset();

  if (start == Reader::RowStart::kWhole) {
    if (decoded) fuzz::CheckDecoded(target);
    return 0;
  }
  if (start != Reader::RowStart::kRows) return 0;

  // The same file decoded whole by a second reader gives the same rows.
  std::unique_ptr<Reader> whole_reader = entry.make();
  KitImage whole;
  const bool whole_ok = Decoded(*whole_reader, path, whole);
  FUZZ_CHECK(whole_ok == !rows.empty());
  if (!whole_ok) return 0;
  fuzz::CheckDecoded(whole);
  FUZZ_CHECK(whole.width() == layout.width && whole.height() == layout.height);
  FUZZ_CHECK(whole.bpp() == layout.bpp && whole.palette_size() == layout.palette_size);
  for (int i = 0; i < layout.palette_size; ++i) {
    const PaletteEntry& a = whole.palette[i];
    const PaletteEntry& b = layout.palette[i];
    FUZZ_CHECK(a.r == b.r && a.g == b.g && a.b == b.b);
  }
  FUZZ_CHECK(std::memcmp(whole.pixels(), rows.data(), rows.size()) == 0);
  return 0;
}
