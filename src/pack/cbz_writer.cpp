// CBZ packs: the slices in a zip under their page numbers, with a
// ComicInfo.xml that readers take the page count and page sizes from.
#include <sys/stat.h>

#include "pack/pack_pages.h"
#include "pack/pack_writers.h"
#include "pack/zip_writer.h"

namespace tamberlo::pack {
namespace {

// The ComicInfo document: the title, the page count and one Page element per
// slice, Image counting from 0 as the format's schema does.
std::string ComicInfo(const std::vector<PackPage>& pages, const PackInfo& info) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<ComicInfo xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
  if (!info.title.empty()) xml += "  <Title>" + XmlEscaped(info.title) + "</Title>\n";
  xml += "  <PageCount>" + std::to_string(pages.size()) + "</PageCount>\n  <Pages>\n";
  for (size_t i = 0; i < pages.size(); ++i) {
    struct stat st;
    const std::string size =
        stat(pages[i].path.c_str(), &st) == 0
            ? " ImageSize=\"" + std::to_string(static_cast<long long>(st.st_size)) + "\""
            : "";
    xml += "    <Page Image=\"" + std::to_string(i) + "\" ImageWidth=\"" +
           std::to_string(pages[i].width) + "\" ImageHeight=\"" + std::to_string(pages[i].height) +
           "\"" + size + " />\n";
  }
  xml += "  </Pages>\n</ComicInfo>\n";
  return xml;
}

// Formats whose files are compressed already are stored; deflating them
// again costs time and gains nothing.
bool Compressed(kit::Format format) {
  return format == kit::Format::kJpeg || format == kit::Format::kPng ||
         format == kit::Format::kWebp;
}

}  // namespace

Status WriteCbz(const std::vector<PackPage>& pages, const PackInfo& info, const std::string& path) {
  ZipWriter zip(path, NewestPageTime(pages));
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::string name = PageNumber(i + 1, pages.size()) + "." + PageExtension(pages[i]);
    zip.AddFile(name, pages[i].path, !Compressed(pages[i].format));
  }
  zip.AddText("ComicInfo.xml", ComicInfo(pages, info), true);
  return zip.Close();
}

}  // namespace tamberlo::pack
