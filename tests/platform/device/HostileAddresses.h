#pragma once
// Addresses a hostile server (or a tampered setting) may hand the game to open, none of which may
// reach the system's opener: shell metacharacters where an address cannot hold them, options for
// the opener, other schemes, control characters, spaces, bytes outside ASCII, hosts and ports
// that are none, malformed escapes, and lengths past the limit.
#include <string>
#include <vector>

#include "platform/device/WebAddress.h"

namespace qb::test {

// Every one is refused by ParseWebAddress.
inline std::vector<std::string> HostileAddresses() {
  std::vector<std::string> list = {
      // shell metacharacters where an address cannot hold them, or with the spaces a command needs
      "https://example.com/a b",
      "https://example.com/;rm -rf ~",
      "https://example.com;id",
      "https://example.com|id",
      "https://example.com/|id",
      "https://example.com&id",
      "https://example.com/ && touch pwned",
      "https://$(id).example.com/",
      "https://example.com/$(touch pwned)",
      "https://example.com/`id`",
      "https://`id`.example.com/",
      "https://example.com/>out",
      "https://example.com/<in",
      "https://example.com/\"quoted\"",
      "https://example.com/back\\slash",
      "https://example.com\\@evil.example/",
      "https://example.com/{a,b}",
      "https://example.com/^caret",
      // control characters and bytes outside ASCII
      "https://example.com/a\nb",
      "https://example.com/\r\nSet-Cookie:x=1",
      "https://example.com/\ttab",
      std::string("https://example.com/\0evil", 25),
      std::string("\0https://example.com/", 21),
      "https://example.com/\x7f",
      "https://example.com/\x1b[31m",
      "https://example.com/\xc2\x85",  // NEL, a control character in UTF-8
      "https://b\xc3\xbc"
      "cher.example/",
      "\nhttps://example.com/",
      " https://example.com/",
      "https://example.com/ ",
      "https://example.com\nhttps://evil.example/",
      // options for the opener
      "-https://example.com/",
      "--help",
      "-e https://example.com/",
      // other schemes, or none
      "file:///etc/passwd",
      "FILE:///etc/passwd",
      "javascript:alert(1)",
      "JavaScript://example.com/%0Aalert(1)",
      "data:text/html,<script>alert(1)</script>",
      "vbscript:msgbox(1)",
      "ftp://example.com/file",
      "smb://host/share",
      "mailto:player@example.com",
      "intent://scan/#Intent;scheme=zxing;end",
      "httpx://example.com/",
      "https ://example.com/",
      "http",
      "",
      "example.com",
      "//example.com/path",
      "https:/example.com",
      // no host, or a host that is not one
      "https://",
      "https:///path",
      "http://:80/",
      "https://?q=1",
      "https://#frag",
      "https://user:pass@example.com/",
      "https://example.com@evil.example/",
      "https://example..com/",
      "https://-example.com/",
      "https://example-.com/",
      "https://example.com./",
      "https://exa_mple.com/",
      "https://" + std::string(64, 'a') + ".com/",
      "https://[::1/",
      "https://[zz::1]/",
      "https://[]/",
      "https://[::1]x/",
      // ports
      "https://example.com:99999/",
      "https://example.com:0/",
      "https://example.com:/",
      "https://example.com:8o/",
      "https://example.com:80:80/",
      // malformed escapes and fragments
      "https://example.com/%zz",
      "https://example.com/%4",
      "https://example.com/%",
      "https://example.com/#a#b",
      // too long
      "https://example.com/" + std::string(kMaxWebAddressBytes, 'a'),
      "https://example.com/" + std::string(600, '\n'),
  };
  return list;
}

}  // namespace qb::test
