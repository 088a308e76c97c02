#include "app/AppReachReport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "core/Abstract.h"
#include "core/Builder.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"

namespace appreach {

namespace {

std::string g_Path;
// The class keys of the objects seen alive, by the address of each class's one key: an object
// made in code with `new` has no builder to count it, so only its being alive shows it was made.
std::unordered_set<const InternedName*> g_Seen;
// How many objects had been made (the living and the dead together) at the last walk of the
// living: while the count stays, no object was born since, so every living one was seen then.
uint64_t g_MadeAtWalk = 0;
bool g_Walked = false;

}  // namespace

bool StartFromEnvironment() {
    static bool read = false;
    if (read) return !g_Path.empty();
    read = true;
    const char* path = std::getenv(kReportVariable);
    if (!path || !*path) return false;
    g_Path = path;
    CountHookCalls();
    return true;
}

void FrameEnd() {
    if (g_Path.empty()) return;
    // Most frames make nothing, and the walk of every living object is much of such a frame.
    const ObjectRegistry& registry = ObjectRegistry::Instance();
    const uint64_t made = registry.GetLiveCount() + registry.GetDeathCount();
    if (!g_Walked || made != g_MadeAtWalk) {
        for (Abstract* object : registry.GetLiveObjects()) g_Seen.insert(&object->GetClassKey());
        g_MadeAtWalk = made;
        g_Walked = true;
    }
    // The session and the menus install some hooks anew as they start.
    CountHookCalls();
}

void Write() {
    if (g_Path.empty()) return;
    std::FILE* file = std::fopen(g_Path.c_str(), "w");
    if (!file) {
        std::fprintf(stderr, "Reach report: %s cannot be written\n", g_Path.c_str());
        return;
    }
    std::unordered_set<std::string> seen;
    for (const InternedName* key : g_Seen) seen.insert(key->GetText());
    for (const Builder* builder : BuilderRegistry::Instance().GetBuilders()) {
        const std::string& key = builder->GetKey().GetText();
        const auto made = static_cast<unsigned long long>(builder->GetMadeCount());
        if (builder->IsAlias())
            std::fprintf(file, "alias %s %llu\n", key.c_str(), made);
        else
            std::fprintf(file, "class %s %llu %d\n", key.c_str(), made, seen.count(key) ? 1 : 0);
    }
    // (Whether a hook is installed is not asked: at the run's end what it would look at is gone.)
    for (const DeclaredHook& hook : GetDeclaredHooks())
        std::fprintf(file, "hook %s %lld\n", hook.name.c_str(),
                     hook.countCalls ? static_cast<long long>(*hook.calls) : -1LL);
    std::fclose(file);
}

}  // namespace appreach
