/*
 * Reads the network settings from environment variables and turns their text into addresses and
 * fault settings. A bad bind address falls back to the caller's, a bad discovery entry is dropped
 * alone, and a bad fault text turns faults off altogether; each case logs a line.
 */
#include "platform/net/NetSettings.h"

#include <cstdlib>
#include <sstream>

#include "platform/net/NetLog.h"

namespace net {

namespace {

std::string Setting(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool ParseFraction(const std::string& s, double& out) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole text must be a number: *end catches trailing characters, as in "0.1x". The range
    // test is a negation so that NaN, which fails both comparisons, is refused as well.
    if (s.empty() || *end != '\0' || !(v >= 0.0 && v <= 1.0)) return false;
    out = v;
    return true;
}

bool ParseUnsigned(const std::string& s, uint32_t& out) {
    // Nine digits reach at most 999999999, which fits 32 bits, so the sum below cannot overflow.
    if (s.empty() || s.size() > 9) return false;
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint32_t(c - '0');
    }
    out = v;
    return true;
}

}  // namespace

Address BindAddress(const Address& fallback) {
    const std::string text = Setting(kBindVariable);
    if (text.empty()) return fallback;
    Address a(text);
    if (!a.isValid()) {
        Log(std::string("Network: ") + kBindVariable + " \"" + text + "\" is no address; binding " +
            fallback.toString());
        return fallback;
    }
    if (a.port == 0) a.port = fallback.port;
    return a;
}

std::vector<Address> ParseAddressList(const std::string& text) {
    std::vector<Address> out;
    std::string item;
    auto flush = [&]() {
        if (item.empty()) return;
        Address a(item);
        if (a.isValid()) {
            out.push_back(a);
        } else {
            Log("Network: discovery address \"" + item + "\" is no address; skipped");
        }
        item.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n') {
            flush();
        } else {
            item += c;
        }
    }
    flush();
    return out;
}

std::vector<Address> DiscoveryAddresses() { return ParseAddressList(Setting(kDiscoveryVariable)); }

bool ParseFaultSettings(const std::string& text, FaultSettings& out) {
    FaultSettings f;
    f.enabled = true;
    std::stringstream ss(text);
    std::string item;
    bool ok = !text.empty();
    // An empty item between commas has no '=' and fails the text, but one trailing comma passes,
    // because getline yields nothing after it.
    while (ok && std::getline(ss, item, ',')) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos) {
            ok = false;
            break;
        }
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "seed") {
            ok = ParseUnsigned(value, f.seed);
        } else if (key == "loss") {
            ok = ParseFraction(value, f.loss);
        } else if (key == "reorder") {
            ok = ParseFraction(value, f.reorder);
        } else if (key == "dup") {
            ok = ParseFraction(value, f.duplicate);
        } else if (key == "delay") {
            std::string v = value;
            // "10-80ms" loses its unit here and splits at the dash into 10 and 80. A unit on the
            // first number, as in "10ms-80ms", is refused, since ParseUnsigned takes digits alone.
            if (v.size() > 2 && v.compare(v.size() - 2, 2, "ms") == 0) v.resize(v.size() - 2);
            const size_t dash = v.find('-');
            if (dash == std::string::npos) {
                ok = ParseUnsigned(v, f.delayMinMs);
                f.delayMaxMs = f.delayMinMs;
            } else {
                ok = ParseUnsigned(v.substr(0, dash), f.delayMinMs) &&
                     ParseUnsigned(v.substr(dash + 1), f.delayMaxMs) && f.delayMinMs <= f.delayMaxMs;
            }
        } else {
            ok = false;
        }
    }
    if (!ok) {
        Log("Network: fault settings \"" + text + "\" cannot be read; no faults are made");
        // Keys before the bad one were read into f, so none of them reaches the caller.
        out = FaultSettings();
        return false;
    }
    out = f;
    return true;
}

FaultSettings FaultSettingsFromEnvironment() {
    FaultSettings f;
    const std::string text = Setting(kFaultsVariable);
    // Unset must skip the parser, which treats empty text as an error and logs it.
    if (!text.empty()) ParseFaultSettings(text, f);
    return f;
}

}  // namespace net
