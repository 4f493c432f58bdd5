/*
 * Turns the pointer state into UI events and draws the canvases into the render frame. OnInput
 * finds the topmost graphic under the pointer and runs one gesture at a time through Press, Move
 * and Release, which share the tracking, dragging and click flags and the press and drag targets.
 * Collect, hooked into the render system as an overlay, walks the canvases and has their graphics
 * add quads to the frame. It also notes the texts of the second scene's opening frame and leaves
 * writing them to the next frame.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ServiceSlot.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/internal/UiWalk.h"

namespace qb {
namespace {

// The nearest object at or above `from` with an enabled component that `accepts`.
template <typename Accepts>
GameObject* HandlerAbove(GameObject* from, Accepts accepts) {
  // Starts at `from` itself, so a press on a label inside a button climbs to the button. Null when
  // nothing on the way up accepts.
  for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent())
    if (accepts(t->gameObject())) return t->gameObject();
  return nullptr;
}

// A button that is enabled but not interactable still takes the press, so the press does not fall
// through to a parent behind it.
bool TakesPress(GameObject* go) {
  if (auto* b = go->GetComponent<Button>(); b && b->isActiveAndEnabled()) return true;
  for (EventTrigger* e : go->GetComponents<EventTrigger>())
    if (e->isActiveAndEnabled()) return true;
  return false;
}

// Buttons do not count here, so a press on a button inside a drag area gives two targets: the
// button for the press, the area for the drag.
bool TakesDrag(GameObject* go) {
  for (EventTrigger* e : go->GetComponents<EventTrigger>())
    if (e->isActiveAndEnabled() && e->HandlesDrag()) return true;
  return false;
}

// Sends `event` of every enabled EventTrigger on `go`.
template <typename Pick>
void Trigger(GameObject* go, Pick pick, const PointerEventData& data) {
  if (!go) return;
  for (EventTrigger* e : go->GetComponents<EventTrigger>())
    if (e->isActiveAndEnabled()) (e->*pick).Invoke(data);
}

Button* LiveButton(GameObject* go) {
  if (!go) return nullptr;
  Button* b = go->GetComponent<Button>();
  return b && b->isActiveAndEnabled() ? b : nullptr;
}

}  // namespace

UiSystem::UiSystem(Engine& engine, const UiSystemDef& def)
    : engine_(engine), def_(def), self_(std::make_shared<UiSystem*>(this)) {
  ServiceSlot<UiSystem>::Offer(this);
  engine_.AddSystem(this);
  HookRenderSystem();
}

UiSystem::~UiSystem() {
  *self_ = nullptr;
  engine_.RemoveSystem(this);
  ServiceSlot<UiSystem>::Withdraw(this);
}

UiSystem* UiSystem::Current() { return ServiceSlot<UiSystem>::Current(); }

void UiSystem::HookRenderSystem() {
  if (!def_.drawThroughRenderSystem) return;
  RenderSystem* rs = RenderSystem::Current();
  // Without the hookedTo_ test each call would add one more overlay and the UI would be drawn
  // several times a frame. A different render system gets an overlay of its own.
  if (!rs || rs == hookedTo_) return;
  hookedTo_ = rs;
  // The render system keeps its overlays for good; this one goes quiet once we are gone.
  std::weak_ptr<UiSystem*> weak = self_;
  rs->AddOverlay([weak](RenderFrame& frame) {
    if (auto self = weak.lock(); self && *self) (*self)->Collect(frame);
  });
}

// Tries again here because the constructor may run before there is a render system.
void UiSystem::AfterLateUpdate() { HookRenderSystem(); }

void UiSystem::OnSceneLoaded() {
  // The first scene's opening frame comes before anything can be painted ahead of it; the second
  // is the one a start's loader waits in front of.
  if (!def_.keptTextsFile.empty() && engine_.scenes().loads == 2) noteOpening_ = true;
  // The old gesture is dropped without onPointerUp or onEndDrag. A pointer still held from the
  // last scene does nothing in the new one until it is pressed again.
  tracking_ = dragging_ = eligibleForClick_ = false;
  press_.Reset();
  drag_.Reset();
}

// --- Hit testing ---

std::vector<Graphic*> UiSystem::RaycastAll(Vector2 p) const {
  std::vector<Graphic*> hits;
  for (Canvas* canvas : Canvas::RootCanvasesInOrder()) {
    ui_detail::WalkCanvas(canvas, [&](const ui_detail::UiNode& node) {
      if (!node.group.blocksRaycasts) return false;  // the whole subtree lets the pointer through
      for (Graphic* g : node.object->GetComponents<Graphic>()) {
        if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
        Rect2D r = node.space.ToScreen(node.space.rect);
        // Edges count as inside, so a point on the border shared by two rects hits both and the
        // order decides.
        if (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height) hits.push_back(g);
      }
      return true;
    });
  }
  // Hits were gathered in the order Collect draws, so reversing puts the topmost graphic first,
  // where Raycast takes it.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

Graphic* UiSystem::Raycast(Vector2 p) const {
  auto hits = RaycastAll(p);
  return hits.empty() ? nullptr : hits.front();
}

// --- Input ---

void UiSystem::OnInput() {
  const PointerState& pointer = engine_.input().pointer;
  EventSystem* es = EventSystem::current();
  if (!es) {
    if (pointer.pressed && !warnedNoEventSystem_ && !Canvas::RootCanvasesInOrder().empty()) {
      Log::Info("UI: there is no EventSystem in the scene, so the UI takes no input");
      warnedNoEventSystem_ = true;
    }
    tracking_ = false;
    return;
  }
  // An idle pointer costs no raycast, so pointerOverUi_ is false while it merely hovers. tracking_
  // is tested too, so that a gesture whose release was missed still gets to Release below.
  if (!pointer.pressed && !pointer.released && !pointer.held && !tracking_) {
    es->pointerOverUi_ = false;
    return;
  }

  Graphic* top = Raycast(pointer.position);
  GameObject* hovered = top ? top->gameObject() : nullptr;
  es->pointerOverUi_ = hovered != nullptr;

  PointerEventData data;
  data.position = pointer.position;
  data.hovered = hovered;

  if (pointer.pressed) {
    if (tracking_) {
      // A press with the last one never released: end that one quietly first.
      eligibleForClick_ = false;
      PointerEventData old = data;
      old.pressPosition = pressPosition_;
      Release(old, hovered);
    }
    data.pressPosition = pointer.position;
    // Press sets tracking_, so a tap pressed and released within one frame also reaches Release in
    // this same call.
    Press(data, hovered);
  } else if (tracking_) {
    data.pressPosition = pressPosition_;
    data.delta = pointer.position - lastPosition_;
    Move(data);
  }
  // A pointer that is up without a release seen (focus lost, a new scene) ends the gesture too.
  if (tracking_ && (pointer.released || !pointer.held)) {
    data.pressPosition = pressPosition_;
    data.delta = {};
    Release(data, hovered);
  }
  lastPosition_ = pointer.position;
}

void UiSystem::Press(const PointerEventData& base, GameObject* hovered) {
  EventSystem* es = EventSystem::current();
  tracking_ = true;
  dragging_ = false;
  eligibleForClick_ = true;
  pressPosition_ = lastPosition_ = base.position;
  press_.Reset(HandlerAbove(hovered, TakesPress));
  drag_.Reset(HandlerAbove(hovered, TakesDrag));

  PointerEventData data = base;
  data.pointerPress = press_.get();
  data.pointerDrag = drag_.get();

  // Selection follows the press: a live button takes it, anything else clears it.
  Button* button = LiveButton(press_.get());
  if (button && button->IsInteractable()) {
    es->SetSelectedGameObject(button->gameObject());
    button->pressed_ = true;
  } else {
    es->SetSelectedGameObject(nullptr);
  }
  // Sent last, so listeners find the selection and the button's pressed state already updated.
  Trigger(press_.get(), &EventTrigger::onPointerDown, data);
}

void UiSystem::Move(PointerEventData& data) {
  GameObject* drag = drag_.get();
  bool moving = data.delta.x != 0 || data.delta.y != 0;
  if (!drag || !moving) return;
  EventSystem* es = EventSystem::current();
  data.pointerPress = press_.get();
  data.pointerDrag = drag;
  if (!dragging_) {
    Vector2 d = data.position - pressPosition_;
    float threshold = es ? es->pixelDragThreshold : 0;
    // Measured from the press point and compared squared: with a threshold of 10, a move of (6, 7)
    // gives 85 and waits, while (6, 8) gives 100 and starts the drag.
    if (d.x * d.x + d.y * d.y < threshold * threshold) return;
    dragging_ = true;
    data.dragging = true;
    Trigger(drag, &EventTrigger::onBeginDrag, data);
  }
  data.dragging = true;
  // A drag taken by something other than the pressed control ends that press without a click.
  if (GameObject* press = press_.get(); press && press != drag) {
    if (Button* b = LiveButton(press)) b->pressed_ = false;
    Trigger(press, &EventTrigger::onPointerUp, data);
    // With the target emptied, Release sends no second onPointerUp.
    press_.Reset();
    eligibleForClick_ = false;
    data.pointerPress = nullptr;
  }
  // The first onDrag follows onBeginDrag in the same frame, and its delta is that frame's motion
  // only, not the whole way from the press. The target is read again because listeners have run
  // since.
  if (GameObject* live = drag_.get()) Trigger(live, &EventTrigger::onDrag, data);
}

void UiSystem::Release(PointerEventData& data, GameObject* hovered) {
  tracking_ = false;
  GameObject* press = press_.get();
  data.pointerPress = press;
  data.pointerDrag = drag_.get();
  data.dragging = dragging_;
  if (press) {
    Button* button = LiveButton(press);
    if (button) button->pressed_ = false;
    Trigger(press, &EventTrigger::onPointerUp, data);
    // The release must lead up to the same press target, so sliding from one child of a button to
    // another still clicks. An object that is both press and drag target can be clicked after a
    // drag. Activity is tested after onPointerUp, whose listeners may have switched the object
    // off.
    bool click = eligibleForClick_ && HandlerAbove(hovered, TakesPress) == press && press->activeInHierarchy();
    if (click) {
      // A button that is not interactable keeps onClick silent, yet the triggers on its object
      // still get onPointerClick.
      if (button && button->IsInteractable()) button->onClick.Invoke();
      Trigger(press, &EventTrigger::onPointerClick, data);
    }
  }
  if (dragging_)
    if (GameObject* drag = drag_.get()) Trigger(drag, &EventTrigger::onEndDrag, data);
  dragging_ = false;
  eligibleForClick_ = false;
  press_.Reset();
  drag_.Reset();
}

// --- Drawing ---

void UiSystem::Collect(RenderFrame& frame) {
  float sw = static_cast<float>(Screen::width());
  float sh = static_cast<float>(Screen::height());
  // Returns before noteOpening_ is used up, so the noting waits for a frame with a real size.
  if (sw <= 0 || sh <= 0) return;
  UiDrawContext ctx;
  ctx.screenHeight = sh;
  // Frame pixels per screen pixel: a frame 3840 wide on a 1920 screen gives 2, and Text renders
  // its glyphs that much larger.
  ctx.frameScale = {frame.width > 0 ? static_cast<float>(frame.width) / sw : 1.0f,
                    frame.height > 0 ? static_cast<float>(frame.height) / sh : 1.0f};
  ctx.out = &frame.ui;
  const bool noting = noteOpening_;
  if (noting) {
    noteOpening_ = false;
    TextsAhead::BeginNoting();
  } else if (keepOwed_) {
    // A frame after the opening one: the file is for the next start, not this frame's picture.
    keepOwed_ = false;
    // Nothing is written when the texts and their order match what the last painting read.
    if (opening_ != TextsAhead::LastRead() && !TextsAhead::Write(def_.keptTextsFile, opening_))
      Log::Infof("UI: the opening frame's texts could not be kept in {}", def_.keptTextsFile);
    // Swapping with an empty vector frees the storage, which clear() would keep.
    std::vector<KeptText>().swap(opening_);
  }
  for (Canvas* canvas : Canvas::RootCanvasesInOrder()) {
    ctx.canvasScale = canvas->scaleFactor();
    ui_detail::WalkCanvas(canvas, [&](const ui_detail::UiNode& node) {
      // Tints are applied before the graphics of this object and its children draw, so they show
      // the button's current state.
      for (Button* b : node.object->GetComponents<Button>()) b->ApplyTint();
      if (node.group.alpha <= 0) return false;  // nothing below can show
      ctx.space = node.space;
      ctx.groupAlpha = node.group.alpha;
      for (Graphic* g : node.object->GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) g->Draw(ctx);
      return true;
    });
  }
  if (noting) {
    // Must follow the walk: Text notes and takes its pictures while drawing, and EndNoting lets go
    // of those not taken.
    opening_ = TextsAhead::EndNoting();
    keepOwed_ = true;
  }
}

}  // namespace qb
