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
      {"user and password without scheme", "https_proxy", "meister:geheim@proxy.werkstatt.example:8080",
       "proxy.werkstatt.example", "meister", "geheim", 8080},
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
      // Addresses as curl reads them: IPv6 with or without brackets, ranges as address/bits.
      {"::1", "https://[::1]:8443/listUpdates", false},
      {"[::1]", "https://[::1]:8443/listUpdates", false},
      {"[::1]:8443", "https://[::1]:8443/listUpdates", false},
      {"::1/128", "https://[::1]/listUpdates", false},
      {"::2", "https://[::1]/listUpdates", true},
      {"fd00::/8", "https://[fd12:3456::1]/listUpdates", false},
      {"fd00::/8", "https://[fe80::1]/listUpdates", true},
      {"192.168.0.0/16", "https://192.168.17.4/listUpdates", false},
      {"192.168.0.0/16", "https://192.169.0.1/listUpdates", true},
      {"10.0.0.0/8, localhost", "https://10.200.3.4/listUpdates", false},
      {"127.0.0.1", "https://127.0.0.1:8443/listUpdates", false},
      {"127.0.0.1:8443", "https://127.0.0.1/listUpdates", false},
      {"127.0.0.0/8", "https://localhost/listUpdates", true},  // a name is no address
      {"192.168.0.0/16", "https://[::1]/listUpdates", true},
      {"update.example.com.", "https://update.example.com/listUpdates", false},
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

// A proxy the request cannot use: said why (without its user or password),
// and no request may go out round it.
TEST(GetSystemProxy, ASettingThatCannotBeUsedIsRefused) {
  struct Case {
    const char* value;
    const char* reason;  // empty: used
    const char* host;
  };
  const Case cases[] = {
      {"socks5://meister:geheim@127.0.0.1:1080", "\"socks5://127.0.0.1\" kann nicht verwendet werden", ""},
      {"socks4://proxy.werkstatt.example", "\"socks4://proxy.werkstatt.example\" kann nicht verwendet", ""},
      // No TLS to the proxy: its credentials never go out in the clear instead.
      {"https://meister:geheim@proxy.werkstatt.example:3128",
       "\"https://proxy.werkstatt.example\" kann nicht verwendet werden (eine verschlüsselte Verbindung", ""},
      {"HTTPS://proxy.werkstatt.example:3128", "\"https://proxy.werkstatt.example\" kann nicht verwendet",
       ""},
      {"http://", "nennt keinen Rechner", ""},
      {"http://[::1]:3128", "", "::1"},
      {"[::1]:3128", "", "::1"},
  };
  for (const Case& c : cases) {
    ProxyEnvironment environment;
    setenv("https_proxy", c.value, 1);
    bool enabled = false;
    std::string host, user, password, unusable;
    int port = 0;
    const bool found = GetSystemProxy("https://update.example.com/listUpdates", enabled, host, user, password,
                                      port, &unusable);
    EXPECT_TRUE(enabled) << c.value;
    if (*c.reason) {
      EXPECT_FALSE(found) << c.value;
      EXPECT_NE(unusable.find(c.reason), std::string::npos) << c.value << ": " << unusable;
      EXPECT_EQ(unusable.find("geheim"), std::string::npos) << unusable;
    } else {
      EXPECT_TRUE(found) << c.value;
      EXPECT_EQ(unusable, "") << c.value;
      EXPECT_EQ(host, c.host) << c.value;
      EXPECT_EQ(port, 3128) << c.value;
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
