// The matchmaking kit's address (IPv4 and port, both in host order), its text form
// "a.b.c.d:port", and the settings that name the lobby service and the kit's own socket.
#pragma once

#include <cstdint>
#include <string>

namespace mm {

struct Address {
    uint32_t ip = 0;  // 127.0.0.1 is 0x7F000001
    uint16_t port = 0;

    Address() = default;
    Address(uint32_t ipHost, uint16_t portHost) : ip(ipHost), port(portHost) {}
    bool operator==(const Address& o) const { return ip == o.ip && port == o.port; }
    bool operator!=(const Address& o) const { return !(*this == o); }
    bool operator<(const Address& o) const { return ip != o.ip ? ip < o.ip : port < o.port; }
    // "a.b.c.d:port".
    std::string toString() const;
};

// "a.b.c.d:port" or "host:port" (host looked up, blocking); false for anything else.
bool ParseAddress(const std::string& text, Address& out);
// A host name or dotted address alone (blocking lookup); false when it names nothing.
bool ResolveHost(const std::string& name, uint32_t& ip);

// Where the lobby service listens (TOLVENAR_LOBBY, default 127.0.0.1:3074) and where the kit
// binds its own socket (TOLVENAR_LOBBY_BIND, default 127.0.0.1:3074). A setting that does not
// parse gives the default, with a line on the error channel.
inline constexpr char kLobbyVariable[] = "TOLVENAR_LOBBY";
inline constexpr char kLobbyBindVariable[] = "TOLVENAR_LOBBY_BIND";
inline constexpr char kDefaultLobby[] = "127.0.0.1:3074";
Address LobbyAddressSetting();
Address LobbyBindSetting();
// The host part of TOLVENAR_LOBBY as written (the name the kit resolves for each service).
std::string LobbyHostSetting();
// How long a login may take before it counts as failed (TOLVENAR_LOBBY_LOGIN_SECONDS): the
// setting when it reads as a number of seconds above 0 and at most 600, else `fallback` (with
// a line on the error channel when the setting was given but does not read so).
inline constexpr char kLoginSecondsVariable[] = "TOLVENAR_LOBBY_LOGIN_SECONDS";
double LoginSecondsSetting(double fallback);

// The error channel: one line per message, "<channel>: <text>", to standard error; the last
// lines are kept so tests can read them.
inline constexpr char kErrorChannel[] = "dw/err";
void LogError(const std::string& text);
// The lines logged since the last call (and forgets them).
std::string TakeErrorLines();

}  // namespace mm
