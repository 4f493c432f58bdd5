#include "platform/ui/internal/TextPainter.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/log/Log.h"
#include "platform/ui/internal/FontLibrary.h"

namespace qb::ui_detail {

struct PaintJob {
  // Written by the main thread before the job is queued, read by the painter after.
  Layout layout;
  bool bold = false;
  int pixelSize = 0, outline = 0, w = 0, h = 0;

  std::mutex lock;
  std::condition_variable doneSignal;
  bool done = false;
  std::vector<uint8_t> pixels;
};

namespace {

// A wait past this means the painter is stuck; the texture paints for itself instead.
constexpr auto kLongestWait = std::chrono::seconds(10);

#ifndef __EMSCRIPTEN__

void Finish(PaintJob& job, std::vector<uint8_t> pixels) {
  {
    std::lock_guard<std::mutex> lock(job.lock);
    job.pixels = std::move(pixels);
    job.done = true;
  }
  job.doneSignal.notify_all();
}

struct Painter {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::weak_ptr<PaintJob>> queue;
  bool open = false;    // jobs are taken
  bool ending = false;  // what is queued is let go unpainted
  int fonts = 0;
  std::thread thread;

  ~Painter() { End(); }

  // Main thread. Whatever is still queued is finished empty, so no paint waits for it.
  void End() {
    {
      std::lock_guard<std::mutex> hold(lock);
      open = false;
      ending = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
  }

  void Run(const std::vector<std::string>& directories) {
    FontLibrary own(directories);
    own.Available();  // the faces opened now, not at the first job
    for (;;) {
      std::shared_ptr<PaintJob> job;
      bool abandon = false;
      {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [&] { return ending || !open || !queue.empty(); });
        if (queue.empty()) return;  // closed and all painted, or ended
        job = queue.front().lock();
        queue.pop_front();
        abandon = ending;
      }
      if (!job) continue;  // its texture went first
      if (abandon) {
        Finish(*job, {});
        continue;
      }
      TTF_Font* font = own.Font(job->bold, job->pixelSize, job->outline);
      Finish(*job, font ? Paint(font, job->layout, job->outline, job->w, job->h) : std::vector<uint8_t>());
    }
  }
};

// Never destroyed before a late exit: ended, and its thread joined, when statics go.
Painter& P() {
  static Painter painter;
  return painter;
}

#endif

}  // namespace

void StartPainter(std::vector<std::string> directories, int fonts) {
#ifndef __EMSCRIPTEN__
  Painter& p = P();
  p.End();
  std::lock_guard<std::mutex> hold(p.lock);
  p.queue.clear();
  p.open = true;
  p.ending = false;
  p.fonts = fonts;
  p.thread = std::thread([&p, directories = std::move(directories)] { p.Run(directories); });
#else
  (void)directories;
  (void)fonts;
#endif
}

void ClosePainter() {
#ifndef __EMSCRIPTEN__
  Painter& p = P();
  {
    std::lock_guard<std::mutex> hold(p.lock);
    p.open = false;
  }
  p.wake.notify_all();
#endif
}

bool PainterOpen() {
#ifndef __EMSCRIPTEN__
  Painter& p = P();
  std::lock_guard<std::mutex> hold(p.lock);
  return p.open;
#else
  return false;
#endif
}

std::shared_ptr<PaintJob> PaintOnWorker(const Layout& l, bool bold, int pixelSize, int outline, int fonts) {
#ifndef __EMSCRIPTEN__
  const int w = ComposedWidth(l, outline), h = ComposedHeight(l, outline);
  if (l.width <= 0 || w <= 0 || h <= 0) return nullptr;
  Painter& p = P();
  {
    std::lock_guard<std::mutex> hold(p.lock);
    if (!p.open || p.fonts != fonts) return nullptr;
  }
  auto job = std::make_shared<PaintJob>();
  job->layout = l;
  job->bold = bold;
  job->pixelSize = pixelSize;
  job->outline = outline;
  job->w = w;
  job->h = h;
  {
    std::lock_guard<std::mutex> hold(p.lock);
    if (!p.open) return nullptr;
    p.queue.push_back(job);
  }
  p.wake.notify_one();
  return job;
#else
  (void)l;
  (void)bold;
  (void)pixelSize;
  (void)outline;
  (void)fonts;
  return nullptr;
#endif
}

std::vector<uint8_t> TakePainted(PaintJob& job) {
  std::unique_lock<std::mutex> hold(job.lock);
  if (!job.doneSignal.wait_for(hold, kLongestWait, [&] { return job.done; })) {
    Log::Errorf("UI text: the painter did not paint \"{}\" in time; painted here",
                job.layout.lines.empty() ? std::string() : job.layout.lines[0].substr(0, 40));
    job.done = true;  // and not waited for again
    return {};
  }
  std::vector<uint8_t> given;
  given.swap(job.pixels);
  return given;
}

}  // namespace qb::ui_detail
