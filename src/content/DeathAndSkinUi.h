#pragma once
// Two panels of the play scene's canvas, laid out for a 1080 x 1920 screen: the death panel with
// its countdown ring and second chance, and the skin shop with its unlock pop-up.
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/render/Sprite.h"

namespace quembly {

class GameManager;
struct PlayUi;

// After a loss. Children: 0 the backdrop, 1 the card (level label "Level", countdown ring
// "RoundFillImage" with "TimeGoBackNumber", "ContinueButton" and "SkipButton"), 2 the no-thanks
// control "NoThanksButton" (hidden until the controller shows it), 3 the hint shown from the
// third loss of a level on. Fills ui.UI_text2, ui.RoundFillImage, ui.TimeGoBackNumber and
// ui.NoThanksButton. Starts inactive.
qb::GameObject* BuildDiePanel(qb::GameObject* canvas, GameManager* gm, PlayUi& ui);

// The skin shop "skinPanel", carrying the SkinController (whose sync runs each time the panel
// opens). Children: 0 the backdrop, 1 the card ("HoleTab", "BallTab", the grids "Hole_Panel"
// and "Ball_Panel" of nine entries "0".."8", "CloseButton"), 2 the unlock pop-up "UnlockPanel".
// Starts inactive, showing the hole grid.
qb::GameObject* BuildSkinPanel(qb::GameObject* canvas, GameManager* gm);

// Shop pictures of the runner skins 0..8, in catalogue order: the balls with their patterns and
// the little characters from the front. Painted when first shown (see Texture::Painted).
const std::vector<std::shared_ptr<qb::Sprite>>& RunnerPreviews();

}  // namespace quembly
