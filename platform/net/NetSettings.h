// The kit's settings, from the environment: TOLVENAR_NET_BIND (the address a process binds
// instead of any:3307, so that several processes share one machine on 127.0.0.x),
// TOLVENAR_NET_DISCOVERY (where a broadcast goes instead: broadcasts do not reach loopback) and
// TOLVENAR_NET_FAULTS (the fault relay's settings, off by default).
#pragma once

#include <string>
#include <vector>

#include "platform/net/Address.h"

namespace net {

inline constexpr char kBindVariable[] = "TOLVENAR_NET_BIND";
inline constexpr char kDiscoveryVariable[] = "TOLVENAR_NET_DISCOVERY";
inline constexpr char kFaultsVariable[] = "TOLVENAR_NET_FAULTS";

// The bind address: the setting when it reads as an address, else `fallback` (IP:any:3307 for
// the game). A host without a port takes the fallback's port.
Address BindAddress(const Address& fallback);
// The discovery list: addresses split at commas, semicolons or blanks; unreadable ones are
// skipped with a line. Empty when the setting is not set.
std::vector<Address> DiscoveryAddresses();
std::vector<Address> ParseAddressList(const std::string& text);

// What the fault relay does to each datagram, e.g. "seed=7,loss=0.1,reorder=0.1,dup=0.02,delay=10-80ms".
struct FaultSettings {
    bool enabled = false;
    uint32_t seed = 1;
    double loss = 0;
    double reorder = 0;
    double duplicate = 0;
    uint32_t delayMinMs = 0;
    uint32_t delayMaxMs = 0;
};
// False (and a line) when the text is unreadable; the settings are then off.
bool ParseFaultSettings(const std::string& text, FaultSettings& out);
FaultSettings FaultSettingsFromEnvironment();

}  // namespace net
