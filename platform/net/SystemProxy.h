#pragma once
// The proxy of the desktop's network settings, for the update check. The
// header carries no Qt. The password is handed to the caller only: never log
// or show it.
#include <string>

// The desktop's proxy for a request to forUrl as Qt reports it, else the one
// the https_proxy or http_proxy environment variable names; none when
// no_proxy exempts forUrl's host. enabled tells whether
// a proxy is switched on; a proxy text without scheme is read as "http://".
// False (enabled false) when no proxy is set; false with enabled true when
// the proxy text names no host.
bool GetSystemProxy(const std::string& forUrl, bool& enabled, std::string& host, std::string& user,
                    std::string& password, int& port);
