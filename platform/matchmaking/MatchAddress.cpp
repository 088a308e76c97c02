/*
 * Turns settings and text into IPv4 addresses and carries the error channel. The setting readers
 * take an environment variable, parse it through ParseAddress and ResolveHost, and fall back to a
 * built-in value with a LogError line when it is malformed. LogError and TakeErrorLines share one
 * kept buffer under a lock, so they may be called from different threads.
 */
#include "platform/matchmaking/MatchAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/matchmaking/MatchConfig.h"

namespace mm {

std::string Address::toString() const {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF,
                  ip & 0xFF, unsigned(port));
    return text;
}

bool ResolveHost(const std::string& name, uint32_t& ip) {
    if (name.empty() || name.size() > 253) return false;
    in_addr dotted{};
    // Dotted addresses are settled here, so the blocking lookup below runs for names only.
    if (::inet_pton(AF_INET, name.c_str(), &dotted) == 1) {
        ip = ntohl(dotted.s_addr);
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    // The AF_INET hint makes this cast valid; of several results the first is taken.
    ip = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return true;
}

bool ParseAddress(const std::string& text, Address& out) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    const std::string portText = text.substr(colon + 1);
    // Five digits at most keep the sum at 99999 or less, so it cannot overflow; 70000 gets through
    // the loop and is refused by the range check after it.
    if (portText.size() > 5) return false;
    unsigned port = 0;
    for (char c : portText) {
        if (c < '0' || c > '9') return false;
        port = port * 10 + unsigned(c - '0');
    }
    if (port > 65535) return false;
    uint32_t ip = 0;
    if (!ResolveHost(text.substr(0, colon), ip)) return false;
    // Written only on success, so a failed parse leaves the caller's address as it was.
    out = Address(ip, uint16_t(port));
    return true;
}

namespace {

Address Setting(const char* variable) {
    Address address;
    ParseAddress(kDefaultLobby, address);
    const char* text = std::getenv(variable);
    if (!text || !*text) return address;
    Address given;
    if (ParseAddress(text, given)) return given;
    LogError(std::string(variable) + " \"" + std::string(text).substr(0, 64) +
             "\" is not host:port; using " + kDefaultLobby);
    return address;
}

std::mutex g_LogLock;
std::string g_Kept;

}  // namespace

Address LobbyAddressSetting() { return Setting(kLobbyVariable); }
Address LobbyBindSetting() { return Setting(kLobbyBindVariable); }

std::string LobbyHostSetting() {
    const char* text = std::getenv(kLobbyVariable);
    std::string value = text && *text ? text : kDefaultLobby;
    const size_t colon = value.rfind(':');
    return colon == std::string::npos ? value : value.substr(0, colon);
}

double LoginSecondsSetting(double fallback) {
    const char* text = std::getenv(kLoginSecondsVariable);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // The end check refuses trailing text such as "5s", and the comparisons also refuse NaN.
    if (end && *end == '\0' && seconds > 0.0 && seconds <= 600.0) return seconds;
    LogError(std::string(kLoginSecondsVariable) + " \"" + std::string(text).substr(0, 64) +
             "\" is not a number of seconds from 0 to 600; using " + std::to_string(fallback));
    return fallback;
}

void LogError(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kErrorChannel, text.c_str());
    std::lock_guard hold(g_LogLock);
    // The size is tested before appending, so the last message may run past 64 KiB; after that,
    // new lines reach standard error only, until TakeErrorLines empties the buffer.
    if (g_Kept.size() < 64 * 1024) g_Kept += text + "\n";
}

std::string TakeErrorLines() {
    std::lock_guard hold(g_LogLock);
    std::string lines;
    lines.swap(g_Kept);
    return lines;
}

}  // namespace mm
