// Network namespaces for the game processes of a run: one namespace per process, each joined by
// a veth pair to a bridge in a namespace of the run's own, so that every process binds any:3307
// on an address of its own and the clients find the host by a real broadcast. Making them needs
// `ip netns` to work (CI runs as root); a run that cannot make them says why and is skipped.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace mptest {

// A shell command's success, its output dropped.
inline bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The namespaces of one run, made and removed by it; their names carry the test's process id.
class Namespaces {
public:
    Namespaces() : m_Tag("tv" + std::to_string(getpid() % 100000)) {}
    ~Namespaces() {
        for (const std::string& name : m_Made) Shell("ip netns del " + name);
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
                !Shell("ip -n " + ns + " link add eth0 type veth peer name " + veth + " netns " + Bridge()) ||
                !Shell("ip -n " + ns + " addr add " + Address(i) + "/24 brd 10.77.0.255 dev eth0") ||
                !Shell("ip -n " + ns + " link set eth0 up") ||
                !Shell("ip -n " + ns + " route add 255.255.255.255/32 dev eth0") ||
                !Shell("ip -n " + Bridge() + " link set " + veth + " master br0") ||
                !Shell("ip -n " + Bridge() + " link set " + veth + " up")) {
                why = "the namespaces' links could not be made";
                return false;
            }
        }
        return true;
    }

private:
    bool Add(const std::string& name) {
        if (!Shell("ip netns add " + name)) return false;
        m_Made.push_back(name);
        return true;
    }
    std::string m_Tag;
    std::vector<std::string> m_Made;
};

}  // namespace mptest
