#pragma once
// The controller of one play-scene load: one attempt at one level. It makes the runner, prepares
// the panels and labels, starts the run, decides what a won or lost level leads to, and reloads
// the scene for a retry or the next level. Its static fields marked "carried over" survive the
// reload; everything else is rebuilt with the scene.
//
// The methods are implemented across several files, one per area of the game:
//   GameManager.cpp           creation, set-up, play, game over, retry, next level
//   GameManager_Panels.cpp    panel fades, settings and skin panels
//   GameManager_Death.cpp     death panel, countdown, continue and skip through an ad
//   GameManager_Win.cpp       win routine and the rating star
//   GameManager_Tutorial.cpp  the first two plays' tutorial
#include <memory>
#include <string>
#include <vector>

#include "common/CallBackDelegate.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Template.h"
#include "platform/render/Sprite.h"

namespace qb {
class SpriteRenderer;
class Image;
class Text;
}  // namespace qb

namespace quembly {

class ScoreCheck;

class GameManager : public qb::Component {
 public:
  // Fields in the game's declaration order.
  static qb::Ref<GameManager> Instance;
  bool GameStarted = false;
  bool GameEnded = false;
  qb::Ref<qb::Transform> Finishline;
  std::vector<const qb::Template*> All_Players;
  std::vector<std::shared_ptr<qb::Sprite>> All_Hole_Sprites;
  qb::Ref<qb::SpriteRenderer> HoleSpriteRender;
  qb::Ref<qb::GameObject> Trail;
  qb::Ref<qb::GameObject> StartPanel;
  qb::Ref<qb::GameObject> ContinuePanel;
  qb::Ref<qb::GameObject> PlayPanel;
  qb::Ref<qb::GameObject> TutorialPanel;
  qb::Ref<qb::GameObject> TutorialPanel1;
  qb::Ref<qb::GameObject> skipbtn;
  qb::Ref<qb::GameObject> skipbtn1;
  qb::Ref<qb::GameObject> winPanel;
  qb::Ref<qb::GameObject> settingPanel;
  qb::Ref<qb::GameObject> skinPanel;
  qb::Ref<qb::GameObject> diePanel;
  qb::Ref<qb::GameObject> NoThanksButton;
  qb::Ref<qb::GameObject> NoInetenet;
  qb::Ref<qb::GameObject> RatePanel;
  qb::Ref<ScoreCheck> scoreCheck;
  qb::Ref<qb::Image> DistenceTipFill;
  qb::Ref<qb::Image> RoundFillImage;
  qb::Ref<qb::Text> To;
  qb::Ref<qb::Text> From;
  qb::Ref<qb::Text> TimeGoBackNumber;
  qb::Ref<qb::Text> UI_text;
  qb::Ref<qb::Text> UI_text2;
  bool _isRewardfinish = false;
  bool Issettingpanelopen = false;
  bool Isskinpanelopen = false;
  bool Iswinpanelopen = false;
  bool Isdiepanelopen = false;
  bool Istutorialstart = false;
  static bool _is_incomplete_level;  // carried over
  static int Continue_Count;         // carried over
  int level_no = 0;
  qb::Ref<qb::GameObject> player;
  static Call_Back_Delegate call_back_delegate;  // carried over
  int t = 0;
  bool _is_Adsrequested = false;
  bool _is_ads_showing = false;

  // Lifecycle.
  void Awake() override;
  void Start() override;

  // Game controller.
  void Generate_player();
  void GamePlay();
  void Game_Over(bool win);
  void Retry();
  void LoadNextLevel();

  // Panels and menus.
  qb::Routine Fade_Out(qb::Ref<qb::GameObject> obj);
  qb::Routine Fade_In(qb::Ref<qb::GameObject> obj);
  void SettingBtn();
  void SettingPancleClose();
  void sKinPanelOpen();
  void SkinPanelClose();

  // Death screen and second chance.
  void Die();
  qb::Routine TimeGoBack_Text();
  void ShowNoThanksButton();
  void NoThanksButtonClick();
  void Continue_Game();
  void SkipLevel();
  qb::Routine Set_False_NoInternet();
  qb::Routine Set_False_Request();
  void HandleRewardBasedVideoClosed_For_Continue();
  void HandleOnAdClosed_For_Continue();
  void HandleRewardBasedVideoClosed_For_Skip();
  void HandleOnAdClosed_For_Skip();
  void RestartGame();

  // Win screen.
  qb::Routine Win();
  qb::Routine RateStar_Fill();

  // Tutorial.
  qb::Routine Show_Tutorial();
  void FingerDragStart_Tutorial();
  void FingerDrag_Tutorial();
  void FingerDragFinish_Tutorial();
  qb::Routine ScaleLevel_ForTutorial_Anim();
  void Skip_Tutorial();

  // A closed interstitial or rewarded ad, handed over by the ad manager on the main thread: sets
  // _isRewardfinish of the live controller to `rewardEarned`, then runs call_back_delegate once
  // if it is stored and its object lives. Does nothing without a live controller.
  static void TakeClosedAd(bool rewardEarned);

  // Resets the carried-over values, as at an application start (tests and tools).
  static void ResetCarriedOver();
};

}  // namespace quembly
