// Post-animation updaters: every live one is visited once per walk, in the order they were
// made; one made before a walk (during the frame) is visited by it, one that goes is not, and
// the others keep their order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "models/PostAnimUpdater.h"

namespace {

std::vector<std::string> g_Visits;

class Named : public PostAnimUpdater {
public:
    explicit Named(std::string name) : m_Name(std::move(name)) {}
    void PostAnimUpdate() override {
        g_Visits.push_back(m_Name);
        if (onVisit) onVisit();
    }
    std::function<void()> onVisit;

private:
    std::string m_Name;
};

std::vector<std::string> Walk() {
    g_Visits.clear();
    PostAnimUpdater::UpdateAll();
    return g_Visits;
}

using Names = std::vector<std::string>;

TEST(PostAnimUpdater, VisitsInOrderOfMakingAndForgetsTheGone) {
    const size_t before = PostAnimUpdater::GetCount();
    auto a = std::make_unique<Named>("a");
    auto b = std::make_unique<Named>("b");
    auto c = std::make_unique<Named>("c");
    EXPECT_EQ(Walk(), (Names{"a", "b", "c"}));
    // One made during the frame, before the walk, is visited by it, at the end.
    auto d = std::make_unique<Named>("d");
    EXPECT_EQ(Walk(), (Names{"a", "b", "c", "d"}));
    b.reset();
    EXPECT_EQ(Walk(), (Names{"a", "c", "d"}));
    EXPECT_EQ(PostAnimUpdater::GetCount(), before + 3);
    // The registry squeezes out the gone between walks; the order holds after it.
    a.reset();
    auto e = std::make_unique<Named>("e");
    EXPECT_EQ(Walk(), (Names{"c", "d", "e"}));
    EXPECT_EQ(Walk(), (Names{"c", "d", "e"}));
    EXPECT_EQ(PostAnimUpdater::GetAll().size(), before + 3);
}

TEST(PostAnimUpdater, AnUpdaterThatBreaksTheRuleIsStillSafe) {
    // Not allowed, but safe: one destroyed during the walk is not visited, one made during it is.
    auto a = std::make_unique<Named>("a");
    auto b = std::make_unique<Named>("b");
    std::unique_ptr<Named> late;
    a->onVisit = [&] {
        b.reset();
        if (!late) late = std::make_unique<Named>("late");
    };
    EXPECT_EQ(Walk(), (Names{"a", "late"}));
    a->onVisit = nullptr;
    EXPECT_EQ(Walk(), (Names{"a", "late"}));
}

}  // namespace
