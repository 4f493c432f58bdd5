#pragma once
// The play scene's canvas: every panel and label the game controller works with, laid out for a
// 1080 x 1920 screen, with the controls bound to the controller's handlers.
#include "platform/engine/GameObject.h"

namespace qb {
class Image;
class Text;
}  // namespace qb

namespace quembly {

class GameManager;
class MenuController;
class ShareAndRate;

struct PlayUi {
  qb::GameObject* canvas = nullptr;
  qb::GameObject* StartPanel = nullptr;
  qb::GameObject* ContinuePanel = nullptr;
  qb::GameObject* PlayPanel = nullptr;
  qb::GameObject* TutorialPanel = nullptr;
  qb::GameObject* TutorialPanel1 = nullptr;
  qb::GameObject* skipbtn = nullptr;
  qb::GameObject* skipbtn1 = nullptr;
  qb::GameObject* winPanel = nullptr;
  qb::GameObject* settingPanel = nullptr;
  qb::GameObject* skinPanel = nullptr;
  qb::GameObject* diePanel = nullptr;
  qb::GameObject* NoThanksButton = nullptr;
  qb::GameObject* NoInetenet = nullptr;
  qb::GameObject* RatePanel = nullptr;
  qb::Image* DistenceTipFill = nullptr;
  qb::Image* RoundFillImage = nullptr;
  qb::Text* To = nullptr;
  qb::Text* From = nullptr;
  qb::Text* TimeGoBackNumber = nullptr;
  qb::Text* UI_text = nullptr;
  qb::Text* UI_text2 = nullptr;
  qb::Text* ScoreText = nullptr;
  qb::Text* BestScoreText = nullptr;
  // The settings panel's toggles and the exit panel, wired to the menu controller.
  qb::GameObject* VibrationBtn = nullptr;
  qb::GameObject* SoundBtn = nullptr;
  qb::GameObject* levelExitPanel = nullptr;
  MenuController* menu = nullptr;
  ShareAndRate* shareAndRate = nullptr;
};

// Builds the canvas (and the scene's EventSystem), with the menu controller and the rating and
// sharing controller the panels' controls call. Controls call into `gm` while it lives.
PlayUi BuildPlayUi(GameManager* gm);

}  // namespace quembly
