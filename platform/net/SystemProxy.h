#pragma once
// The proxy of the desktop's network settings, for the update check. The
// header carries no Qt. The password is handed to the caller only: never log
// or show it.
#include <string>

// The desktop's proxy for a request to forUrl as Qt reports it, else the one
// the https_proxy or http_proxy environment variable names; none when
// no_proxy exempts forUrl's host as curl reads it ("*"; a name and the
// domains below it, a leading dot alike; an IPv4 or IPv6 address, with or
// without brackets, or a range of them as address/bits). enabled tells
// whether a proxy is switched on; a proxy text without scheme is read as
// "http://". False (enabled false) when no proxy is set. False with enabled
// true when the setting cannot be used: a scheme other than http (https://,
// which the HTTP layer cannot reach over TLS, socks5://) or no host;
// unusable, when given, then receives why, in German and without user or
// password, and the request must not be sent, neither to the proxy nor
// round it.
bool GetSystemProxy(const std::string& forUrl, bool& enabled, std::string& host, std::string& user,
                    std::string& password, int& port, std::string* unusable = nullptr);

// Whether the no_proxy list (curl's form, above) exempts host, a name or an
// address (IPv6 with or without brackets).
bool NoProxyExempts(const std::string& noProxy, const std::string& host);
