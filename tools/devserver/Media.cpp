/*
 * Makes the dev server's picture in memory with stb_image_write, and its video and certificate as
 * files by running ffmpeg and openssl. Both file makers go through Run and count as successful
 * only if the program exits with 0 and the files exist.
 */
#include "Media.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdint>

#include <stb_image_write.h>

extern char** environ;

namespace devserver {

bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow the strings in `args`, which must outlive the spawn; the null added below
  // ends the vector.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With no input to read, the child cannot wait on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  // A signal can interrupt the wait, so EINTR tries again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string MakePromoJpeg(int width, int height) {
  std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      bool frame = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
      // Runs from 0 to just under 1, keeping each channel within a byte: red 60 to 220, green 60
      // to 180, blue 220 to 80.
      float t = static_cast<float>(x + y) / static_cast<float>(width + height);
      p[0] = frame ? 250 : static_cast<uint8_t>(60 + 160 * t);
      p[1] = frame ? 250 : static_cast<uint8_t>(120 + 60 * std::sin(t * 6.2831853f));
      p[2] = frame ? 250 : static_cast<uint8_t>(220 - 140 * t);
    }
  }
  std::string out;
  // The writer hands over the JPEG in pieces, so the callback appends.
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
      },
      &out, width, height, 3, rgb.data(), 90);
  return out;
}

bool MakePromoVideo(const std::filesystem::path& path) {
  // -y overwrites a video left in a reused work folder.
  return Run({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=15",
              "-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", path.string()}) &&
         std::filesystem::exists(path);
}

bool MakeCertificate(const std::filesystem::path& cert, const std::filesystem::path& key) {
  return Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", key.string(), "-out", cert.string(), "-days", "30", "-subj", "/CN=127.0.0.1", "-addext",
              "subjectAltName=IP:127.0.0.1"}) &&
         std::filesystem::exists(cert) && std::filesystem::exists(key);
}

}  // namespace devserver
