#pragma once
// What a load asks the network for. The game asks with no options; keywords and test devices are
// kept so that a request says what it carried, though the network serves every request alike.
#include <string>
#include <vector>

namespace qb {

struct AdRequest {
  std::vector<std::string> keywords;
  std::vector<std::string> testDevices;

  class Builder;
};

class AdRequest::Builder {
 public:
  Builder& AddKeyword(std::string keyword) {
    request_.keywords.push_back(std::move(keyword));
    return *this;
  }
  Builder& AddTestDevice(std::string device) {
    request_.testDevices.push_back(std::move(device));
    return *this;
  }
  AdRequest Build() const { return request_; }

 private:
  AdRequest request_;
};

}  // namespace qb
