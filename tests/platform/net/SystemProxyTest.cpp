#include "SystemProxy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets the proxy variables of a case and puts the old ones back.
class ProxyEnvironment {
 public:
  ProxyEnvironment() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  ~ProxyEnvironment() {
    for (size_t i = 0; i < saved.size(); ++i) {
      if (saved[i])
        setenv(kNames[i], saved[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }
  static constexpr const char* kNames[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY",
                                           "all_proxy",   "ALL_PROXY",   "no_proxy",   "NO_PROXY"};

 private:
  std::vector<std::optional<std::string>> saved;
};

TEST(GetSystemProxy, FromTheEnvironment) {
  struct Case {
    const char* name;
    const char* variable;
    const char* value;
    const char* host;
    const char* user;
    const char* password;
    int port;
  };
  const Case cases[] = {
      {"host and port without scheme", "http_proxy", "proxy.werkstatt.example:8080",
       "proxy.werkstatt.example", "", "", 8080},
      {"user and password before the host", "http_proxy",
       "http://meister:geheim@proxy.werkstatt.example:3128", "proxy.werkstatt.example", "meister", "geheim",
       3128},
      {"https variable", "https_proxy", "http://10.0.0.5:8888/", "10.0.0.5", "", "", 8888},
  };
  for (const Case& c : cases) {
    ProxyEnvironment environment;
    setenv(c.variable, c.value, 1);
    bool enabled = false;
    std::string host, user, password;
    int port = 0;
    ASSERT_TRUE(GetSystemProxy("https://update.example.com/listUpdates", enabled, host, user, password, port))
        << c.name;
    EXPECT_TRUE(enabled) << c.name;
    EXPECT_EQ(host, c.host) << c.name;
    EXPECT_EQ(user, c.user) << c.name;
    EXPECT_EQ(password, c.password) << c.name;
    EXPECT_EQ(port, c.port) << c.name;
  }
}

// The proxy is looked up for the address asked for, so no_proxy counts.
TEST(GetSystemProxy, NoProxyExemptsTheHostsItNames) {
  struct Case {
    const char* noProxy;
    const char* url;
    bool proxied;
  };
  const Case cases[] = {
      {"update.example.com", "https://update.example.com/listUpdates", false},
      {".example.com", "https://update.example.com/listUpdates", false},
      {"localhost, example.com:443", "https://update.example.com/listUpdates", false},
      {"*", "https://update.example.com/listUpdates", false},
      {".example.com", "https://update.example.org/listUpdates", true},
      {"ample.com", "https://update.example.com/listUpdates", true},
  };
  for (const Case& c : cases) {
    ProxyEnvironment environment;
    setenv("https_proxy", "http://proxy.werkstatt.example:3128", 1);
    setenv("no_proxy", c.noProxy, 1);
    bool enabled = false;
    std::string host, user, password;
    int port = 0;
    const bool found = GetSystemProxy(c.url, enabled, host, user, password, port);
    EXPECT_EQ(found && enabled, c.proxied) << c.noProxy << " " << c.url;
    if (c.proxied) {
      EXPECT_EQ(host, "proxy.werkstatt.example") << c.noProxy << " " << c.url;
    }
  }
}

TEST(GetSystemProxy, NoneSet) {
  ProxyEnvironment environment;
  bool enabled = true;
  std::string host = "vorher", user, password;
  int port = 1;
  EXPECT_FALSE(GetSystemProxy("https://update.example.com/listUpdates", enabled, host, user, password, port));
  EXPECT_FALSE(enabled);
  EXPECT_EQ(host, "vorher");
}

}  // namespace
