#pragma once
// Servers that misbehave on purpose, on 127.0.0.1 only, each on its own free port: one that
// accepts and never answers, one that trickles its answer a byte a second, one that streams an
// endless body (1 GiB, never held in memory), redirects that loop or lead to a file, and one that
// answers fixed bodies by path (truncated or deep JSON, wrong member types, a huge level script).
//
// Plain sockets rather than an HTTP library, so that nothing between us and the wire behaves
// well on our behalf. Every connection has its own thread; all stop with the server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace quembly::test {

class HostileServer {
 public:
  enum class Mode {
    Silent,          // accepts, reads the request, never answers
    Trickle,         // answers a level script one byte a second
    EndlessBody,     // 200 with no length, then body bytes as fast as the client takes them, up to 1 GiB
    RedirectLoop,    // every path redirects to itself
    RedirectToFile,  // every path redirects to file:///etc/passwd
    Fixed,           // the bodies given with Serve(), by path; 404 for others
  };
  static constexpr long long kEndlessBytes = 1LL << 30;

  explicit HostileServer(Mode mode) : mode_(mode) {}
  ~HostileServer() { Stop(); }
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  // Fixed mode: what a request for `path` (the query left off) gets.
  void Serve(std::string path, std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    fixed_[std::move(path)] = {status, std::move(body)};
  }

  // Binds 127.0.0.1 on a free port and starts accepting; false when nothing could be bound.
  bool Start() {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) return false;
    int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 16) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      close(listen_);
      listen_ = -1;
      return false;
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return true;
  }

  void Stop() {
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers.swap(handlers_);
    }
    for (auto& t : handlers) t.join();
    if (listen_ >= 0) close(listen_);
    listen_ = -1;
  }

  std::string Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  std::string Base() const { return Url(""); }

  int requests() const { return requests_; }
  long long bytesSent() const { return bytesSent_; }

 private:
  void AcceptLoop() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      handlers_.emplace_back([this, fd] {
        Handle(fd);
        close(fd);
      });
    }
  }

  // Waits up to 20 ms for `fd` to be readable (or writable); false once the server stops.
  bool Wait(int fd, short events) {
    while (!stop_) {
      pollfd p{fd, events, 0};
      const int n = poll(&p, 1, 20);
      if (n > 0) return true;
    }
    return false;
  }

  bool Send(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      if (!Wait(fd, POLLOUT)) return false;
      const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytesSent_ += n;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Reads the request head (and a body it announces); the path, or "" when the peer left.
  std::string ReadRequest(int fd) {
    std::string in;
    while (in.find("\r\n\r\n") == std::string::npos && in.size() < 65536) {
      if (!Wait(fd, POLLIN)) return {};
      char buf[4096];
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return {};
      in.append(buf, static_cast<std::size_t>(n));
    }
    ++requests_;
    // The body a POST announces is read too: closing on unread bytes would reset the connection
    // under the answer.
    const std::size_t head = in.find("\r\n\r\n") + 4;
    std::size_t length = 0;
    for (std::string_view name : {"Content-Length: ", "content-length: "}) {
      if (const std::size_t at = in.find(name); at != std::string::npos && at < head)
        length = std::stoul(in.substr(at + name.size(), 12));
    }
    while (in.size() < head + length && length < (1u << 20)) {
      if (!Wait(fd, POLLIN)) return {};
      char buf[4096];
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return {};
      in.append(buf, static_cast<std::size_t>(n));
    }
    const std::size_t sp1 = in.find(' ');
    const std::size_t sp2 = in.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return "/";
    std::string path = in.substr(sp1 + 1, sp2 - sp1 - 1);
    path = path.substr(0, path.find('?'));
    return path;
  }

  // Keeps the connection until the peer closes it or the server stops.
  void Hold(int fd) {
    while (Wait(fd, POLLIN)) {
      char buf[4096];
      if (recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  }

  void Handle(int fd) {
    const std::string path = ReadRequest(fd);
    if (path.empty()) return;
    switch (mode_) {
      case Mode::Silent:
        Hold(fd);
        return;
      case Mode::Trickle: {
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\nConnection: close\r\n\r\ntitle\n1 2 "
            "3\n";
        for (char c : answer) {
          if (!Send(fd, std::string_view(&c, 1))) return;
          for (int i = 0; i < 50 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (stop_) return;
        }
        return;
      }
      case Mode::EndlessBody: {
        if (!Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n")) return;
        const std::string chunk(64 * 1024, '7');
        for (long long sent = 0; sent < kEndlessBytes; sent += static_cast<long long>(chunk.size())) {
          if (!Send(fd, chunk)) return;
        }
        return;
      }
      case Mode::RedirectLoop:
        Send(fd, "HTTP/1.1 302 Found\r\nLocation: " + path + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
      case Mode::RedirectToFile:
        Send(fd,
             "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
      case Mode::Fixed: {
        std::pair<int, std::string> answer{404, "not here"};
        {
          std::lock_guard lock(mutex_);
          if (auto it = fixed_.find(path); it != fixed_.end()) answer = it->second;
        }
        Send(fd, "HTTP/1.1 " + std::to_string(answer.first) +
                     " Whatever\r\nContent-Type: application/octet-stream\r\n" + "Content-Length: " +
                     std::to_string(answer.second.size()) + "\r\nConnection: close\r\n\r\n" + answer.second);
        return;
      }
    }
  }

  Mode mode_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::atomic<long long> bytesSent_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> handlers_;
  std::map<std::string, std::pair<int, std::string>> fixed_;
};

}  // namespace quembly::test
