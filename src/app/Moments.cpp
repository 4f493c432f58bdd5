/*
 * Decides on which frame of a running game a wanted picture is due. BeforeFrame presses the
 * buttons that lead to the shop or settings panel. AfterFrame asks Watch whether the scene now
 * shows the moment, and the first yes starts a countdown that lets the picture settle. Both belong
 * to the same frame, in that order, because the press gap and the one-second score window are
 * counted in calls. Scores and block heights are kept between frames, since swallow and sink are
 * changes and cannot be read from one frame.
 */
#include "app/Moments.h"

#include <cmath>
#include <string>

#include "common/Tags.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/ScoreCheck.h"
#include "platform/engine/Transform.h"
#include "platform/render/HoleCut.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace quembly {

namespace {

using qb::GameObject;

struct Named {
  const char* name;
  Moment moment;
};
// A name is accepted only if it has a row here, and MomentNames lists the rows in this order.
constexpr Named kMoments[] = {{"start", Moment::Start},       {"play", Moment::Play},   {"swallow", Moment::Swallow},
                              {"sink", Moment::Sink},         {"hit", Moment::Hit},     {"win", Moment::Win},
                              {"winpanel", Moment::WinPanel}, {"death", Moment::Death}, {"shop", Moment::Shop},
                              {"settings", Moment::Settings}};

// Frames at the game's fixed 0.02 s.
constexpr int kPlaySettle = 75;
// At 0.02 s a frame this is one second. The three below are points gained in that time, not
// separate rises, so a single rise of 3 is enough.
constexpr int kRowWindow = 50;
constexpr int kRowSwallows = 3;
// The runner blinks out for the first 0.2 s after a hit and is back from 0.2 s to 0.5 s.
constexpr int kHitSettle = 14;
constexpr int kWinSettle = 25;
constexpr int kPanelSettle = 12;  // a panel's content (a shop's grid) settles after its fade
constexpr int kPressGap = 15;

// Faded all the way in: what a person sees as the panel itself.
bool Opaque(const GameObject* go) {
  return go && go->activeInHierarchy() && qb::CanvasGroup::EffectOn(go).alpha >= 0.999f;
}

// Searches depth first below `root`, whose own name is not tested. An inactive or destroyed object
// hides its whole subtree, so a button that is not showing is never returned.
GameObject* Descendant(GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  for (qb::Transform* c : root->transform()->children()) {
    GameObject* go = c->gameObject();
    if (go->destroyed() || !go->activeInHierarchy()) continue;
    if (go->name == name) return go;
    if (GameObject* found = Descendant(go, name)) return found;
  }
  return nullptr;
}

}  // namespace

std::optional<Moment> ParseMoment(std::string_view name) {
  for (const Named& n : kMoments)
    if (name == n.name) return n.moment;
  return std::nullopt;
}

const char* MomentNames() {
  // Built once and kept for the life of the program, so the returned pointer stays valid.
  static const std::string names = [] {
    std::string out;
    for (const Named& n : kMoments) out += (out.empty() ? "" : ", ") + std::string(n.name);
    return out;
  }();
  return names.c_str();
}

bool MomentNeedsTaps(Moment m) { return m == Moment::Shop || m == Moment::Settings; }

MomentWatcher::MomentWatcher(Moment moment, qb::ScriptedInput* taps) : moment_(moment), taps_(taps) {}

void MomentWatcher::BeforeFrame() {
  if (!MomentNeedsTaps(moment_) || !taps_ || countdown_ >= 0) return;
  GameManager* gm = GameManager::Instance.get();
  // When no target is found below, gap_ keeps growing and the next frame tries again; only a press
  // resets it.
  if (!gm || ++gap_ < kPressGap) return;
  // From the start panel to the panel, then (the shop) to its balls tab.
  GameObject* target = nullptr;
  if (presses_ == 0 && Opaque(gm->StartPanel.get()))
    target = Descendant(gm->StartPanel.get(), moment_ == Moment::Shop ? "SkinsButton" : "SettingsButton");
  else if (presses_ == 1 && moment_ == Moment::Shop && Opaque(gm->skinPanel.get()))
    target = Descendant(gm->skinPanel.get(), "BallTab");
  auto* rt = target ? target->GetComponent<qb::RectTransform>() : nullptr;
  if (!rt) return;
  qb::Rect2D r = rt->GetWorldRect();
  taps_->Press({r.x + r.width * 0.5f, r.y + r.height * 0.5f}).Release();
  ++presses_;
  gap_ = 0;
}

bool MomentWatcher::AfterFrame() {
  ++frame_;
  // Play is play without the tutorial over it: a tutorial step showing starts the wait again.
  if (moment_ == Moment::Play && countdown_ >= 0 && !Watch()) countdown_ = -1;
  // Apart from play, a moment is not checked again once its countdown runs, so a passing state
  // such as a hit still gets its picture.
  if (countdown_ < 0 && Watch()) {
    switch (moment_) {
      case Moment::Play:
        countdown_ = kPlaySettle;
        break;
      case Moment::Hit:
        countdown_ = kHitSettle;
        break;
      case Moment::Win:
        countdown_ = kWinSettle;
        break;
      case Moment::Shop:
      case Moment::Settings:
        countdown_ = kPanelSettle;
        break;
      default:
        countdown_ = 0;
        break;
    }
  }
  if (countdown_ < 0) return false;
  // Tested before the decrement: a hit's 14 gives true on the 14th call after the one that saw it,
  // while a count of 0 gives true at once.
  if (countdown_ == 0) return true;
  --countdown_;
  return false;
}

bool MomentWatcher::Watch() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return false;
  BallController* runner = BallController::Instance.get();
  const bool playing = gm->GameStarted && !gm->GameEnded;
  switch (moment_) {
    case Moment::Start:
      return Opaque(gm->StartPanel.get());
    case Moment::Play: {
      const GameObject* t0 = gm->TutorialPanel.get();
      const GameObject* t1 = gm->TutorialPanel1.get();
      const bool tutorial = gm->Istutorialstart || (t0 && t0->activeInHierarchy()) || (t1 && t1->activeInHierarchy());
      return playing && !tutorial && Opaque(gm->PlayPanel.get());
    }
    case Moment::Swallow: {
      // The first call only records the score, as lastScore_ is still -1. A falling score adds no
      // rise but becomes the new base.
      if (lastScore_ >= 0 && ScoreCheck::Score > lastScore_)
        scores_.push_back({frame_, ScoreCheck::Score - lastScore_});
      lastScore_ = ScoreCheck::Score;
      // Rises of 1 at frames 100, 120 and 149 make 3 at frame 149 (149 - 100 = 49); at frame 150
      // the first one has dropped out.
      int recent = 0;
      for (const auto& [at, rise] : scores_)
        if (frame_ - at < kRowWindow) recent += rise;
      return playing && recent >= kRowSwallows;
    }
    case Moment::Sink: {
      GameObject* hole = GameObject::FindWithTag(tags::Hole);
      if (!playing || !hole) return false;
      const qb::Vector3 c = hole->transform()->position();
      const auto* cut = hole->GetComponent<qb::HoleCut>();
      const float radius = cut ? cut->worldRadius() : 0.85f;
      bool sank = false;
      // Drops blocks that are gone, so a new object at a reused address does not inherit an old
      // height.
      std::erase_if(heights_, [](const auto& e) { return !e.second.first; });
      for (GameObject* go : GameObject::FindGameObjectsWithTag(tags::Obstacle)) {
        const qb::Vector3 p = go->transform()->position();
        auto [it, made] = heights_.try_emplace(go, qb::Ref<GameObject>(go), p.y);
        // A block seen for the first time has no earlier height to compare. The loop goes on after
        // a hit so that each block's height is updated.
        if (!made && it->second.second >= 0 && p.y < 0 && std::hypot(p.x - c.x, p.z - c.z) < radius) sank = true;
        it->second.second = p.y;
      }
      return sank;
    }
    // A hit stops the camera; a win leaves it rolling (and the runner with it).
    case Moment::Hit:
      return gm->GameEnded && runner && runner->cameraSpeed == 0;
    case Moment::Win:
      return gm->GameEnded && runner && runner->cameraSpeed > 0;
    case Moment::WinPanel:
      return Opaque(gm->winPanel.get());
    case Moment::Death:
      return Opaque(gm->diePanel.get());
    case Moment::Shop:
      // The skin panel is already opaque when its tab is pressed, so the gap is what holds the
      // answer back until the second frame after the press.
      return presses_ >= 2 && gap_ >= 2 && Opaque(gm->skinPanel.get());
    case Moment::Settings:
      return presses_ >= 1 && gap_ >= 2 && Opaque(gm->settingPanel.get());
  }
  return false;
}

}  // namespace quembly
