// Fuzzes the slice command's option parsing: the input, split at its line
// breaks, is the command line after "slice" (options and their values, the
// presets, --cuts lists and --name templates among them), read as the
// command reads it: once, and with a preset once more over the preset's
// values. Each parse answers with a request or a usage error; a request is
// then checked by Validate, and what it asks for must hold: explicit cuts
// strictly increasing from 1 and placed or refused against a height, names
// rendered from the template for any row, column and number, and a preset's
// summary line.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/slice_options.h"
#include "export/presets.h"
#include "export/row_shaper.h"
#include "export/slice_request.h"
#include "fuzz_util.h"

namespace cli = tamberlo::cli;
namespace ex = tamberlo::exporter;

namespace {

// Fills invocation as `tamberlo-cli slice` does; an empty text on success.
std::string Parse(std::vector<std::string>& args, cli::SliceInvocation& invocation) {
  std::vector<char*> argv;
  std::vector<std::string> files;
  auto parse = [&] {
    argv.clear();
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    files.clear();
    return cli::ParseOptions(static_cast<int>(args.size()), argv.data(), cli::SliceOptionTable(),
                             invocation, files);
  };
  if (std::string error = parse(); !error.empty()) return error;
  if (const ex::Preset* preset = ex::FindPreset(invocation.request.preset)) {
    invocation = cli::SliceInvocation();
    ex::ApplyPreset(*preset, invocation.request);
    if (std::string error = parse(); !error.empty()) return error;
  }
  invocation.request.files = files;
  return std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = {"slice"};
  std::string arg;
  for (size_t i = 0; i < size && args.size() < 64; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      args.push_back(arg);
      arg.clear();
    } else if (c != '\0') {
      arg += c;
    }
  }
  args.push_back(arg);
  cli::SliceInvocation invocation;
  if (const std::string error = Parse(args, invocation); !error.empty()) return 0;
  const ex::SliceRequest& request = invocation.request;
  for (size_t i = 0; i < request.cuts.size(); ++i)
    FUZZ_CHECK(request.cuts[i] >= 1 && (i == 0 || request.cuts[i] > request.cuts[i - 1]));
  for (int32_t height : {1, 100, 2147483647}) {
    const tamberlo::Status placed = ex::CheckCuts(request.cuts, height);
    FUZZ_CHECK(placed.ok() == (request.cuts.empty() || request.cuts.back() < height));
  }
  if (request.names) {
    ex::NameFields fields;
    fields.base = "page";
    fields.stem = "page.v2";
    for (int64_t v : {int64_t{0}, int64_t{1}, int64_t{-7}, int64_t{9223372036854775807}}) {
      fields.row = fields.col = fields.n = v;
      (void)request.names->Render(fields);
    }
  }
  if (!request.preset.empty()) FUZZ_CHECK(!ex::PresetSummary(request).empty());
  (void)ex::Validate(request);
  return 0;
}
