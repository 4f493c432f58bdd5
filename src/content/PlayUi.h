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
};

// Builds the canvas (and the scene's EventSystem). Controls call into `gm` while it lives.
PlayUi BuildPlayUi(GameManager* gm);

}  // namespace quembly
