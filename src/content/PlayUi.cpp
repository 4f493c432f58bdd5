// The play scene's panels, one builder per panel. Child orders that the game's code counts on are
// noted where they are made.
#include "content/PlayUi.h"

#include <cmath>
#include <string>

#include "audio/SoundManager.h"
#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "content/DeathAndSkinUi.h"
#include "content/UiKit.h"
#include "gameplay/GameManager.h"
#include "gameplay/MenuController.h"
#include "gameplay/ShareAndRate.h"
#include "platform/anim/Tween.h"
#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"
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

// The play button breathes, inviting the tap.
class Breathe : public qb::Component {
 public:
  void OnEnable() override { qb::Tween::ScaleTo(transform(), {1.07f, 1.07f, 1}, 0.7f, -1, true); }
  void OnDisable() override {
    qb::Tween::Kill(transform());
    transform()->SetLocalScale({1, 1, 1});
  }
};

// The tutorial's fingertip slides from side to side along its groove, showing the drag. It counts
// real time, so it keeps moving while the tutorial holds play.
class Sway : public qb::Component {
 public:
  float reach = 210;  // reference units either side of the centre
  void Update() override {
    phase_ += qb::Time::unscaledDeltaTime() * 2.4f;
    if (auto* rt = GetComponent<qb::RectTransform>()) rt->anchoredPosition.x = reach * std::sin(phase_);
  }

 private:
  float phase_ = 0;
};

// "LEVEL n" for the level the scene is about to play.
class LevelCaption : public qb::Component {
 public:
  void Start() override {
    if (auto* text = GetComponent<qb::Text>())
      text->text = "LEVEL " + std::to_string(qb::PlayerPrefs::GetInt(keys::Current_Level, 1));
  }
};

GameObject* Title(GameObject* parent, const std::string& text, Vector2 pos, float size = 120) {
  GameObject* go = Node(parent, "Title", anchor::Top, pos, {1000, size * 1.5f});
  Label(go, text, size, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  return go;
}

GameObject* PlayControl(GameObject* panel, GameManager* gm) {
  GameObject* play = RoundButton(panel, "PlayButton", anchor::Bottom, {0, 470}, 300, colors::Pink, content::Icon::Play,
                                 Call(gm, &GameManager::GamePlay));
  play->AddComponent<Breathe>();
  return play;
}

// A veil under a panel's title and lines, so they read over the blocks down the track and over
// the palest ground. On the start panel it starts below the corner buttons.
void TitleVeil(GameObject* panel, float y, float height) {
  GameObject* veil = Node(panel, "TitleVeil", anchor::Top, {0, y}, {960, height});
  Fill(veil, qb::Color(0.12f, 0.13f, 0.22f, 0.42f), 70);
}

// Before play on a fresh level: the title, the play control, and the settings and skins buttons.
GameObject* BuildStartPanel(GameObject* canvas, GameManager* gm) {
  GameObject* panel = FadingPanel(canvas, "StartPanel", true);
  TitleVeil(panel, -400, 390);
  Title(panel, "QUEMBLY", {0, -305}, 128);
  GameObject* tagline = Node(panel, "Tagline", anchor::Top, {0, -410}, {900, 70});
  Label(tagline, "Swallow the blocks. Reach the flag.", 44, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  GameObject* chip = Node(panel, "LevelChip", anchor::Top, {0, -515}, {340, 96});
  Fill(chip, qb::Color(0.17f, 0.18f, 0.26f, 0.55f), 50);
  Label(FillNode(chip, "Text"), "LEVEL 1", 52, qb::Color::white(), TextAnchor::MiddleCenter, true)
      ->gameObject()
      ->AddComponent<LevelCaption>();
  PlayControl(panel, gm);
  GameObject* tap = Node(panel, "TapToPlay", anchor::Bottom, {0, 250}, {800, 90});
  Label(tap, "TAP TO PLAY", 64, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  RoundButton(panel, "SettingsButton", anchor::TopRight, {-110, -120}, 130, colors::Violet, content::Icon::Gear,
              Call(gm, &GameManager::SettingBtn));
  RoundButton(panel, "SkinsButton", anchor::TopLeft, {110, -120}, 130, colors::Amber, content::Icon::Shirt,
              Call(gm, &GameManager::sKinPanelOpen));
  return panel;
}

// Before play on a continued level.
GameObject* BuildContinuePanel(GameObject* canvas, GameManager* gm) {
  GameObject* panel = FadingPanel(canvas, "ContinuePanel", false);
  TitleVeil(panel, -320, 300);
  Title(panel, "SECOND CHANCE", {0, -280}, 96);
  GameObject* note = Node(panel, "Note", anchor::Top, {0, -385}, {900, 70});
  Label(note, "You go on from where you fell.", 46, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  PlayControl(panel, gm);
  GameObject* tap = Node(panel, "TapToContinue", anchor::Bottom, {0, 250}, {800, 90});
  Label(tap, "TAP TO CONTINUE", 60, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  return panel;
}

// The HUD is one thin strip at the top: the level badges and the bar on one row, the score and
// "BEST" tucked under it. It ends about 310 reference units down (16% of a 9:16 screen), above the
// band the hole travels in.
constexpr float kHudRow = -100;

GameObject* LevelBadge(GameObject* parent, const char* name, float x, qb::Color color, qb::Text*& label) {
  GameObject* badge = Node(parent, name, anchor::Top, {x, kHudRow}, {108, 108});
  Picture(badge, qb::Shapes::Disc(256), color);
  GameObject* number = FillNode(badge, "Number");
  label = Label(number, "1", 52, qb::Color::white(), TextAnchor::MiddleCenter, true);
  return badge;
}

// During play: this level and the next around the progress bar, and the score.
GameObject* BuildPlayPanel(GameObject* canvas, PlayUi& ui) {
  GameObject* panel = FadingPanel(canvas, "PlayPanel", false);
  GameObject* track = Node(panel, "Progress", anchor::Top, {0, kHudRow}, {560, 40});
  Fill(track, qb::Color(1, 1, 1, 0.55f), 20);
  GameObject* fill = FillNode(track, "DistenceTipFill", 6);
  ui.DistenceTipFill = Fill(fill, colors::Amber, 14);
  ui.DistenceTipFill->type = qb::Image::Type::Filled;
  ui.DistenceTipFill->fillMethod = qb::Image::FillMethod::Horizontal;
  ui.DistenceTipFill->fillOrigin = qb::Image::kOriginLeft;
  ui.DistenceTipFill->fillAmount = 0;
  LevelBadge(panel, "LevelFrom", -345, colors::Pink, ui.To);
  LevelBadge(panel, "LevelTo", 345, qb::Color::Hex(0xc9cfe0), ui.From);
  GameObject* score = Node(panel, "Score", anchor::Top, {0, -200}, {400, 104});
  ui.ScoreText = Label(score, "0", 88, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  GameObject* best = Node(panel, "BestScore", anchor::Top, {0, -282}, {400, 50});
  ui.BestScoreText = Label(best, "BEST: 0", 34, qb::Color::white(), TextAnchor::MiddleCenter, true, true);
  return panel;
}

GameObject* DragArea(GameObject* panel, GameManager* gm) {
  // The whole panel takes the drag; it is see-through.
  Fill(panel, colors::Clear, 0, true);
  auto* drag = panel->AddComponent<qb::EventTrigger>();
  drag->onBeginDrag.AddPersistent(
      [f = Call(gm, &GameManager::FingerDragStart_Tutorial)](const qb::PointerEventData&) { f(); });
  drag->onDrag.AddPersistent([f = Call(gm, &GameManager::FingerDrag_Tutorial)](const qb::PointerEventData&) { f(); });
  drag->onEndDrag.AddPersistent(
      [f = Call(gm, &GameManager::FingerDragFinish_Tutorial)](const qb::PointerEventData&) { f(); });
  return panel;
}

GameObject* SkipButton(GameObject* panel, const char* name, GameManager* gm) {
  GameObject* skip = PillButton(panel, name, anchor::TopRight, {-170, -300}, {240, 96}, qb::Color(0, 0, 0, 0.45f),
                                "SKIP", Call(gm, &GameManager::Skip_Tutorial));
  // The lip and the button go together; the button itself is what the tutorial shows.
  skip->SetActive(false);
  return skip;
}

// The drag to make: a fingertip sliding along a groove across the track.
GameObject* DragHint(GameObject* panel, float y) {
  GameObject* hand = Node(panel, "Hand", anchor::Centre, {0, y}, {640, 220});
  GameObject* groove = Node(hand, "Groove", anchor::Centre, {0, 0}, {560, 34});
  Fill(groove, qb::Color(1, 1, 1, 0.5f), 17);
  for (int side = -1; side <= 1; side += 2) {
    GameObject* end = Node(hand, side < 0 ? "LeftEnd" : "RightEnd", anchor::Centre, {side * 280.0f, 0}, {64, 64});
    Picture(end, qb::Shapes::Disc(128), qb::Color(1, 1, 1, 0.75f));
  }
  GameObject* finger = Node(hand, "Finger", anchor::Centre, {0, 0}, {220, 220});
  finger->AddComponent<Sway>();
  Picture(finger, qb::Shapes::Glow(256), qb::Color(1, 0.3f, 0.55f, 0.45f));
  GameObject* ring = Node(finger, "Ring", anchor::Centre, {0, 0}, {120, 120});
  Picture(ring, qb::Shapes::Disc(256), colors::Pink);
  GameObject* tip = Node(ring, "Tip", anchor::Centre, {0, 0}, {78, 78});
  Picture(tip, qb::Shapes::Disc(256));
  return hand;
}

// The tutorial's hand sways over the track in the hole's band; its hint sits at the foot of the
// screen, below the runner (about 80% of the way down on a 9:16 screen).
constexpr float kHandY = -330;
constexpr float kHintY = -790;

// The first tutorial step. Children: 0 the hand, 1 the hint box (its child 0 is the typed text),
// 2 the skip control.
GameObject* BuildTutorialPanel(GameObject* canvas, GameManager* gm, PlayUi& ui) {
  GameObject* panel = FadingPanel(canvas, "TutorialPanel", false);
  DragArea(panel, gm);
  DragHint(panel, kHandY);
  GameObject* box = Node(panel, "HintBox", anchor::Centre, {0, kHintY}, {880, 170});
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
  DragHint(panel, kHandY);
  GameObject* box = Card(panel, "HintBox", {0, kHintY}, {880, 200});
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

// After a win: the level, the score and the best score ("Tip/BestTip", "Tip/ScoreTip"), next level
// and share.
GameObject* BuildWinPanel(GameObject* canvas, GameManager* gm, ShareAndRate* share, PlayUi& ui) {
  GameObject* panel = FadingPanel(canvas, "winPanel", false);
  Backdrop(panel);
  GameObject* card = Card(panel, "Card", {0, 40}, {900, 1080});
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
  // It sits right under the level, the score and the best one line apart.
  GameObject* tip = Node(panel, "Tip", anchor::Centre, {0, -10}, {800, 220});
  GameObject* score = Node(tip, "ScoreTip", anchor::Top, {0, -50}, {800, 90});
  Label(score, "Your Score 0", 58, colors::Ink, TextAnchor::MiddleCenter, true);
  GameObject* bestTip = Node(tip, "BestTip", anchor::Top, {0, -150}, {800, 80});
  Label(bestTip, "BEST: 0", 48, colors::Muted, TextAnchor::MiddleCenter, true);
  PillButton(card, "NextButton", anchor::Bottom, {0, 270}, {560, 150}, colors::Pink, "NEXT LEVEL",
             Call(gm, &GameManager::LoadNextLevel));
  GameObject* shareButton = PillButton(card, "ShareButton", anchor::Bottom, {0, 100}, {400, 110}, colors::Blue, "SHARE",
                                       Call(share, &ShareAndRate::OnAndroidTextSharingClick));
  GameObject* shareFace = shareButton->transform()->Find("Face")->gameObject();
  shareFace->transform()->Find("Caption")->gameObject()->GetComponent<qb::RectTransform>()->anchoredPosition.x = 32;
  Picture(Node(shareFace, "Icon", {0, 0.5f}, {78, 0}, {62, 62}), content::IconSprite(content::Icon::Share, 128));
  return panel;
}

// A sound or vibration toggle: a button whose child 0 shows "on" and child 1 "off"; exactly one
// is active (the menu controller shows the stored setting before the first frame).
GameObject* Toggle(GameObject* parent, const char* name, qb::Vector2 at, qb::Vector2 pos, float diameter,
                   content::Icon on, content::Icon off, std::function<void()> onClick) {
  GameObject* toggle = Node(parent, name, at, pos, {diameter, diameter});
  Picture(toggle, qb::Shapes::Disc(256), colors::Blue)->raycastTarget = true;
  auto* button = toggle->AddComponent<qb::Button>();
  if (onClick) button->onClick.AddPersistent(std::move(onClick));
  GameObject* onIcon = FillNode(toggle, "On", diameter * 0.2f);
  Picture(onIcon, content::IconSprite(on, 128));
  GameObject* offIcon = FillNode(toggle, "Off", 0);
  Picture(offIcon, qb::Shapes::Disc(256), colors::Muted);
  GameObject* offGlyph = FillNode(offIcon, "Icon", diameter * 0.2f);
  Picture(offGlyph, content::IconSprite(off, 128), qb::Color(1, 1, 1, 0.85f));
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

// "Leave the game?" over the settings, with its two answers.
GameObject* BuildQuitConfirm(GameObject* panel, MenuController* menu) {
  GameObject* confirm = FillNode(panel, "QuitConfirm");
  Fill(confirm, colors::Shade, 0, true);
  GameObject* card = Card(confirm, "Card", {0, 0}, {760, 460});
  GameObject* title = Node(card, "Title", anchor::Top, {0, -100}, {680, 100});
  Label(title, "Leave the game?", 64, colors::Ink, TextAnchor::MiddleCenter, true);
  GameObject* note = Node(card, "Note", anchor::Top, {0, -185}, {680, 70});
  Label(note, "Your progress is saved.", 44, colors::Muted, TextAnchor::MiddleCenter);
  PillButton(card, "YesButton", anchor::Bottom, {-170, 100}, {300, 120}, colors::Pink, "QUIT",
             Call(menu, &MenuController::ExitGame_Yes));
  qb::Ref<GameObject> box(confirm);
  auto stay = [box, no = Call(menu, &MenuController::ExitGame_No)] {
    no();
    if (box) box->SetActive(false);
  };
  PillButton(card, "NoButton", anchor::Bottom, {170, 100}, {300, 120}, colors::Green, "STAY", stay);
  confirm->SetActive(false);
  return confirm;
}

// Settings: sound and vibration toggles, the privacy policy, quitting, close.
GameObject* BuildSettingPanel(GameObject* canvas, GameManager* gm, MenuController* menu, PlayUi& ui) {
  GameObject* panel = FadingPanel(canvas, "settingPanel", false);
  Backdrop(panel);
  GameObject* card = Card(panel, "Card", {0, 0}, {880, 1060});
  GameObject* title = Node(card, "Title", anchor::Top, {0, -100}, {700, 110});
  Label(title, "SETTINGS", 76, colors::Ink, TextAnchor::MiddleCenter, true);
  ui.SoundBtn = Toggle(SettingRow(card, "SoundRow", "Sound", -265), "SoundBtn", {1, 0.5f}, {-110, 0}, 130,
                       content::Icon::SpeakerOn, content::Icon::SpeakerOff, Call(menu, &MenuController::SoundOnOff));
  ui.VibrationBtn =
      Toggle(SettingRow(card, "VibrationRow", "Vibration", -455), "VibrationBtn", {1, 0.5f}, {-110, 0}, 130,
             content::Icon::Vibration, content::Icon::Vibration, Call(menu, &MenuController::ViberationOnOff));
  GameObject* version = Node(card, "Version", anchor::Top, {0, -630}, {700, 60});
  Label(version, "Quembly " QUEMBLY_VERSION, 38, colors::Muted, TextAnchor::MiddleCenter);
  PillButton(card, "PrivacyButton", anchor::Bottom, {0, 250}, {600, 120}, colors::Violet, "PRIVACY POLICY",
             Call(menu, &MenuController::Open_PrivacyPolicy));
  GameObject* confirm = BuildQuitConfirm(panel, menu);
  qb::Ref<GameObject> box(confirm);
  PillButton(card, "QuitButton", anchor::Bottom, {0, 110}, {520, 96}, colors::Muted, "QUIT GAME", [box] {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->Play_Sound(0, sound->Btn_Click);
    if (box) box->SetActive(true);
  });
  RoundButton(card, "CloseButton", anchor::TopRight, {-20, -20}, 120, colors::Pink, content::Icon::Close,
              Call(gm, &GameManager::SettingPancleClose));
  return panel;
}

// The pause behind the back key, switched at once (no fade). Its own shade catches the pointer.
// Child 0 "Window": 0 the shadow, 1 the face (title, resume, restart), 2 the vibration toggle,
// 3 the sound toggle.
GameObject* BuildExitPanel(GameObject* canvas, MenuController* menu) {
  GameObject* panel = FillNode(canvas, "levelExitPanel");
  Fill(panel, colors::Shade, 0, true);
  GameObject* window = Node(panel, "Window", anchor::Centre, {0, 40}, {860, 1020});
  GameObject* shadow = Node(window, "Shadow", anchor::Centre, {0, -14}, {868, 1028});
  Fill(shadow, qb::Color(0.05f, 0.05f, 0.15f, 0.28f), 60);
  GameObject* face = FillNode(window, "Face");
  Fill(face, colors::Card, 56, true);
  GameObject* title = Node(face, "Title", anchor::Top, {0, -110}, {760, 120});
  Label(title, "PAUSED", 92, colors::Ink, TextAnchor::MiddleCenter, true);
  GameObject* note = Node(face, "Note", anchor::Top, {0, -205}, {760, 70});
  Label(note, "Take a breath. The level waits.", 44, colors::Muted, TextAnchor::MiddleCenter);
  GameObject* vibrationCaption = Node(face, "VibrationCaption", anchor::Top, {-170, -485}, {300, 60});
  Label(vibrationCaption, "Vibration", 44, colors::Muted, TextAnchor::MiddleCenter, true);
  GameObject* soundCaption = Node(face, "SoundCaption", anchor::Top, {170, -485}, {300, 60});
  Label(soundCaption, "Sound", 44, colors::Muted, TextAnchor::MiddleCenter, true);
  PillButton(face, "ResumeButton", anchor::Bottom, {0, 300}, {620, 150}, colors::Green, "RESUME",
             Call(menu, &MenuController::levelexitpanelclose));
  PillButton(face, "RestartButton", anchor::Bottom, {0, 125}, {620, 110}, colors::Pink, "RESTART LEVEL",
             Call(menu, &MenuController::levelexitpanelok));
  Toggle(window, "VibrationBtn", anchor::Top, {-170, -370}, 170, content::Icon::Vibration, content::Icon::Vibration,
         Call(menu, &MenuController::ViberationOnOff));
  Toggle(window, "SoundBtn", anchor::Top, {170, -370}, 170, content::Icon::SpeakerOn, content::Icon::SpeakerOff,
         Call(menu, &MenuController::SoundOnOff));
  panel->SetActive(false);
  return panel;
}

// A dark pill near the bottom with one line of white text, hidden until something shows it.
GameObject* Toast(GameObject* canvas, const char* name, float y, Vector2 size, const char* text, float textSize) {
  GameObject* toast = Node(canvas, name, anchor::Bottom, {0, y}, size);
  Fill(toast, qb::Color(0.1f, 0.1f, 0.16f, 0.9f), size.y / 2);
  Label(FillNode(toast, "Text", 10), text, textSize, qb::Color::white(), TextAnchor::MiddleCenter, true);
  toast->SetActive(false);
  return toast;
}

GameObject* BuildNoInternet(GameObject* canvas) {
  return Toast(canvas, "NoInetenet", 640, {820, 130}, "No internet connection", 50);
}

// The device's word after a share ("copied to the clipboard"), shown for a moment by ShareAndRate.
GameObject* BuildShareNotice(GameObject* canvas) { return Toast(canvas, "ShareNotice", 420, {820, 120}, "", 46); }

// The rating prompt: a star filling in ("starfill", child 0 the star) and its two controls.
GameObject* BuildRatePanel(GameObject* canvas, ShareAndRate* share) {
  GameObject* panel = FadingPanel(canvas, "RatePanel", false);
  Backdrop(panel);
  GameObject* card = Card(panel, "Card", {0, 40}, {880, 980});
  GameObject* title = Node(card, "Title", anchor::Top, {0, -120}, {760, 110});
  Label(title, "Enjoying Quembly?", 70, colors::Ink, TextAnchor::MiddleCenter, true);
  GameObject* note = Node(card, "Note", anchor::Top, {0, -570}, {760, 70});
  Label(note, "Tell us with five stars!", 46, colors::Muted, TextAnchor::MiddleCenter);
  // "starfill" is the panel's own child (the star routine looks for "<panel>/starfill"), over the card.
  GameObject* starBack = Node(panel, "StarBack", anchor::Centre, {0, 160}, {300, 300});
  Picture(starBack, qb::Shapes::Star(256), qb::Color::Hex(0xe6e9f2));
  GameObject* holder = Node(panel, "starfill", anchor::Centre, {0, 160}, {300, 300});
  qb::Image* star =
      Picture(Node(holder, "Star", anchor::Centre, {0, 0}, {300, 300}), qb::Shapes::Star(256), colors::Amber);
  star->type = qb::Image::Type::Filled;
  star->fillMethod = qb::Image::FillMethod::Vertical;
  star->fillOrigin = qb::Image::kOriginBottom;
  star->fillAmount = 0;
  PillButton(card, "RateButton", anchor::Bottom, {0, 250}, {560, 140}, colors::Amber, "RATE US",
             Call(share, &ShareAndRate::RateUs));
  PillButton(card, "LaterButton", anchor::Bottom, {0, 90}, {400, 100}, colors::Muted, "LATER",
             Call(share, &ShareAndRate::Skip));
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
  // The two controllers come first: the panels' controls bind to them.
  auto* menu = qb::GameObject::Create("MenuController")->AddComponent<MenuController>();
  auto* share = qb::GameObject::Create("ShareAndRate")->AddComponent<ShareAndRate>();
  ui.PlayPanel = BuildPlayPanel(canvas, ui);
  ui.StartPanel = BuildStartPanel(canvas, gm);
  ui.ContinuePanel = BuildContinuePanel(canvas, gm);
  ui.TutorialPanel = BuildTutorialPanel(canvas, gm, ui);
  ui.TutorialPanel1 = BuildTutorialPanel1(canvas, gm, ui);
  ui.winPanel = BuildWinPanel(canvas, gm, share, ui);
  ui.RatePanel = BuildRatePanel(canvas, share);
  ui.diePanel = BuildDiePanel(canvas, gm, ui);
  ui.settingPanel = BuildSettingPanel(canvas, gm, menu, ui);
  ui.skinPanel = BuildSkinPanel(canvas, gm);
  ui.NoInetenet = BuildNoInternet(canvas);
  // Over everything else: the pause stops whatever panel is up behind it.
  ui.levelExitPanel = BuildExitPanel(canvas, menu);
  share->shareNotice = BuildShareNotice(canvas);
  menu->VibrationBtn = ui.VibrationBtn;
  menu->SoundBtn = ui.SoundBtn;
  menu->levelExitPanel = ui.levelExitPanel;
  ui.menu = menu;
  ui.shareAndRate = share;
  return ui;
}

}  // namespace quembly
