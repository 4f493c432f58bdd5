#pragma once
// A small file of the data folder written whole or not at all: the text goes to a file beside it,
// which then takes its place, so a start that ends mid-write leaves the last whole one behind.
#include <functional>
#include <ostream>
#include <string>

namespace qb {

// False, with the file as it was, when the new text cannot be written or put in its place.
bool ReplaceFile(const std::string& path, const std::function<void(std::ostream&)>& write);

}  // namespace qb
