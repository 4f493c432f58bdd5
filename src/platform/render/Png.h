#pragma once
// Writing screenshots.
#include <cstdint>
#include <string>
#include <vector>

namespace qb {

// Writes `rgba` (width * height * 4 bytes, rows top first) as a PNG file. False, logged, when the
// sizes do not match or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace qb
