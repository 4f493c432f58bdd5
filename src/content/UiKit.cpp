/*
 * Assembles the UI from two building blocks: a node of fixed size at an anchor point and a node
 * stretched over its parent. The graphic helpers each add one component to an object they are
 * given, and the larger pieces (panel, card, buttons) combine both. Creation order matters, since
 * shadows and lips are made before the faces meant to cover them. Pointer hits are left to faces;
 * labels, pictures and, by default, fills let them through.
 */
#include "content/UiKit.h"

#include "platform/ui/Shapes.h"

namespace quembly::uikit {

qb::GameObject* Node(qb::GameObject* parent, const std::string& name, qb::Vector2 at, qb::Vector2 pos,
                     qb::Vector2 size) {
  qb::GameObject* go = qb::GameObject::Create(name, parent ? parent->transform() : nullptr);
  auto* rt = go->AddComponent<qb::RectTransform>();
  // Both anchors sit on one point, so the size below is absolute and does not grow with the
  // parent.
  rt->SetAnchors(at, at);
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return go;
}

qb::GameObject* FillNode(qb::GameObject* parent, const std::string& name, float inset) {
  qb::GameObject* go = qb::GameObject::Create(name, parent ? parent->transform() : nullptr);
  go->AddComponent<qb::RectTransform>()->Stretch(inset);
  return go;
}

qb::Image* Fill(qb::GameObject* go, qb::Color color, float cornerRadius, bool raycastTarget) {
  auto* img = go->AddComponent<qb::Image>();
  img->color = color;
  img->cornerRadius = cornerRadius;
  img->raycastTarget = raycastTarget;
  return img;
}

qb::Image* Picture(qb::GameObject* go, std::shared_ptr<qb::Sprite> sprite, qb::Color color) {
  auto* img = go->AddComponent<qb::Image>();
  img->sprite = std::move(sprite);
  img->color = color;
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

qb::Text* Label(qb::GameObject* go, const std::string& text, float size, qb::Color color, qb::TextAnchor alignment,
                bool bold, bool outline) {
  auto* t = go->AddComponent<qb::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = alignment;
  t->bold = bold;
  t->outline = outline;
  t->outlineColor = qb::Color(0.1f, 0.1f, 0.18f, 0.85f);
  // The outline scales with the type: a label of size 100 gets one 7 units wide.
  t->outlineWidth = size * 0.07f;
  // A caption must not catch the pointer, or it would take the press meant for the button face
  // behind it.
  t->raycastTarget = false;
  return t;
}

qb::GameObject* FadingPanel(qb::GameObject* parent, const std::string& name, bool active) {
  qb::GameObject* panel = FillNode(parent, name);
  panel->AddComponent<qb::CanvasGroup>();
  panel->SetActive(active);
  return panel;
}

qb::GameObject* Card(qb::GameObject* parent, const std::string& name, qb::Vector2 pos, qb::Vector2 size,
                     qb::Color color) {
  // The holder keeps shadow and face together, so the card is one child of its parent.
  qb::GameObject* holder = Node(parent, name, anchor::Centre, pos, size);
  // For an 800 x 600 card the shadow is 808 x 608 and 14 lower: it shows 4 units at each side and
  // 18 below, and stays hidden at the top.
  qb::GameObject* shadow = Node(holder, "Shadow", anchor::Centre, {0, -14}, {size.x + 8, size.y + 8});
  // The radius is the face's 56 plus the 4 units the shadow sticks out, so the two corner curves
  // run parallel.
  Fill(shadow, qb::Color(0.05f, 0.05f, 0.15f, 0.28f), 60);
  qb::GameObject* face = FillNode(holder, "Face");
  Fill(face, color, 56, true);  // catches the pointer so nothing behind the card is pressed
  return face;
}

namespace {
// Alpha is kept, so a translucent button gets an equally translucent lip.
qb::Color Darker(qb::Color c) { return {c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a}; }

// The button object: its face is the graphic the pointer hits and the press tints; a darker lip
// under the face gives it depth. Both are children, so hiding the button hides all of it.
qb::GameObject* ButtonHolder(qb::GameObject* parent, const std::string& name, qb::Vector2 at, qb::Vector2 pos,
                             qb::Vector2 size, std::function<void()> onClick, qb::Image*& face, qb::GameObject*& lip) {
  qb::GameObject* go = Node(parent, name, at, pos, size);
  // The drop is 8% of the height: a button 100 high shows 8 units of lip.
  lip = Node(go, "Lip", anchor::Centre, {0, -size.y * 0.08f}, size);
  qb::GameObject* faceObject = FillNode(go, "Face");
  auto* button = go->AddComponent<qb::Button>();
  if (onClick) button->onClick.AddPersistent(std::move(onClick));
  face = faceObject->AddComponent<qb::Image>();
  face->raycastTarget = true;
  // The target is the child's image, so the press tint leaves the lip alone.
  button->targetGraphic = face;
  return go;
}
}  // namespace

qb::GameObject* PillButton(qb::GameObject* parent, const std::string& name, qb::Vector2 at, qb::Vector2 pos,
                           qb::Vector2 size, qb::Color color, const std::string& caption,
                           std::function<void()> onClick) {
  qb::Image* face = nullptr;
  qb::GameObject* lip = nullptr;
  qb::GameObject* go = ButtonHolder(parent, name, at, pos, size, std::move(onClick), face, lip);
  // Half the height as radius makes the ends full semicircles, on lip and face alike.
  Fill(lip, Darker(color), size.y * 0.5f);
  face->color = color;
  face->cornerRadius = size.y * 0.5f;
  qb::GameObject* text = FillNode(face->gameObject(), "Caption");
  Label(text, caption, size.y * 0.42f, qb::Color::white(), qb::TextAnchor::MiddleCenter, true);
  return go;
}

qb::GameObject* RoundButton(qb::GameObject* parent, const std::string& name, qb::Vector2 at, qb::Vector2 pos,
                            float diameter, qb::Color color, content::Icon icon, std::function<void()> onClick) {
  qb::Image* face = nullptr;
  qb::GameObject* lip = nullptr;
  qb::GameObject* go = ButtonHolder(parent, name, at, pos, {diameter, diameter}, std::move(onClick), face, lip);
  Picture(lip, qb::Shapes::Disc(256), Darker(color));
  face->sprite = qb::Shapes::Disc(256);
  face->preserveAspect = true;
  face->color = color;
  // An inset of 22% on each side leaves 56% for the glyph: 56 units on a button 100 across.
  qb::GameObject* glyph = FillNode(face->gameObject(), "Icon", diameter * 0.22f);
  Picture(glyph, content::IconSprite(icon, 128));
  return go;
}

}  // namespace quembly::uikit
