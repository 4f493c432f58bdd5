// The game's version string, from the build.
namespace quembly {
const char* GameVersion() { return QUEMBLY_VERSION; }
}  // namespace quembly
