#include "app/AppReachReport.h"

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
    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects()) g_Seen.insert(&object->GetClassKey());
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
