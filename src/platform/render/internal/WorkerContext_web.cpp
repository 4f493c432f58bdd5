#include "platform/render/internal/WorkerContext.h"

// The browser's GL has one context for the page and no threads to draw from: there is none.
namespace qb {

struct WorkerContext::Impl {};

WorkerContext::WorkerContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WorkerContext::~WorkerContext() = default;

std::unique_ptr<WorkerContext> WorkerContext::Open(std::string& why) {
  why = "no threads in this build";
  return nullptr;
}

bool WorkerContext::Bind(std::string& why) {
  why = "no threads in this build";
  return false;
}

void WorkerContext::Unbind() {}

}  // namespace qb
