#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include "support/Tools.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/LocalHttpServer.h"
#include "support/TempFolder.h"

extern char** environ;

namespace qb {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A self-signed certificate and key for the address 127.0.0.1, made with the openssl tool.
bool MakeCertificate(const fs::path& dir, const std::string& name) {
  return quembly::test::MakeSelfSignedCertificate((dir / (name + ".key")).string(), (dir / (name + ".pem")).string());
}

class HttpsClientTest : public ::testing::Test {
 protected:
  // A failure is kept in ready_ for SetUp to assert on. The && chain stops at the first failure,
  // so openssl is not run when dir_ is empty.
  static void SetUpTestSuite() {
    folder_ = std::make_unique<quembly::test::TempFolder>("quembly-https");
    dir_ = folder_->dir();
    ready_ = !dir_.empty() && MakeCertificate(dir_, "server") && MakeCertificate(dir_, "stranger");
  }
  static void TearDownTestSuite() { folder_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(ready_) << "could not make test certificates with the openssl tool";
    auto server = std::make_unique<httplib::SSLServer>((dir_ / "server.pem").c_str(), (dir_ / "server.key").c_str());
    ASSERT_TRUE(server->is_valid());
    server->Get("/Levels.txt", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secure levels\r\n", "text/plain");
    });
    // The scheme only sets the text that Url() builds; TLS itself comes from the SSLServer handed
    // over here.
    server_ = std::make_unique<test::LocalHttpServer>(std::move(server), "https");
    ASSERT_TRUE(server_->Start());
  }

  HttpResult Fetch(const std::string& caFile, const std::string& url) {
    HttpSettings settings;
    settings.caFile = caFile;
    settings.totalTimeout = 10s;
    HttpClient client(settings);
    auto request = client.Get(url);
    // Waits longer than the client's own 10 s limit, so a stalled request can end with a result
    // first. ASSERT would not compile here, as the function returns a value.
    EXPECT_TRUE(client.WaitAll(20s));
    return request->result();
  }

  static inline std::unique_ptr<quembly::test::TempFolder> folder_;
  static inline fs::path dir_;
  static inline bool ready_ = false;
  std::unique_ptr<test::LocalHttpServer> server_;
};

TEST_F(HttpsClientTest, TrustedCertificateIsAccepted) {
  // A self-signed certificate is its own issuer, so the server's .pem serves as the trust file.
  HttpResult r = Fetch((dir_ / "server.pem").string(), server_->Url("/Levels.txt"));
  EXPECT_EQ(r.kind, HttpResult::Kind::Ok) << r.error;
  EXPECT_EQ(r.body, "secure levels\r\n");
}

TEST_F(HttpsClientTest, PeersThatCannotBeVerifiedAreRefused) {
  struct Case {
    const char* name;
    std::string caFile;
    std::string url;
  };
  std::string port = std::to_string(server_->port());
  const Case cases[] = {
      {"system authorities only", "", server_->Url("/Levels.txt")},
      {"another certificate trusted", (dir_ / "stranger.pem").string(), server_->Url("/Levels.txt")},
      {"trust file missing", (dir_ / "missing.pem").string(), server_->Url("/Levels.txt")},
      // The certificate names 127.0.0.1 only, so the host name check must fail.
      {"name does not match", (dir_ / "server.pem").string(), "https://localhost:" + port + "/Levels.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResult r = Fetch(c.caFile, c.url);
    EXPECT_EQ(r.kind, HttpResult::Kind::NetworkError);
    EXPECT_EQ(r.body, "");
    // Refused for the certificate, not for want of a connection.
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace qb
