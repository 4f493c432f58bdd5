// The play scene's panels, one builder per panel. Child orders that the game's code counts on are
// noted where they are made.
#include "content/PlayUi.h"

#include <string>

#include "content/Catalogue.h"
#include "content/UiKit.h"
#include "gameplay/GameManager.h"
#include "platform/anim/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Shapes.h"

namespace quembly {

namespace {

using namespace uikit;
using qb::GameObject;
using qb::TextAnchor;
using qb::Vector2;

// A handler of the controller, safe to keep in a control: it does nothing once the controller is
// gone.
std::function<void()> Call(GameManager* gm, void (GameManager::*method)()) {
  return [ref = qb::Ref<GameManager>(gm), method] {
    if (GameManager* g = ref.get()) (g->*method)();
  };
}

// The play button breathes, inviting the tap.
class Breathe : public qb::Component {
 public:
  void OnEnable() override { qb::Tween::ScaleTo(transform(), {1.07f, 1.07f, 1}, 0.7f, -1, true); }
  void OnDisable() override {
    qb::Tween::Kill(transform());
    transform()->SetLocalScale({1, 1, 1});
  }
};

GameObject* Title(GameObject* parent, const std::string& text, Vector2 pos, float size = 120) {
  GameObject* go = Node(parent, "Title", anchor::Top, pos, {1000, size * 1.5f});
  Label(go, text, size, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  return go;
}

GameObject* PlayControl(GameObject* panel, GameManager* gm) {
  GameObject* play = RoundButton(panel, "PlayButton", anchor::Bottom, {0, 470}, 300, colors::Pink, qb::Icon::Play,
                                 Call(gm, &GameManager::GamePlay));
  play->AddComponent<Breathe>();
  return play;
}

// Before play on a fresh level: the title, the play control, and the settings and skins buttons.
GameObject* BuildStartPanel(GameObject* canvas, GameManager* gm) {
  GameObject* panel = FadingPanel(canvas, "StartPanel", true);
  Title(panel, "QUEMBLY", {0, -250}, 140);
  GameObject* tagline = Node(panel, "Tagline", anchor::Top, {0, -365}, {900, 70});
  Label(tagline, "Swallow the blocks. Reach the flag.", 42, qb::Color::white(), TextAnchor::MiddleCenter, false, true);
  PlayControl(panel, gm);
  GameObject* tap = Node(panel, "TapToPlay", anchor::Bottom, {0, 250}, {800, 90});
  Label(tap, "TAP TO PLAY", 64, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  RoundButton(panel, "SettingsButton", anchor::TopRight, {-110, -120}, 130, colors::Violet, qb::Icon::Gear,
              Call(gm, &GameManager::SettingBtn));
  RoundButton(panel, "SkinsButton", anchor::TopLeft, {110, -120}, 130, colors::Amber, qb::Icon::Shirt,
              Call(gm, &GameManager::sKinPanelOpen));
  return panel;
}

// Before play on a continued level.
GameObject* BuildContinuePanel(GameObject* canvas, GameManager* gm) {
  GameObject* panel = FadingPanel(canvas, "ContinuePanel", false);
  Title(panel, "SECOND CHANCE", {0, -250}, 110);
  GameObject* note = Node(panel, "Note", anchor::Top, {0, -365}, {900, 70});
  Label(note, "You go on from where you fell.", 46, qb::Color::white(), TextAnchor::MiddleCenter, false, true);
  PlayControl(panel, gm);
  GameObject* tap = Node(panel, "TapToContinue", anchor::Bottom, {0, 250}, {800, 90});
  Label(tap, "TAP TO CONTINUE", 60, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  return panel;
}

GameObject* LevelBadge(GameObject* parent, const char* name, float x, qb::Color color, qb::Text*& label) {
  GameObject* badge = Node(parent, name, anchor::Top, {x, -150}, {124, 124});
  Picture(badge, qb::Shapes::Disc(256), color);
  GameObject* number = FillNode(badge, "Number");
  label = Label(number, "1", 58, qb::Color::white(), TextAnchor::MiddleCenter, true);
  return badge;
}

// During play: this level and the next around the progress bar, and the score.
GameObject* BuildPlayPanel(GameObject* canvas, PlayUi& ui) {
  GameObject* panel = FadingPanel(canvas, "PlayPanel", false);
  GameObject* track = Node(panel, "Progress", anchor::Top, {0, -150}, {560, 46});
  Fill(track, qb::Color(1, 1, 1, 0.55f), 23);
  GameObject* fill = FillNode(track, "DistenceTipFill", 6);
  ui.DistenceTipFill = Fill(fill, colors::Amber, 17);
  ui.DistenceTipFill->type = qb::Image::Type::Filled;
  ui.DistenceTipFill->fillMethod = qb::Image::FillMethod::Horizontal;
  ui.DistenceTipFill->fillOrigin = qb::Image::kOriginLeft;
  ui.DistenceTipFill->fillAmount = 0;
  LevelBadge(panel, "LevelFrom", -355, colors::Pink, ui.To);
  LevelBadge(panel, "LevelTo", 355, qb::Color::Hex(0xc9cfe0), ui.From);
  GameObject* score = Node(panel, "Score", anchor::Top, {0, -300}, {600, 140});
  ui.ScoreText = Label(score, "0", 110, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  GameObject* best = Node(panel, "BestScore", anchor::Top, {0, -395}, {600, 60});
  ui.BestScoreText = Label(best, "BEST: 0", 40, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  return panel;
}

GameObject* DragArea(GameObject* panel, GameManager* gm) {
  // The whole panel takes the drag; it is see-through.
  Fill(panel, colors::Clear, 0, true);
  auto* drag = panel->AddComponent<qb::EventTrigger>();
  drag->onBeginDrag.AddPersistent([f = Call(gm, &GameManager::FingerDragStart_Tutorial)](const qb::PointerEventData&) { f(); });
  drag->onDrag.AddPersistent([f = Call(gm, &GameManager::FingerDrag_Tutorial)](const qb::PointerEventData&) { f(); });
  drag->onEndDrag.AddPersistent([f = Call(gm, &GameManager::FingerDragFinish_Tutorial)](const qb::PointerEventData&) { f(); });
  return panel;
}

GameObject* SkipButton(GameObject* panel, const char* name, GameManager* gm) {
  GameObject* skip = PillButton(panel, name, anchor::TopRight, {-170, -300}, {240, 96}, qb::Color(0, 0, 0, 0.45f),
                                "SKIP", Call(gm, &GameManager::Skip_Tutorial));
  // The lip and the button go together; the button itself is what the tutorial shows.
  skip->SetActive(false);
  return skip;
}

// The first tutorial step. Children: 0 the hand, 1 the hint box (its child 0 is the typed text),
// 2 the skip control.
GameObject* BuildTutorialPanel(GameObject* canvas, GameManager* gm, PlayUi& ui) {
  GameObject* panel = FadingPanel(canvas, "TutorialPanel", false);
  DragArea(panel, gm);
  GameObject* hand = Node(panel, "Hand", anchor::Centre, {0, -380}, {260, 260});
  Picture(hand, qb::Shapes::Glow(256), qb::Color(1, 1, 1, 0.8f));
  GameObject* arrows = Node(hand, "Arrows", anchor::Centre, {0, 0}, {150, 150});
  Picture(arrows, qb::Shapes::IconSprite(qb::Icon::Arrow, 128), colors::Pink);
  GameObject* box = Node(panel, "HintBox", anchor::Centre, {0, -640}, {880, 170});
  Fill(box, colors::Card, 56);
  GameObject* hint = FillNode(box, "Hint", 30);
  Label(hint, "", 50, colors::Ink, TextAnchor::MiddleCenter, true);
  ui.skipbtn = SkipButton(panel, "skipbtn", gm);
  return panel;
}

// The second tutorial step, while the first pieces pulse.
GameObject* BuildTutorialPanel1(GameObject* canvas, GameManager* gm, PlayUi& ui) {
  GameObject* panel = FadingPanel(canvas, "TutorialPanel1", false);
  DragArea(panel, gm);
  GameObject* box = Card(panel, "HintBox", {0, -640}, {880, 200});
  GameObject* hint = FillNode(box, "Hint", 30);
  Label(hint, "Swallow the blocks before the runner gets there!", 48, colors::Ink, TextAnchor::MiddleCenter, true);
  ui.skipbtn1 = SkipButton(panel, "skipbtn1", gm);
  return panel;
}

GameObject* Backdrop(GameObject* panel) {
  GameObject* shade = FillNode(panel, "Backdrop");
  Fill(shade, colors::Shade, 0, true);
  return shade;
}

// After a win: the level, the score and the best score ("Tip/BestTip", "Tip/ScoreTip"), next.
GameObject* BuildWinPanel(GameObject* canvas, GameManager* gm, PlayUi& ui) {
  GameObject* panel = FadingPanel(canvas, "winPanel", false);
  Backdrop(panel);
  GameObject* card = Card(panel, "Card", {0, 80}, {900, 1000});
  GameObject* ribbon = Node(card, "Ribbon", anchor::Top, {0, -10}, {760, 150});
  Fill(ribbon, colors::Green, 75);
  GameObject* ribbonText = FillNode(ribbon, "Text");
  Label(ribbonText, "LEVEL COMPLETE!", 64, qb::Color::white(), TextAnchor::MiddleCenter, true);
  for (int i = 0; i < 3; ++i) {
    float x = (i - 1) * 190.0f, y = i == 1 ? -250.0f : -285.0f, size = i == 1 ? 190.0f : 150.0f;
    GameObject* star = Node(card, "Star", anchor::Top, {x, y}, {size, size});
    Picture(star, qb::Shapes::Star(256), colors::Amber);
  }
  GameObject* level = Node(card, "Level", anchor::Top, {0, -440}, {800, 90});
  ui.UI_text = Label(level, "Level 1", 64, colors::Ink, TextAnchor::MiddleCenter, true);
  // "Tip" is the panel's own child, laid over the card: the win routine finds it by that path.
  GameObject* tip = Node(panel, "Tip", anchor::Centre, {0, -60}, {800, 220});
  GameObject* score = Node(tip, "ScoreTip", anchor::Top, {0, -50}, {800, 90});
  Label(score, "Your Score 0", 58, colors::Ink, TextAnchor::MiddleCenter, true);
  GameObject* bestTip = Node(tip, "BestTip", anchor::Top, {0, -150}, {800, 80});
  Label(bestTip, "BEST: 0", 48, colors::Muted, TextAnchor::MiddleCenter, true);
  PillButton(card, "NextButton", anchor::Bottom, {0, 150}, {560, 150}, colors::Pink, "NEXT LEVEL",
             Call(gm, &GameManager::LoadNextLevel));
  // Sharing joins here with the rating and sharing controller.
  RoundButton(panel, "ShareButton", anchor::Bottom, {0, 240}, 130, colors::Blue, qb::Icon::Share, {});
  return panel;
}

GameObject* Toggle(GameObject* row, const char* name, qb::Icon on, qb::Icon off) {
  // Child 0 shows "on", child 1 "off"; exactly one is active.
  GameObject* toggle = Node(row, name, {1, 0.5f}, {-110, 0}, {150, 150});
  Picture(toggle, qb::Shapes::Disc(256), colors::Blue)->raycastTarget = true;
  toggle->AddComponent<qb::Button>();
  GameObject* onIcon = FillNode(toggle, "On", 32);
  Picture(onIcon, qb::Shapes::IconSprite(on, 128));
  GameObject* offIcon = FillNode(toggle, "Off", 32);
  Picture(offIcon, qb::Shapes::IconSprite(off, 128), qb::Color(1, 1, 1, 0.6f));
  offIcon->SetActive(false);
  return toggle;
}

GameObject* SettingRow(GameObject* card, const char* name, const char* caption, float y) {
  GameObject* row = Node(card, name, anchor::Top, {0, y}, {760, 170});
  Fill(row, qb::Color::Hex(0xf1f3f9), 40);
  GameObject* text = Node(row, "Caption", {0, 0.5f}, {230, 0}, {400, 100});
  Label(text, caption, 56, colors::Ink, TextAnchor::MiddleLeft, true);
  return row;
}

// Settings: sound and vibration toggles (bound by the menus), the privacy policy, close.
GameObject* BuildSettingPanel(GameObject* canvas, GameManager* gm) {
  GameObject* panel = FadingPanel(canvas, "settingPanel", false);
  Backdrop(panel);
  GameObject* card = Card(panel, "Card", {0, 0}, {880, 900});
  GameObject* title = Node(card, "Title", anchor::Top, {0, -100}, {700, 110});
  Label(title, "SETTINGS", 76, colors::Ink, TextAnchor::MiddleCenter, true);
  Toggle(SettingRow(card, "SoundRow", "Sound", -270), "SoundBtn", qb::Icon::SpeakerOn, qb::Icon::SpeakerOff);
  Toggle(SettingRow(card, "VibrationRow", "Vibration", -470), "VibrationBtn", qb::Icon::Vibration, qb::Icon::Close);
  PillButton(card, "PrivacyButton", anchor::Bottom, {0, 130}, {560, 120}, colors::Violet, "PRIVACY POLICY", {});
  RoundButton(card, "CloseButton", anchor::TopRight, {-20, -20}, 120, colors::Pink, qb::Icon::Close,
              Call(gm, &GameManager::SettingPancleClose));
  return panel;
}

GameObject* SkinGrid(GameObject* card, const char* name, bool holes) {
  // Entries "0".."8": child 0 the label, child 1 the lock overlay; the picture sits below both.
  GameObject* grid = Node(card, name, anchor::Centre, {0, -60}, {780, 780});
  for (int i = 0; i < 9; ++i) {
    float x = (i % 3 - 1) * 260.0f, y = (1 - i / 3) * 260.0f;
    GameObject* entry = Node(grid, std::to_string(i), anchor::Centre, {x, y}, {230, 230});
    GameObject* label = Node(entry, "Label", anchor::Bottom, {0, 30}, {220, 50});
    Label(label, i == 0 ? "Using" : "", 34, colors::Green, TextAnchor::MiddleCenter, true);
    GameObject* lock = FillNode(entry, "Lock");
    Fill(lock, qb::Color(0.17f, 0.18f, 0.26f, 0.6f), 36);
    GameObject* padlock = FillNode(lock, "Padlock", 70);
    Picture(padlock, qb::Shapes::IconSprite(qb::Icon::Lock, 128));
    lock->SetActive(i != 0);
    Fill(entry, qb::Color::Hex(0xf1f3f9), 36, true)->raycastTarget = true;
    entry->AddComponent<qb::Button>();
    GameObject* preview = Node(entry, "Preview", anchor::Centre, {0, 14}, {160, 160});
    preview->transform()->SetSiblingIndex(0);
    if (holes) {
      Picture(preview, content::HoleSprites()[static_cast<std::size_t>(i)]);
    } else {
      const qb::Color looks[9] = {qb::Color::Hex(0xff5a5f), qb::Color::Hex(0xffd23f), qb::Color::Hex(0xb8c4d6),
                                  qb::Color::Hex(0xffffff), qb::Color::Hex(0x2b2d42), qb::Color::Hex(0x3ddc97),
                                  qb::Color::Hex(0xffd23f), qb::Color::Hex(0xd9dde5), qb::Color::Hex(0xf5c542)};
      Picture(preview, qb::Shapes::Disc(256), looks[i]);
    }
  }
  return grid;
}

// Skins: a tab per catalogue and its grid (filled in by the skin controller), close.
GameObject* BuildSkinPanel(GameObject* canvas, GameManager* gm) {
  GameObject* panel = FadingPanel(canvas, "skinPanel", false);
  Backdrop(panel);
  GameObject* card = Card(panel, "Card", {0, 0}, {940, 1300});
  GameObject* title = Node(card, "Title", anchor::Top, {0, -90}, {700, 110});
  Label(title, "SKINS", 76, colors::Ink, TextAnchor::MiddleCenter, true);
  PillButton(card, "HoleTab", anchor::Top, {-200, -220}, {340, 110}, colors::Blue, "HOLE", {});
  PillButton(card, "BallTab", anchor::Top, {200, -220}, {340, 110}, colors::Muted, "BALL", {});
  SkinGrid(card, "Hole_Panel", true);
  SkinGrid(card, "Ball_Panel", false)->SetActive(false);
  RoundButton(card, "CloseButton", anchor::TopRight, {-20, -20}, 120, colors::Pink, qb::Icon::Close,
              Call(gm, &GameManager::SkinPanelClose));
  return panel;
}

// After a loss. Children: 0 the backdrop, 1 the card (level, countdown ring, continue and skip),
// 2 the no-thanks control (after 3 s), 3 the hint shown from the third loss of a level on.
GameObject* BuildDiePanel(GameObject* canvas, GameManager* gm, PlayUi& ui) {
  GameObject* panel = FadingPanel(canvas, "diePanel", false);
  Backdrop(panel);
  GameObject* card = Card(panel, "Card", {0, 120}, {900, 1060});
  GameObject* title = Node(card, "Title", anchor::Top, {0, -110}, {800, 120});
  Label(title, "OUCH!", 96, colors::Pink, TextAnchor::MiddleCenter, true);
  GameObject* level = Node(card, "Level", anchor::Top, {0, -215}, {800, 80});
  ui.UI_text2 = Label(level, "Level 1", 54, colors::Muted, TextAnchor::MiddleCenter, true);
  GameObject* ringBack = Node(card, "RingBack", anchor::Top, {0, -440}, {320, 320});
  Picture(ringBack, qb::Shapes::Ring(256, 26), qb::Color::Hex(0xe6e9f2));
  GameObject* ring = Node(card, "RoundFillImage", anchor::Top, {0, -440}, {320, 320});
  ui.RoundFillImage = Picture(ring, qb::Shapes::Ring(256, 26), colors::Pink);
  ui.RoundFillImage->type = qb::Image::Type::Filled;
  ui.RoundFillImage->fillMethod = qb::Image::FillMethod::Radial360;
  ui.RoundFillImage->fillOrigin = qb::Image::kRadialTop;
  GameObject* number = FillNode(ring, "TimeGoBackNumber");
  ui.TimeGoBackNumber = Label(number, "10", 120, colors::Ink, TextAnchor::MiddleCenter, true);
  // Continue and skip are paid for with an advertisement; their handlers join with the ad manager.
  PillButton(card, "ContinueButton", anchor::Bottom, {0, 300}, {620, 140}, colors::Green, "CONTINUE", {});
  PillButton(card, "SkipButton", anchor::Bottom, {0, 120}, {620, 120}, colors::Blue, "SKIP LEVEL", {});
  GameObject* noThanks = Node(panel, "NoThanksButton", anchor::Bottom, {0, 230}, {500, 100});
  Fill(noThanks, colors::Clear, 0, true);
  noThanks->AddComponent<qb::Button>()->onClick.AddPersistent(Call(gm, &GameManager::NoThanksButtonClick));
  GameObject* noThanksText = FillNode(noThanks, "Caption");
  Label(noThanksText, "No thanks", 54, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  noThanks->SetActive(false);
  ui.NoThanksButton = noThanks;
  GameObject* hint = Node(panel, "SkipHint", anchor::Top, {0, -150}, {900, 110});
  Fill(hint, colors::Amber, 55);
  GameObject* hintText = FillNode(hint, "Text", 10);
  Label(hintText, "Stuck? Skip this level!", 50, qb::Color::white(), TextAnchor::MiddleCenter, true);
  hint->SetActive(false);
  return panel;
}

GameObject* BuildNoInternet(GameObject* canvas) {
  GameObject* toast = Node(canvas, "NoInetenet", anchor::Bottom, {0, 640}, {820, 130});
  Fill(toast, qb::Color(0.1f, 0.1f, 0.16f, 0.9f), 65);
  GameObject* text = FillNode(toast, "Text", 10);
  Label(text, "No internet connection", 50, qb::Color::white(), TextAnchor::MiddleCenter, true);
  toast->SetActive(false);
  return toast;
}

// The rating prompt: a star filling in ("starfill", child 0 the star) and its two controls.
GameObject* BuildRatePanel(GameObject* canvas, GameManager* gm) {
  GameObject* panel = FadingPanel(canvas, "RatePanel", false);
  Backdrop(panel);
  GameObject* card = Card(panel, "Card", {0, 60}, {880, 900});
  GameObject* title = Node(card, "Title", anchor::Top, {0, -120}, {760, 110});
  Label(title, "Enjoying Quembly?", 70, colors::Ink, TextAnchor::MiddleCenter, true);
  // "starfill" is the panel's own child (the star routine looks for "<panel>/starfill"), over the card.
  GameObject* starBack = Node(panel, "StarBack", anchor::Centre, {0, 150}, {300, 300});
  Picture(starBack, qb::Shapes::Star(256), qb::Color::Hex(0xe6e9f2));
  GameObject* holder = Node(panel, "starfill", anchor::Centre, {0, 150}, {300, 300});
  qb::Image* star = Picture(Node(holder, "Star", anchor::Centre, {0, 0}, {300, 300}), qb::Shapes::Star(256), colors::Amber);
  star->type = qb::Image::Type::Filled;
  star->fillMethod = qb::Image::FillMethod::Vertical;
  star->fillOrigin = qb::Image::kOriginBottom;
  star->fillAmount = 0;
  PillButton(card, "RateButton", anchor::Bottom, {0, 250}, {560, 140}, colors::Amber, "RATE US", {});
  // Until the rating controller takes this control over, "later" simply goes on to the win panel.
  qb::Ref<GameManager> ref(gm);
  PillButton(card, "LaterButton", anchor::Bottom, {0, 90}, {400, 100}, colors::Muted, "LATER", [ref] {
    if (GameManager* g = ref.get()) {
      g->StartCoroutine(g->Fade_Out(g->RatePanel));
      g->StartCoroutine(g->Fade_In(g->winPanel));
    }
  });
  return panel;
}

}  // namespace

PlayUi BuildPlayUi(GameManager* gm) {
  PlayUi ui;
  qb::GameObject::Create("EventSystem")->AddComponent<qb::EventSystem>();
  GameObject* canvas = qb::GameObject::Create("Canvas");
  canvas->AddComponent<qb::Canvas>();
  canvas->AddComponent<qb::RectTransform>();
  ui.canvas = canvas;
  ui.PlayPanel = BuildPlayPanel(canvas, ui);
  ui.StartPanel = BuildStartPanel(canvas, gm);
  ui.ContinuePanel = BuildContinuePanel(canvas, gm);
  ui.TutorialPanel = BuildTutorialPanel(canvas, gm, ui);
  ui.TutorialPanel1 = BuildTutorialPanel1(canvas, gm, ui);
  ui.winPanel = BuildWinPanel(canvas, gm, ui);
  ui.RatePanel = BuildRatePanel(canvas, gm);
  ui.diePanel = BuildDiePanel(canvas, gm, ui);
  ui.settingPanel = BuildSettingPanel(canvas, gm);
  ui.skinPanel = BuildSkinPanel(canvas, gm);
  ui.NoInetenet = BuildNoInternet(canvas);
  return ui;
}

}  // namespace quembly
