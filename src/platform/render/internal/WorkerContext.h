#pragma once
// Renderer-internal: a GL ES context for a worker thread, on a hidden 1x1 window made like the one
// current on this thread (same pixel formats and sample count), and not shared with its context.
// A software driver's shader variants depend on the formats and samples of what they draw into,
// not on its size, so what the worker's draws compile is what the shown window's draws would.
// Open and the destructor on the thread that owns the windows; Bind and Unbind on the worker.
#include <memory>
#include <string>

namespace qb {

class WorkerContext {
 public:
  // Null, with what failed in `why`, when no window's context is current here, or no hidden window
  // or second context can be made. The context is made here, and left current on none.
  static std::unique_ptr<WorkerContext> Open(std::string& why);
  ~WorkerContext();
  WorkerContext(const WorkerContext&) = delete;
  WorkerContext& operator=(const WorkerContext&) = delete;

  // On the worker: makes the context current there. False, with what failed in `why`, when it
  // cannot be, or its formats turn out other than the shown window's.
  bool Bind(std::string& why);
  // On the worker, before it ends: the context no longer current there.
  void Unbind();

  struct Impl;

 private:
  explicit WorkerContext(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace qb
