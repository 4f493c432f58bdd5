/*
 * Runs the life of game objects and components: their callbacks, routines, delayed calls and
 * destruction. Attached components enter walks sorted by serial, which the stage runs scan by
 * activity bits. Awake and OnEnable follow from attachment, the end of a build, activation or
 * enabling, while Start goes through a queue. Destruction first runs callbacks and releases the
 * life tokens, so that Refs read as empty, and later Bury unlists and frees the dead. Callbacks
 * may change the world at many points, so loops go by index or over Refs, and routines and invokes
 * are only marked until Compact removes them.
 */
#include "platform/engine/World.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefetch.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace qb {
namespace {
// Scaled time is a sum of float frame times, so 25 frames of 0.02 s fall short of 0.5 s by a
// few nanoseconds. A timed wait counts as over within this slack, far below any frame's length.
constexpr double kTimeSlack = 1e-4;

bool Due(double now, double due) { return now + kTimeSlack >= due; }
}  // namespace

struct World::RoutineEntry {
  RoutineId id = 0;
  Ref<Component> host;
  // Only compared, never followed: it still identifies the entry's host after `host` has gone
  // empty.
  const Component* hostRaw = nullptr;
  std::string name;
  Routine top;
  // The coroutine's promise holds a pointer to this, so an entry must not move in memory; that is
  // why the list owns entries through unique_ptr.
  RoutineState state;
  bool stopped = false;
  bool finished = false;
};

struct World::InvokeEntry {
  Ref<Component> host;
  const Component* hostRaw = nullptr;
  std::string method;
  // Points into the registration table, whose map nodes keep their address as more methods are
  // registered.
  const invoke_detail::Thunk* thunk = nullptr;
  double due = 0;
  // Seconds between calls; zero or less means a single call.
  double repeat = -1;
  bool cancelled = false;
};

struct World::TimedDestroy {
  Ref<GameObject> object;
  double due = 0;
};

World::World() = default;

World::~World() { DestroyAll(); }

World& World::Current() { return Engine::Current().world(); }

World* World::CurrentOrNull() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &e->world() : nullptr;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  auto* go = new GameObject(std::move(name));
  // Objects and components draw from one rising counter, so appending keeps every list sorted by
  // serial and lets it be searched by halves.
  go->serial_ = nextSerial_++;
  objects_.push_back(go);
  objectSerials_.push_back(go->serial_);
  objectActive_.push_back(go->activeInHierarchy() ? 1 : 0);
  if (buildDepth_ > 0) {
    // Inside a build the object stays unawakened, so components attached to it get no callbacks
    // until the outermost EndBuild.
    built_.push_back(go);
  } else {
    go->awakened_ = true;
  }
  // Parented only once listed, so that a change of activity finds its entry. The false keeps the
  // local values as they are instead of recomputing them from the world pose.
  if (parent) go->transform_.SetParent(parent, false);
  return go;
}

void World::Walk::SetBit(std::size_t i, bool on) {
  // Index 70 lives in word 1, bit 6.
  const std::uint64_t bit = std::uint64_t{1} << (i & 63);
  if (on) {
    active[i >> 6] |= bit;
  } else {
    active[i >> 6] &= ~bit;
  }
}

std::size_t World::Walk::NextActive(std::size_t i, std::size_t end) const {
  while (i < end) {
    const std::size_t word = i >> 6;
    // Masks off the bits below i: from index 70, word 1 loses its bits 0 to 5. If nothing is left,
    // the search goes on at index 128.
    const std::uint64_t bits = active[word] & (~std::uint64_t{0} << (i & 63));
    // The last word can hold bits of items added after the caller fixed `end`, hence the min.
    if (bits) return std::min(end, (word << 6) + static_cast<std::size_t>(std::countr_zero(bits)));
    i = (word + 1) << 6;
  }
  return end;
}

void World::Walk::Add(Component* c, std::uint64_t serial, bool objectActive) {
  // SetActive and Remove search by halves, so serials must arrive in rising order.
  assert(serials.empty() || serials.back() < serial);
  const std::size_t i = items.size();
  items.push_back(c);
  serials.push_back(serial);
  if ((i >> 6) >= active.size()) active.push_back(0);
  SetBit(i, objectActive);
}

void World::Walk::SetActive(std::uint64_t serial, bool objectActive) {
  auto it = std::lower_bound(serials.begin(), serials.end(), serial);
  if (it == serials.end() || *it != serial) return;
  const std::size_t i = static_cast<std::size_t>(it - serials.begin());
  // A hole never gets its bit back, whatever its object does.
  SetBit(i, objectActive && items[i]);
}

void World::Walk::Remove(std::uint64_t serial) {
  auto it = std::lower_bound(serials.begin(), serials.end(), serial);
  if (it == serials.end() || *it != serial) return;
  const std::size_t i = static_cast<std::size_t>(it - serials.begin());
  // Removing the same serial twice must not count the hole twice, as `holes` decides when to
  // squeeze.
  if (!items[i]) return;
  items[i] = nullptr;
  SetBit(i, false);
  ++holes;
}

void World::Walk::Squeeze(bool always) {
  // Unless forced, waits until a quarter of the slots are holes: with 100 items, 24 holes are left
  // alone and 25 are squeezed out. This spreads the cost of moving everything over many removals.
  if (holes == 0 || (!always && holes * 4 < items.size())) return;
  std::size_t out = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    // Read before SetBit below, which may write this very bit when out equals i.
    const bool on = (active[i >> 6] >> (i & 63)) & 1;
    items[out] = items[i];
    serials[out] = serials[i];
    SetBit(out, on);  // out <= i: the bit is not read again
    ++out;
  }
  items.resize(out);
  serials.resize(out);
  active.resize((out + 63) / 64);
  if (out & 63) active.back() &= (std::uint64_t{1} << (out & 63)) - 1;  // no stale bits past the end
  holes = 0;
}

template <typename Fn>
void World::ForStageWalks(std::uint8_t stages, Fn&& fn) {
  // `stages` is a bit mask, so one component can sit in several walks. all_ is not among them;
  // callers treat it separately.
  if (stages & kStageFixedUpdate) fn(fixedUpdaters_);
  if (stages & kStageUpdate) fn(updaters_);
  if (stages & kStageLateUpdate) fn(lateUpdaters_);
}

std::size_t World::StageWalkSize(ComponentStage stage) const {
  switch (stage) {
    case kStageFixedUpdate:
      return fixedUpdaters_.size();
    case kStageUpdate:
      return updaters_.size();
    case kStageLateUpdate:
      return lateUpdaters_.size();
    default:
      return 0;
  }
}

void World::BeginBuild() { ++buildDepth_; }

void World::EndBuild() {
  assert(buildDepth_ > 0);
  if (--buildDepth_ > 0) return;
  std::vector<GameObject*> built;
  // Taken out before any callback, since an Awake may run a build of its own and fill built_
  // again.
  built.swap(built_);
  std::vector<Ref<GameObject>> refs(built.begin(), built.end());
  for (auto& ref : refs) {
    GameObject* go = ref.get();
    if (!go || go->pendingDestroy_) continue;
    // Set even on inactive objects, because ActivationChanged skips those without it and they
    // would never wake later. Objects get it one at a time, in creation order.
    go->awakened_ = true;
    if (go->activeInHierarchy()) DeliverAwake(go);
  }
}

void World::DeliverAwake(GameObject* go) {
  // Index loop: an Awake may add components to this same object.
  for (std::size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->destroying_) continue;
    // An Awake or OnEnable may switch the object off; the remaining components then wait for its
    // next activation.
    if (!go->activeInHierarchy()) return;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    // enabledCalled_ pairs the callbacks: OnEnable runs only while it is false, OnDisable only
    // while it is true.
    if (c->enabled_ && !c->enabledCalled_ && go->activeInHierarchy()) {
      c->enabledCalled_ = true;
      c->OnEnable();
    }
    // A component can be queued more than once, for example when switched off and on before its
    // Start; RunStarts drops the repeats by started_.
    if (!c->started_) pendingStart_.emplace_back(c);
  }
}

void World::OnAttached(Component* c) {
  c->serial_ = nextSerial_++;
  const bool active = c->gameObject_->activeInHierarchy();
  // Listed even when inactive, with the bit off, so that a later activation only has to flip the
  // bit and the serial order is kept.
  all_.Add(c, c->serial_, active);
  ForStageWalks(c->stages_, [&](Walk& w) { w.Add(c, c->serial_, active); });
  GameObject* go = c->gameObject_;
  // Nothing is lost by returning: EndBuild or ActivationChanged delivers Awake when the object's
  // turn comes.
  if (!go->awakened_ || !go->activeInHierarchy()) return;
  c->awoken_ = true;
  c->Awake();
  if (c->enabled_ && !c->enabledCalled_ && go->activeInHierarchy() && !c->destroying_) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
  pendingStart_.emplace_back(c);
}

void World::ActivationChanged(GameObject* root, bool nowActive) {
  // An object with nothing on it and nothing under it has no one to tell: the common case of one
  // just made under a switched-off parent (every object of a piece laid switched off).
  if (root->components_.empty() && root->transform_.children().empty()) return;
  // Gather first: callbacks may reshape the tree.
  std::vector<Ref<GameObject>> affected;
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    if (go != root && !go->activeSelf_) continue;  // its subtree did not change
    affected.emplace_back(go);
    const auto& ch = go->transform_.children();
    // Pushed in reverse so that they pop in sibling order, each parent ahead of its children.
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  for (auto& ref : affected) {
    GameObject* go = ref.get();
    if (!go || go->pendingDestroy_ || !go->awakened_) continue;
    if (nowActive) {
      // Asked again because an earlier callback may have switched it off in the meantime.
      if (go->activeInHierarchy()) DeliverAwake(go);
    } else {
      for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->enabledCalled_) {
          c->enabledCalled_ = false;
          c->OnDisable();
        }
        // Deactivation ends routines for good, also those of disabled components; activating again
        // does not restart them. Disabling a component alone, in EnabledChanged, leaves them
        // running.
        StopRoutines(c);
      }
    }
  }
}

// Only brings the activity bits of the object's components up to date; the callbacks belong to
// ActivationChanged.
void World::ActivityChanged(GameObject* go) {
  const bool active = go->activeInHierarchy();
  for (const auto& owned : go->components_) {
    const Component* c = owned.get();
    if (c->serial_ == 0) continue;  // not attached yet
    all_.SetActive(c->serial_, active);
    ForStageWalks(c->stages_, [&](Walk& w) { w.SetActive(c->serial_, active); });
  }
}

void World::ObjectActivityChanged(GameObject* go) {
  const std::uint8_t flag = go->activeInHierarchy() ? 1 : 0;
  // Most often the object just made, put under a switched-off parent: the last one listed.
  if (!objectSerials_.empty() && objectSerials_.back() == go->serial_) {
    objectActive_.back() = flag;
    return;
  }
  // Serials rise along the list, so the object's slot is found by halving; the same index serves
  // objects_ and objectActive_.
  auto it = std::lower_bound(objectSerials_.begin(), objectSerials_.end(), go->serial_);
  if (it == objectSerials_.end() || *it != go->serial_) return;  // not listed yet (being made)
  objectActive_[static_cast<std::size_t>(it - objectSerials_.begin())] = flag;
}

void World::EnabledChanged(Component* c, bool nowEnabled) {
  GameObject* go = c->gameObject_;
  // Nothing to call yet on a sleeping object: DeliverAwake reads enabled_ once it wakes.
  if (!go->awakened_ || !go->activeInHierarchy() || c->destroying_) return;
  if (nowEnabled && !c->enabledCalled_) {
    // Reached when one component's Awake enables a later one on the same object before its turn.
    // Awake still comes before OnEnable, and the flags keep DeliverAwake from repeating either.
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    c->enabledCalled_ = true;
    c->OnEnable();
    if (!c->started_) pendingStart_.emplace_back(c);
  } else if (!nowEnabled && c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

void World::RunStarts() {
  // Repeats until the queue is empty, so components added by a Start get their own Start in the
  // same call.
  while (!pendingStart_.empty()) {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingStart_);
    for (auto& ref : batch) {
      Component* c = ref.get();
      if (!c || c->started_ || c->destroying_) continue;
      // Inactive or disabled ones wait: their activation or enabling queues them again.
      if (!c->isActiveAndEnabled()) continue;
      // Set before the call, so being queued again from within Start cannot run it twice.
      c->started_ = true;
      c->Start();
    }
  }
}

template <void (Component::*Stage)()>
void World::RunStage(Walk& walk) {
  // By index over the size at the start: components added during the walk join at the next stage.
  // The bits are read afresh at every step, so what a call switches on or off further along is
  // seen as it was before they were kept as bits.
  const std::size_t n = walk.items.size();
  for (std::size_t i = walk.NextActive(0, n); i < n; i = walk.NextActive(i + 1, n)) {
    // Fetched in two steps: the component first, then, half the distance later, its object, since
    // that pointer can only be read cheaply once the component has arrived.
    if (i + kPrefetchAhead < n) Prefetch(walk.items[i + kPrefetchAhead]);
    if (i + kPrefetchAhead / 2 < n) {
      if (const Component* next = walk.items[i + kPrefetchAhead / 2]) Prefetch(next->gameObject_, sizeof(GameObject));
    }
    Component* c = walk.items[i];
    // The bit speaks only for the object's activity, so started, enabled and destroying are
    // checked here. Slots may be null, as Remove leaves holes.
    if (c && c->started_ && c->enabled_ && !c->destroying_ && c->gameObject_->activeInHierarchy()) (c->*Stage)();
  }
}

std::size_t World::NextActiveObject(std::size_t i) const {
  const std::size_t n = objectActive_.size();
  const std::uint8_t* active = objectActive_.data();
  // Tests eight flags at once. On little-endian machines the lowest byte is the first flag: if
  // only flag i + 3 is set, the word has 24 trailing zeros and 24 / 8 gives 3. The byte loop below
  // does the tail, and everything on other machines; with no active object the result is the
  // list's size.
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, active + i, sizeof word);
      if (word != 0) return i + static_cast<std::size_t>(std::countr_zero(word) / 8);
    }
  }
  while (i < n && active[i] == 0) ++i;
  return i;
}

void World::RunFixedUpdate() { RunStage<&Component::FixedUpdate>(fixedUpdaters_); }
void World::RunUpdate() { RunStage<&Component::Update>(updaters_); }
void World::RunLateUpdate() { RunStage<&Component::LateUpdate>(lateUpdaters_); }

void World::BroadcastFocus(bool focused) {
  // Goes through all_, so components without any stage and those not yet started hear of it too.
  // The size is fixed up front, leaving out components added by a callback.
  std::size_t n = all_.items.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = all_.items[i];
    if (c && c->isActiveAndEnabled()) c->OnApplicationFocus(focused);
  }
}

// --- routines ---

RoutineId World::StartRoutine(Component* host, std::string_view name, Routine routine) {
  // 0 is the id for "nothing started".
  if (!routine.valid() || !host) return 0;
  if (!host->gameObject()->activeInHierarchy() || host->destroying_) {
    Log::Errorf("routine '{}' not started: object '{}' is inactive", name, host->gameObject()->name);
    return 0;
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId_++;
  entry->host = host;
  entry->hostRaw = host;
  entry->name = std::string(name);
  entry->top = std::move(routine);
  entry->top.handle().promise().state = &entry->state;
  entry->state.current = entry->top.handle();
  RoutineEntry* e = entry.get();
  RoutineId id = e->id;
  // Listed before its first run, so a routine that stops or queries its host's routines finds
  // itself.
  routines_.push_back(std::move(entry));
  // Runs at once up to the first wait, before the caller has the id. The raw pointer is used
  // because `entry` has been moved from and the list may grow meanwhile.
  ResumeEntry(*e);
  return id;
}

void World::ResumeEntry(RoutineEntry& e) {
  // The old wait is cleared before resuming, never after, since the resumed code records its next
  // wait in the same state.
  e.state.wait = WaitKind::None;
  e.state.until = nullptr;
  std::coroutine_handle<> h = e.state.current;
  if (h && !h.done()) h.resume();
  // `e` stays valid: entries are heap objects removed only by Compact.
  if (e.top.done()) {
    e.finished = true;
    needsCompact_ = true;
  }
}

double World::NextTimedWait() const {
  // Covers scaled-time waits and delayed calls only; real-time waits and timed destroys do not
  // count. Infinity means there are none.
  double next = std::numeric_limits<double>::infinity();
  for (const auto& e : routines_)
    if (!e->stopped && !e->finished && e->host && e->state.wait == WaitKind::Seconds)
      next = std::min(next, e->state.resumeAt);
  for (const InvokeEntry& e : invokes_)
    if (!e.cancelled && e.host) next = std::min(next, e.due);
  return next;
}

void World::RunRoutines() {
  double now = Time::time();
  double real = Time::realtimeSinceStartup();
  std::uint64_t frame = Time::frameCount();
  // Routines started during the pass have already run to their first wait, so they are first
  // checked in the next pass.
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.stopped || e.finished) continue;
    if (!e.host) {
      e.stopped = true;
      needsCompact_ = true;
      continue;
    }
    bool ready = false;
    switch (e.state.wait) {
      case WaitKind::Seconds:
        ready = Due(now, e.state.resumeAt);
        break;
      // Real time is read from the clock, not summed from frames: no slack, or the wait ends early.
      case WaitKind::RealSeconds:
        ready = real >= e.state.resumeAt;
        break;
      case WaitKind::Frame:
        // Strictly greater: with resumeAfterFrame 10, it resumes in frame 11 at the earliest.
        ready = frame > e.state.resumeAfterFrame;
        break;
      case WaitKind::Until:
        ready = e.state.until && e.state.until();
        break;
      case WaitKind::EndOfFrame:
      case WaitKind::None:
        break;
    }
    if (ready) ResumeEntry(*routines_[i]);
  }
}

void World::RunEndOfFrame() {
  // Each entry is visited once, so a routine that waits for the end of frame again is held until
  // the next call.
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.stopped || e.finished || e.state.wait != WaitKind::EndOfFrame) continue;
    if (!e.host) {
      e.stopped = true;
      needsCompact_ = true;
      continue;
    }
    ResumeEntry(e);
  }
}

// Only marks the entries: a routine stopping its own host's routines runs on to its next wait and
// is then not resumed.
void World::StopRoutines(Component* host) {
  for (auto& e : routines_)
    if (e->hostRaw == host && !e->finished) {
      e->stopped = true;
      needsCompact_ = true;
    }
}

void World::StopRoutines(Component* host, std::string_view name) {
  for (auto& e : routines_)
    if (e->hostRaw == host && e->name == name && !e->finished) {
      e->stopped = true;
      needsCompact_ = true;
    }
}

void World::StopRoutine(Component* host, RoutineId id) {
  // The host must match as well as the id, so a component cannot stop another's routine.
  for (auto& e : routines_)
    if (e->hostRaw == host && e->id == id) {
      e->stopped = true;
      needsCompact_ = true;
    }
}

bool World::RoutineRunning(const Component* host, RoutineId id) const {
  for (auto& e : routines_)
    if (e->hostRaw == host && e->id == id) return !e->stopped && !e->finished && e->host;
  return false;
}

std::size_t World::RoutineCount() const {
  std::size_t n = 0;
  for (auto& e : routines_)
    if (!e->stopped && !e->finished) ++n;
  return n;
}

// --- delayed calls ---

namespace invoke_detail {
namespace {
std::unordered_map<std::type_index, std::unordered_map<std::string, Thunk>>& Table() {
  // Built on first use, so registration works from static initializers in any order, and never
  // destroyed, so thunk pointers last as long as the process.
  static auto* table = new std::unordered_map<std::type_index, std::unordered_map<std::string, Thunk>>();
  return *table;
}
}  // namespace
void Register(std::type_index type, std::string name, Thunk thunk) {
  Table()[type][std::move(name)] = std::move(thunk);
}
const Thunk* Find(std::type_index type, std::string_view name) {
  auto& t = Table();
  auto it = t.find(type);
  if (it == t.end()) return nullptr;
  auto m = it->second.find(std::string(name));
  return m == it->second.end() ? nullptr : &m->second;
}
}  // namespace invoke_detail

void World::AddInvoke(Component* host, std::string_view method, double delay, double repeat) {
  // The lookup uses the host's exact dynamic class: a method registered only for a base class is
  // not found for a derived one.
  const invoke_detail::Thunk* thunk = invoke_detail::Find(typeid(*host), method);
  if (!thunk) {
    Log::Errorf("Invoke: '{}' is not a method registered for the class of a component on '{}'", method,
                host->gameObject()->name);
    assert(false && "Invoke of a method name the class did not register");
    return;
  }
  InvokeEntry e;
  e.host = host;
  e.hostRaw = host;
  e.method = std::string(method);
  e.thunk = thunk;
  // A negative delay counts as zero; even then the call waits for RunDelayedCalls.
  e.due = Time::time() + std::max(0.0, delay);
  e.repeat = repeat;
  invokes_.push_back(std::move(e));
}

void World::CancelInvokes(Component* host, std::string_view method) {
  // An empty name matches all of the host's calls. They are marked, not erased, because this may
  // be called from inside RunDelayedCalls.
  for (auto& e : invokes_)
    if (e.hostRaw == host && (method.empty() || e.method == method)) e.cancelled = true;
  needsCompact_ = true;
}

bool World::HasInvoke(const Component* host, std::string_view method) const {
  for (auto& e : invokes_)
    if (!e.cancelled && e.hostRaw == host && e.host && (method.empty() || e.method == method)) return true;
  return false;
}

void World::RunDelayedCalls() {
  double now = Time::time();
  std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled) continue;
    Component* host = invokes_[i].host.get();
    if (!host) {
      invokes_[i].cancelled = true;
      needsCompact_ = true;
      continue;
    }
    if (!Due(now, invokes_[i].due)) continue;
    const invoke_detail::Thunk* thunk = invokes_[i].thunk;
    if (invokes_[i].repeat > 0) {
      // Counted from the due time, not from now, so the rhythm does not drift: due at 1.0 with
      // repeat 0.5 and run at 1.02, the next is due at 1.5. After a long frame, missed calls are
      // made up one per pass.
      invokes_[i].due += invokes_[i].repeat;
    } else {
      // Marked before the call, so HasInvoke no longer counts this entry while its method runs,
      // and a new Invoke from there makes a fresh one.
      invokes_[i].cancelled = true;
      needsCompact_ = true;
    }
    (*thunk)(host);  // may add invokes: nothing is held across this call
  }
  // Objects already destroyed another way are dropped; due ones only move to the queue and live
  // until FlushDestroys. The index stays put after an erase, as the next entry slides into its
  // place.
  for (std::size_t i = 0; i < timedDestroys_.size();) {
    if (!timedDestroys_[i].object) {
      timedDestroys_.erase(timedDestroys_.begin() + static_cast<long>(i));
    } else if (Due(now, timedDestroys_[i].due)) {
      destroyQueue_.push_back(timedDestroys_[i].object);
      timedDestroys_.erase(timedDestroys_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

// --- destruction ---

void World::QueueDestroy(GameObject* object, double delaySeconds) {
  if (object->pendingDestroy_) return;
  if (delaySeconds > 0) {
    timedDestroys_.push_back({Ref<GameObject>(object), Time::time() + delaySeconds});
  } else {
    destroyQueue_.emplace_back(object);
  }
}

void World::QueueDestroy(Component* component) { componentDestroyQueue_.emplace_back(component); }

void World::FlushDestroys() {
  // OnDisable and OnDestroy may queue more, so rounds repeat until both queues are empty. Queued
  // duplicates are harmless: the flags and Refs checked below skip them.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Ref<Component>> comps;
    comps.swap(componentDestroyQueue_);
    for (auto& ref : comps)
      if (Component* c = ref.get(); c && !c->destroying_) DestroyComponentNow(c);
    std::vector<Ref<GameObject>> objs;
    objs.swap(destroyQueue_);
    for (auto& ref : objs)
      if (GameObject* go = ref.get(); go && !go->pendingDestroy_) DestroyNow(go);
  }
  // Memory is freed only after the last round, so pointers held by the walks stay readable
  // throughout.
  Bury();
  Compact();
}

void World::DestroyNow(GameObject* root) {
  std::vector<GameObject*> tree;
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    tree.push_back(go);
    const auto& ch = go->transform_.children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  // Marked for the whole tree before any callback, so that destroying one of these objects again
  // from a callback is ignored.
  for (GameObject* go : tree) go->pendingDestroy_ = true;
  // Callbacks first, for the whole tree, while every object is still readable.
  for (GameObject* go : tree)
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
    }
  // A second pass, so every OnDisable in the tree comes before the first OnDestroy.
  for (GameObject* go : tree)
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      c->destroying_ = true;  // refuses new routines; running ones are swept by Bury
      // A component that never had Awake gets no OnDestroy either.
      if (c->awoken_) c->OnDestroy();
    }
  for (GameObject* go : tree) {
    // Released only after all callbacks, which can thus still follow Refs to one another.
    go->life_.Release();
    for (auto& c : go->components_) c->life_.Release();
  }
  // Only the root leaves its parent; the links inside the tree stay until Bury.
  root->transform_.DetachFromParent();
  // Freed by Bury, once per flush: removing each tree from the world's lists on its own
  // made destroying a whole scene quadratic in its size.
  graveyard_.insert(graveyard_.end(), tree.begin(), tree.end());
  needsCompact_ = true;
}

void World::DestroyComponentNow(Component* c) {
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  c->destroying_ = true;
  if (c->awoken_) c->OnDestroy();
  c->life_.Release();
  auto& owned = c->gameObject_->components_;
  auto it = std::find_if(owned.begin(), owned.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it != owned.end()) {
    // Ownership moves to the graveyard instead of ending here, since the walks still point at the
    // component until Bury takes it out.
    componentGraveyard_.push_back(std::move(*it));
    owned.erase(it);
  }
  needsCompact_ = true;
}

void World::Bury() {
  if (graveyard_.empty() && componentGraveyard_.empty()) return;
  // Out of the lists by serial: the dead are still readable, the living are not touched.
  auto forget = [this](Component* c) {
    all_.Remove(c->serial_);
    ForStageWalks(c->stages_, [&](Walk& w) { w.Remove(c->serial_); });
  };
  std::vector<std::uint64_t> deadObjects;
  deadObjects.reserve(graveyard_.size());
  for (GameObject* go : graveyard_) {
    deadObjects.push_back(go->serial_);
    for (auto& c : go->components_) forget(c.get());
  }
  for (auto& c : componentGraveyard_) forget(c.get());
  // With no object left, the walks are emptied whatever their share of holes.
  bool squeezeAll = objects_.size() == graveyard_.size();  // everything went (a scene load)
  for (Walk* w : {&all_, &fixedUpdaters_, &updaters_, &lateUpdaters_}) w->Squeeze(squeezeAll);
  if (!deadObjects.empty()) {
    // The graveyard is in tree order; sorted, it can be merged with the serial list in one pass.
    // With serials 3, 5, 8, 9 and 5, 8 dead, work starts at index 1, 9 moves there and the size
    // becomes 2.
    std::sort(deadObjects.begin(), deadObjects.end());
    auto first = std::lower_bound(objectSerials_.begin(), objectSerials_.end(), deadObjects.front());
    std::size_t out = static_cast<std::size_t>(first - objectSerials_.begin());
    auto dead = deadObjects.begin();
    for (std::size_t i = out; i < objects_.size(); ++i) {
      while (dead != deadObjects.end() && *dead < objectSerials_[i]) ++dead;
      if (dead != deadObjects.end() && *dead == objectSerials_[i]) continue;
      objects_[out] = objects_[i];
      objectSerials_[out] = objectSerials_[i];
      objectActive_[out] = objectActive_[i];
      ++out;
    }
    objects_.resize(out);
    objectSerials_.resize(out);
    objectActive_.resize(out);
  }
  // Hosts gone by now are detected by their empty Refs, so the Compact below also drops entries
  // nobody stopped by name.
  for (auto& e : routines_)
    if (!e->finished && !e->host) e->stopped = true;
  for (auto& e : invokes_)
    if (!e.host) e.cancelled = true;
  // Routine frames go before their hosts' memory does: a local's destructor may still read it.
  needsCompact_ = true;
  Compact();
  // Backwards, as parents precede their children in the graveyard: children are freed first, and
  // the parent's list, now pointing at freed memory, is cleared before its own delete.
  for (auto it = graveyard_.rbegin(); it != graveyard_.rend(); ++it) {
    (*it)->transform_.children_.clear();
    delete *it;
  }
  graveyard_.clear();
  componentGraveyard_.clear();
}

void World::DestroyAllExceptKept() {
  std::vector<Ref<GameObject>> roots;
  // Only a root's keep_ counts: its whole tree stays or goes with it. Roots are gathered first
  // because callbacks may add to objects_.
  for (GameObject* go : objects_)
    if (!go->transform_.parent() && !go->keep_) roots.emplace_back(go);
  for (auto& r : roots)
    if (GameObject* go = r.get(); go && !go->pendingDestroy_) DestroyNow(go);
  FlushDestroys();
}

void World::DestroyAll() {
  // Callbacks may create objects while the rest is torn down, so this repeats until none are left.
  while (!objects_.empty()) {
    std::vector<Ref<GameObject>> roots;
    for (GameObject* go : objects_)
      if (!go->transform_.parent()) roots.emplace_back(go);
    for (auto& r : roots)
      if (GameObject* go = r.get(); go && !go->pendingDestroy_) DestroyNow(go);
    // Pending requests can be dropped, as every object goes anyway.
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    Bury();
  }
  Compact();
  routines_.clear();
  invokes_.clear();
}

void World::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  // Frames of stopped routines are destroyed here, never while one of them runs.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::unique_ptr<RoutineEntry>& e) { return e->stopped || e->finished; }),
                  routines_.end());
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) { return e.cancelled; }),
                 invokes_.end());
  // Living components stay queued for RunStarts; only empty Refs are dropped.
  pendingStart_.erase(
      std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](const Ref<Component>& r) { return !r; }),
      pendingStart_.end());
}

}  // namespace qb
