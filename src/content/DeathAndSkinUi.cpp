/*
 * Builds the panel shown on a loss and the skin shop with its unlock pop-up, and draws the
 * runners' preview pictures. Both builders lay out nodes under the canvas and bind the buttons to
 * GameManager or SkinController; the parts that change during play are handed over through PlayUi
 * or the controller's fields. The previews are painted pixel by pixel on a Canvas, once per
 * process, and the shop's ball grid takes them by index. PrepareRunnerPreviews may start that
 * drawing early on another thread.
 */
#include "content/DeathAndSkinUi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <string>
#include <system_error>

#include "content/Catalogue.h"
#include "content/PlayUi.h"
#include "content/UiKit.h"
#include "gameplay/GameManager.h"
#include "gameplay/SkinController.h"
#include "platform/log/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/Shapes.h"

namespace quembly {

namespace {

using namespace uikit;
using qb::GameObject;
using qb::TextAnchor;
using qb::Vector2;

GameObject* Backdrop(GameObject* panel) {
  GameObject* shade = FillNode(panel, "Backdrop");
  Fill(shade, colors::Shade, 0, true);
  return shade;
}

// Fills the parent but leaves `left` units free at its left edge (and `inset` on every side).
void LeaveLeft(GameObject* go, float left, float inset = 0) {
  // Stretch comes first, as the next lines adjust what it sets. Narrowing by `left` and moving by
  // half of it leaves the right edge where it was: left 100 with inset 10 gives margins of 110 and
  // 10.
  auto* rt = go->GetComponent<qb::RectTransform>();
  rt->Stretch(inset);
  rt->sizeDelta.x -= left;
  rt->anchoredPosition.x += left / 2;
}

constexpr qb::Color kSoft = qb::Color::Hex(0xf1f3f9);
constexpr qb::Color kRingTrack = qb::Color::Hex(0xe6e9f2);

// --- the death panel ---

// A pill button with a round badge at its left carrying an icon: the ad-paid actions.
GameObject* ActionButton(GameObject* card, const char* name, float y, Vector2 size, qb::Color color,
                         const std::string& caption, content::Icon icon, std::function<void()> onClick) {
  // The lookups below rely on PillButton making a "Face" child that holds a "Caption"; renaming
  // either there breaks this function.
  GameObject* button = PillButton(card, name, anchor::Bottom, {0, y}, size, color, caption, std::move(onClick));
  GameObject* face = button->transform()->Find("Face")->gameObject();
  // The caption moves right to make room for the badge.
  GameObject* captionNode = face->transform()->Find("Caption")->gameObject();
  LeaveLeft(captionNode, size.y * 0.55f);
  // All sizes follow the button's height: at 150 the badge is 105 across and centred 82.5 from the
  // left edge, so it covers 30 to 135.
  float badgeSize = size.y * 0.7f;
  GameObject* badge = Node(face, "Badge", {0, 0.5f}, {size.y * 0.55f, 0}, {badgeSize, badgeSize});
  Picture(badge, qb::Shapes::Disc(128), qb::Color(1, 1, 1, 0.28f));
  GameObject* glyph = FillNode(badge, "Icon", badgeSize * 0.24f);
  Picture(glyph, content::IconSprite(icon, 128));
  return button;
}

}  // namespace

// Lays the panel out once and stores in `ui` the level text, the ring, the number and the "No
// thanks" button, for other code to drive. The texts and the ring's fill set here are only
// starting values.
GameObject* BuildDiePanel(GameObject* canvas, GameManager* gm, PlayUi& ui) {
  GameObject* panel = FadingPanel(canvas, "diePanel", false);
  Backdrop(panel);

  GameObject* card = Card(panel, "Card", {0, 60}, {900, 1180});
  // A pink crown on the card: the loss, said kindly.
  GameObject* header = Node(card, "Header", anchor::Top, {0, -95}, {900, 190});
  Fill(header, colors::Pink, 56);
  // A strip as high as the header's corner radius, 56, centred 28 above its bottom edge: it
  // squares the lower corners and leaves the upper ones round.
  GameObject* headerLow = Node(header, "Square", anchor::Bottom, {0, 28}, {900, 56});
  Fill(headerLow, colors::Pink);
  GameObject* title = FillNode(header, "Title");
  Label(title, "OUCH!", 104, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  GameObject* level = Node(card, "Level", anchor::Top, {0, -245}, {800, 80});
  ui.UI_text2 = Label(level, "Level 1", 56, colors::Muted, TextAnchor::MiddleCenter, true);

  // The countdown: a soft glow, the ring's track, the ring that empties, the number.
  GameObject* glow = Node(card, "Glow", anchor::Top, {0, -500}, {430, 430});
  Picture(glow, qb::Shapes::Glow(256), qb::Color(1, 0.3f, 0.55f, 0.16f));
  GameObject* ringBack = Node(card, "RingBack", anchor::Top, {0, -500}, {340, 340});
  Picture(ringBack, qb::Shapes::Ring(256, 30), kRingTrack);
  GameObject* ring = Node(card, "RoundFillImage", anchor::Top, {0, -500}, {340, 340});
  // Same shape, place and size as RingBack, so the track shows exactly where the fill is missing.
  // At 0.95 that is a gap of 18 degrees.
  ui.RoundFillImage = Picture(ring, qb::Shapes::Ring(256, 30), colors::Pink);
  ui.RoundFillImage->type = qb::Image::Type::Filled;
  ui.RoundFillImage->fillMethod = qb::Image::FillMethod::Radial360;
  ui.RoundFillImage->fillOrigin = qb::Image::kRadialTop;
  ui.RoundFillImage->fillAmount = 0.95f;
  GameObject* number = FillNode(ring, "TimeGoBackNumber");
  ui.TimeGoBackNumber = Label(number, "10", 150, colors::Ink, TextAnchor::MiddleCenter, true);
  GameObject* ask = Node(card, "Question", anchor::Top, {0, -730}, {820, 80});
  Label(ask, "Continue from here?", 54, colors::Ink, TextAnchor::MiddleCenter, true);

  ActionButton(card, "ContinueButton", 290, {660, 150}, colors::Green, "CONTINUE", content::Icon::Play,
               Call(gm, &GameManager::Continue_Game));
  ActionButton(card, "SkipButton", 110, {660, 130}, colors::Blue, "SKIP LEVEL", content::Icon::Arrow,
               Call(gm, &GameManager::SkipLevel));

  GameObject* noThanks = Node(panel, "NoThanksButton", anchor::Bottom, {0, 250}, {520, 110});
  Fill(noThanks, colors::Clear, 0, true);
  noThanks->AddComponent<qb::Button>()->onClick.AddPersistent(Call(gm, &GameManager::NoThanksButtonClick));
  GameObject* noThanksText = FillNode(noThanks, "Caption");
  Label(noThanksText, "No thanks", 58, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  GameObject* underline = Node(noThanks, "Underline", anchor::Bottom, {0, 14}, {230, 6});
  Fill(underline, qb::Color(1, 1, 1, 0.8f), 3);
  // Starts hidden; the pointer kept in `ui` is how it gets shown later.
  noThanks->SetActive(false);
  ui.NoThanksButton = noThanks;

  // From the third loss on: a nudge toward skipping, above the card.
  GameObject* hint = Node(panel, "SkipHint", anchor::Top, {0, -150}, {860, 120});
  Fill(hint, colors::Amber, 60);
  GameObject* hintIcon = Node(hint, "Icon", {0, 0.5f}, {75, 0}, {76, 76});
  Picture(hintIcon, qb::Shapes::Star(128), qb::Color::white());
  GameObject* hintText = FillNode(hint, "Text", 10);
  LeaveLeft(hintText, 100, 10);
  Label(hintText, "Stuck? Skip this level!", 52, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  // Starts hidden too, but no pointer to it goes into `ui`, so its name and its place directly
  // under the panel matter to whoever shows it.
  hint->SetActive(false);
  return panel;
}

// --- the skin shop ---

namespace {

// What a locked entry says it waits for: the level that unlocks it, or a video.
std::string LockCaption(bool holes, int i) {
  const auto& ladder = holes ? SkinController::HoleLadder() : SkinController::BallLadder();
  for (const auto& rung : ladder)
    if (rung.skin == i) return "LEVEL " + std::to_string(rung.level);
  // No rung unlocks this skin. The caption for a video is chosen in SkinGrid, not here.
  return "";
}

// One grid of nine entries "0".."8". Each entry: the tile (its Button, named with the index);
// child 0 the label layer (the "Using" text, with the picture above it), child 1 the lock.
GameObject* SkinGrid(GameObject* card, const char* name, bool holes, SkinController* skins) {
  GameObject* grid = Node(card, name, anchor::Centre, {0, -42}, {840, 840});
  for (int i = 0; i < 9; ++i) {
    // Row by row from the top left, 280 apart. The integer division picks the row: entry 5 gets x
    // = (2 - 1) * 280 = 280 and y = (1 - 1) * 280 = 0, the middle row's right end.
    float x = (i % 3 - 1) * 280.0f, y = (1 - i / 3) * 280.0f;
    GameObject* entry = Node(grid, std::to_string(i), anchor::Centre, {x, y}, {250, 250});
    Fill(entry, kSoft, 40, true);
    auto* button = entry->AddComponent<qb::Button>();
    // All nine tiles bind the same method and pass no index with it, so the entry's name is what
    // tells them apart.
    button->onClick.AddPersistent(Call(skins, holes ? &SkinController::Select_Hole : &SkinController::Select_Ball));

    // Must be made before "Lock": the order of creation gives the child numbers 0 and 1 and puts
    // the veil over the picture.
    GameObject* layer = FillNode(entry, "Label", 12);
    GameObject* preview = Node(layer, "Preview", anchor::Centre, {0, 18}, {176, 176});
    // The indexing is unchecked: the loop's 9 has to agree with kHoleCount and kRunnerCount.
    Picture(preview, holes ? content::HoleSprites()[static_cast<std::size_t>(i)]
                           : RunnerPreviews()[static_cast<std::size_t>(i)]);
    // The label's text sits low on the tile, under the picture.
    Label(layer, "", 36, colors::Green, TextAnchor::LowerCenter, true);

    GameObject* lock = FillNode(entry, "Lock");
    bool video = holes ? SkinController::IsVideoHole(i) : SkinController::IsVideoBall(i);
    // A skin a video pays for shows itself: a light veil and the play badge in the corner, so the
    // reward is seen before the ad is asked for. A level lock veils and covers it.
    Fill(lock, qb::Color(0.16f, 0.17f, 0.27f, video ? 0.28f : 0.62f), 40);
    // The corner badge is centred 42 in from the top and right edges and is 72 across, so it keeps
    // a margin of 6.
    GameObject* badge = video ? Node(lock, "Badge", {1, 1}, {-42, -42}, {72, 72})
                              : Node(lock, "Badge", anchor::Centre, {0, 22}, {110, 110});
    Picture(badge, qb::Shapes::Disc(128), video ? colors::Pink : qb::Color(1, 1, 1, 0.22f));
    GameObject* glyph = FillNode(badge, "Icon", video ? 20 : 22);
    Picture(glyph, content::IconSprite(video ? content::Icon::Play : content::Icon::Lock, 128));
    GameObject* caption = Node(lock, "Caption", anchor::Bottom, {0, 36}, {240, 50});
    Label(caption, video ? "WATCH AD" : LockCaption(holes, i), 32, qb::Color::white(), TextAnchor::MiddleCenter, true,
          true);
    // Skin 0 starts open and the others start locked, until the controller changes that.
    lock->SetActive(i != 0);
  }
  return grid;
}

// A tab: a grey pill with the caption; its highlight (the Image handed back) colours it when on.
qb::Image* Tab(GameObject* card, const char* name, float x, const char* caption, content::Icon icon,
               std::function<void()> onClick, bool on) {
  GameObject* tab = Node(card, name, anchor::Top, {x, -235}, {380, 120});
  Fill(tab, qb::Color::Hex(0xc4cad8), 60, true);
  tab->AddComponent<qb::Button>()->onClick.AddPersistent(std::move(onClick));
  GameObject* highlight = FillNode(tab, "Highlight");
  // Made before the icon and the caption so that they lie over it. Switching only this image off
  // bares the grey pill and leaves both in place.
  qb::Image* image = Fill(highlight, colors::Blue, 60);
  image->SetEnabled(on);
  GameObject* glyph = Node(tab, "Icon", {0, 0.5f}, {70, 0}, {60, 60});
  Picture(glyph, content::IconSprite(icon, 128));
  GameObject* text = FillNode(tab, "Caption");
  LeaveLeft(text, 40);
  Label(text, caption, 52, qb::Color::white(), TextAnchor::MiddleCenter, true);
  return image;
}

// The unlock pop-up. Children: 0 the backdrop, 1 the card, 2 the hole preview (its child 0 the
// picture), 3 the runner preview picture, 4 the caption, 5 "UseButton", 6 "CloseButton".
GameObject* BuildUnlockPanel(GameObject* parent) {
  // The panel's direct children are known by number, so their order of creation is fixed.
  GameObject* panel = FadingPanel(parent, "UnlockPanel", false);
  Backdrop(panel);
  GameObject* card = Card(panel, "Card", {0, 20}, {860, 1080});
  // The ribbon, glow and stars hang from the card, not the panel, so adding or removing one
  // doesn't shift the numbers of the panel's children.
  GameObject* ribbon = Node(card, "Ribbon", anchor::Top, {0, -20}, {640, 150});
  Fill(ribbon, colors::Violet, 75);
  GameObject* ribbonText = FillNode(ribbon, "Text");
  Label(ribbonText, "NEW SKIN!", 76, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  GameObject* burst = Node(card, "Burst", anchor::Centre, {0, 60}, {640, 640});
  Picture(burst, qb::Shapes::Glow(256), qb::Color(1, 0.75f, 0.2f, 0.45f));
  for (int k = 0; k < 5; ++k) {
    // Steps of 2 pi / 5 spread the five stars evenly round the glow's centre; the first, at 0.4
    // radians, lands near (267, 173).
    float a = 0.4f + k * 1.2566371f;
    GameObject* spark = Node(card, "Spark", anchor::Centre, {std::cos(a) * 290, 60 + std::sin(a) * 290}, {56, 56});
    Picture(spark, qb::Shapes::Star(128), colors::Amber);
  }

  GameObject* holePreview = Node(panel, "HolePreview", anchor::Centre, {0, 80}, {380, 380});
  GameObject* holeImage = FillNode(holePreview, "Image");
  Picture(holeImage, content::HoleSprites()[0]);
  GameObject* ballPreview = Node(panel, "BallPreview", anchor::Centre, {0, 80}, {300, 300});
  Picture(ballPreview, RunnerPreviews()[0]);
  // Both previews sit at the same spot, so only one should be active at a time; the hole is the
  // starting choice.
  ballPreview->SetActive(false);

  GameObject* caption = Node(panel, "Caption", anchor::Centre, {0, -230}, {780, 80});
  Label(caption, "Unlocked! Try it now?", 54, colors::Ink, TextAnchor::MiddleCenter, true);
  // Bound at run time, each time a skin is announced.
  PillButton(panel, "UseButton", anchor::Centre, {0, -380}, {560, 150}, colors::Green, "USE IT", {});
  RoundButton(panel, "CloseButton", anchor::Centre, {380, 530}, 120, colors::Pink, content::Icon::Close, {});
  return panel;
}

}  // namespace

// Builds the shop and fills in its controller. The controller is added before the tabs and grids
// because their buttons bind to it, and the unlock pop-up is made after the shop panel so that it
// comes later on the canvas.
GameObject* BuildSkinPanel(GameObject* canvas, GameManager* gm) {
  GameObject* panel = FadingPanel(canvas, "skinPanel", false);
  // The controller syncs whenever the panel opens.
  auto* skins = panel->AddComponent<SkinController>();
  Backdrop(panel);
  GameObject* card = Card(panel, "Card", {0, -20}, {980, 1440});
  GameObject* title = Node(card, "Title", anchor::Top, {0, -100}, {700, 110});
  Label(title, "SKINS", 84, colors::Ink, TextAnchor::MiddleCenter, true);
  skins->HoleBtn_Image =
      Tab(card, "HoleTab", -200, "HOLE", content::Icon::Home, Call(skins, &SkinController::Enable_HolePanel), true);
  skins->BallBtn_Image =
      Tab(card, "BallTab", 200, "BALL", content::Icon::Shirt, Call(skins, &SkinController::Enable_BallPanel), false);
  skins->Hole_Panel = SkinGrid(card, "Hole_Panel", true, skins);
  GameObject* balls = SkinGrid(card, "Ball_Panel", false, skins);
  // Has to agree with the tabs' starting highlights above: HOLE on, BALL off.
  balls->SetActive(false);
  skins->Ball_Panel = balls;
  GameObject* footer = Node(card, "Footer", anchor::Bottom, {0, 95}, {860, 70});
  Label(footer, "Play on to unlock more skins!", 44, colors::Muted, TextAnchor::MiddleCenter, true);
  RoundButton(card, "CloseButton", anchor::TopRight, {-20, -20}, 120, colors::Pink, content::Icon::Close,
              Call(gm, &GameManager::SkinPanelClose));
  // On the canvas, over the shop: a new skin is announced at the play scene's start too.
  skins->UnlockPanel = BuildUnlockPanel(canvas);
  // These lists use the same indices as the grids' entries, so picture i belongs to tile i.
  skins->Holes = content::HoleSprites();
  skins->Players = RunnerPreviews();
  return panel;
}

// --- runner previews, drawn in code ---

namespace {

// DrawBall and DrawCharacter use fixed pixel positions made for this size, such as the centre line
// at 128; a change here means redoing them.
constexpr int kPreviewSize = 256;

// Channels run from 0 to 1 and the colour is not multiplied by alpha. Shading may push a channel
// past 1; Finish clamps it.
struct Rgba {
  float r, g, b, a;
};

// Reads 0xRRGGBB; bits above those are ignored. 0xff5a5f gives about (1, 0.35, 0.37).
Rgba Hex(std::uint32_t hex, float a = 1) {
  return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, a};
}

// Scales the colour and keeps the alpha. A k above 1 brightens, so white at 1.1 goes out of range
// until Finish.
Rgba Shade(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Moves each channel the fraction t of its way to white: 0.4 with t = 0.5 becomes 0.7.
Rgba Lift(Rgba c, float t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }

// A straight-alpha picture with "over" drawing and antialiased shapes, in pixels top-down.
class Canvas {
 public:
  // The pixels start as zeros, fully transparent, so whatever no shape touches stays clear.
  Canvas() : px_(static_cast<std::size_t>(kPreviewSize * kPreviewSize)) {}

  // Blends one pixel over what is there; every shape draws through it. Pixels off the picture are
  // skipped, so shapes may overrun the edge. On an empty pixel the new colour is kept whole and
  // only alpha carries the coverage, which keeps soft edges from darkening.
  void Over(int x, int y, Rgba top, float coverage) {
    if (x < 0 || y < 0 || x >= kPreviewSize || y >= kPreviewSize || coverage <= 0) return;
    Rgba& under = px_[static_cast<std::size_t>(y * kPreviewSize + x)];
    float a = top.a * std::min(coverage, 1.0f);
    float outA = a + under.a * (1 - a);
    // A fully clear colour on an empty pixel would otherwise divide by zero in mix.
    if (outA <= 0) return;
    auto mix = [&](float t, float u) { return (t * a + u * under.a * (1 - a)) / outA; };
    // All four values are worked out before the assignment, so mix still reads the old alpha.
    under = {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), outA};
  }

  // A rounded box from (x0, y0) to (x1, y1), with a gentle top-to-bottom shading.
  void Box(float x0, float y0, float x1, float y1, float radius, Rgba c, float shade = 0.18f) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    for (int y = static_cast<int>(y0) - 1; y <= static_cast<int>(y1) + 1; ++y)
      for (int x = static_cast<int>(x0) - 1; x <= static_cast<int>(x1) + 1; ++x) {
        // Distance from the pixel's centre to the rounded outline, negative inside. For the torso,
        // from x = 80 with radius 14, pixel 80 at mid-height gives -0.5 and full coverage, pixel
        // 79 gives +0.5 and none. Keep the radius within half the shorter side.
        float qx = std::fabs(x + 0.5f - cx) - (hx - radius), qy = std::fabs(y + 0.5f - cy) - (hy - radius);
        float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
        // 0 at the top edge and 1 at the bottom, so the default shade runs from 1.09 down to 0.91.
        // A box of no height skips the division.
        float t = hy > 0 ? (y + 0.5f - y0) / (y1 - y0) : 0;
        Over(x, y, Shade(c, 1 + shade * 0.5f - shade * t), 0.5f - outside);
      }
  }

  void Disc(float cx, float cy, float r, Rgba c) {
    for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
      for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x)
        Over(x, y, c, r - std::hypot(x + 0.5f - cx, y + 0.5f - cy) + 0.5f);
  }

  // A soft ground shadow.
  void Shadow(float cx, float cy, float rx, float ry) {
    for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y)
      for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
        // Scaled by the radii, so d = 1 is the ellipse's rim and neither radius may be zero. Over
        // caps the coverage, so alpha stays at 0.3 out to d of about 0.29, then falls evenly to
        // nothing.
        float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d < 1) Over(x, y, {0.08f, 0.08f, 0.2f, 0.3f}, (1 - d) * 1.4f);
      }
  }

  // Converts to 8-bit RGBA, rows from the top, clamping first since an overbright channel wouldn't
  // fit a byte. The index only goes into the sprite's name.
  std::shared_ptr<qb::Sprite> Finish(int index) {
    std::vector<std::uint8_t> bytes(px_.size() * 4);
    for (std::size_t i = 0; i < px_.size(); ++i) {
      const Rgba& p = px_[i];
      bytes[i * 4 + 0] = static_cast<std::uint8_t>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255));
      bytes[i * 4 + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255));
      bytes[i * 4 + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255));
      bytes[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(p.a, 0.0f, 1.0f) * 255));
    }
    auto tex = qb::Texture::FromPixels(kPreviewSize, kPreviewSize, std::move(bytes));
    return qb::Sprite::FromTexture(std::move(tex), "RunnerPreview_" + std::to_string(index), kPreviewSize);
  }

 private:
  std::vector<Rgba> px_;
};

// Where DrawBall puts the accent colour: the bands and the cross test the ball's own axes, the
// dots test directions from its centre.
enum class Pattern { Band, TwoBands, Cross, Dots };

// A lit ball seen a little from above, its pattern laid on the sphere.
void DrawBall(Canvas& c, Rgba shell, Rgba accent, Pattern pattern) {
  const float cx = 128, cy = 120, r = 96;
  c.Shadow(cx, 226, 86, 18);
  const float tilt = 0.45f, ct = std::cos(tilt), st = std::sin(tilt);
  // About unit length (squares add up to 0.998), so the diffuse product needs no scaling; keep it
  // so when turning the light.
  const float lx = -0.45f, ly = -0.6f, lz = 0.66f;  // light from the upper left, toward the viewer
  for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
    for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x) {
      float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
      float d2 = dx * dx + dy * dy;
      float coverage = r - std::sqrt(d2) * r + 0.5f;
      if (coverage <= 0) continue;
      // Rim pixels reach slightly past the ball, where 1 - d2 is negative; without the clamp the
      // root would be NaN.
      float nz = std::sqrt(std::max(0.0f, 1 - d2));
      // The ball's own axes, tipped toward the camera.
      float px = dx, py = dy * ct + nz * st, pz = -dy * st + nz * ct;
      bool onAccent = false;
      switch (pattern) {
        case Pattern::Band:
          // py is 0 where the tilt cancels out: in the middle column at dy = -0.435, so the band
          // crosses about 42 pixels above the centre.
          onAccent = std::fabs(py) < 0.2f;
          break;
        case Pattern::TwoBands:
          onAccent = std::fabs(py - 0.36f) < 0.12f || std::fabs(py + 0.36f) < 0.12f;
          break;
        case Pattern::Cross:
          onAccent = std::fabs(py) < 0.16f || std::fabs(px) < 0.16f;
          break;
        case Pattern::Dots: {
          const float dots[][3] = {
              {0, 0, 1},        {0.7f, 0.5f, 0.5f}, {-0.7f, 0.5f, 0.5f}, {0.6f, -0.6f, 0.5f}, {-0.6f, -0.6f, 0.5f},
              {0, 0.95f, 0.3f}, {0, -0.95f, 0.3f},  {1, 0, 0},           {-1, 0, 0}};
          for (const auto& dot : dots) {
            float len = std::sqrt(dot[0] * dot[0] + dot[1] * dot[1] + dot[2] * dot[2]);
            // Divided by the length because the table's directions aren't unit vectors. A cosine
            // above 0.95 makes each dot a cap reaching about 18 degrees from its middle.
            if ((px * dot[0] + py * dot[1] + pz * dot[2]) / len > 0.95f) onAccent = true;
          }
          break;
        }
      }
      Rgba base = onAccent ? accent : shell;
      float diffuse = std::max(0.0f, dx * lx + dy * ly + nz * lz);
      // Brightness runs from 0.5 in full shadow to about 1.1 facing the light.
      Rgba lit = Shade(base, 0.5f + 0.6f * diffuse);
      float spec = std::pow(std::max(0.0f, dx * -0.35f + dy * -0.5f + nz * 0.79f), 40.0f);
      c.Over(x, y, Lift(lit, std::min(1.0f, spec * 0.85f)), coverage);
    }
}

// Picks the face as well as the headgear: each case in DrawCharacter draws its own eyes or visor,
// so a value without a case would leave a blank head.
enum class Extra { Antenna, Headband, Tuft, Plume };

// A box figure from the front, as the characters are built.
void DrawCharacter(Canvas& c, Rgba body, Rgba limbs, Rgba accent, Extra extra) {
  c.Shadow(128, 236, 70, 14);
  // Legs and arms behind the torso.
  c.Box(94, 170, 120, 232, 8, limbs);
  // The figure mirrors about x = 128: a left edge at 94 pairs with a right edge at 162.
  c.Box(136, 170, 162, 232, 8, limbs);
  c.Box(56, 104, 80, 174, 10, limbs);
  c.Box(176, 104, 200, 174, 10, limbs);
  c.Box(80, 96, 176, 180, 14, body);
  c.Box(78, 160, 178, 174, 4, accent, 0.05f);  // the belt
  // Head.
  float headTop = 26, headBottom = 96;
  c.Box(88, headTop, 168, headBottom, 14, body);
  Rgba eye = Hex(0x1b1c2b);
  // Later shapes cover earlier ones, so the order within a case counts. The tops overlap the head
  // or helm by a few pixels, as the mast ending at 28 does with the head starting at 26, to leave
  // no gap.
  switch (extra) {
    case Extra::Antenna:
      c.Box(125, 2, 131, 28, 3, limbs);
      c.Disc(128, 10, 11, accent);
      c.Box(98, 50, 158, 72, 10, Hex(0x1b1c2b));  // visor
      c.Disc(114, 61, 6, accent);
      c.Disc(142, 61, 6, accent);
      break;
    case Extra::Headband:
      c.Box(98, 56, 158, 72, 7, Hex(0xf2d2b6));  // the face in the mask's slit
      c.Disc(114, 64, 5, eye);
      c.Disc(142, 64, 5, eye);
      c.Box(86, 38, 170, 50, 4, accent, 0.05f);
      c.Box(166, 40, 186, 48, 3, accent, 0.05f);
      break;
    case Extra::Tuft:
      c.Box(118, 8, 138, 30, 6, accent);
      c.Disc(112, 56, 7, eye);
      c.Disc(144, 56, 7, eye);
      c.Box(116, 66, 140, 80, 5, accent);  // the beak
      break;
    case Extra::Plume:
      c.Box(84, 22, 172, 82, 12, limbs);  // the helm
      c.Box(96, 50, 160, 60, 4, Hex(0x1b1c2b));
      c.Box(120, 0, 136, 30, 6, accent);
      c.Box(84, 100, 172, 112, 4, accent, 0.05f);  // the cape's collar
      break;
  }
}

}  // namespace

// Draws all the previews on the first call and returns the same list afterwards. Initialising a
// local static is thread-safe, so a call made while another thread is drawing waits for it to
// finish.
const std::vector<std::shared_ptr<qb::Sprite>>& RunnerPreviews() {
  static const std::vector<std::shared_ptr<qb::Sprite>> previews = [] {
    std::vector<std::shared_ptr<qb::Sprite>> out;
    for (int i = 0; i < content::kRunnerCount; ++i) {
      Canvas c;
      switch (i) {
        case 0:
          DrawBall(c, Hex(0xff5a5f), Hex(0xffffff), Pattern::Band);
          break;
        case 1:
          DrawBall(c, Hex(0xffd23f), Hex(0x3d7bff), Pattern::TwoBands);
          break;
        case 2:
          DrawCharacter(c, Hex(0xb8c4d6), Hex(0x5b6b82), Hex(0x3df2ff), Extra::Antenna);
          break;
        case 3:
          DrawBall(c, Hex(0xffffff), Hex(0xff4d5e), Pattern::Cross);
          break;
        case 4:
          DrawCharacter(c, Hex(0x2b2d42), Hex(0x1b1c2b), Hex(0xff3b3b), Extra::Headband);
          break;
        case 5:
          DrawBall(c, Hex(0x3ddc97), Hex(0xffffff), Pattern::Dots);
          break;
        case 6:
          DrawCharacter(c, Hex(0xffd23f), Hex(0xff9f1c), Hex(0xff7a00), Extra::Tuft);
          break;
        case 7:
          DrawCharacter(c, Hex(0xd9dde5), Hex(0x8d99ae), Hex(0x3a86ff), Extra::Plume);
          break;
        // Takes index 8 and would take any higher one, so a runner added to the catalogue needs
        // its own case or it shares this picture.
        default:
          DrawBall(c, Hex(0xf5c542), Hex(0x7a4b00), Pattern::Band);
          break;
      }
      out.push_back(c.Finish(i));
    }
    return out;
  }();
  return previews;
}

// Optional head start: without it, or in the web build where it does nothing, the first call to
// RunnerPreviews does the drawing itself.
void PrepareRunnerPreviews() {
#ifndef __EMSCRIPTEN__  // the web build runs no threads of ours
  // Kept to the end of the process, whose exit then waits for a drawing not yet done.
  static std::future<void> drawing;
  // The result is never fetched, so the future stays valid once started and later calls stop here.
  // Nothing locks this check, so call it from one thread.
  if (drawing.valid()) return;
  try {
    // The async policy matters: a deferred task would wait for a get() that never comes. The
    // future is static because the destructor of a local one would block until the drawing was
    // done.
    drawing = std::async(std::launch::async, [] { RunnerPreviews(); });
  } catch (const std::system_error& e) {
    // `drawing` is still invalid after a failed start, so a later call tries again.
    qb::Log::Warnf("skins: no thread to draw the previews ahead ({}); the shop's build draws them", e.what());
  }
#endif
}

}  // namespace quembly
