#pragma once
// Build settings of the game in one place: server addresses, identifiers, the store address.
// Each has its default here and can be overridden from the command line (see app/Options).
#include <cstddef>
#include <string>

namespace quembly {

struct GameSettings {
  // The level script: plain HTTP on the maker's level server, ".../Quembly/Levels.txt".
  std::string levelUrl = "http://levels.quembly.example/games/Quembly/Levels.txt";
  // The application's package identifier, as the store lists it.
  std::string packageIdentifier = "com.quembly.game";
  // The folder shipped resources are read from; empty: QUEMBLY_ASSETS_DIR, else the source tree's.
  std::string assetsDir;

  // The maker's cross-promotion server: scheme and host; the promotion panel adds its own path.
  std::string promoBase = "http://promo.quembly.example";
  // The remote configuration document: one JSON object of string values.
  std::string configUrl = "http://config.quembly.example/quembly/remote_config.json";
  // Fetched over HTTPS only to learn whether the internet answers.
  std::string probeUrl = "https://example.com/";
  // The game's store page: https://<host>/store/apps/details?id=<package identifier>.
  std::string storeUrl = "https://store.quembly.example/store/apps/details?id=com.quembly.game";
  // The maker's privacy-policy page.
  std::string privacyPolicyUrl = "https://quembly.example/privacy-policy.html";

  // Ad unit identifiers of our ad network (qbads-pub-<16 digits>/<10 digits>); the remote
  // configuration may replace the four of the network for a run.
  std::string bannerId = "qbads-pub-7305118264920473/4022915837";
  std::string interstitialId = "qbads-pub-7305118264920473/6119430275";
  std::string rewardedId = "qbads-pub-7305118264920473/8836250194";
  std::string nativeId = "qbads-pub-7305118264920473/2204458811";
  // The mediation partner's units (32 lower-case hexadecimal digits), only ever used to start it.
  std::string partnerBannerId = "3f9c2a7be1d84c06a5f7e2b9c41d8a63";
  std::string partnerInterstitialId = "b71e4d09c3a25f8e96d1a0c7e54b3f28";
  std::string partnerRewardedId = "5ac8e13f70b94d2e8c6f1a9b3d07e452";

  // The most pieces one level lays, far above any real level: the entries past it are dropped
  // (one error line), so a runaway line costs neither memory nor minutes. The benchmarks raise
  // it to time tracks of a thousand pieces.
  std::size_t maxLevelPieces = 500;

  // The settings of the running game (the app fills them from the command line at start).
  static GameSettings& Current();
};

// Phones with less memory than this are the low end: they draw no shadows, and the play scene's
// optional extras stay off.
inline constexpr int kLowMemoryMB = 1800;

}  // namespace quembly
