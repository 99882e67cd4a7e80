// The step after each source that puts its slices into a container: a pack
// (CBZ, PDF or EPUB, a page per slice) or poster pages of its one slice,
// named after the slices' base with the container's extension, beside the
// slices. What a slice request's publish options ask of a run.
#pragma once

#include <memory>
#include <string>

#include "export/slice_request.h"
#include "export/source_step.h"
#include "pack/pack.h"

namespace tamberlo::pack {

class PackStep : public exporter::SourceStep {
 public:
  explicit PackStep(const exporter::PublishRequest& publish);

  bool KeepsSlices() const override { return !publish_.pack_only; }
  // The container of the source's slices. A source some of whose slices
  // could not be written gets none: a pack with pages missing would pass
  // for a whole one.
  exporter::StepOutcome AfterSource(const exporter::WrittenSource& source) override;

  // The container's file for slices of that base in that folder.
  std::string PathFor(const std::string& folder, const std::string& base) const;

 private:
  exporter::PublishRequest publish_;
  PackKind kind_;
};

// The step the request's publish options ask for; null when they ask for
// no container.
std::unique_ptr<exporter::SourceStep> PackStepFor(const exporter::SliceRequest& request);

}  // namespace tamberlo::pack
