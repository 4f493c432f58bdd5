#pragma once
// Text resources shipped with the game, loaded by name from the assets folder: "Levels" is
// assets/Levels.txt. The folder is, in order: GameSettings::assetsDir when set, the environment
// variable QUEMBLY_ASSETS_DIR, the assets folder of the source tree the game was built from.
#include <optional>
#include <string>
#include <string_view>

namespace quembly {

// The folder resources are read from now.
std::string AssetsDirectory();

// The text of resource `name` (a plain name: letters, digits, '_' and '-'; ".txt" is added), or
// nullopt when it is missing or unreadable (logged). Names of any other form are refused.
std::optional<std::string> LoadTextResource(std::string_view name);

}  // namespace quembly
