// The screens around a level: panel fades, the back key and the exit panel that pauses the
// level, the sound and vibration toggles, the privacy page and quitting, the win screen with
// its rating prompt, the rate action with its connectivity probe, and sharing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "gameplay/MenuController.h"
#include "gameplay/ScoreCheck.h"
#include "gameplay/ShareAndRate.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpSystem.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "support/GameHarness.h"
#include "support/TempFolder.h"
#include "support/Tools.h"

extern char** environ;

namespace quembly {
namespace {

using test::GameHarness;
namespace fs = std::filesystem;

// The title row is not a level; the two rows after it are levels 1 and 2, each a single first
// piece, taken from themes 0 and 1.
const std::string kScript =
    "title\n" + std::to_string(content::PieceIndex(0, 0)) + "\n" + std::to_string(content::PieceIndex(1, 0));

// The settings panel and the exit panel each have their own sound and vibration toggles, so the
// paths must tell them apart. Both pairs write the same stored settings.
constexpr const char* kSettingsButton = "Canvas/StartPanel/SettingsButton";
constexpr const char* kSkinsButton = "Canvas/StartPanel/SkinsButton";
constexpr const char* kSettingsSound = "Canvas/settingPanel/Card/Face/SoundRow/SoundBtn";
constexpr const char* kSettingsVibration = "Canvas/settingPanel/Card/Face/VibrationRow/VibrationBtn";
constexpr const char* kExitSound = "Canvas/levelExitPanel/Window/SoundBtn";
constexpr const char* kExitVibration = "Canvas/levelExitPanel/Window/VibrationBtn";

// The panel must carry a CanvasGroup, since the component is used without a check. The value says
// nothing about whether the panel is active.
float Alpha(qb::GameObject* panel) { return panel->GetComponent<qb::CanvasGroup>()->alpha; }

// Which of a toggle's two pictures shows: "on", "off", or "both"/"none" for a broken toggle.
std::string Shown(qb::GameObject* toggle) {
  // The order of the children is the contract: child 0 is the "on" picture and child 1 the "off"
  // one. activeSelf looks at the picture's own switch, so the answer also holds for a toggle
  // inside a hidden panel.
  bool on = toggle->transform()->GetChild(0)->gameObject()->activeSelf();
  bool off = toggle->transform()->GetChild(1)->gameObject()->activeSelf();
  if (on && off) return "both";
  if (on) return "on";
  if (off) return "off";
  return "none";
}

// Fixture for the panels around a level. Its counters are running totals over the whole test, so
// tests note a value first and compare the difference, and a GameManager from Open is good only
// until the next scene load.
class Screens : public ::testing::Test {
 protected:
  // Opens level `level` with the tutorial already seen, so play is plain play.
  GameManager* Open(int level = 1) {
    qb::PlayerPrefs::SetInt(keys::tutorial, 3);
    game.OpenPlay(kScript, level);
    return GameManager::Instance.get();
  }
  // The press is queued and then one frame runs so that the game handles it. A scene load that the
  // press asks for is seen one frame later still, which is why tests run another frame before they
  // compare Loads.
  void Back() {
    game.input().Key(qb::KeyCode::Escape);
    game.Frame();
  }
  int Clicks() { return game.audio().PlayCount("Btn_Click"); }
  int Loads() { return game.engine().scenes().loads; }
  // Uses FindAny because the panel is inactive for most of a level and must be found in that state
  // too.
  qb::GameObject* ExitPanel() { return test::GameHarness::FindAny("Canvas/levelExitPanel"); }

  GameHarness game;
};

// --- fades -------------------------------------------------------------------------------------

TEST_F(Screens, AFadeInStartsTransparentAndEndsOpaqueOnItsEleventhStep) {
  GameManager* gm = Open();
  qb::GameObject* panel = gm->settingPanel.get();
  ASSERT_FALSE(panel->activeSelf());
  gm->StartCoroutine(gm->Fade_In(gm->settingPanel));
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(Alpha(panel), 0) << "in the very call that starts it";
  // The first of the eleven steps already ran inside StartCoroutine, so frame 1 is step two with
  // alpha 0.1 and frame 9 is step ten with 0.9. The tenth frame brings the eleventh step.
  for (int step = 1; step <= 9; ++step) {
    game.Frame();
    EXPECT_NEAR(Alpha(panel), 0.1f * step, 1e-5f) << "frame " << step;
  }
  game.Frame();
  EXPECT_EQ(Alpha(panel), 1) << "exactly 1 on the eleventh step";
  EXPECT_FALSE(gm->Iswinpanelopen) << "only the win panel's fade-in sets the flag";
}

TEST_F(Screens, AFadeOutStepsDownAndDeactivatesWithoutTouchingAnyFlag) {
  struct Case {
    const char* name;
    bool activeBefore;
  };
  for (Case c : {Case{"shown panel", true}, Case{"already hidden panel", false}}) {
    SCOPED_TRACE(c.name);
    GameManager* gm = Open();
    qb::GameObject* panel = gm->settingPanel.get();
    panel->SetActive(c.activeBefore);
    // Set by hand so that a change would show: the flag belongs to the button handlers, and a fade
    // that cleared it would break the back key's choice of panel.
    gm->Issettingpanelopen = true;
    gm->StartCoroutine(gm->Fade_Out(gm->settingPanel));
    EXPECT_EQ(panel->activeSelf(), c.activeBefore) << "a fade-out never activates";
    EXPECT_EQ(Alpha(panel), 1);
    // Starting from 1 in the call itself, nine frames take 0.1 each and leave 0.1. The tenth
    // reaches 0 and switches the panel off in the same step.
    game.Frames(9);
    EXPECT_EQ(panel->activeSelf(), c.activeBefore);
    EXPECT_NEAR(Alpha(panel), 0.1f, 1e-5f);
    game.Frame();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Alpha(panel), 0);
    EXPECT_TRUE(gm->Issettingpanelopen);
  }
}

TEST_F(Screens, TheSettingsAndSkinButtonsSetTheirFlagsAtOnceWithAClick) {
  // Pointers to members let the same steps run for both panels. The open action is given as a
  // button path so that it goes through a real click, while the close handler is called directly
  // so that its effect is seen before any frame runs.
  struct Case {
    const char* button;
    bool GameManager::*flag;
    qb::Ref<qb::GameObject> GameManager::*panel;
    void (GameManager::*close)();
  };
  const Case cases[] = {
      {kSettingsButton, &GameManager::Issettingpanelopen, &GameManager::settingPanel, &GameManager::SettingPancleClose},
      {kSkinsButton, &GameManager::Isskinpanelopen, &GameManager::skinPanel, &GameManager::SkinPanelClose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    GameManager* gm = Open();
    int clicks = Clicks();
    ASSERT_TRUE(game.Click(c.button));
    EXPECT_TRUE(gm->*c.flag);
    EXPECT_TRUE((gm->*c.panel)->activeSelf());
    EXPECT_EQ(Clicks(), clicks + 1);
    (gm->*c.close)();
    EXPECT_FALSE(gm->*c.flag) << "the flag follows the button, not the fade";
    EXPECT_TRUE((gm->*c.panel)->activeSelf());
    EXPECT_EQ(Clicks(), clicks + 2);
    // The flag dropped at once, but the panel stays active until its fade-out finishes, ten frames
    // after the close.
    game.Frames(10);
    EXPECT_FALSE((gm->*c.panel)->activeSelf());
  }
}

// Both fades run side by side, since neither cancels the other. The fade-in ends 6 frames after
// the close and the fade-out 10 frames after it, so the fade-out has the last word, and the panel
// goes at its own tenth frame as if it had been alone.
TEST_F(Screens, ClosingWithinElevenFramesOfOpeningEndsInactiveAtTheCloseFadesEleventhStep) {
  GameManager* gm = Open();
  gm->SettingBtn();
  game.Frames(4);
  gm->SettingPancleClose();
  game.Frames(9);
  EXPECT_TRUE(gm->settingPanel->activeSelf());
  game.Frame();
  EXPECT_FALSE(gm->settingPanel->activeSelf());
  game.Frames(5);
  EXPECT_FALSE(gm->settingPanel->activeSelf()) << "the fade-in ended long before";
}

// The opposite order to the test before. The fade-in activates the panel only when it starts,
// while the fade-out from 3 frames earlier still has 7 to go and then deactivates it. The flag was
// set by the second open and stays true, so flag and panel disagree.
TEST_F(Screens, ReopeningWithinElevenFramesOfClosingLeavesThePanelHiddenWithItsFlagSet) {
  struct Case {
    const char* name;
    void (GameManager::*open)();
    void (GameManager::*close)();
    bool GameManager::*flag;
    qb::Ref<qb::GameObject> GameManager::*panel;
  };
  const Case cases[] = {
      {"settings", &GameManager::SettingBtn, &GameManager::SettingPancleClose, &GameManager::Issettingpanelopen,
       &GameManager::settingPanel},
      {"skins", &GameManager::sKinPanelOpen, &GameManager::SkinPanelClose, &GameManager::Isskinpanelopen,
       &GameManager::skinPanel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager* gm = Open();
    (gm->*c.open)();
    // Long enough for the opening fade to be over, so that just the close and the second open
    // overlap.
    game.Frames(20);
    (gm->*c.close)();
    game.Frames(3);
    (gm->*c.open)();
    EXPECT_TRUE((gm->*c.panel)->activeSelf());
    game.Frames(20);
    EXPECT_FALSE((gm->*c.panel)->activeSelf()) << "the earlier fade-out, never cancelled, deactivated it";
    EXPECT_TRUE(gm->*c.flag);
    // The back key takes the flag at its word and closes the (hidden) panel.
    Back();
    EXPECT_FALSE(gm->*c.flag);
    EXPECT_EQ(qb::Time::timeScale(), 1) << "no pause from this press";
  }
}

// --- back key ----------------------------------------------------------------------------------

TEST_F(Screens, TheBackKeyClosesTheSettingsPanelBeforeTheSkinPanel) {
  GameManager* gm = Open();
  // Opened in the reverse of the closing order, so the result shows a fixed priority and not
  // simply the panel opened last. One press closes one panel.
  gm->sKinPanelOpen();
  gm->SettingBtn();
  game.Frames(12);
  Back();
  EXPECT_FALSE(gm->Issettingpanelopen);
  EXPECT_TRUE(gm->Isskinpanelopen);
  Back();
  EXPECT_FALSE(gm->Isskinpanelopen);
  game.Frames(12);
  EXPECT_FALSE(gm->settingPanel->activeSelf());
  EXPECT_FALSE(gm->skinPanel->activeSelf());
}

TEST_F(Screens, TheBackKeyDoesNothingBeforePlayOrBetweenTheFinishAndTheWinPanel) {
  GameManager* gm = Open();
  Back();
  EXPECT_FALSE(ExitPanel()->activeSelf()) << "on the start panel";
  EXPECT_EQ(qb::Time::timeScale(), 1);

  gm->GamePlay();
  // A win at 0 s brings the win panel at 2 s. The press after 20 frames falls at about 0.4 s, in
  // the gap where the level has ended but there is no panel to act on.
  gm->Game_Over(true);
  int loads = Loads();
  game.Frames(20);
  Back();
  EXPECT_FALSE(ExitPanel()->activeSelf()) << "the level has ended and the win panel is not up yet";
  EXPECT_EQ(qb::Time::timeScale(), 1);
  game.Frame();
  EXPECT_EQ(Loads(), loads);

  ASSERT_TRUE(game.RunUntil([&] { return gm->Iswinpanelopen; }, 120));
  int clicks = Clicks();
  Back();
  EXPECT_EQ(Clicks(), clicks + 1) << "next level clicks";
  game.Frame();
  EXPECT_EQ(Loads(), loads + 1) << "once the win panel fades in, the back key goes on";
  // Read through Instance, because the load has replaced the manager that `gm` points to.
  EXPECT_EQ(GameManager::Instance->level_no, 2);
}

TEST_F(Screens, DuringPlayTheBackKeyPausesBehindTheExitPanelAndASecondPressResumes) {
  // One setting off and the other on, so that the two toggles must show different pictures. Equal
  // values would not reveal a toggle that reads the wrong setting or just keeps its default.
  qb::PlayerPrefs::SetInt(keys::Sound, 0);
  qb::PlayerPrefs::SetInt(keys::Viberation, 1);
  GameManager* gm = Open();
  gm->GamePlay();
  game.Frames(30);
  BallController* runner = BallController::Instance.get();
  float z = runner->transform()->position().z;

  Back();
  qb::GameObject* panel = ExitPanel();
  ASSERT_TRUE(panel->activeSelf());
  EXPECT_EQ(qb::Time::timeScale(), 0);
  EXPECT_FALSE(runner->enabled());
  EXPECT_EQ(Shown(qb::GameObject::Find(kExitSound)), "off") << "its own toggles show the stored settings";
  EXPECT_EQ(Shown(qb::GameObject::Find(kExitVibration)), "on");
  EXPECT_FALSE(gm->GameEnded);
  EXPECT_TRUE(gm->GameStarted) << "the flags do not change";
  // Frames go on while the time scale is 0, so 100 of them test the pause itself. The position
  // must match exactly, with no tolerance.
  game.Frames(100);
  EXPECT_EQ(runner->transform()->position().z, z) << "the runner stands still";

  Back();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(qb::Time::timeScale(), 1);
  EXPECT_TRUE(runner->enabled());
  game.Frames(10);
  EXPECT_GT(runner->transform()->position().z, z);
}

// The pause works on a lost level because the countdown and the delayed button both run on scaled
// time. The 60 frames put the countdown under way while the button is still hidden, so both can be
// seen to stand still and later to go on.
TEST_F(Screens, OnTheDeathScreenTheExitPanelStopsTheCountdownUntilItCloses) {
  GameManager* gm = Open();
  gm->GamePlay();
  gm->Game_Over(false);
  game.Frames(50);
  ASSERT_TRUE(gm->diePanel->activeSelf());
  game.Frames(60);
  std::string shown = gm->TimeGoBackNumber->text;
  int loads = Loads();

  Back();
  ASSERT_TRUE(ExitPanel()->activeSelf()) << "a lost level takes the exit panel";
  EXPECT_EQ(qb::Time::timeScale(), 0);
  game.Frames(800);  // far longer than the countdown
  EXPECT_EQ(gm->TimeGoBackNumber->text, shown);
  EXPECT_FALSE(gm->NoThanksButton->activeSelf()) << "its delayed call stands still too";
  EXPECT_EQ(Loads(), loads);

  Back();
  EXPECT_EQ(qb::Time::timeScale(), 1);
  // Two seconds of game time, enough for the number to change and for the delayed button to
  // appear.
  game.Frames(100);
  EXPECT_NE(gm->TimeGoBackNumber->text, shown) << "the countdown goes on";
  EXPECT_TRUE(gm->NoThanksButton->activeSelf());
}

// GamePlay starts one fade out and one fade in, and the pause comes on the very next frame. Fades
// step once a frame and not by scaled time; otherwise the start panel would stay half faded behind
// the exit panel.
TEST_F(Screens, TheFadesCountFramesWhileTheLevelIsPaused) {
  GameManager* gm = Open();
  gm->GamePlay();
  Back();
  ASSERT_EQ(qb::Time::timeScale(), 0);
  game.Frames(10);
  EXPECT_EQ(Alpha(gm->PlayPanel.get()), 1);
  EXPECT_FALSE(gm->StartPanel->activeSelf());
}

TEST_F(Screens, TheExitPanelsButtonsResumeOrRestartTheLevel) {
  GameManager* gm = Open();
  gm->GamePlay();
  game.Frames(20);
  Back();
  int clicks = Clicks();
  ASSERT_TRUE(game.Click("Canvas/levelExitPanel/Window/Face/ResumeButton"));
  EXPECT_FALSE(ExitPanel()->activeSelf());
  EXPECT_EQ(qb::Time::timeScale(), 1);
  EXPECT_TRUE(BallController::Instance->enabled());
  EXPECT_EQ(Clicks(), clicks + 1);

  Back();
  // A score that is not 0, so that the restart's clearing of it can be seen.
  ScoreCheck::Score = 9;
  int loads = Loads();
  ASSERT_TRUE(game.Click("Canvas/levelExitPanel/Window/Face/RestartButton"));
  EXPECT_TRUE(gm->GameEnded);
  EXPECT_EQ(ScoreCheck::Score, 0);
  EXPECT_EQ(qb::Time::timeScale(), 1);
  // One click for resume and one for restart. The back key press between them, which opened the
  // exit panel, adds none.
  EXPECT_EQ(Clicks(), clicks + 2);
  game.Frame();
  EXPECT_EQ(Loads(), loads + 1) << "the level restarts from its beginning";
  // The old manager went with its scene, so the pointer must be fetched again before the fresh
  // state is read.
  gm = GameManager::Instance.get();
  EXPECT_FALSE(gm->GameStarted) << "a fresh load";
  EXPECT_TRUE(gm->StartPanel->activeSelf());
}

// --- toggles -----------------------------------------------------------------------------------

TEST_F(Screens, TheTogglesShowAndFlipTheStoredSettings) {
  // Only a stored 1 shows as on, so both 0 and 2 show as off and flip to 1. The click obeys the
  // sound setting as it is after the flip: turning sound off is silent and turning it on clicks.
  // Turning vibration on gives one pulse of 100, and turning it off gives none.
  struct Case {
    const char* name;
    const char* key;
    int stored;
    const char* toggle;
    int otherSound;  // the "Sound" setting when the toggle is the vibration one
    std::string shownBefore, shownAfter;
    int storedAfter;
    int clicks;
    std::vector<int> vibrations;
  };
  const Case cases[] = {
      {"sound off", keys::Sound, 1, kSettingsSound, 0, "on", "off", 0, 0, {}},
      {"sound on", keys::Sound, 0, kSettingsSound, 0, "off", "on", 1, 1, {}},
      {"sound holding 2", keys::Sound, 2, kSettingsSound, 0, "off", "on", 1, 1, {}},
      {"vibration off", keys::Viberation, 1, kSettingsVibration, 1, "on", "off", 0, 1, {}},
      {"vibration on", keys::Viberation, 0, kSettingsVibration, 1, "off", "on", 1, 1, {100}},
      {"vibration holding 2", keys::Viberation, 2, kSettingsVibration, 1, "off", "on", 1, 1, {100}},
      {"vibration on, sound off", keys::Viberation, 0, kSettingsVibration, 0, "off", "on", 1, 0, {100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qb::PlayerPrefs::SetInt(keys::Sound, 1);
    qb::PlayerPrefs::SetInt(keys::Viberation, 1);
    // Sound is set to the row's value only for vibration rows; in sound rows otherSound has no
    // effect. The tested key is written last so that its starting value wins over the defaults
    // above.
    if (std::string(c.key) == keys::Viberation) qb::PlayerPrefs::SetInt(keys::Sound, c.otherSound);
    qb::PlayerPrefs::SetInt(c.key, c.stored);
    GameManager* gm = Open();
    game.Frame();
    gm->SettingBtn();
    game.Frames(12);
    // Noted after the settings panel has opened, so the click of opening it is not counted.
    int clicks = Clicks();
    std::vector<int> vibrations = game.device().vibrations();
    qb::GameObject* toggle = qb::GameObject::Find(c.toggle);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(Shown(toggle), c.shownBefore);
    ASSERT_TRUE(game.Click(c.toggle));
    EXPECT_EQ(Shown(toggle), c.shownAfter);
    EXPECT_EQ(qb::PlayerPrefs::GetInt(c.key), c.storedAfter);
    EXPECT_EQ(Clicks() - clicks, c.clicks);
    // The expected pulses are added to the earlier list and the whole lists are compared, which
    // checks the length of the pulse as well as how many there were.
    vibrations.insert(vibrations.end(), c.vibrations.begin(), c.vibrations.end());
    EXPECT_EQ(game.device().vibrations(), vibrations);
  }
}

TEST_F(Screens, TheExitPanelsTogglesActOnThemselvesAndShowTheSettingsEachTimeItOpens) {
  GameManager* gm = Open();
  gm->GamePlay();
  game.Frames(12);
  Back();
  qb::GameObject* exitSound = qb::GameObject::Find(kExitSound);
  ASSERT_NE(exitSound, nullptr);
  EXPECT_EQ(Shown(exitSound), "on");
  ASSERT_TRUE(game.Click(kExitSound));
  EXPECT_EQ(Shown(exitSound), "off");
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Sound), 0);
  // Needs FindAny, because the settings panel is closed at this point.
  qb::GameObject* settingsSound = test::GameHarness::FindAny(kSettingsSound);
  ASSERT_NE(settingsSound, nullptr);
  // The stored setting is now 0 while this picture still says on. A press flips just the picture
  // of its own toggle, and the other panel's copy is not updated by it.
  EXPECT_EQ(Shown(settingsSound), "on") << "the settings panel's toggle was not the one pressed";
  EXPECT_EQ(qb::Time::timeScale(), 0) << "a toggle keeps the pause";

  Back();
  // The exit toggle's picture was left at "off", so finding "on" after the next opening can come
  // only from reading the stored setting again.
  qb::PlayerPrefs::SetInt(keys::Sound, 1);  // changed elsewhere while the panel is hidden
  Back();
  EXPECT_EQ(Shown(exitSound), "on") << "refreshed as it opens";
}

// --- privacy page and quitting -----------------------------------------------------------------

TEST_F(Screens, ThePrivacyButtonOpensThePolicyPageAndTheQuitButtonsQuitOrStay) {
  GameManager* gm = Open();
  gm->SettingBtn();
  game.Frames(12);
  int clicks = Clicks();
  ASSERT_TRUE(game.Click("Canvas/settingPanel/Card/Face/PrivacyButton"));
  EXPECT_EQ(game.device().openedAddresses(), std::vector<std::string>{GameSettings::Current().privacyPolicyUrl});
  EXPECT_EQ(Clicks(), clicks + 1);

  ASSERT_TRUE(game.Click("Canvas/settingPanel/Card/Face/QuitButton"));
  ASSERT_NE(qb::GameObject::Find("Canvas/settingPanel/QuitConfirm"), nullptr);
  // An unusual scale, so that the "no" button can be seen to put it back to 1. At the normal scale
  // the check would pass whether or not the button did anything.
  qb::Time::SetTimeScale(0.5f);
  clicks = Clicks();
  ASSERT_TRUE(game.Click("Canvas/settingPanel/QuitConfirm/Card/Face/NoButton"));
  EXPECT_EQ(qb::Time::timeScale(), 1);
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_FALSE(game.device().QuitRequested());
  EXPECT_EQ(qb::GameObject::Find("Canvas/settingPanel/QuitConfirm"), nullptr);
  EXPECT_TRUE(gm->settingPanel->activeSelf()) << "staying changes no panel of the game";

  // The question is gone after "no", so it has to be opened afresh to test "yes".
  ASSERT_TRUE(game.Click("Canvas/settingPanel/Card/Face/QuitButton"));
  clicks = Clicks();
  ASSERT_TRUE(game.Click("Canvas/settingPanel/QuitConfirm/Card/Face/YesButton"));
  EXPECT_TRUE(game.device().QuitRequested());
  EXPECT_EQ(Clicks(), clicks) << "quitting is silent";
}

// --- win screen --------------------------------------------------------------------------------

TEST_F(Screens, TheRatingPromptComesOnFiveFixedLevelsOnlyAndNeverAfterRating) {
  struct Case {
    int level;
    int rateDone;
    bool prompt;
  };
  // The levels beside the five, such as 5, 7, 13, 28 and 56, show that the match is exact and not
  // a range or a repeating step. A RateDone of 2 counts as rated just like 1.
  const Case cases[] = {{6, 0, true},   {14, 0, true},  {27, 0, true}, {40, 0, true},  {55, 0, true},
                        {1, 0, false},  {5, 0, false},  {7, 0, false}, {13, 0, false}, {28, 0, false},
                        {56, 0, false}, {70, 0, false}, {6, 1, false}, {40, 1, false}, {55, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", RateDone " + std::to_string(c.rateDone));
    qb::PlayerPrefs::SetInt(keys::RateDone, c.rateDone);
    GameManager* gm = Open(c.level);
    // Sound counts run on over all the cases, so each case compares with its own starting count.
    int rateSounds = game.audio().PlayCount("Rate");
    gm->GamePlay();
    gm->Game_Over(true);
    // Stops one frame short of 1 s, so that the next frame is the 50th after the win. The second
    // half does the same around frame 100, the 2 s at which the win panel comes when there is no
    // prompt.
    game.Frames(49);
    EXPECT_FALSE(gm->RatePanel->activeSelf());
    game.Frame();
    EXPECT_EQ(gm->RatePanel->activeSelf(), c.prompt) << "1 s after the win";
    EXPECT_EQ(game.audio().PlayCount("Rate") - rateSounds, c.prompt ? 1 : 0);
    game.Frames(49);
    EXPECT_FALSE(gm->winPanel->activeSelf());
    game.Frame();
    EXPECT_EQ(gm->winPanel->activeSelf(), !c.prompt) << "2 s after the win";
    EXPECT_EQ(gm->Iswinpanelopen, !c.prompt);
    // Four more seconds show that the win panel is held back by the prompt and not just late.
    game.Frames(200);
    EXPECT_EQ(gm->winPanel->activeSelf(), !c.prompt) << "the prompt holds the win panel back";
  }
}

TEST_F(Screens, TheLabelsAndProgressAreSavedAtTheMomentOfTheWin) {
  // The stored best lies below the 41 scored here, so the win label can read 41 only if the best
  // is saved before the label is written. The leftover incomplete level is there to be deleted.
  qb::PlayerPrefs::SetInt(keys::BestScore, 30);
  qb::PlayerPrefs::SetString(keys::incomplete_level, "1 2 3");
  GameManager* gm = Open(12);
  ScoreCheck::Score = 41;
  gm->GamePlay();
  gm->Game_Over(true);
  // Nothing has waited yet.
  EXPECT_EQ(gm->UI_text->text, "Level 12");
  auto text = [&](const char* path) {
    // Looked up from the win panel itself, because the panel is not active yet: its labels are
    // filled long before it appears.
    return gm->winPanel->transform()->Find(path)->gameObject()->GetComponent<qb::Text>()->text;
  };
  EXPECT_EQ(text("Tip/BestTip"), "BEST: 41") << "the best includes this level's score";
  EXPECT_EQ(text("Tip/ScoreTip"), "Your Score 41");
  EXPECT_FALSE(game.prefs().HasKey(keys::incomplete_level));
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), 13);
  EXPECT_EQ(game.audio().PlayCount("Win"), 1);

  // Leaving during the wait keeps the progress: the next load plays level 13.
  game.Frames(20);
  // Even a retry goes on to level 13, because the win stored the new number at once and the load
  // reads it. Storing it only with the win panel would lose the level for a player who leaves
  // within the two seconds.
  gm->Retry();
  game.Frame();
  EXPECT_EQ(GameManager::Instance->level_no, 13);
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), 13);
}

TEST_F(Screens, WhileTheRatingPromptIsUpTheBackKeyDoesNothingAndSkipShowsTheWinPanel) {
  GameManager* gm = Open(6);
  gm->GamePlay();
  gm->Game_Over(true);
  // The prompt comes at 50 frames and its fade needs 10 more, so at 60 it is fully up.
  game.Frames(60);
  ASSERT_TRUE(gm->RatePanel->activeSelf());
  int loads = Loads();
  Back();
  game.Frame();
  EXPECT_EQ(Loads(), loads);
  EXPECT_FALSE(ExitPanel()->activeSelf());
  EXPECT_TRUE(gm->RatePanel->activeSelf());

  int clicks = Clicks();
  ASSERT_TRUE(game.Click("Canvas/RatePanel/Card/Face/LaterButton"));
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_TRUE(gm->Iswinpanelopen) << "the win panel's fade-in sets the flag, whoever starts it";
  game.Frames(10);
  EXPECT_FALSE(gm->RatePanel->activeSelf());
  EXPECT_EQ(Alpha(gm->winPanel.get()), 1);
  // Putting the prompt off records nothing, so a later rating level can ask again.
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::RateDone), 0);
}

// --- rate and share ----------------------------------------------------------------------------

// The rating prompt of level 6 with the connectivity probe pointed at a local HTTPS server on
// 127.0.0.1 whose self-made certificate the game's HTTP client trusts.
class Rating : public Screens {
 protected:
  // Runs once for the whole suite, since the key and certificate can serve every test. The outcome
  // is kept in a flag and not asserted here, so that each test's SetUp reports the failure with
  // its reason.
  static void SetUpTestSuite() {
    folder_ = std::make_unique<test::TempFolder>("quembly-rate");
    dir_ = folder_->dir();
    ready_ =
        !dir_.empty() && test::MakeSelfSignedCertificate((dir_ / "probe.key").string(), (dir_ / "probe.pem").string());
  }
  // Lets the folder go only after the last test, because every SetUp reads the key and certificate
  // from it.
  static void TearDownTestSuite() { folder_.reset(); }

  // The server must be bound and running before a test can press the rate button, so the steps go
  // in that order: server, thread, wait, then the client. The client's CA file is the server's own
  // certificate, which is self-signed; without it the TLS handshake would fail and every probe
  // would count as failed.
  void SetUp() override {
    ASSERT_TRUE(ready_) << "could not make a test certificate with the openssl tool";
    server_ = std::make_unique<httplib::SSLServer>((dir_ / "probe.pem").c_str(), (dir_ / "probe.key").c_str());
    ASSERT_TRUE(server_->is_valid());
    server_->Get("/", [this](const httplib::Request&, httplib::Response& res) {
      // This runs on a server thread while the test reads the count and changes the status on its
      // own, so both are atomic.
      ++hits_;
      res.status = status_;
      res.set_content("front page", "text/html");
    });
    // Binding happens before the thread starts, so the port is known at once. Letting the system
    // choose a free one keeps runs on the same machine from colliding.
    port_ = server_->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The thread may not have begun to listen yet. The wait is bounded, so a server that never
    // starts fails the assertion below instead of hanging the run.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(server_->is_running());

    savedProbe_ = GameSettings::Current().probeUrl;
    qb::HttpSettings settings;
    settings.caFile = (dir_ / "probe.pem").string();
    settings.totalTimeout = std::chrono::seconds(10);
    client_ = std::make_unique<qb::HttpClient>(settings);
    http_ = std::make_unique<qb::HttpSystem>(game.engine(), *client_);
  }

  // Undone in reverse: the HTTP system holds a reference to the client, so it goes first.
  // GoogleTest calls TearDown even after a failed SetUp, so the thread may not have been started,
  // and joinable() covers that. stop() must precede join(), because the thread returns only when
  // the server stops listening.
  void TearDown() override {
    http_.reset();
    client_.reset();
    GameSettings::Current().probeUrl = savedProbe_;
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }

  std::string ProbeUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

  // The prompt of a won level 6, up and filling its star.
  GameManager* Prompt() {
    GameManager* gm = Open(6);
    gm->GamePlay();
    gm->Game_Over(true);
    game.Frames(60);
    EXPECT_TRUE(gm->RatePanel->activeSelf());
    return gm;
  }

  // Frames until the store page has been asked for `count` times, in real time as well: the
  // probe travels over a real socket.
  bool WaitForStorePages(std::size_t count) {
    // The count is the device's total since the test began, so a caller that has already seen
    // pages must ask for the old total plus one. The limit is in real time, because game time does
    // not measure how long a socket takes.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (game.device().openedAddresses().size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      game.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // One frame for each change, so that the game sees the loss of focus and the return as two
  // separate events. Coming back is what makes the prompt react after the store page.
  void ReturnToTheGame() {
    game.engine().SetFocus(false);
    game.Frame();
    game.engine().SetFocus(true);
    game.Frame();
  }

  // Static, because they are filled once for the suite and must outlive the fixture object that
  // GoogleTest makes anew for each test. The server and client below belong to a single test.
  static inline std::unique_ptr<test::TempFolder> folder_;
  static inline fs::path dir_;
  static inline bool ready_ = false;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> hits_{0};
  std::atomic<int> status_{200};
  std::string savedProbe_;
  std::unique_ptr<qb::HttpClient> client_;
  std::unique_ptr<qb::HttpSystem> http_;
};

TEST_F(Rating, ASuccessfulProbeRecordsTheRatingAndTheReturnShowsTheWinPanel) {
  GameSettings::Current().probeUrl = ProbeUrl();
  GameManager* gm = Prompt();
  int clicks = Clicks();
  ASSERT_TRUE(game.Click("Canvas/RatePanel/Card/Face/RateButton"));
  EXPECT_EQ(Clicks(), clicks + 1);
  ASSERT_TRUE(WaitForStorePages(1));
  EXPECT_EQ(hits_.load(), 1);
  EXPECT_EQ(game.device().openedAddresses()[0], GameSettings::Current().storeUrl);
  // Stored when the probe succeeds and not when the player comes back, so the rating counts even
  // if the game is never returned to.
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::RateDone), 1);
  EXPECT_TRUE(qb::FindObjectOfType<ShareAndRate>()->_ratebtn_click);
  EXPECT_TRUE(gm->RatePanel->activeSelf()) << "the prompt waits for the player to come back";

  ReturnToTheGame();
  EXPECT_TRUE(gm->Iswinpanelopen);
  game.Frames(10);
  EXPECT_FALSE(gm->RatePanel->activeSelf());
  EXPECT_TRUE(gm->winPanel->activeSelf());

  // Rated: the next rating level goes straight to the win panel.
  GameManager* next = Open(14);
  next->GamePlay();
  next->Game_Over(true);
  // Two seconds, the moment at which an unrated level 14 would still be showing the prompt in
  // place of the win panel.
  game.Frames(100);
  EXPECT_FALSE(next->RatePanel->activeSelf());
  EXPECT_TRUE(next->winPanel->activeSelf());
}

TEST_F(Rating, AFailedProbeStillOpensTheStorePageButThePromptStaysOnReturn) {
  struct Case {
    const char* name;
    bool reachable;
    int status;
  };
  // Two kinds of failure: a request that is answered with an error status, and one that gets no
  // connection at all. Both must open the store page, yet neither may record a rating or mark the
  // button as used.
  for (Case c : {Case{"server error", true, 500}, Case{"nothing listening", false, 200}}) {
    SCOPED_TRACE(c.name);
    status_ = c.status;
    // Port 1: nothing listens there, the connection is refused.
    GameSettings::Current().probeUrl = c.reachable ? ProbeUrl() : "https://127.0.0.1:1/";
    GameManager* gm = Prompt();
    // The device keeps the pages opened in the first case, so the second has to wait for one more
    // than it finds here.
    std::size_t opened = game.device().openedAddresses().size();
    ASSERT_TRUE(game.Click("Canvas/RatePanel/Card/Face/RateButton"));
    ASSERT_TRUE(WaitForStorePages(opened + 1));
    EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::RateDone), 0);
    ReturnToTheGame();
    // Longer than a fade, so a prompt that had started to close would be gone by now.
    game.Frames(30);
    EXPECT_TRUE(gm->RatePanel->activeSelf());
    EXPECT_FALSE(gm->winPanel->activeSelf());
    EXPECT_FALSE(gm->Iswinpanelopen);
  }
}

// The button stays live after a press, and each press starts its own probe. The store page opens
// when a probe has finished, so once two pages are open both requests must have reached the server
// and the count of 2 is final.
TEST_F(Rating, TwoPressesSendTwoProbesAndOpenTheStorePageTwice) {
  GameSettings::Current().probeUrl = ProbeUrl();
  Prompt();
  ASSERT_TRUE(game.Click("Canvas/RatePanel/Card/Face/RateButton"));
  ASSERT_TRUE(game.Click("Canvas/RatePanel/Card/Face/RateButton"));
  ASSERT_TRUE(WaitForStorePages(2));
  EXPECT_EQ(hits_.load(), 2);
  EXPECT_EQ(game.device().openedAddresses(),
            (std::vector<std::string>{GameSettings::Current().storeUrl, GameSettings::Current().storeUrl}));
}

TEST_F(Screens, ShareSendsTheStoredTextAsItIsAtTheEndOfTheFrame) {
  // Level 3 is not one of the rating levels, so the win panel with its share button comes without
  // a prompt in between.
  GameManager* gm = Open(3);
  ScoreCheck::Score = 17;
  gm->GamePlay();
  gm->Game_Over(true);
  ASSERT_TRUE(game.RunUntil([&] { return gm->winPanel->activeSelf(); }, 120));
  // Lets the panel's fade-in finish before the button is pressed.
  game.Frames(12);
  ShareAndRate* share = qb::FindObjectOfType<ShareAndRate>();
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->subject, "Velmora");
  EXPECT_EQ(share->body, GameSettings::Current().storeUrl);
  int clicks = Clicks();
  ASSERT_TRUE(game.Click("Canvas/winPanel/Card/Face/ShareButton"));
  EXPECT_EQ(Clicks(), clicks + 1);
  ASSERT_EQ(game.device().shares().size(), 1u);
  EXPECT_EQ(game.device().shares()[0].subject, "Velmora");
  EXPECT_EQ(game.device().shares()[0].text, GameSettings::Current().storeUrl) << "no level or score added";
  qb::GameObject* notice = qb::GameObject::Find("Canvas/ShareNotice");
  ASSERT_NE(notice, nullptr) << "the device's word on the share shows";
  EXPECT_FALSE(notice->GetComponentInChildren<qb::Text>()->text.empty());
  // 101 frames are 2.02 s, just past the notice's two seconds.
  game.Frames(101);
  EXPECT_EQ(qb::GameObject::Find("Canvas/ShareNotice"), nullptr) << "for two seconds";

  // A text the scene sets goes out unchanged too, and only once the frame has ended.
  share->body = "Try this: https://store.example/x?id=1 & more";
  // Called directly and not through a click, so that no frame passes before the next check. The
  // text holds a colon, slashes, a question mark and an ampersand, which would come out changed if
  // it were escaped on the way.
  share->OnAndroidTextSharingClick();
  EXPECT_EQ(game.device().shares().size(), 1u) << "not before the end of the frame";
  game.Frame();
  ASSERT_EQ(game.device().shares().size(), 2u);
  EXPECT_EQ(game.device().shares()[1].text, "Try this: https://store.example/x?id=1 & more");
}

}  // namespace
}  // namespace quembly
