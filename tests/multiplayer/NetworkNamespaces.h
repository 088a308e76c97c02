// Network namespaces for the game processes of a run: one namespace per process, each joined by
// a veth pair to a bridge in a namespace of the run's own, so that every process binds any:3307
// on an address of its own and the clients find the host by a real broadcast. Making them needs
// `ip netns` to work (CI runs as root); a run that cannot make them says why and is skipped.
//
// Faults between them come from the system's own tools, the kernel having no delay queue of its
// own here: each process's veth goes to a bridge of its own with a tap that a hub switch holds; a
// filter between that hub and a second tap on the shared bridge delays (with jitter, out of
// order) and duplicates what the process sends, and nftables in the process's namespace drops
// what it receives. So each datagram crosses one delay and one loss on its way.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mptest {

// A shell command's success, its output dropped.
inline bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The namespaces of one run, made and removed by it; their names carry the test's process id.
class Namespaces {
public:
    Namespaces() : m_Tag("tv" + std::to_string(getpid() % 100000)) {}
    ~Namespaces() {
        // The daemons first: removing a namespace does not end what runs in it.
        for (const std::string& file : m_Daemons) {
            std::ifstream in(file);
            long pid = 0;
            if (in >> pid && pid > 1) kill(pid_t(file.ends_with(".group") ? -pid : pid), SIGTERM);
        }
        for (const std::string& name : m_Made) Shell("ip netns del " + name);
        if (!m_Dir.empty()) std::filesystem::remove_all(m_Dir);
    }
    Namespaces(const Namespaces&) = delete;
    Namespaces& operator=(const Namespaces&) = delete;

    std::string Bridge() const { return m_Tag + "br"; }
    std::string Of(int i) const { return m_Tag + "p" + std::to_string(i); }
    std::string Address(int i) const { return "10.77.0." + std::to_string(2 + i); }
    // The bridge's namespace and `count` namespaces, one per process, each with a veth pair to
    // the bridge.
    bool Make(int count, std::string& why) {
        if (!Add(Bridge()) || !Shell("ip -n " + Bridge() + " link add br0 type bridge") ||
            !Shell("ip -n " + Bridge() + " link set br0 up")) {
            why = "ip netns does not work here (no permission to make namespaces)";
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const std::string ns = Of(i), veth = "v" + std::to_string(i);
            if (!Add(ns) || !Shell("ip -n " + ns + " link set lo up") ||
                !Shell("ip -n " + ns + " link add eth0 type veth peer name " + veth + " netns " +
                       Bridge()) ||
                !Shell("ip -n " + ns + " link set eth0 address " + Hardware(i)) ||
                !Shell("ip -n " + ns + " addr add " + Address(i) +
                       "/24 brd 10.77.0.255 dev eth0") ||
                !Shell("ip -n " + ns + " link set eth0 up") ||
                !Shell("ip -n " + ns + " route add 255.255.255.255/32 dev eth0") ||
                !Shell("ip -n " + Bridge() + " link set " + veth + " master br0") ||
                !Shell("ip -n " + Bridge() + " link set " + veth + " up")) {
                why = "the namespaces' links could not be made";
                return false;
            }
        }
        m_Count = count;
        return true;
    }

    // The tools the faults between the namespaces need; false, with why, when one is missing.
    static bool FaultTools(std::string& why) {
        if (Shell("command -v nft") && Shell("command -v vde_switch") && Shell("command -v wirefilter"))
            return true;
        why = "nftables, vde_switch or wirefilter is not installed";
        return false;
    }
    // Between the made namespaces: `lossPercent` of the datagrams each process receives dropped,
    // `dupPercent` of what it sends doubled, and all it sends delayed by delayMin..delayMax ms,
    // reordered by the spread. False, with why, when the daemons or rules do not start.
    bool AddFaults(int lossPercent, int dupPercent, int delayMinMs, int delayMaxMs, std::string& why) {
        char dir[] = "/tmp/tvfaultsXXXXXX";
        if (!mkdtemp(dir)) {
            why = "no folder for the fault daemons' sockets";
            return false;
        }
        m_Dir = dir;
        const std::string in = "ip netns exec " + Bridge() + " ";
        const int mid = (delayMinMs + delayMaxMs) / 2, spread = (delayMaxMs - delayMinMs) / 2;
        for (int i = 0; i < m_Count; ++i) {
            const std::string n = std::to_string(i), sock = m_Dir + "/s" + n,
                              ns = "ip -n " + Of(i) + " ";
            const std::string hub = "ta" + n, out = "tb" + n, own = "b" + n;
            // Between the hub and the shared bridge: "LR" is the process's way out.
            const std::string filter = "wirefilter -v " + sock + ":tap://" + out + " -N -d LR" +
                                       std::to_string(mid) + "+" + std::to_string(spread) +
                                       " -D LR" + std::to_string(dupPercent);
            if (!Shell("ip -n " + Bridge() + " link add " + own + " type bridge") ||
                !Shell("ip -n " + Bridge() + " link set " + own + " up") ||
                !Shell("ip -n " + Bridge() + " link set v" + n + " master " + own) ||
                !Shell("ip -n " + Bridge() + " tuntap add " + hub + " mode tap") ||
                !Shell("ip -n " + Bridge() + " tuntap add " + out + " mode tap") ||
                !Shell("ip -n " + Bridge() + " link set " + hub + " master " + own) ||
                !Shell("ip -n " + Bridge() + " link set " + out + " master br0") ||
                !Shell("ip -n " + Bridge() + " link set " + hub + " up") ||
                !Shell("ip -n " + Bridge() + " link set " + out + " up") ||
                !Shell(in + "vde_switch --daemon --hub --tap " + hub + " --sock " + sock +
                       " --pidfile " + sock + ".pid </dev/null >" + sock + ".log 2>&1") ||
                !Daemon(sock + ".pid") ||
                // setsid: the filter and the sleep feeding its stdin one group, ended as one.
                !Shell(in + "setsid -f sh -c 'echo $$ >" + sock + ".group; sleep infinity | " +
                       filter + "' </dev/null >" + sock + ".filter.log 2>&1") ||
                !Daemon(sock + ".group") ||
                !Shell("ip netns exec " + Of(i) + " nft add table inet tvfaults") ||
                !Shell(
                    "ip netns exec " + Of(i) +
                    " nft add chain inet tvfaults in '{ type filter hook input priority 0; }'") ||
                !Shell(
                    "ip netns exec " + Of(i) +
                    " nft add rule inet tvfaults in meta l4proto udp numgen random mod 100 '<' " +
                    std::to_string(lossPercent) + " drop")) {
                why = "the fault daemons or rules could not be set up for " + Of(i);
                return false;
            }
            // Known neighbours: a lost or late address lookup would stall a process's first
            // datagrams.
            for (int j = 0; j < m_Count; ++j)
                if (j != i && !Shell(ns + "neigh replace " + Address(j) + " lladdr " + Hardware(j) +
                                     " dev eth0 nud permanent")) {
                    why = "the namespaces' neighbours could not be set";
                    return false;
                }
        }
        return true;
    }

private:
    static std::string Hardware(int i) {
        char text[32];
        std::snprintf(text, sizeof text, "02:77:00:00:00:%02x", 2 + i);
        return text;
    }
    // The daemon's pid file, written once it runs; waits on the file, bounded in tries.
    bool Daemon(const std::string& file) {
        for (int tries = 0; tries < 200; ++tries) {
            std::ifstream in(file);
            long pid = 0;
            if (in >> pid && pid > 1) {
                m_Daemons.push_back(file);
                return true;
            }
            usleep(10000);
        }
        return false;
    }
    bool Add(const std::string& name) {
        if (!Shell("ip netns add " + name)) return false;
        m_Made.push_back(name);
        return true;
    }
    std::string m_Tag;
    std::vector<std::string> m_Made;
    std::vector<std::string> m_Daemons;  // pid files; ".group": a process group's
    std::string m_Dir;
    int m_Count = 0;
};

}  // namespace mptest
