// The hook list: a table of hooks declares each of its members, and a table whose declaration
// leaves a member out declares a hook that is never installed, so that the application's hook
// test names it; and each kind of hook counts its calls once asked to.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/HookRegistry.h"

namespace {

struct ThreeHooks {
    std::function<int()> first;
    void (*second)() = nullptr;
    std::function<void(int)> third;
};

ThreeHooks& Table() {
    static ThreeHooks table;
    return table;
}

const HookTableDeclaration<ThreeHooks> kWhole("tests/whole.h:SetThreeHooks", &Table,
                                              {
                                                  {"first", &ThreeHooks::first},
                                                  {"second", &ThreeHooks::second},
                                                  {"third", &ThreeHooks::third},
                                              });
// The third member is forgotten here.
const HookTableDeclaration<ThreeHooks> kPartial("tests/partial.h:SetThreeHooks", &Table,
                                                {
                                                    {"first", &ThreeHooks::first},
                                                    {"second", &ThreeHooks::second},
                                                });

// Hooks that cannot be wrapped as a std::function can: a plain function pointer, alone or in a
// table, through a trampoline; an interface, by its storage counting each time it is read.
using Doubler = int (*)(int);
Doubler& DoublerStorage() {
    static Doubler hook = nullptr;
    return hook;
}
const HookDeclaration kDoubler("tests/doubler.h:SetDoubler", [] { return DoublerStorage() != nullptr; },
                               &CountPointerHook<[]() -> auto& { return DoublerStorage(); }>);

struct PointerTable {
    void (*ping)(int& pings) = nullptr;
};
PointerTable& Pointers() {
    static PointerTable table;
    return table;
}
const HookTableDeclaration<PointerTable> kPointers(
    "tests/pointers.h:SetPointerTable", &Pointers,
    {{"ping", &PointerTable::ping, &CountPointerHook<[]() -> auto& { return Pointers().ping; }>}});

struct Answerer {
    virtual ~Answerer() = default;
    virtual int Answer() { return 42; }
};
InterfaceHook<Answerer> g_Answerer("tests/answerer.h:SetAnswerer");
// Installed only by the test of when uses start to count.
InterfaceHook<Answerer> g_LateAnswerer("tests/late.h:SetLateAnswerer");

const DeclaredHook* Find(const std::string& name) {
    for (const DeclaredHook& hook : GetDeclaredHooks())
        if (hook.name == name) return &hook;
    return nullptr;
}

int CountWithPrefix(const std::string& prefix) {
    int count = 0;
    for (const DeclaredHook& hook : GetDeclaredHooks()) count += hook.name.rfind(prefix, 0) == 0;
    return count;
}

}  // namespace

TEST(HookRegistryTest, ATableDeclaresEachMemberAndFollowsWhatIsInstalled) {
    ASSERT_EQ(CountWithPrefix("tests/whole.h:"), 3);
    const DeclaredHook* first = Find("tests/whole.h:SetThreeHooks.first");
    const DeclaredHook* second = Find("tests/whole.h:SetThreeHooks.second");
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->isInstalled());
    EXPECT_FALSE(second->isInstalled());
    Table().first = [] { return 1; };
    Table().second = [] {};
    EXPECT_TRUE(first->isInstalled());
    EXPECT_TRUE(second->isInstalled());
    Table() = ThreeHooks{};
    EXPECT_FALSE(first->isInstalled());
}

TEST(HookRegistryTest, ATableWithAMemberLeftOutDeclaresAHookNothingInstalls) {
    // The two named members, and one entry for the member not named.
    ASSERT_EQ(CountWithPrefix("tests/partial.h:"), 3);
    Table().first = [] { return 1; };
    Table().second = [] {};
    Table().third = [](int) {};
    int neverInstalled = 0;
    for (const DeclaredHook& hook : GetDeclaredHooks())
        if (hook.name.rfind("tests/partial.h:", 0) == 0 && !hook.isInstalled()) ++neverInstalled;
    EXPECT_EQ(neverInstalled, 1);
    Table() = ThreeHooks{};
}

TEST(HookRegistryTest, ANameDeclaredTwiceKeepsItsFirstEntry) {
    DeclareHook("tests/twice.h:SetHook", [] { return true; });
    DeclareHook("tests/twice.h:SetHook", [] { return false; });
    EXPECT_EQ(CountWithPrefix("tests/twice.h:"), 1);
    EXPECT_TRUE(Find("tests/twice.h:SetHook")->isInstalled());
}

namespace {

// One hook kept in a std::function of its own.
std::function<int(int)>& LoneHook() {
    static std::function<int(int)> hook;
    return hook;
}
const HookDeclaration kLone("tests/lone.h:SetLoneHook", &LoneHook);

}  // namespace

TEST(HookRegistryTest, InstalledCallablesCountTheirCallsOnceAskedAndAPlainFunctionCannot) {
    const DeclaredHook* first = Find("tests/whole.h:SetThreeHooks.first");
    const DeclaredHook* second = Find("tests/whole.h:SetThreeHooks.second");
    const DeclaredHook* third = Find("tests/whole.h:SetThreeHooks.third");
    const DeclaredHook* lone = Find("tests/lone.h:SetLoneHook");
    ASSERT_TRUE(first && second && third && lone);
    EXPECT_TRUE(first->countCalls && third->countCalls && lone->countCalls);
    EXPECT_FALSE(second->countCalls);  // a plain function pointer cannot be wrapped
    Table().first = [] { return 7; };
    Table().second = [] {};
    LoneHook() = [](int x) { return x + 1; };
    const uint64_t firstBefore = *first->calls, thirdBefore = *third->calls, loneBefore = *lone->calls;
    // Asked twice: a hook already counting is not wrapped again, and an empty one stays empty.
    CountHookCalls();
    CountHookCalls();
    EXPECT_FALSE(Table().third);
    EXPECT_EQ(Table().first(), 7);
    EXPECT_EQ(Table().first(), 7);
    EXPECT_EQ(LoneHook()(4), 5);
    EXPECT_EQ(*first->calls - firstBefore, 2u);
    EXPECT_EQ(*third->calls - thirdBefore, 0u);
    EXPECT_EQ(*lone->calls - loneBefore, 1u);
    // Installed anew, a hook counts again only once asked again.
    Table().first = [] { return 8; };
    EXPECT_EQ(Table().first(), 8);
    EXPECT_EQ(*first->calls - firstBefore, 2u);
    CountHookCalls();
    EXPECT_EQ(Table().first(), 8);
    EXPECT_EQ(*first->calls - firstBefore, 3u);
    Table() = ThreeHooks{};
    LoneHook() = nullptr;
}

TEST(HookRegistryTest, PointerAndInterfaceHooksCountTheirUses) {
    const DeclaredHook* doubler = Find("tests/doubler.h:SetDoubler");
    const DeclaredHook* ping = Find("tests/pointers.h:SetPointerTable.ping");
    const DeclaredHook* answerer = Find("tests/answerer.h:SetAnswerer");
    ASSERT_TRUE(doubler && ping && answerer);
    EXPECT_TRUE(doubler->countCalls && ping->countCalls && answerer->countCalls);
    EXPECT_FALSE(doubler->isInstalled() || ping->isInstalled() || answerer->isInstalled());
    const uint64_t doublerBefore = *doubler->calls, pingBefore = *ping->calls, answererBefore = *answerer->calls;

    // Nothing installed: asking to count leaves the storage empty, and reading an empty
    // interface is no use of it.
    CountHookCalls();
    EXPECT_EQ(DoublerStorage(), nullptr);
    EXPECT_EQ(static_cast<Answerer*>(g_Answerer), nullptr);

    DoublerStorage() = [](int x) { return 2 * x; };
    Pointers().ping = [](int& pings) { ++pings; };
    Answerer answerer42;
    g_Answerer = &answerer42;
    EXPECT_TRUE(doubler->isInstalled() && ping->isInstalled() && answerer->isInstalled());
    // Asked twice: the trampoline does not wrap itself.
    CountHookCalls();
    CountHookCalls();
    EXPECT_EQ(DoublerStorage()(5), 10);
    EXPECT_EQ(DoublerStorage()(-1), -2);
    int pings = 0;
    Pointers().ping(pings);
    EXPECT_EQ(pings, 1);
    EXPECT_EQ(g_Answerer->Answer(), 42);
    Answerer* read = g_Answerer;
    EXPECT_EQ(read, &answerer42);
    EXPECT_EQ(g_Answerer.Peek(), &answerer42);  // not a use
    EXPECT_EQ(*doubler->calls - doublerBefore, 2u);
    EXPECT_EQ(*ping->calls - pingBefore, 1u);
    EXPECT_EQ(*answerer->calls - answererBefore, 2u);

    // Installed anew, a pointer hook counts again once asked again.
    DoublerStorage() = [](int x) { return 3 * x; };
    EXPECT_EQ(DoublerStorage()(2), 6);
    EXPECT_EQ(*doubler->calls - doublerBefore, 2u);
    CountHookCalls();
    EXPECT_EQ(DoublerStorage()(2), 6);
    EXPECT_EQ(*doubler->calls - doublerBefore, 3u);

    DoublerStorage() = nullptr;
    Pointers().ping = nullptr;
    g_Answerer = nullptr;
}

TEST(HookRegistryTest, AnInterfaceCountsNoUseUntilAskedWhileItIsInstalled) {
    const DeclaredHook* late = Find("tests/late.h:SetLateAnswerer");
    ASSERT_TRUE(late);
    const uint64_t before = *late->calls;
    // Asked while nothing is installed: what is installed afterwards is not counted yet.
    CountHookCalls();
    Answerer answerer42;
    g_LateAnswerer = &answerer42;
    EXPECT_EQ(g_LateAnswerer->Answer(), 42);
    EXPECT_EQ(static_cast<Answerer*>(g_LateAnswerer), &answerer42);
    EXPECT_EQ(*late->calls, before);
    CountHookCalls();
    EXPECT_EQ(g_LateAnswerer->Answer(), 42);
    EXPECT_EQ(*late->calls - before, 1u);
    // Once counting, it goes on counting whatever is installed next.
    Answerer another;
    g_LateAnswerer = &another;
    EXPECT_EQ(g_LateAnswerer->Answer(), 42);
    EXPECT_EQ(*late->calls - before, 2u);
    g_LateAnswerer = nullptr;
}
