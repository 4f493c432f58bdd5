#pragma once
// The game's icon, drawn by the game itself: a hole in a blue track swallowing a pink block, on a
// rounded sky tile. Used for the desktop entry (`quembly --write-icon FILE`).
#include <cstdint>
#include <string>
#include <vector>

namespace quembly {

// The icon as RGBA8 rows, top row first, `size` by `size` pixels (16 to 1024; asserted).
std::vector<std::uint8_t> DrawIcon(int size);

// Writes the icon as a PNG; false (logged) when the file cannot be written.
bool WriteIconPng(const std::string& path, int size);

}  // namespace quembly
