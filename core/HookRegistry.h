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
//
// A hook held in a std::function can also count its calls: CountHookCalls puts a counting
// wrapper round each such hook as it is installed, so that a run can say which hooks it never
// called. The wrapper costs one increment a call, and nothing at all until it is asked for. A
// run asks again every frame (hooks are installed anew as screens and sessions start), so the
// asking is kept cheap: a table is read once for all its members (and not at all while its
// bytes are as the last asking left them), and a hook whose wrapping itself leaves an empty hook
// alone is not asked first whether it is installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using HookCallCounter = std::shared_ptr<uint64_t>;

struct DeclaredHook {
    std::string name;
    std::function<bool()> isInstalled;
    // Wraps what is installed in the hook so that each call adds one to the counter; empty for
    // a hook whose calls cannot be counted from outside (an interface, a plain function pointer).
    std::function<void(const HookCallCounter&)> countCalls;
    HookCallCounter calls = std::make_shared<uint64_t>(0);
    // How CountHookCalls reaches the hook: `countCalls` after `isInstalled` (kAsked), or
    // `countCalls` alone, which leaves an empty hook as it is (kWrapped), or along with the rest
    // of its table, through the table's own step (kWithItsTable).
    enum class Counting { kAsked, kWrapped, kWithItsTable } counting = Counting::kAsked;
};

// Adds the hook to the list and gives its counter; a name declared twice keeps its first entry
// (the second gets no counter).
HookCallCounter DeclareHook(const std::string& name, std::function<bool()> isInstalled,
                            std::function<void(const HookCallCounter&)> countCalls = {},
                            DeclaredHook::Counting counting = DeclaredHook::Counting::kAsked);
// A step CountHookCalls takes for the hooks declared kWithItsTable: it counts the calls of every
// member of one table, reading the table once.
void DeclareHookTableCounting(std::function<void()> countMembers);
// Every hook declared so far, in declaration order.
const std::vector<DeclaredHook>& GetDeclaredHooks();
// From now on every installed hook that can count its calls counts them. A hook installed again
// later counts no more until this is asked again; a hook already counting is left alone.
void CountHookCalls();

// The counting wrapper for one kind of stored hook: only a std::function can be wrapped.
template <class Field>
struct HookCallWrapper {
    static constexpr bool kCountable = false;
    static void Wrap(Field&, const HookCallCounter&) {}
};
template <class R, class... Args>
struct HookCallWrapper<std::function<R(Args...)>> {
    static constexpr bool kCountable = true;
    struct Counting {
        std::function<R(Args...)> inner;
        HookCallCounter calls;
        R operator()(Args... args) const {
            ++*calls;
            return inner(std::forward<Args>(args)...);
        }
    };
    // A hook already counting is left as it is, so that this may be asked again after hooks
    // are installed anew.
    static void Wrap(std::function<R(Args...)>& hook, const HookCallCounter& calls) {
        if (!hook || hook.template target<Counting>()) return;
        hook = Counting{std::move(hook), calls};
    }
};

// The counting wrapper for a hook kept as a plain function pointer. A function pointer holds
// no state, so the counter and what was installed live in a trampoline of the same type, one per
// storage: `Storage` is a capture-less callable handing out the pointer's storage by reference,
//     CountPointerHook<[]() -> auto& { return Hooks().triggerExplosion; }>(calls);
template <auto Storage, class Pointer = std::remove_reference_t<decltype(Storage())>>
struct PointerHookTrampoline;
template <auto Storage, class R, class... Args>
struct PointerHookTrampoline<Storage, R (*)(Args...)> {
    static inline R (*inner)(Args...) = nullptr;
    // The registry keeps every counter to the program's end: a raw pointer outlives exit's
    // destructors, which may still call the hook.
    static inline uint64_t* calls = nullptr;
    static R Call(Args... args) {
        ++*calls;
        return inner(std::forward<Args>(args)...);
    }
    static void Wrap(const HookCallCounter& counter) {
        auto& hook = Storage();
        if (!hook || hook == &Call) return;
        inner = hook;
        calls = counter.get();
        hook = &Call;
    }
};
template <auto Storage>
void CountPointerHook(const HookCallCounter& calls) {
    PointerHookTrampoline<Storage>::Wrap(calls);
}
// The counting wrapper for a hook kept in a std::function, given its storage.
template <class Signature>
void CountFunctionHook(std::function<Signature>& hook, const HookCallCounter& calls) {
    HookCallWrapper<std::function<Signature>>::Wrap(hook, calls);
}

// Declares a hook while the program starts: one constant per hook, beside the hook's storage.
struct HookDeclaration {
    HookDeclaration(const char* name, bool (*isInstalled)()) { DeclareHook(name, isInstalled); }
    // A hook whose calls are counted by `countCalls`, which wraps what is installed (with
    // CountFunctionHook or CountPointerHook) in every storage the hook has.
    HookDeclaration(const char* name, bool (*isInstalled)(), void (*countCalls)(const HookCallCounter&)) {
        DeclareHook(name, isInstalled, countCalls);
    }
    // A hook kept in one std::function, given by its storage: installed when it holds a callable,
    // and its calls can be counted.
    template <class Signature>
    HookDeclaration(const char* name, std::function<Signature>& (*storage)()) {
        DeclareHook(
            name, [storage] { return static_cast<bool>(storage()); },
            [storage](const HookCallCounter& calls) {
                HookCallWrapper<std::function<Signature>>::Wrap(storage(), calls);
            },
            DeclaredHook::Counting::kWrapped);
    }
};

// A hook kept as an interface cannot be wrapped from outside: its keeper counts each time it
// hands the interface out to a caller (Count), so that a run can still say the hook was never
// used. As with the wrapped hooks, nothing is counted until CountHookCalls is asked while the
// hook is installed: until then a use costs one test, with nothing written (some of these are
// read on every collision query).
class HookUseCounter {
public:
    HookUseCounter(const char* name, std::function<bool()> isInstalled);
    void Count() const {
        if (uint64_t* uses = *m_Uses) ++*uses;
    }

private:
    // The registry's slot for this hook's counter, empty until counting is asked; the slot and
    // the counter are kept to the program's end, past exit's destructors.
    uint64_t* const* m_Uses;
};

// The storage of a hook kept as an interface pointer, declared with it: it reads as the pointer
// and counts each time it is read while something is installed.
//     InterfaceHook<ColliderHost> g_Host("world/Collider.h:SetColliderHost");
template <class Interface>
class InterfaceHook {
public:
    explicit InterfaceHook(const char* name) : m_Uses(name, [this] { return m_Interface != nullptr; }) {}
    InterfaceHook(const InterfaceHook&) = delete;
    InterfaceHook& operator=(const InterfaceHook&) = delete;
    InterfaceHook& operator=(Interface* installed) {
        m_Interface = installed;
        return *this;
    }
    operator Interface*() const {
        if (m_Interface) m_Uses.Count();
        return m_Interface;
    }
    Interface* operator->() const {
        m_Uses.Count();
        return m_Interface;
    }
    // The pointer without counting a use: for asking whether anything is installed.
    Interface* Peek() const { return m_Interface; }

private:
    Interface* m_Interface = nullptr;
    HookUseCounter m_Uses;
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
              isSet([field](const Table& table) { return static_cast<bool>(table.*field); }) {
            if constexpr (HookCallWrapper<Field>::kCountable) {
                count = [field](Table& table, const HookCallCounter& calls) {
                    HookCallWrapper<Field>::Wrap(table.*field, calls);
                };
                wrapsOnlyInstalled = true;
            }
        }
        // A member kept as a plain function pointer, counted by `countCalls` (CountPointerHook
        // on the member's storage).
        template <class Field>
        Member(const char* memberName, Field Table::*field, void (*countCalls)(const HookCallCounter&))
            : Member(memberName, field) {
            count = [countCalls](Table&, const HookCallCounter& calls) { countCalls(calls); };
            wrapsOnlyInstalled = false;
        }
        const char* name;
        size_t size;
        std::function<bool(const Table&)> isSet;
        std::function<void(Table&, const HookCallCounter&)> count;  // empty when not countable
        // Whether `count` leaves the member alone while it is empty, as a wrapper does: then it
        // need not be asked whether it is set first.
        bool wrapsOnlyInstalled = false;
    };

    // `table` gives the table as it stands (the hook's storage).
    HookTableDeclaration(const char* setter, std::function<const Table&()> table,
                         std::initializer_list<Member> members) {
        size_t named = 0;
        struct Counted {
            std::function<bool(const Table&)> isSet;
            std::function<void(Table&, const HookCallCounter&)> count;
            bool wrapsOnlyInstalled;
            HookCallCounter calls;
        };
        std::vector<Counted> counted;
        for (const Member& member : members) {
            named += member.size;
            std::function<void(const HookCallCounter&)> countCalls;
            // The storage is the table's own, never a constant: only its accessor hands it out
            // read-only.
            if (member.count)
                countCalls = [table, count = member.count](const HookCallCounter& calls) {
                    count(const_cast<Table&>(table()), calls);
                };
            HookCallCounter calls =
                DeclareHook(std::string(setter) + "." + member.name,
                            [table, isSet = member.isSet] { return isSet(table()); }, std::move(countCalls),
                            member.count ? DeclaredHook::Counting::kWithItsTable : DeclaredHook::Counting::kAsked);
            // (A name declared before keeps its first entry, and is counted as that entry says.)
            if (member.count && calls) counted.push_back({member.isSet, member.count, member.wrapsOnlyInstalled, calls});
        }
        // The table as the last step left it: every member installed then was counting, and each
        // member's counting (a wrapper, a trampoline) follows that member's own bytes alone. A
        // member installed anew changes its bytes (a wrapper's manager, a trampoline's address),
        // so while the table's bytes stay as they were left, the step has nothing to do.
        struct Left {
            const Table* at = nullptr;
            unsigned char bytes[sizeof(Table)];
        };
        if (!counted.empty())
            DeclareHookTableCounting([table, counted = std::move(counted), left = std::make_shared<Left>()] {
                Table& now = const_cast<Table&>(table());
                const void* const bytes = &now;
                if (left->at == &now && std::memcmp(left->bytes, bytes, sizeof(Table)) == 0) return;
                for (const Counted& member : counted)
                    if (member.wrapsOnlyInstalled || member.isSet(now)) member.count(now, member.calls);
                left->at = &now;
                std::memcpy(left->bytes, bytes, sizeof(Table));
            });
        if (named != sizeof(Table))
            DeclareHook(std::string(setter) + ".<a member this table's declaration does not name>",
                        [] { return false; });
    }
};
