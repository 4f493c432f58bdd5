#pragma once
// Build settings of the game in one place: server addresses, identifiers, the store address.
// Each has its default here and can be overridden from the command line (see app/Options).
#include <string>

namespace quembly {

struct GameSettings {
  // The level script: plain HTTP on the maker's level server, ".../Quembly/Levels.txt".
  std::string levelUrl = "http://levels.quembly.example/games/Quembly/Levels.txt";
  // The application's package identifier, as the store lists it.
  std::string packageIdentifier = "com.quembly.game";

  // The settings of the running game (the app fills them from the command line at start).
  static GameSettings& Current();
};

}  // namespace quembly
