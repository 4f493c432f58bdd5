#pragma once
// Small helpers the scene builders lay the UI out with, in the canvas's reference units
// (1080 x 1920). They only build objects; nothing here runs during play.
#include <functional>
#include <string>

#include "content/Icons.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/Text.h"

namespace quembly::uikit {

// A handler of a controller, safe to keep in a control: it does nothing once the controller is
// gone.
template <typename T>
std::function<void()> Call(T* target, void (T::*method)()) {
  return [ref = qb::Ref<T>(target), method] {
    if (T* t = ref.get()) (t->*method)();
  };
}

// The game's UI colours.
namespace colors {
inline constexpr qb::Color Ink = qb::Color::Hex(0x2b2d42);
inline constexpr qb::Color Muted = qb::Color::Hex(0x8d99ae);
inline constexpr qb::Color Card = qb::Color::Hex(0xffffff);
inline constexpr qb::Color Pink = qb::Color::Hex(0xff4d8d);
inline constexpr qb::Color Blue = qb::Color::Hex(0x3d7bff);
inline constexpr qb::Color Green = qb::Color::Hex(0x2ec27e);
inline constexpr qb::Color Amber = qb::Color::Hex(0xffb020);
inline constexpr qb::Color Violet = qb::Color::Hex(0x7b4dff);
inline constexpr qb::Color Shade = qb::Color(0, 0, 0, 0.55f);
inline constexpr qb::Color Clear = qb::Color(1, 1, 1, 0);
}  // namespace colors

// Anchor points of the parent's rect.
namespace anchor {
inline constexpr qb::Vector2 Centre{0.5f, 0.5f}, Top{0.5f, 1}, Bottom{0.5f, 0}, TopLeft{0, 1}, TopRight{1, 1},
    BottomLeft{0, 0}, BottomRight{1, 0};
}

// A UI object under `parent`, anchored at `at` (fractions of the parent's rect) with its centre
// `pos` units away, `size` units big.
qb::GameObject* Node(qb::GameObject* parent, const std::string& name, qb::Vector2 at, qb::Vector2 pos,
                     qb::Vector2 size);
// A UI object that fills its parent, `inset` units in from every side.
qb::GameObject* FillNode(qb::GameObject* parent, const std::string& name, float inset = 0);

// A plain (rounded) rectangle on `go`.
qb::Image* Fill(qb::GameObject* go, qb::Color color, float cornerRadius = 0, bool raycastTarget = false);
// A sprite on `go`, kept to its aspect.
qb::Image* Picture(qb::GameObject* go, std::shared_ptr<qb::Sprite> sprite, qb::Color color = qb::Color::white());
// A label on `go`.
qb::Text* Label(qb::GameObject* go, const std::string& text, float size, qb::Color color,
                qb::TextAnchor alignment = qb::TextAnchor::MiddleCenter, bool bold = false, bool outline = false);
// A panel that fades: full-screen, with a group alpha.
qb::GameObject* FadingPanel(qb::GameObject* parent, const std::string& name, bool active);
// A white card with a soft shadow, centred at `pos`: an object `name` holding "Shadow" and
// "Face". Returns the face, where the content goes.
qb::GameObject* Card(qb::GameObject* parent, const std::string& name, qb::Vector2 pos, qb::Vector2 size,
                     qb::Color color = colors::Card);
// A rounded button with a caption; `onClick` is its scene binding (may be empty).
qb::GameObject* PillButton(qb::GameObject* parent, const std::string& name, qb::Vector2 at, qb::Vector2 pos,
                           qb::Vector2 size, qb::Color color, const std::string& caption,
                           std::function<void()> onClick);
// A round button showing an icon.
qb::GameObject* RoundButton(qb::GameObject* parent, const std::string& name, qb::Vector2 at, qb::Vector2 pos,
                            float diameter, qb::Color color, content::Icon icon, std::function<void()> onClick);

}  // namespace quembly::uikit
