#include "app/Autopilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace quembly {

namespace {

using qb::GameObject;
using qb::Vector2;
using qb::Vector3;

// What the player knows of the game from having played it: the hole follows the finger's drag
// (1.5 world units per pixel and second of frame time) and creeps forward with a finger held
// still; it stays between 10 and 27 units ahead of the camera and within the track's width.
constexpr float kDragGain = 1.5f;
constexpr float kStillDrag = 0.1f;  // pixels: a drag this small creeps instead of steering
constexpr float kCreepSpeed = 2.6f;
// The runner rolls at 2.6 units a second; seen going much faster it has been sped up, and then
// obstacles no longer stop it.
constexpr float kSpedUp = 5.0f;
constexpr float kNearestAhead = 10.0f;
constexpr float kFarthestAhead = 27.0f;
constexpr float kHoleReach = 3.2f;    // how far across the hole can go
constexpr float kTrackEdge = 4.2f;    // beyond this an object is off the track
constexpr float kHoleRadius = 0.85f;  // the mouth, as drawn
constexpr float kRunnerRadius = 0.45f;
// Room kept between the runner's body and an obstacle before it counts as in the way.
constexpr float kLaneSlack = 0.3f;
// A person's limits (the hole then moves about 15 units a second at the finger's top speed).
using autopilot::kFingerPixelsPerSecond;
using autopilot::kFingerPixelsPerSecond2;
using autopilot::kReactionSeconds;
// How long a panel takes to be worth pressing: it fades in over ten frames.
constexpr float kShownAlpha = 0.95f;
constexpr int kTapGapFrames = 12;
constexpr int kReadFrames = 40;
// Past this many frames without a visible change, a tutorial drag is given up and started over.
constexpr int kTutorialDragFrames = 70;

GameObject* RootNamed(std::string_view name) {
  for (GameObject* go : qb::World::Current().Objects())
    if (!go->destroyed() && !go->transform()->parent() && go->name == name && go->activeInHierarchy()) return go;
  return nullptr;
}

// The first active descendant of `root` named `name` (depth first).
GameObject* Descendant(GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  for (qb::Transform* c : root->transform()->children()) {
    GameObject* go = c->gameObject();
    if (go->destroyed() || !go->activeSelf()) continue;
    if (go->name == name) return go;
    if (GameObject* found = Descendant(go, name)) return found;
  }
  return nullptr;
}

// Shown: active, and faded in far enough that a person would see and press it.
bool Shown(GameObject* go) {
  return go && go->activeInHierarchy() && qb::CanvasGroup::EffectOn(go).alpha >= kShownAlpha;
}

std::optional<Vector2> Centre(GameObject* go) {
  if (!go) return std::nullopt;
  auto* rt = go->GetComponent<qb::RectTransform>();
  if (!rt) return std::nullopt;
  qb::Rect2D r = rt->GetWorldRect();
  return Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// The first text at or below `go`.
const qb::Text* TextIn(GameObject* go) {
  if (!go) return nullptr;
  if (auto* t = go->GetComponent<qb::Text>()) return t;
  for (qb::Transform* c : go->transform()->children())
    if (const qb::Text* t = TextIn(c->gameObject())) return t;
  return nullptr;
}

// The last whole number written in a label ("BEST: 41" -> 41).
std::optional<int> NumberIn(const qb::Text* text) {
  if (!text) return std::nullopt;
  const std::string& s = text->text;
  std::size_t end = s.size();
  while (end > 0 && !std::isdigit(static_cast<unsigned char>(s[end - 1]))) --end;
  if (end == 0) return std::nullopt;
  std::size_t begin = end;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(s[begin - 1]))) --begin;
  if (end - begin > 9) return std::nullopt;
  return std::stoi(s.substr(begin, end - begin));
}

float HalfExtent(GameObject* go) {
  Vector3 s = go->transform()->lossyScale();
  return 0.5f * std::max(std::fabs(s.x), std::fabs(s.z));
}

}  // namespace

// What the pilot looks at in one frame: the screen, the canvas and the three things it follows.
struct Autopilot::View {
  GameObject* canvas = nullptr;
  GameObject* runner = nullptr;
  GameObject* hole = nullptr;
  qb::Camera* camera = nullptr;
  int width = 1, height = 1;
  float dt = 0.02f;            // the game's frame time (scaled)
  float frameSeconds = 0.02f;  // the frame as the hand lives it (unscaled)

  GameObject* Panel(std::string_view name) const {
    qb::Transform* t = canvas->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
  }
  // Near enough to the screen to be worth following (a margin beyond its edges).
  bool OnScreen(Vector3 p) const { return OnScreen(p, 40); }
  // Inside the screen, less `margin` pixels from its edges when `margin` is negative.
  bool OnScreen(const Vector3& p, float margin) const {  // by reference: see engine/Template.cpp
    if (!camera) return true;
    Vector3 sp = camera->WorldToScreenPoint(p);
    return sp.z > 0 && sp.x > -margin && sp.x < width + margin && sp.y > -margin && sp.y < height + margin;
  }
};

// An obstacle as the pilot has seen it.
struct Autopilot::Seen {
  qb::Ref<GameObject> object;
  Vector3 position{};
  Vector3 velocity{};
  float halfExtent = 0.4f;
  bool moving = false;  // seen moving on its own while standing on the track
  bool sweeps = false;  // seen moving across the track on its own: it may come into the lane
  int sweepFrames = 0;
  bool falling = false;  // taken by the hole (or knocked off): on its way down
  bool threat = false;   // was ever in the runner's way
  bool flung = false;    // was stuck in the hole and thrown out of the runner's way
  int inMouth = 0;       // frames in a row it has sat in the hole's mouth without going down
  long long seenFrame = 0;
  double shownAt = -1;  // the pilot's clock when it first was on screen; -1: not yet
};

struct Autopilot::State {
  // One load of the play scene.
  qb::Ref<GameObject> canvas;
  bool pressedPlay = false;
  bool ended = false;
  long long playFrame = 0;
  int level = 0;
  int score = 0;
  int best = 0;
  float tightest = std::numeric_limits<float>::infinity();
  std::vector<Seen> seen;
  Vector3 lastRunner{};
  bool runnerSeen = false;
  float runnerSpeed = kCreepSpeed;
  float runTime = 0;  // seconds the runner has rolled toward the finish on this load
  int inWay = 0;      // blocks seen in the runner's way on this load

  // The finger, and how fast it moves (pixels a second).
  bool down = false;
  Vector2 at{};
  Vector2 speed{};
  double clock = 0;  // seconds of frames the pilot has seen
  int tapCooldown = 0;
  int tutorialFrames = 0;
  int endPanelFrames = 0;
  bool tutorialDrag = false;
  Vector2 tutorialRest{};
  float tutorialSide = 1;
  bool steerSincePress = false;
  // A block that bobs in the hole instead of dropping is carried to the side of the track, out of
  // the runner's lane, and left there with a drag along the track.
  enum class Carry { None, Out, Leave };
  qb::Ref<GameObject> carrying;
  Carry carry = Carry::None;
  float carrySide = 1;
  float leaveZ = 0;
  int carryFrames = 0;

  long long frame = 0;
  std::vector<LevelOutcome> outcomes;

  void NewLoad(GameObject* c) {
    canvas = c;
    pressedPlay = ended = false;
    playFrame = 0;
    level = score = best = 0;
    tightest = std::numeric_limits<float>::infinity();
    seen.clear();
    runnerSeen = false;
    runnerSpeed = kCreepSpeed;
    runTime = 0;
    inWay = 0;
    tutorialDrag = false;
    tutorialFrames = 0;
  }
};

Autopilot::Autopilot(qb::ScriptedInput& input, AutopilotDef def)
    : input_(input), def_(def), state_(std::make_unique<State>()) {}

Autopilot::~Autopilot() = default;

std::vector<LevelOutcome> Autopilot::TakeOutcomes() {
  std::vector<LevelOutcome> out;
  out.swap(state_->outcomes);
  return out;
}

void Autopilot::Lift() {
  input_.Release();
  state_->down = false;
  state_->speed = {};
}

void Autopilot::Put(Vector2 at) {
  input_.Press(at);
  state_->at = at;
  state_->down = true;
  state_->speed = {};
}

// Moves the finger toward `to` this frame as a hand can: no faster than kFingerPixelsPerSecond,
// speeding up and slowing down at most kFingerPixelsPerSecond2, slowing in time to stop there.
// Returns where the finger would be after the frame, with its speed then in `speed`.
Vector2 Autopilot::Glide(Vector2 to, float frameSeconds, Vector2& speed) const {
  const State& s = *state_;
  Vector2 d{to.x - s.at.x, to.y - s.at.y};
  float dist = std::sqrt(d.x * d.x + d.y * d.y);
  Vector2 want{};
  if (dist > 1e-3f) {
    // Fast enough to arrive this frame, but no faster than can still stop at the point.
    float v = std::min({kFingerPixelsPerSecond, dist / frameSeconds, std::sqrt(2 * kFingerPixelsPerSecond2 * dist)});
    want = {d.x / dist * v, d.y / dist * v};
  }
  Vector2 dv{want.x - s.speed.x, want.y - s.speed.y};
  float dvLen = std::sqrt(dv.x * dv.x + dv.y * dv.y);
  const float maxDv = kFingerPixelsPerSecond2 * frameSeconds;
  if (dvLen > maxDv) dv = {dv.x * maxDv / dvLen, dv.y * maxDv / dvLen};
  speed = {s.speed.x + dv.x, s.speed.y + dv.y};
  return {s.at.x + speed.x * frameSeconds, s.at.y + speed.y * frameSeconds};
}

void Autopilot::MoveFinger(Vector2 at, Vector2 speed) {
  state_->at = at;
  state_->speed = speed;
  input_.MoveTo(at);
}

bool Autopilot::GlideTo(Vector2 to, float frameSeconds) {
  Vector2 speed{};
  Vector2 next = Glide(to, frameSeconds, speed);
  MoveFinger(next, speed);
  float dx = to.x - next.x, dy = to.y - next.y;
  return dx * dx + dy * dy < 0.25f && speed.x * speed.x + speed.y * speed.y < 1.0f;
}

bool Autopilot::Tap(GameObject* control) {
  State& s = *state_;
  if (!Shown(control) || s.tapCooldown > 0) return false;
  std::optional<Vector2> c = Centre(control);
  if (!c) return false;
  if (s.down) {
    Lift();
    return true;
  }
  input_.Press(*c).Release();
  s.at = *c;
  s.tapCooldown = kTapGapFrames;
  return true;
}

void Autopilot::ReadLabels(const View& v) {
  State& s = *state_;
  GameObject* play = v.Panel("PlayPanel");
  if (!Shown(play) || s.ended) return;
  if (auto n = NumberIn(TextIn(Descendant(play, "LevelFrom")))) s.level = *n;
  if (auto n = NumberIn(TextIn(Descendant(play, "Score")))) s.score = *n;
  if (auto n = NumberIn(TextIn(Descendant(play, "BestScore")))) s.best = *n;
}

void Autopilot::Watch(const View& v) {
  State& s = *state_;
  if (v.runner) {
    Vector3 r = v.runner->transform()->position();
    if (s.runnerSeen) {
      float speed = (r.z - s.lastRunner.z) / v.dt;
      if (speed > 0.5f) s.runnerSpeed = speed;
      // The level's clock: frames in which the runner rolled on toward the flag (tutorial holds,
      // panels and the roll past the flag after a win do not count).
      GameObject* flag = qb::GameObject::FindWithTag("FinishLine");
      bool short_of_flag = !flag || r.z + kRunnerRadius < flag->transform()->position().z;
      if (s.pressedPlay && !s.ended && r.z > s.lastRunner.z + 1e-4f && short_of_flag) s.runTime += v.dt;
    }
    s.lastRunner = r;
    s.runnerSeen = true;
  }
  for (GameObject* go : qb::GameObject::FindGameObjectsWithTag("Obstacle")) {
    Vector3 p = go->transform()->position();
    auto it = std::find_if(s.seen.begin(), s.seen.end(), [&](const Seen& o) { return o.object.get() == go; });
    if (it == s.seen.end()) {
      if (!v.OnScreen(p)) continue;
      Seen o;
      o.object = go;
      o.position = p;
      o.halfExtent = HalfExtent(go);
      o.seenFrame = s.frame;
      if (v.OnScreen(p, 0)) o.shownAt = s.clock;
      s.seen.push_back(o);
      continue;
    }
    if (it->shownAt < 0 && v.OnScreen(p, 0)) it->shownAt = s.clock;
    Vector3 vel = (p - it->position) * (1.0f / v.dt);
    if (it->seenFrame == s.frame - 1) {
      it->velocity = vel;
      // Bobbing hazards go down at a metre or two a second; a swallowed obstacle is pulled down
      // many times faster, and soon is below the surface.
      if (!it->falling && (vel.y < -5.0f || p.y < -0.25f || std::fabs(p.x) > kTrackEdge)) {
        it->falling = true;
        // A sped-up runner passes through everything: what it meets then was no threat.
        if (it->threat && v.runner && s.pressedPlay && !s.ended && s.runnerSpeed < kSpedUp) {
          float gap = (p.z - it->halfExtent) - (v.runner->transform()->position().z + kRunnerRadius);
          // One the runner had already passed (over or under it) was not in its way after all.
          if (gap >= 0) s.tightest = std::min(s.tightest, gap / std::max(0.5f, s.runnerSpeed));
        }
      }
      if (!it->falling && (std::fabs(vel.x) > 0.2f || std::fabs(vel.y) > 0.2f || std::fabs(vel.z) > 0.2f))
        it->moving = true;
      // Away from the hole, so that being dragged along by it does not count; a block left drifting
      // along the track at the side stays out of the lane.
      if (!it->falling && !it->flung && std::fabs(vel.x) > 0.2f && v.hole) {
        Vector3 hp = v.hole->transform()->position();
        float dx = p.x - hp.x, dz = p.z - hp.z;
        if (dx * dx + dz * dz > 2.5f * 2.5f && ++it->sweepFrames >= 10) it->sweeps = true;
      }
    }
    it->position = p;
    it->seenFrame = s.frame;
  }
  // Gone from sight (destroyed or hidden) counts as taken.
  s.seen.erase(std::remove_if(s.seen.begin(), s.seen.end(),
                              [&](const Seen& o) { return !o.object || o.seenFrame < s.frame - 1; }),
               s.seen.end());
}

void Autopilot::Finish(bool won, GameObject* endPanel) {
  State& s = *state_;
  if (s.ended || !s.pressedPlay) return;
  s.ended = true;
  LevelOutcome out;
  out.level = s.level;
  out.won = won;
  out.score = s.score;
  out.best = s.best;
  if (won) {
    if (auto n = NumberIn(TextIn(Descendant(endPanel, "ScoreTip")))) out.score = *n;
    if (auto n = NumberIn(TextIn(Descendant(endPanel, "BestTip")))) out.best = *n;
    out.best = std::max(out.best, out.score);
  }
  for (GameObject* go : qb::World::Current().Objects())
    if (!go->destroyed() && !go->transform()->parent() && go->name.rfind("Platform_", 0) == 0) ++out.pieces;
  // A run over no track to a finish line left where the scene put it is a broken level, not a win.
  if (out.pieces == 0) {
    out.broken = true;
    out.won = false;
  }
  out.frames = s.frame - s.playFrame;
  out.seconds = s.runTime;
  out.inWay = s.inWay;
  out.tightestMargin = s.tightest;
  for (const Seen& o : s.seen)
    if (!o.falling) ++out.standing;
  // Obstacles never seen on screen (behind or beyond) that still stand.
  for (GameObject* go : qb::GameObject::FindGameObjectsWithTag("Obstacle")) {
    bool known = std::any_of(s.seen.begin(), s.seen.end(), [&](const Seen& o) { return o.object.get() == go; });
    Vector3 p = go->transform()->position();
    if (!known && p.y > -0.3f && std::fabs(p.x) <= kTrackEdge) ++out.standing;
  }
  s.outcomes.push_back(out);
}

bool Autopilot::AnswerPanels(const View& v) {
  State& s = *state_;
  GameObject* rate = v.Panel("RatePanel");
  GameObject* win = v.Panel("winPanel");
  GameObject* die = v.Panel("diePanel");
  // A person takes in the result before pressing on.
  s.endPanelFrames = (Shown(rate) || Shown(win)) ? s.endPanelFrames + 1 : 0;
  if (Shown(rate)) {
    Finish(true, win);
    if (s.endPanelFrames > kReadFrames) Tap(Descendant(rate, "LaterButton"));
    return true;
  }
  if (Shown(win)) {
    Finish(true, win);
    if (s.endPanelFrames > kReadFrames) Tap(Descendant(win, "NextButton"));
    return true;
  }
  if (Shown(die)) {
    Finish(false, die);
    if (s.down) {
      Lift();
      return true;
    }
    if (def_.declineOnDeath) Tap(Descendant(die, "NoThanksButton"));
    return true;
  }
  // A new skin's pop-up takes every tap from its first frame, faded in or not: wait for it.
  if (GameObject* unlock = v.Panel("UnlockPanel"); unlock && unlock->activeInHierarchy() && !Shown(unlock)) return true;
  for (std::string_view name : {"UnlockPanel", "settingPanel", "skinPanel"}) {
    GameObject* p = v.Panel(name);
    if (Shown(p)) {
      Tap(Descendant(p, "CloseButton"));
      return true;
    }
  }
  return false;
}

bool Autopilot::PlayTutorial(const View& v) {
  State& s = *state_;
  // The tutorial's practice drags: skip when offered, else drag across the panel until it goes.
  GameObject* tutorial = nullptr;
  for (std::string_view name : {"TutorialPanel", "TutorialPanel1"})
    if (Shown(v.Panel(name))) tutorial = v.Panel(name);
  if (tutorial) {
    for (std::string_view skip : {"skipbtn", "skipbtn1"})
      if (GameObject* b = Descendant(tutorial, skip); Shown(b)) {
        if (!s.tutorialDrag && Tap(b)) return true;
      }
    if (!s.tutorialDrag) {
      // The steering ignores the finger while the tutorial runs: a lift now may go unnoticed,
      // so the practice drag starts and ends where the finger already is.
      if (!s.down) Put(s.steerSincePress ? s.at : Vector2{v.width * 0.5f, v.height * 0.35f});
      s.tutorialRest = s.at;
      s.tutorialDrag = true;
      s.tutorialFrames = 0;
      s.tutorialSide = 1;
      return true;
    }
    // Side to side across the rest point, then back to it and lift; the panel goes when the
    // drag has done its work.
    ++s.tutorialFrames;
    const float swing = v.width * 0.12f;
    const bool back = s.tutorialFrames >= kTutorialDragFrames;
    Vector2 to{s.tutorialRest.x + (back ? 0 : s.tutorialSide * swing), s.tutorialRest.y};
    if (GlideTo(to, v.frameSeconds)) {
      if (back) {
        Lift();
        s.tutorialDrag = false;
      } else {
        s.tutorialSide = -s.tutorialSide;
      }
    }
    return true;
  }
  if (s.tutorialDrag) {
    // The panel went mid-drag: lift where the finger is.
    Lift();
    s.tutorialDrag = false;
    return true;
  }
  return false;
}

bool Autopilot::PressPlay(const View& v) {
  State& s = *state_;
  for (std::string_view name : {"StartPanel", "ContinuePanel"}) {
    GameObject* p = v.Panel(name);
    if (Shown(p) && !s.pressedPlay) {
      if (Tap(Descendant(p, "PlayButton"))) {
        s.pressedPlay = true;
        s.playFrame = s.frame;
        s.steerSincePress = false;
      }
      return true;
    }
  }
  return false;
}

// A block sitting in the mouth that does not go down is stuck: it bobs on its own and the hole
// only holds it, dragging it along wherever it goes. Returns the block being carried aside, if any.
Autopilot::Seen* Autopilot::CarryStuck(const View& v) {
  State& s = *state_;
  const Vector3 r = v.runner->transform()->position();
  const Vector3 h = v.hole->transform()->position();
  const float zMax = v.camera->transform()->position().z + kFarthestAhead;
  for (Seen& o : s.seen) {
    float dx = o.position.x - h.x, dz = o.position.z - h.z;
    // A hazard that sweeps across (a windmill's blade passing over the mouth) is not held by it.
    bool inMouth = !o.falling && !o.sweeps && std::sqrt(dx * dx + dz * dz) < 0.6f;
    o.inMouth = inMouth ? o.inMouth + 1 : 0;
    if (s.carry == State::Carry::None && o.inMouth > 12) {
      s.carrying = o.object;
      s.carrySide = o.position.x >= r.x ? 1.0f : -1.0f;
      float lane = kRunnerRadius + o.halfExtent + kLaneSlack;
      s.carry = std::fabs(o.position.x - r.x) > lane + 1.0f ? State::Carry::Leave : State::Carry::Out;
      s.leaveZ = o.position.z + (o.position.z + 2.8f < zMax ? 2.8f : -2.8f);
      s.carryFrames = 0;
    }
  }
  if (s.carry == State::Carry::None) return nullptr;
  Seen* carried = nullptr;
  for (Seen& o : s.seen)
    if (o.object.get() == s.carrying.get()) carried = &o;
  ++s.carryFrames;
  if (carried && !carried->falling && s.carry == State::Carry::Out) {
    float lane = kRunnerRadius + carried->halfExtent + kLaneSlack;
    if ((std::fabs(carried->position.x - r.x) > lane + 1.0f && std::fabs(h.x) > kHoleReach - 0.4f) ||
        s.carryFrames > 90) {
      s.carry = State::Carry::Leave;
      s.leaveZ = carried->position.z + (carried->position.z + 2.8f < zMax ? 2.8f : -2.8f);
      s.carryFrames = 0;
    }
  } else if (!carried || carried->falling || s.carryFrames > 40 ||
             std::fabs(carried->position.z - h.z) > kHoleRadius + carried->halfExtent + 0.4f) {
    if (carried) {
      carried->flung = true;
      carried->inMouth = -60;  // not stuck again at once while the hole moves off
    }
    s.carry = State::Carry::None;
    s.carrying = nullptr;
    carried = nullptr;
  }
  return carried;
}

// The obstacle in the runner's way that it will reach first; with none in the way, the nearest
// other one ahead for the score. `wayKey` is the first one's time left, infinite when none.
Autopilot::Seen* Autopilot::ChooseTarget(const View& v, float& wayKey) {
  State& s = *state_;
  const Vector3 r = v.runner->transform()->position();
  const Vector3 h = v.hole->transform()->position();
  const float cz = v.camera->transform()->position().z;
  const float zMin = cz + kNearestAhead, zMax = cz + kFarthestAhead;
  const float speed = std::max(0.5f, s.runnerSpeed);
  Seen* target = nullptr;
  float targetKey = std::numeric_limits<float>::infinity();
  Seen* extra = nullptr;
  float extraKey = std::numeric_limits<float>::infinity();
  for (Seen& o : s.seen) {
    if (o.falling) continue;
    // Not yet taken in: a person needs a moment after a block comes into view.
    if (o.shownAt < 0 || s.clock - o.shownAt < kReactionSeconds - 1e-4) continue;
    Vector3 p = o.position;
    if (p.z + o.halfExtent < r.z - kRunnerRadius) continue;  // behind the runner
    if (std::fabs(p.x) > kHoleReach + kHoleRadius + o.halfExtent) continue;
    if (p.z - o.halfExtent > zMax + kHoleRadius) continue;  // not yet in reach
    float lane = kRunnerRadius + o.halfExtent + kLaneSlack;
    bool inWay;
    if (o.flung) {
      // Drifting away: in the way only if it will still be in the lane when the runner comes.
      float t = std::min(3.0f, std::max(0.0f, (p.z - r.z) / speed));
      inWay = std::fabs(p.x + o.velocity.x * t - r.x) < lane;
    } else {
      inWay = std::fabs(p.x - r.x) < lane || (o.sweeps && std::fabs(p.x - r.x) < 3.6f);
    }
    if (inWay && !o.threat) ++s.inWay;
    if (inWay) o.threat = true;
    float timeLeft = (p.z - r.z) / speed;
    if (inWay) {
      float key = timeLeft + 0.05f * std::fabs(p.x - h.x);
      if (key < targetKey) {
        targetKey = key;
        target = &o;
      }
    } else if (p.z > zMin - kHoleRadius && !o.flung) {
      float key = (p - h).magnitude();
      if (key < extraKey) {
        extraKey = key;
        extra = &o;
      }
    }
  }
  wayKey = targetKey;
  // The side ones only while nothing in the way is close.
  if (target && extra && targetKey > 3.0f && (extra->position - h).magnitude() < 2.5f) return extra;
  return target ? target : extra;
}

void Autopilot::Steer(const View& v) {
  State& s = *state_;
  const Vector3 r = v.runner->transform()->position();
  const Vector3 h = v.hole->transform()->position();
  const float cz = v.camera->transform()->position().z;
  const float zMin = cz + kNearestAhead, zMax = cz + kFarthestAhead;

  Seen* carried = CarryStuck(v);
  float wayKey = 0;
  Seen* target = ChooseTarget(v, wayKey);
  // Carrying one aside gives way to one in the lane that the runner will soon reach.
  if (carried && target && target != carried && wayKey < 2.0f) {
    carried->flung = true;
    carried->inMouth = -60;
    s.carry = State::Carry::None;
    s.carrying = nullptr;
    carried = nullptr;
  }

  Vector3 aim;
  if (!def_.steer) {
    aim = {kHoleReach, 0, h.z};
  } else if (carried && s.carry == State::Carry::Out) {
    aim = {s.carrySide * kHoleReach, 0, carried->position.z};
  } else if (carried) {
    aim = {h.x, 0, s.leaveZ};
  } else if (target) {
    Vector3 p = target->position;
    if (target->moving) {
      // Lead a moving one by the time the hole needs to get there.
      float lead = std::min(0.6f, (p - h).magnitude() / 12.0f);
      p = p + target->velocity * lead;
    }
    aim = {p.x, 0, p.z};
  } else {
    aim = {r.x, 0, cz + 18.0f};
  }
  aim.x = std::clamp(aim.x, -kHoleReach, kHoleReach);
  aim.z = std::clamp(aim.z, zMin + 0.05f, zMax - 0.05f);

  // The drag that would take the hole there in one step; the finger goes that way as a hand can.
  const float s_dt = qb::Time::smoothDeltaTime() > 0 ? qb::Time::smoothDeltaTime() : 0.02f;
  const float unitsPerPixel = s_dt * kDragGain;
  Vector3 want = aim - Vector3{h.x, 0, h.z};
  Vector2 px{want.x / unitsPerPixel, want.z / unitsPerPixel};
  if (std::sqrt(px.x * px.x + px.y * px.y) <= kStillDrag) px = {0, 0};

  if (!s.down) {
    // Put the finger down where there is room to drag every way.
    Put({v.width * 0.5f, v.height * 0.4f});
    s.steerSincePress = true;
    return;
  }
  Vector2 speed{};
  Vector2 next = Glide({s.at.x + px.x, s.at.y + px.y}, v.frameSeconds, speed);
  const float left = v.width * 0.08f, right = v.width * 0.92f, bottom = v.height * 0.12f, top = v.height * 0.8f;
  if (next.x < left || next.x > right || next.y < bottom || next.y > top) {
    // Out of room on the glass: lift, and the next frame puts the finger down again.
    Lift();
    return;
  }
  MoveFinger(next, speed);
}

void Autopilot::BeforeFrame() {
  State& s = *state_;
  ++s.frame;
  s.clock += qb::Time::unscaledDeltaTime() > 0 ? qb::Time::unscaledDeltaTime() : 0.02f;
  if (s.tapCooldown > 0) --s.tapCooldown;
  // What was queued last frame is still being played out: a tap's release.
  if (!input_.Empty()) return;

  View v;
  v.canvas = RootNamed("Canvas");
  if (!v.canvas) {
    // The loader: nothing to press. A finger left down is lifted.
    if (s.down) Lift();
    return;
  }
  if (s.canvas.get() != v.canvas) {
    s.NewLoad(v.canvas);
    if (s.down) {
      // A reload under the finger: lift it where it is.
      Lift();
      return;
    }
  }
  v.width = std::max(1, qb::Screen::width());
  v.height = std::max(1, qb::Screen::height());
  v.runner = qb::GameObject::FindWithTag("Ball");
  v.hole = qb::GameObject::FindWithTag("Hole");
  v.camera = qb::Camera::main();
  v.dt = std::max(1e-4f, qb::Time::deltaTime() > 0 ? qb::Time::deltaTime() : 0.02f);
  v.frameSeconds = std::max(1e-4f, qb::Time::unscaledDeltaTime() > 0 ? qb::Time::unscaledDeltaTime() : 0.02f);

  ReadLabels(v);
  Watch(v);
  if (!(AnswerPanels(v) || PlayTutorial(v) || PressPlay(v)) && s.pressedPlay && !s.ended && v.runner && v.hole &&
      v.camera)
    Steer(v);
  // A finger on the move that was given nothing to do this frame slows down as a hand does,
  // rather than stopping dead.
  if (s.down && input_.Empty() && (s.speed.x != 0 || s.speed.y != 0)) Brake(v.frameSeconds);
}

void Autopilot::Brake(float frameSeconds) {
  State& s = *state_;
  float speed = std::sqrt(s.speed.x * s.speed.x + s.speed.y * s.speed.y);
  float slower = std::max(0.0f, speed - kFingerPixelsPerSecond2 * frameSeconds);
  Vector2 v{s.speed.x * slower / speed, s.speed.y * slower / speed};
  MoveFinger({s.at.x + v.x * frameSeconds, s.at.y + v.y * frameSeconds}, v);
}

}  // namespace quembly
