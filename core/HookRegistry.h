// Every hook through which a lower layer calls up into a higher one declares itself here, next
// to where the hook is kept, with a test of whether something has been installed in it. The
// application installs the hooks from one list (app/AppGameServices.cpp); its test walks this
// list after the application's start-up, so a hook added later and left empty is found, not
// silently skipped by the program.
//
// A hook is named by the header that offers its setter and the setter's name, as
// "game/GameSession.h:SetHost"; a setter that fills a table of several hooks at once names each
// member as "render/device/RenderDevice.h:SetHooks.isGamePaused".
//
// One hook, beside its storage:
//     const HookDeclaration kHostHook("game/GameSession.h:SetHost", [] { return s_Host != nullptr;
//     });
// A table of hooks (a struct whose every member is one hook), beside the table's storage:
//     const HookTableDeclaration<AudioHost> kAudioHooks("audio/AudioHost.h:SetAudioHost", &Host,
//         {{"useOggSound", &AudioHost::useOggSound}, {"soundEnabled", &AudioHost::soundEnabled}});
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct DeclaredHook {
    std::string name;
    std::function<bool()> isInstalled;
};

// Adds the hook to the list; a name declared twice keeps its first entry.
void DeclareHook(const std::string& name, std::function<bool()> isInstalled);
// Every hook declared so far, in declaration order.
const std::vector<DeclaredHook>& GetDeclaredHooks();

// Declares a hook while the program starts: one constant per hook, beside the hook's storage.
struct HookDeclaration {
    HookDeclaration(const char* name, bool (*isInstalled)()) { DeclareHook(name, isInstalled); }
};

// Declares every member of a table of hooks, each installed when it holds a callable or a
// pointer. The members named must fill the table: when their sizes do not add up to the
// table's (a member added to the struct and not named here), the table declares a hook that is
// never installed, so the hook test names the table instead of the member going unchecked.
template <class Table>
class HookTableDeclaration {
public:
    struct Member {
        template <class Field>
        Member(const char* memberName, Field Table::*field)
            : name(memberName),
              size(sizeof(Field)),
              isSet([field](const Table& table) { return static_cast<bool>(table.*field); }) {}
        const char* name;
        size_t size;
        std::function<bool(const Table&)> isSet;
    };

    // `table` gives the table as it stands (the hook's storage).
    HookTableDeclaration(const char* setter, std::function<const Table&()> table,
                         std::initializer_list<Member> members) {
        size_t named = 0;
        for (const Member& member : members) {
            named += member.size;
            DeclareHook(std::string(setter) + "." + member.name,
                        [table, isSet = member.isSet] { return isSet(table()); });
        }
        if (named != sizeof(Table))
            DeclareHook(std::string(setter) + ".<a member this table's declaration does not name>",
                        [] { return false; });
    }
};
