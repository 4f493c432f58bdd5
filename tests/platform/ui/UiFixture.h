#pragma once
// A real engine with a UI: one canvas, an EventSystem, scripted pointer input, and helpers that lay
// elements out in reference units and read back what the overlay would draw.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/render/RenderFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace qb::uitest {

constexpr float kFrame = 0.02f;

inline UiSystemDef CollectByHand() {
  UiSystemDef def;
  def.drawThroughRenderSystem = false;
  return def;
}

// Everything a UI test stands on; a table test makes a fresh one per case.
struct UiStage {
  static EngineDef Def(int width = 540, int height = 960) {
    EngineDef def;
    def.seed = 99;
    def.screenWidth = width;
    def.screenHeight = height;
    return def;
  }

  UiStage() {
    engine.SetInputSource(&input);
    canvasObject = GameObject::Create("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<RectTransform>();
    GameObject* es = GameObject::Create("EventSystem");
    events = es->AddComponent<EventSystem>();
  }

  // An element anchored at its parent's centre, `size` units, its centre `at` units from there.
  static GameObject* Element(const std::string& name, Transform* parent, Vector2 at, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchoredPosition = at;
    rt->sizeDelta = size;
    return go;
  }

  // A button with an image, counting its clicks under its name.
  Button* MakeButton(const std::string& name, Transform* parent, Vector2 at, Vector2 size = {200, 100}) {
    GameObject* go = Element(name, parent, at, size);
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    b->onClick.AddPersistent([this, name] { ++clicks[name]; });
    return b;
  }

  // Screen pixels (bottom-left) of a point given in canvas units from the screen centre.
  Vector2 ScreenAt(Vector2 units) const {
    float s = canvas->scaleFactor();
    return {static_cast<float>(Screen::width()) * 0.5f + units.x * s,
            static_cast<float>(Screen::height()) * 0.5f + units.y * s};
  }

  void Tap(Vector2 screenPoint) {
    input.Press(screenPoint).Release();
    Frames(2);
  }
  void Frames(int n) { engine.RunFrames(n, kFrame); }

  RenderFrame Collect() {
    RenderFrame f;
    f.width = Screen::width();
    f.height = Screen::height();
    ui.Collect(f);
    return f;
  }

  std::map<std::string, int> clicks;
  ScriptedInput input;  // before the engine, which points at it
  Engine engine{Def()};
  UiSystem ui{engine, CollectByHand()};
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  EventSystem* events = nullptr;
};

class UiTest : public ::testing::Test, public UiStage {};

}  // namespace qb::uitest
