// EPUB packs: a fixed-layout EPUB 3 (every page pre-paginated at its
// slice's pixel size), one XHTML page per slice showing its picture, a
// navigation document listing the pages, and an identifier made from the
// content so that the same slices give the same book.
#include <nettle/sha1.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>

#include "convert/kit.h"
#include "convert/kit_image.h"
#include "intake/temp_dir.h"
#include "pack/pack_pages.h"
#include "pack/pack_writers.h"
#include "pack/zip_writer.h"

namespace tamberlo::pack {
namespace {

// The media type of the formats every EPUB reader shows (the core media
// types); pages of other formats are written as PNG.
const char* CoreMediaType(kit::Format format) {
  // Only JPEG and PNG get a type; a null result is how WriteEpub knows to make a PNG copy.
  switch (format) {
    case kit::Format::kJpeg:
      return "image/jpeg";
    case kit::Format::kPng:
      return "image/png";
    default:
      return nullptr;
  }
}

// The namespace of the books' name-based identifiers.
constexpr uint8_t kIdentifierSpace[16] = {0xd1, 0x96, 0xc5, 0xd3, 0x98, 0x61, 0x41, 0xd0,
                                          0xb1, 0x4f, 0xb6, 0x9a, 0xa6, 0x96, 0x43, 0x15};

// A name-based (version 5, SHA-1) UUID of the title and the page files'
// bytes in order.
std::string ContentUuid(const std::string& title, const std::vector<std::string>& files) {
  sha1_ctx hash;
  sha1_init(&hash);
  // The namespace bytes go first, as a name-based UUID requires.
  sha1_update(&hash, sizeof kIdentifierSpace, kIdentifierSpace);
  // size()+1 hashes the terminating NUL, which separates the title from the first file's bytes:
  // title "ab" followed by a file starting "c" does not hash like title "abc".
  sha1_update(&hash, title.size() + 1, reinterpret_cast<const uint8_t*>(title.c_str()));
  std::vector<char> buffer(1 << 16);
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    // The last, partial read fails the stream yet still leaves gcount bytes to hash; a file that
    // cannot be opened adds nothing.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
      sha1_update(&hash, static_cast<size_t>(in.gcount()),
                  reinterpret_cast<const uint8_t*>(buffer.data()));
  }
  uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&hash, sizeof digest, digest);
  // The high nibble of byte 6 becomes 5, the name-based SHA-1 version.
  digest[6] = static_cast<uint8_t>((digest[6] & 0x0F) | 0x50);
  // The top two bits of byte 8 become 10, the RFC 4122 variant.
  digest[8] = static_cast<uint8_t>((digest[8] & 0x3F) | 0x80);
  // 32 hex digits, 4 hyphens and the NUL.
  char text[37];
  std::snprintf(
      text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
      digest[0], digest[1], digest[2], digest[3], digest[4], digest[5], digest[6], digest[7],
      digest[8], digest[9], digest[10], digest[11], digest[12], digest[13], digest[14], digest[15]);
  return text;
}

// UTC with second precision, the form dcterms:modified takes.
std::string Iso8601(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Points reading systems to the package document at OEBPS/content.opf.
constexpr const char* kContainer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "  <rootfiles>\n"
    "    <rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
    "  </rootfiles>\n"
    "</container>\n";

// The start of an XHTML document of the book, up to and including <head>'s
// title.
std::string XhtmlHead(const std::string& language, const std::string& title) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
         "xml:lang=\"" +
         language + "\" lang=\"" + language + "\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>" +
         XmlEscaped(title) + "</title>\n";
}

// One page in the book: its document, its picture and their names.
struct BookPage {
  std::string number;   // "001"
  std::string picture;  // the file to store
  std::string image;    // its name in the book, "images/001.jpg"
  const char* media_type;
  int32_t width, height;
};

// The viewport and the img both take the slice's pixel size, so each fixed-layout page is exactly
// one picture; page 3 of "Title" is titled "Title - 3".
std::string PageDocument(const BookPage& page, const PackInfo& info, size_t index) {
  const std::string w = std::to_string(page.width), h = std::to_string(page.height);
  return XhtmlHead(info.language, info.title + " - " + std::to_string(index + 1)) +
         "<meta name=\"viewport\" content=\"width=" + w + ", height=" + h +
         "\"/>\n<style>html, body { margin: 0; padding: 0; } img { display: block; }</style>\n"
         "</head>\n<body>\n<img src=\"" +
         page.image + "\" width=\"" + w + "\" height=\"" + h + "\" alt=\"" +
         std::to_string(index + 1) + "\"/>\n</body>\n</html>\n";
}

// Both lists carry the same entries: the visible table of contents and a hidden page list,
// numbered from 1.
std::string Navigation(const std::vector<BookPage>& pages, const PackInfo& info) {
  std::string nav = XhtmlHead(info.language, info.title) +
                    "</head>\n<body>\n<nav epub:type=\"toc\" id=\"toc\">\n<h1>" +
                    XmlEscaped(info.title) + "</h1>\n<ol>\n";
  for (size_t i = 0; i < pages.size(); ++i)
    nav += "<li><a href=\"" + pages[i].number + ".xhtml\">" + std::to_string(i + 1) + "</a></li>\n";
  nav += "</ol>\n</nav>\n<nav epub:type=\"page-list\" id=\"pages\" hidden=\"\">\n<ol>\n";
  for (size_t i = 0; i < pages.size(); ++i)
    nav += "<li><a href=\"" + pages[i].number + ".xhtml\">" + std::to_string(i + 1) + "</a></li>\n";
  return nav + "</ol>\n</nav>\n</body>\n</html>\n";
}

std::string PackageDocument(const std::vector<BookPage>& pages, const PackInfo& info,
                            const std::string& uuid, std::time_t modified) {
  std::string opf =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
      "unique-identifier=\"book-id\" xml:lang=\"" +
      info.language +
      "\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
      "<dc:identifier id=\"book-id\">urn:uuid:" +
      uuid + "</dc:identifier>\n<dc:title>" + XmlEscaped(info.title) +
      "</dc:title>\n<dc:language>" + info.language +
      "</dc:language>\n<meta property=\"dcterms:modified\">" + Iso8601(modified) +
      "</meta>\n<meta property=\"rendition:layout\">pre-paginated</meta>\n"
      "<meta property=\"rendition:spread\">none</meta>\n</metadata>\n<manifest>\n"
      "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
      "properties=\"nav\"/>\n";
  for (size_t i = 0; i < pages.size(); ++i) {
    const BookPage& page = pages[i];
    // The "p" and "i" prefixes keep a page document's id apart from its picture's id with the same
    // number.
    opf += "<item id=\"p" + page.number + "\" href=\"" + page.number +
           ".xhtml\" media-type=\"application/xhtml+xml\"/>\n<item id=\"i" + page.number +
           "\" href=\"" + page.image + "\" media-type=\"" + page.media_type + "\"" +
           (i == 0 ? " properties=\"cover-image\"" : "") + "/>\n";
  }
  opf += "</manifest>\n<spine>\n";
  // The spine lists only the page documents, in slice order; the pictures are reached through
  // them.
  for (const BookPage& page : pages) opf += "<itemref idref=\"p" + page.number + "\"/>\n";
  return opf + "</spine>\n</package>\n";
}

}  // namespace

Status WriteEpub(const std::vector<PackPage>& pages, const PackInfo& info,
                 const std::string& path) {
  // Made only when the first page of a format other than JPEG or PNG turns up, and deleted with
  // its copies when WriteEpub returns.
  std::unique_ptr<intake::TempDir> scratch;  // PNG copies of the other formats
  std::vector<BookPage> book;
  std::vector<std::string> pictures;
  for (size_t i = 0; i < pages.size(); ++i) {
    const PackPage& page = pages[i];
    // picture starts as the slice file itself; image is filled in below, once the stored extension
    // is known.
    BookPage entry{PageNumber(i + 1, pages.size()), page.path,  "",
                   CoreMediaType(page.format),      page.width, page.height};
    std::string extension = PageExtension(page);
    if (!entry.media_type) {
      if (!scratch) scratch = std::make_unique<intake::TempDir>("tamberlo-epub-");
      if (!scratch->ok()) return {StatusCode::kFailed, "no temporary folder"};
      // The copy is named by page number, so copies of different pages cannot collide in the
      // folder.
      entry.picture = scratch->File(entry.number + ".png");
      kit::KitImage image;
      Status loaded = kit::LoadImage(page.path, image);
      // Any failing page ends the whole pack, with the page's path before the reason.
      if (!loaded.ok()) return {loaded.code(), page.path + ": " + loaded.reason()};
      if (!kit::WriteImage(kit::Format::kPng, image, entry.picture.c_str(), {}).ok())
        return {StatusCode::kWriteFailed, entry.picture + ": the PNG copy could not be written"};
      entry.media_type = "image/png";
      extension = "png";
    }
    // Core formats keep their own extension; converted pages take "png".
    entry.image = "images/" + entry.number + "." + extension;
    // The identifier hashes the files actually stored, PNG copies included, so the same slices
    // give the same UUID.
    pictures.push_back(entry.picture);
    book.push_back(std::move(entry));
  }
  // The newest page's time is used as both the zip time and dcterms:modified, so unchanged slices
  // give the same timestamps.
  const std::time_t modified = NewestPageTime(pages);
  ZipWriter zip(path, modified);
  // The mimetype entry first and stored, so that the file's start names it.
  zip.AddText("mimetype", "application/epub+zip", false);
  zip.AddText("META-INF/container.xml", kContainer, true);
  zip.AddText("OEBPS/content.opf",
              PackageDocument(book, info, ContentUuid(info.title, pictures), modified), true);
  zip.AddText("OEBPS/nav.xhtml", Navigation(book, info), true);
  for (size_t i = 0; i < book.size(); ++i) {
    zip.AddText("OEBPS/" + book[i].number + ".xhtml", PageDocument(book[i], info, i), true);
    // Pictures are stored without deflating, since JPEG and PNG are compressed already.
    zip.AddFile("OEBPS/" + book[i].image, book[i].picture, false);
  }
  return zip.Close();
}

}  // namespace tamberlo::pack
