#pragma once
// A small file of the data folder written whole or not at all: the text goes to a file beside it,
// which then takes its place, so a start that ends mid-write leaves the last whole one behind. And
// read back no further than such a file should reach, whatever has been put there instead.
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace qb {

// False, with the file as it was, when the new text cannot be written or put in its place.
bool ReplaceFile(const std::string& path, const std::function<void(std::ostream&)>& write);

// The first `most` bytes of the file, or all of it when shorter; empty when there is none (or no
// path). What lies past `most` is not read at all.
std::string ReadFileStart(const std::string& path, std::size_t most);

}  // namespace qb
