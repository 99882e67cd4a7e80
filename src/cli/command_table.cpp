// The rows of the command table (see command_table.h).
#include "cli/command_table.h"

#include "cli/commands.h"
#include "cli/slice_options.h"

namespace tamberlo::cli {

namespace {

// Adapts the slice option table to the function-pointer shape of the options column of CommandRow.
std::vector<OptionDoc> SliceDocs() { return DocsOf(SliceOptionTable()); }

const CommandRow kCommands[] = {
    {"slice", "FILE... [options]", "cut images into row and column slices", SliceDocs, RunSlice},
    {"convert", "SRC DST --to FORMAT", "convert one image file", ConvertOptionDocs, RunConvert},
    {"join", "MANIFEST --out FILE", "rebuild a source from its slices", JoinOptionDocs, RunJoin},
};

// An embedded \n in a help text starts a continuation line. The 0 where help and version have 'h'
// and 'V' gives those two options no one-letter form.
constexpr OptionDoc kGlobal[] = {
    {"help", 'h', OptionValue::kNone, nullptr, ValueKind::kNone, nullptr, "show this help"},
    {"version", 'V', OptionValue::kNone, nullptr, ValueKind::kNone, nullptr, "show the version"},
    {"list-formats", 0, OptionValue::kNone, nullptr, ValueKind::kNone, nullptr,
     "list the output format names, one a line"},
    {"list-presets", 0, OptionValue::kNone, nullptr, ValueKind::kNone, nullptr,
     "list the presets of 'slice --preset', one a line with what\nit does"},
};

}  // namespace

// Both spans view static arrays, so they stay valid for the whole run.
std::span<const CommandRow> CommandTable() { return kCommands; }

std::span<const OptionDoc> GlobalOptions() { return kGlobal; }

}  // namespace tamberlo::cli
