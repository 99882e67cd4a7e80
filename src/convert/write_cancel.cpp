// The writers' stop question, per writing thread (see WriteCancel in
// writers.h).
#include <functional>
#include <utility>

#include "convert/writers.h"

namespace tamberlo::kit {

namespace {
thread_local const std::function<bool()>* current = nullptr;
}  // namespace

WriteCancel::WriteCancel(std::function<bool()> cancelled)
    : cancelled_(std::move(cancelled)), outer_(current) {
  current = &cancelled_;
}

WriteCancel::~WriteCancel() { current = outer_; }

bool WriteCancelled() { return current != nullptr && (*current)(); }

}  // namespace tamberlo::kit
