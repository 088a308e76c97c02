// A network address: transport, IPv4 host and port. Text forms: "IP:a.b.c.d:port",
// "IP:broadcast:port", "IP:any:port", and "a.b.c.d:port" without the transport.
#pragma once

#include <cstdint>
#include <string>

namespace net {

enum class Transport : uint8_t { None, IP };

class Address {
public:
    static constexpr uint32_t kAny = 0;
    static constexpr uint32_t kBroadcast = 0xFFFFFFFFu;

    Address() = default;
    // host in host byte order (127.0.0.2 is 0x7F000002).
    Address(uint32_t host, uint16_t port) : transport(Transport::IP), netNum(host), port(port) {}
    // Parses the text; an unreadable one gives an address of no transport (isValid false).
    explicit Address(const std::string& text) { set(text); }

    bool set(const std::string& text);
    bool isValid() const { return transport != Transport::None; }
    std::string toString() const;
    bool isLoopback() const { return (netNum >> 24) == 127; }
    bool operator==(const Address& o) const {
        return transport == o.transport && netNum == o.netNum && port == o.port;
    }
    bool operator!=(const Address& o) const { return !(*this == o); }
    bool operator<(const Address& o) const {
        return netNum != o.netNum ? netNum < o.netNum : port < o.port;
    }

    Transport transport = Transport::None;
    uint32_t netNum = 0;
    uint16_t port = 0;
};

}  // namespace net
