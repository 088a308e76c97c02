// The hook list: a table of hooks declares each of its members, and a table whose declaration
// leaves a member out declares a hook that is never installed, so that the application's hook
// test names it.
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
