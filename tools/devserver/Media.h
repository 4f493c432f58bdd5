#pragma once
// What the dev server makes at start: a promotion picture (JPEG, in memory), a promotion video and
// a self-signed certificate for 127.0.0.1 (files, made with the ffmpeg and openssl programs when
// they are there). The programs run with argument vectors, never through a shell.
#include <filesystem>
#include <string>
#include <vector>

namespace devserver {

// Runs `args` (args[0] looked up on PATH), its output thrown away; true when it exits with 0.
bool Run(const std::vector<std::string>& args);

// A width x height JPEG: a diagonal gradient with a light frame, standing for an app's screenshot.
std::string MakePromoJpeg(int width, int height);

// A 2 s test pattern video (H.264 in MP4) at `path`; false without ffmpeg.
bool MakePromoVideo(const std::filesystem::path& path);

// A certificate and key for IP 127.0.0.1 at `cert` and `key`; false without openssl.
bool MakeCertificate(const std::filesystem::path& cert, const std::filesystem::path& key);

}  // namespace devserver
