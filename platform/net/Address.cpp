/*
 * Converts addresses between text and the fields of Address. set clears the address, strips
 * trailing white space and an optional prefix, splits off the port at the last colon and fills the
 * fields only when both parts parse, so a failure leaves an invalid address. toString writes a
 * valid address in a form that set reads back unchanged.
 */
#include "platform/net/Address.h"

#include <cctype>
#include <cstdio>

namespace net {

namespace {

bool ParseNumber(const std::string& s, uint32_t max, uint32_t& out) {
    // Five digits at most keep v at or below 99999, so it cannot overflow; `out` is written only
    // on success.
    if (s.empty() || s.size() > 5) return false;
    uint32_t v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + uint32_t(c - '0');
    }
    if (v > max) return false;
    out = v;
    return true;
}

bool ParseHost(const std::string& s, uint32_t& out) {
    if (s == "broadcast") {
        out = Address::kBroadcast;
        return true;
    }
    if (s == "any") {
        out = Address::kAny;
        return true;
    }
    if (s == "localhost") {
        out = 0x7F000001u;
        return true;
    }
    uint32_t host = 0;
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const size_t dot = s.find('.', start);
        const bool last = part == 3;
        // The first three parts must end in a dot and the fourth must not: "1.2.3" fails at its
        // third part, "1.2.3.4.5" at its fourth.
        if (last != (dot == std::string::npos)) return false;
        uint32_t v;
        if (!ParseNumber(s.substr(start, last ? std::string::npos : dot - start), 255, v)) return false;
        host = host << 8 | v;
        start = dot + 1;
    }
    out = host;
    return true;
}

}  // namespace

bool Address::set(const std::string& input) {
    *this = Address();
    std::string text = input;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // Goes before the search for a colon; otherwise "IP:any" would be split at the prefix.
    if (text.compare(0, 3, "IP:") == 0 || text.compare(0, 3, "ip:") == 0) text = text.substr(3);
    const size_t colon = text.rfind(':');
    uint32_t host = 0, portNumber = 0;
    if (colon == std::string::npos) {
        if (!ParseHost(text, host)) return false;
    } else if (!ParseHost(text.substr(0, colon), host) ||
               !ParseNumber(text.substr(colon + 1), 65535, portNumber)) {
        return false;
    }
    transport = Transport::IP;
    netNum = host;
    port = uint16_t(portNumber);
    return true;
}

std::string Address::toString() const {
    if (transport == Transport::None) return "NONE";
    char buffer[48];
    if (netNum == kBroadcast) {
        std::snprintf(buffer, sizeof buffer, "IP:broadcast:%u", unsigned(port));
    } else if (netNum == kAny) {
        std::snprintf(buffer, sizeof buffer, "IP:any:%u", unsigned(port));
    } else {
        std::snprintf(buffer, sizeof buffer, "IP:%u.%u.%u.%u:%u", unsigned(netNum >> 24),
                      unsigned(netNum >> 16 & 255), unsigned(netNum >> 8 & 255), unsigned(netNum & 255),
                      unsigned(port));
    }
    return buffer;
}

}  // namespace net
