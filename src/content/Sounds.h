#pragma once
// The game's sound effects. They are synthesised here rather than shipped as recordings, so every
// byte of audio in the game is made by our own code. Each is a 44.1 kHz 16-bit mono WAV file.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quembly {

// The clip names the sound player's fields carry.
inline constexpr std::array<std::string_view, 5> kSoundNames = {"Btn_Click", "Obj_Get", "Win", "Loose1", "Rate"};
// The feedback's own sounds: the knock of a hit, a combo word's glitter, a rocket at the finish.
inline constexpr std::array<std::string_view, 3> kFeedbackSoundNames = {"Hit", "Combo", "Firework"};

// The WAV file of the named sound; empty (and logged) for a name in neither list.
std::vector<std::uint8_t> SoundWav(std::string_view name);

struct NamedSound {
  std::string name;
  std::vector<std::uint8_t> wav;
};

// Every sound, in the order of kSoundNames.
std::vector<NamedSound> AllSoundWavs();

}  // namespace quembly
