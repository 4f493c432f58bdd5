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
constexpr float kNearestAhead = 10.0f;
constexpr float kFarthestAhead = 27.0f;
constexpr float kHoleReach = 3.2f;    // how far across the hole can go
constexpr float kTrackEdge = 4.2f;    // beyond this an object is off the track
constexpr float kHoleRadius = 0.85f;  // the mouth, as drawn
constexpr float kRunnerRadius = 0.45f;
// Room kept between the runner's body and an obstacle before it counts as in the way.
constexpr float kLaneSlack = 0.3f;
// A finger moves this fast at most (the hole then moves about 15 units a second on a 540-pixel
// wide screen).
constexpr float kFingerPixelsPerSecond = 500.0f;
// How long a panel takes to be worth pressing: it fades in over ten frames.
constexpr float kShownAlpha = 0.95f;
constexpr int kTapGapFrames = 12;
constexpr int kReadFrames = 40;
// Past this many frames without a visible change, a tutorial drag is given up and started over.
constexpr int kTutorialDragFrames = 70;

std::string_view kPanels[] = {"StartPanel", "ContinuePanel", "PlayPanel",   "TutorialPanel", "TutorialPanel1",
                              "winPanel",   "RatePanel",     "diePanel",    "settingPanel",  "skinPanel"};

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

struct Autopilot::State {
  struct Seen {
    qb::Ref<GameObject> object;
    Vector3 position{};
    Vector3 velocity{};
    float halfExtent = 0.4f;
    bool moving = false;   // seen moving on its own while standing on the track
    bool sweeps = false;   // seen moving across the track on its own: it may come into the lane
    int sweepFrames = 0;
    bool falling = false;  // taken by the hole (or knocked off): on its way down
    bool threat = false;   // was ever in the runner's way
    bool flung = false;    // was stuck in the hole and thrown out of the runner's way
    int inMouth = 0;       // frames in a row it has sat in the hole's mouth without going down
    long long seenFrame = 0;
  };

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

  // The finger.
  bool down = false;
  Vector2 at{};
  int tapCooldown = 0;
  int tutorialFrames = 0;
  int endPanelFrames = 0;
  bool tutorialDrag = false;
  Vector2 tutorialRest{};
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

void Autopilot::BeforeFrame() {
  State& s = *state_;
  ++s.frame;
  if (s.tapCooldown > 0) --s.tapCooldown;
  // What was queued last frame is still being played out: a tap's release.
  if (!input_.Empty()) return;

  GameObject* canvas = RootNamed("Canvas");
  if (!canvas) {
    // The loader: nothing to press. A finger left down is lifted.
    if (s.down) {
      input_.Release();
      s.down = false;
    }
    return;
  }
  if (s.canvas.get() != canvas) {
    s.NewLoad(canvas);
    if (s.down) {
      // A reload under the finger: lift it where it is.
      input_.Release();
      s.down = false;
      return;
    }
  }

  auto panel = [&](std::string_view name) -> GameObject* {
    qb::Transform* t = canvas->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
  };
  const int width = std::max(1, qb::Screen::width());
  const int height = std::max(1, qb::Screen::height());

  auto tap = [&](GameObject* control) -> bool {
    if (!Shown(control) || s.tapCooldown > 0) return false;
    std::optional<Vector2> c = Centre(control);
    if (!c) return false;
    if (s.down) {
      input_.Release();
      s.down = false;
      return true;
    }
    input_.Press(*c).Release();
    s.at = *c;
    s.tapCooldown = kTapGapFrames;
    return true;
  };

  GameObject* runner = qb::GameObject::FindWithTag("Ball");
  GameObject* hole = qb::GameObject::FindWithTag("Hole");
  qb::Camera* camera = qb::Camera::main();

  // Reading the labels a player would glance at.
  GameObject* play = panel("PlayPanel");
  if (Shown(play) && !s.ended) {
    if (auto n = NumberIn(TextIn(Descendant(play, "LevelFrom")))) s.level = *n;
    if (auto n = NumberIn(TextIn(Descendant(play, "Score")))) s.score = *n;
    if (auto n = NumberIn(TextIn(Descendant(play, "BestScore")))) s.best = *n;
  }

  // The track as seen: every obstacle on screen, where it is and how it moves.
  const float dt = std::max(1e-4f, qb::Time::deltaTime() > 0 ? qb::Time::deltaTime() : 0.02f);
  auto onScreen = [&](Vector3 p) {
    if (!camera) return true;
    Vector3 sp = camera->WorldToScreenPoint(p);
    return sp.z > 0 && sp.x > -40 && sp.x < width + 40 && sp.y > -40 && sp.y < height + 40;
  };
  if (runner) {
    Vector3 r = runner->transform()->position();
    if (s.runnerSeen) {
      float v = (r.z - s.lastRunner.z) / dt;
      if (v > 0.5f) s.runnerSpeed = v;
    }
    s.lastRunner = r;
    s.runnerSeen = true;
  }
  for (GameObject* go : qb::GameObject::FindGameObjectsWithTag("Obstacle")) {
    Vector3 p = go->transform()->position();
    auto it = std::find_if(s.seen.begin(), s.seen.end(), [&](const State::Seen& o) { return o.object.get() == go; });
    if (it == s.seen.end()) {
      if (!onScreen(p)) continue;
      State::Seen o;
      o.object = go;
      o.position = p;
      o.halfExtent = HalfExtent(go);
      o.seenFrame = s.frame;
      s.seen.push_back(o);
      continue;
    }
    Vector3 v = (p - it->position) * (1.0f / dt);
    if (it->seenFrame == s.frame - 1) {
      it->velocity = v;
      // Bobbing hazards go down at a metre or two a second; a swallowed obstacle is pulled down
      // many times faster, and soon is below the surface.
      if (!it->falling && (v.y < -5.0f || p.y < -0.25f || std::fabs(p.x) > kTrackEdge)) {
        it->falling = true;
        if (it->threat && runner && s.pressedPlay && !s.ended) {
          float gap = (p.z - it->halfExtent) - (runner->transform()->position().z + kRunnerRadius);
          // One the runner had already passed (over or under it) was not in its way after all.
          if (gap >= 0) s.tightest = std::min(s.tightest, gap / std::max(0.5f, s.runnerSpeed));
        }
      }
      if (!it->falling && (std::fabs(v.x) > 0.2f || std::fabs(v.y) > 0.2f || std::fabs(v.z) > 0.2f)) it->moving = true;
      // Away from the hole, so that being dragged along by it does not count; a block left drifting
      // along the track at the side stays out of the lane.
      if (!it->falling && !it->flung && std::fabs(v.x) > 0.2f && hole) {
        Vector3 hp = hole->transform()->position();
        float dx = p.x - hp.x, dz = p.z - hp.z;
        if (dx * dx + dz * dz > 2.5f * 2.5f && ++it->sweepFrames >= 10) it->sweeps = true;
      }
    }
    it->position = p;
    it->seenFrame = s.frame;
  }
  // Gone from sight (destroyed or hidden) counts as taken.
  s.seen.erase(std::remove_if(s.seen.begin(), s.seen.end(),
                              [&](const State::Seen& o) { return !o.object || o.seenFrame < s.frame - 1; }),
               s.seen.end());

  auto standingCount = [&] {
    int n = 0;
    for (const State::Seen& o : s.seen)
      if (!o.falling) ++n;
    // Obstacles never seen on screen (behind or beyond) that still stand.
    for (GameObject* go : qb::GameObject::FindGameObjectsWithTag("Obstacle")) {
      bool known = std::any_of(s.seen.begin(), s.seen.end(), [&](const State::Seen& o) { return o.object.get() == go; });
      Vector3 p = go->transform()->position();
      if (!known && p.y > -0.3f && std::fabs(p.x) <= kTrackEdge) ++n;
    }
    return n;
  };
  auto pieceCount = [] {
    int n = 0;
    for (GameObject* go : qb::World::Current().Objects())
      if (!go->destroyed() && !go->transform()->parent() && go->name.rfind("Platform_", 0) == 0) ++n;
    return n;
  };
  auto finish = [&](bool won, GameObject* endPanel) {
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
    out.pieces = pieceCount();
    out.frames = s.frame - s.playFrame;
    out.tightestMargin = s.tightest;
    out.standing = standingCount();
    s.outcomes.push_back(out);
  };

  // The panels, most pressing first.
  GameObject* rate = panel("RatePanel");
  GameObject* win = panel("winPanel");
  GameObject* die = panel("diePanel");
  // A person takes in the result before pressing on.
  s.endPanelFrames = (Shown(rate) || Shown(win)) ? s.endPanelFrames + 1 : 0;
  if (Shown(rate)) {
    finish(true, win);
    if (s.endPanelFrames > kReadFrames) tap(Descendant(rate, "LaterButton"));
    return;
  }
  if (Shown(win)) {
    finish(true, win);
    if (s.endPanelFrames > kReadFrames) tap(Descendant(win, "NextButton"));
    return;
  }
  if (Shown(die)) {
    finish(false, die);
    if (s.down) {
      input_.Release();
      s.down = false;
      return;
    }
    if (def_.declineOnDeath) tap(Descendant(die, "NoThanksButton"));
    return;
  }
  // A new skin's pop-up takes every tap from its first frame, faded in or not: wait for it.
  if (GameObject* unlock = panel("UnlockPanel"); unlock && unlock->activeInHierarchy() && !Shown(unlock)) return;
  for (std::string_view name : {"UnlockPanel", "settingPanel", "skinPanel"}) {
    GameObject* p = panel(name);
    if (Shown(p)) {
      tap(Descendant(p, "CloseButton"));
      return;
    }
  }

  // The tutorial's practice drags: skip when offered, else drag across the panel until it goes.
  GameObject* tutorial = nullptr;
  for (std::string_view name : {"TutorialPanel", "TutorialPanel1"})
    if (Shown(panel(name))) tutorial = panel(name);
  if (tutorial) {
    for (std::string_view skip : {"skipbtn", "skipbtn1"})
      if (GameObject* b = Descendant(tutorial, skip); Shown(b)) {
        if (!s.tutorialDrag && tap(b)) return;
      }
    if (!s.tutorialDrag) {
      // The steering ignores the finger while the tutorial runs: a lift now may go unnoticed,
      // so the practice drag starts and ends where the finger already is.
      if (!s.down) {
        s.at = s.steerSincePress ? s.at : Vector2{width * 0.5f, height * 0.35f};
        input_.Press(s.at);
        s.down = true;
      }
      s.tutorialRest = s.at;
      s.tutorialDrag = true;
      s.tutorialFrames = 0;
      return;
    }
    ++s.tutorialFrames;
    float swing = width * 0.12f;
    float x = s.tutorialRest.x + swing * std::sin(s.tutorialFrames * 0.25f);
    if (s.tutorialFrames >= kTutorialDragFrames && std::fabs(x - s.tutorialRest.x) < swing * 0.3f) {
      // Back to the rest point, then lift; the panel goes when the drag has done its work.
      s.at = s.tutorialRest;
      input_.MoveTo(s.at).Release();
      s.down = false;
      s.tutorialDrag = false;
      return;
    }
    s.at = {x, s.tutorialRest.y};
    input_.MoveTo(s.at);
    return;
  }
  if (s.tutorialDrag) {
    // The panel went mid-drag: come back to rest and lift.
    s.at = s.tutorialRest;
    input_.MoveTo(s.at).Release();
    s.down = false;
    s.tutorialDrag = false;
    return;
  }

  for (std::string_view name : {"StartPanel", "ContinuePanel"}) {
    GameObject* p = panel(name);
    if (Shown(p) && !s.pressedPlay) {
      if (tap(Descendant(p, "PlayButton"))) {
        s.pressedPlay = true;
        s.playFrame = s.frame;
        s.steerSincePress = false;
      }
      return;
    }
  }
  if (!s.pressedPlay || s.ended || !runner || !hole || !camera) return;

  // Steering. The target: the obstacle in the runner's way that it will reach first; with none
  // in the way, the nearest other one ahead for the score; with none at all, a spot ahead.
  const Vector3 r = runner->transform()->position();
  const Vector3 h = hole->transform()->position();
  const float cz = camera->transform()->position().z;
  const float zMin = cz + kNearestAhead, zMax = cz + kFarthestAhead;
  const float speed = std::max(0.5f, s.runnerSpeed);
  // A block sitting in the mouth that does not go down is stuck: it bobs on its own and the hole
  // only holds it, dragging it along wherever it goes.
  for (State::Seen& o : s.seen) {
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
  State::Seen* carried = nullptr;
  if (s.carry != State::Carry::None) {
    for (State::Seen& o : s.seen)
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
  }

  const State::Seen* target = nullptr;
  float targetKey = std::numeric_limits<float>::infinity();
  const State::Seen* extra = nullptr;
  float extraKey = std::numeric_limits<float>::infinity();
  for (State::Seen& o : s.seen) {
    if (o.falling) continue;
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
  // Carrying one aside gives way to one in the lane that the runner will soon reach.
  if (carried && target && target != carried && targetKey < 2.0f) {
    carried->flung = true;
    carried->inMouth = -60;
    s.carry = State::Carry::None;
    s.carrying = nullptr;
    carried = nullptr;
  }
  // The side ones only while nothing in the way is close.
  if (target && extra && targetKey > 3.0f && (extra->position - h).magnitude() < 2.5f) target = extra;
  if (!target) target = extra;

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

  // The world move wanted in this step, as a finger can make it.
  const float s_dt = qb::Time::smoothDeltaTime() > 0 ? qb::Time::smoothDeltaTime() : 0.02f;
  const float unitsPerPixel = s_dt * kDragGain;
  Vector3 want = aim - Vector3{h.x, 0, h.z};
  // The camera (and with it the window) moves on while the hole is still.
  float maxPixels = kFingerPixelsPerSecond * s_dt;
  Vector2 px{want.x / unitsPerPixel, want.z / unitsPerPixel};
  float len = std::sqrt(px.x * px.x + px.y * px.y);
  if (len > maxPixels) px = {px.x * maxPixels / len, px.y * maxPixels / len};
  if (len <= kStillDrag) px = {0, 0};

  if (!s.down) {
    // Put the finger down where there is room to drag every way.
    s.at = {width * 0.5f, height * 0.4f};
    input_.Press(s.at);
    s.down = true;
    s.steerSincePress = true;
    return;
  }
  Vector2 next{s.at.x + px.x, s.at.y + px.y};
  const float left = width * 0.08f, right = width * 0.92f, bottom = height * 0.12f, top = height * 0.8f;
  if (next.x < left || next.x > right || next.y < bottom || next.y > top) {
    // Out of room on the glass: lift, and the next frame puts the finger down again.
    input_.Release();
    s.down = false;
    return;
  }
  s.at = next;
  input_.MoveTo(s.at);
}

}  // namespace quembly
