#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"
#include "world_support.h"

namespace {

using world_test::Block;
using world_test::Box;

// A town zone holding a square zone; blocks filed in each, in the root beyond the town, one of
// them terrain (filed first in its list), two of them the same box (a tie for any ray), one
// without a shape.
class QueryRunTest : public world_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        m_Town = world_test::MakeContext(m_Root, Box({0, -50, -50}, {100, 50, 50}), "Town");
        world_test::MakeContext(m_Town, Box({10, -20, -20}, {30, 20, 20}), "Square");
    }
    void Build() {
        m_Blocks = {
            Place(Box({45, -1, -1}, {46, 1, 1})),        Place(Box({40, -1, -1}, {41, 1, 1})),
            Place(Box({40, -1, -1}, {41, 1, 1})),        Place(Box({12, -1, -1}, {14, 1, 1})),
            Place(Box({20, -2, -2}, {21, 2, 2})),        Place(Box({95, -1, -1}, {120, 1, 1})),
            Place(Box({50, -1, -1}, {51, 1, 1}), false), Place(Box({-9, -1, -1}, {-8, 1, 1}))};
        auto* ground = new Block(Box({0, -3, -40}, {100, -2, 40}), true, true);
        ground->UpdateContext();
        m_Blocks.push_back(ground);
    }
    void Clear() {
        for (WorldObject* block : m_Blocks) delete block;
        m_Blocks.clear();
    }
    // The objects the query offers in their order, and what a plain ray keeps of them.
    struct Answer {
        std::vector<WorldObject*> offered;
        WorldObject* accepted = nullptr;
        Vec3 end, contact, normal;
    };
    static Answer Ask(const Vec3& from, const Vec3& to, WorldObject* spared = nullptr,
                      int kind = 3) {
        Answer answer;
        ColliderGenerateList list;
        list.m_Query.Set(from, to, 0, 1, 1, 1);
        if (WorldObjectContext* root = WorldObjectContext::GetRoot())
            root->Query(list, spared, kind);
        answer.offered = list.m_Objects;
        Collider ray;
        ray.m_Query.Set(from, to, 0, 1, 1, 1);
        answer.accepted = kind == 3 ? WorldQueryManager::Instance().Collide(ray, spared)
                                    : WorldQueryManager::Instance().CollideAIEntities(ray, spared);
        answer.end = ray.m_Query.m_End;
        answer.contact = ray.m_Query.m_Contact;
        answer.normal = ray.m_Query.m_Normal;
        return answer;
    }
    static void ExpectSame(const Answer& run, const Answer& plain) {
        EXPECT_EQ(run.offered, plain.offered);
        EXPECT_EQ(run.accepted, plain.accepted);
        // To the bit: a query that is not a number keeps its NaN.
        const auto bits = [](const Vec3& v) {
            return std::vector<uint32_t>{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y),
                                         std::bit_cast<uint32_t>(v.z)};
        };
        EXPECT_EQ(bits(run.end), bits(plain.end));
        EXPECT_EQ(bits(run.contact), bits(plain.contact));
        EXPECT_EQ(bits(run.normal), bits(plain.normal));
    }

    WorldObjectContext* m_Town = nullptr;
    std::vector<WorldObject*> m_Blocks;
};

// Each query inside the run's box meets the same objects in the same order as without the run,
// a tie kept as the list order keeps it; a query reaching past the box, another list or a query
// that is not a number walks as always.
TEST_F(QueryRunTest, EachQueryMeetsWhatTheWholeListsOfferInTheirOrder) {
    Build();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vec3 from, to;
        int spared;  // index into the blocks, or -1
        int kind;
    } cases[] = {
        {"through the square and the tie", {11, 0, 0}, {47, 0, 0}, -1, 3},
        {"the tie from the far side", {47, 0, 0}, {39, 0, 0}, -1, 3},
        {"the tie with one spared", {39, 0, 0}, {47, 0, 0}, 1, 3},
        {"down onto the terrain", {20, 5, 0}, {20, -2.5f, 0}, -1, 3},
        {"along the run's face", {0, -5, 0}, {60, -5, 0}, -1, 3},
        {"past the run's box", {30, 0, 0}, {110, 0, 0}, -1, 3},
        {"from the root into the town", {-10, 0, 0}, {13, 0, 0}, -1, 3},
        {"the entity lists", {11, 0, 0}, {47, 0, 0}, -1, 8},
        {"not a number", {nan, 0, 0}, {47, 0, 0}, -1, 3},
        {"missing everything", {20, 10, 10}, {22, 11, 10}, -1, 3},
    };
    std::vector<Answer> plain;
    for (const Case& c : cases)
        plain.push_back(
            Ask(c.from, c.to, c.spared < 0 ? nullptr : m_Blocks[size_t(c.spared)], c.kind));
    EXPECT_EQ(plain[0].offered.size(), 5u)
        << "the square's two, then the town's far block and the tie";
    EXPECT_EQ(plain[0].accepted, m_Blocks[3]);
    const WorldObjectContext::QueryRun run(Box({0, -5, -5}, {60, 5, 5}));
    // Twice over: the second time every list is served from what the first gathered.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].what);
            SCOPED_TRACE(pass);
            const Case& c = cases[i];
            ExpectSame(
                Ask(c.from, c.to, c.spared < 0 ? nullptr : m_Blocks[size_t(c.spared)], c.kind),
                plain[i]);
        }
    // A second run opened while one lives changes nothing.
    const WorldObjectContext::QueryRun inner(Box({40, -1, -1}, {41, 1, 1}));
    ExpectSame(Ask(cases[0].from, cases[0].to), plain[0]);
}

// A death or a filing between two queries of a run, and one made by a visit in the middle of a
// walk: every later object is met as a walk of the whole lists meets it.
TEST_F(QueryRunTest, WhatDiesOrIsFiledDuringARunIsMetAsWithoutIt) {
    // Deletes the victim and files a newcomer when it is offered the trigger.
    struct Meddler : ColliderGenerateList {
        WorldObject* trigger = nullptr;
        WorldObject* victim = nullptr;
        WorldObject* newcomer = nullptr;
        void Visit(WorldObject* object) override {
            ColliderGenerateList::Visit(object);
            if (object != trigger || !victim) return;
            delete victim;
            victim = nullptr;
            newcomer = new Block(Box({43, -1, -1}, {44, 1, 1}));
            newcomer->UpdateContext();
        }
    };
    const Vec3 from{11, 0, 0}, to{47, 0, 0};
    // The scene played the same way without a run, then within one; what each offered, as the
    // index of each object in the scene's order of making (the newcomer last).
    std::vector<int> offered[2];
    std::vector<int> after[2];
    for (int withRun = 0; withRun < 2; ++withRun) {
        SCOPED_TRACE(withRun);
        Build();
        std::optional<WorldObjectContext::QueryRun> run;
        if (withRun) run.emplace(Box({0, -5, -5}, {60, 5, 5}));
        Ask(from, to);  // the lists gathered before anything changes
        Meddler meddler;
        meddler.trigger = m_Blocks[3];  // the square's block: offered first
        meddler.victim = m_Blocks[1];   // the first of the tie, later in the town's list
        meddler.m_Query.Set(from, to, 0, 1, 1, 1);
        m_Root->Query(meddler, nullptr, 3);
        std::vector<WorldObject*> made = m_Blocks;
        made[1] = nullptr;
        made.push_back(meddler.newcomer);
        const auto index = [&](const std::vector<WorldObject*>& objects) {
            std::vector<int> out;
            for (WorldObject* object : objects)
                out.push_back(int(std::find(made.begin(), made.end(), object) - made.begin()));
            return out;
        };
        offered[withRun] = index(meddler.m_Objects);
        EXPECT_EQ(std::count(offered[withRun].begin(), offered[withRun].end(), 1), 0)
            << "the dead one";
        EXPECT_EQ(offered[withRun].back(), int(made.size()) - 1) << "the newcomer, filed last";
        // Then a death between queries: the tie's second block.
        delete m_Blocks[2];
        made[2] = nullptr;
        after[withRun] = index(Ask(from, to).offered);
        m_Blocks = {m_Blocks[0], m_Blocks[3], m_Blocks[4], m_Blocks[5],
                    m_Blocks[6], m_Blocks[7], m_Blocks[8], meddler.newcomer};
        Clear();
    }
    EXPECT_EQ(offered[1], offered[0]);
    EXPECT_EQ(after[1], after[0]);
    EXPECT_EQ(after[0].size(), 4u);
}

// An object moved within its zone during a run, by a visit in the middle of a walk or between
// two queries, stays in its list: it is met where it now stands, as a walk of the whole lists
// meets it.
TEST_F(QueryRunTest, WhatMovesDuringARunIsMetWhereItNowStands) {
    // Moves the mover to `to` when it is offered the trigger.
    struct Mover : ColliderGenerateList {
        WorldObject* trigger = nullptr;
        Block* mover = nullptr;
        AABoundingBox to;
        void Visit(WorldObject* object) override {
            ColliderGenerateList::Visit(object);
            if (object == trigger) mover->MoveTo(to);
        }
    };
    const Vec3 from{11, 0, 0}, to{47, 0, 0};
    // What each query offered and kept, as indices into the scene's order of making.
    std::vector<long> offered[2][2];
    long accepted[2] = {};
    for (int withRun = 0; withRun < 2; ++withRun) {
        SCOPED_TRACE(withRun);
        Build();
        const auto index = [&](WorldObject* object) {
            return long(std::find(m_Blocks.begin(), m_Blocks.end(), object) - m_Blocks.begin());
        };
        std::optional<WorldObjectContext::QueryRun> run;
        if (withRun) run.emplace(Box({0, -15, -15}, {60, 15, 15}));
        Ask(from, to);  // the lists gathered before anything moves
        auto* far = static_cast<Block*>(m_Blocks[0]);  // the town's, past the tie
        Mover mover;
        mover.trigger = m_Blocks[3];  // the square's block: offered first
        mover.mover = far;
        mover.to = Box({45, -1, 8}, {46, 1, 9});  // out of the ray's way, still in the town
        mover.m_Query.Set(from, to, 0, 1, 1, 1);
        m_Root->Query(mover, nullptr, 3);
        for (WorldObject* object : mover.m_Objects) offered[withRun][0].push_back(index(object));
        // Then back across the ray, in front of the tie, between two queries.
        far->MoveTo(Box({38, -1, -1}, {39, 1, 1}));
        const Answer answer = Ask(from, to);
        for (WorldObject* object : answer.offered) offered[withRun][1].push_back(index(object));
        accepted[withRun] = index(answer.accepted);
        EXPECT_EQ(std::count(offered[withRun][0].begin(), offered[withRun][0].end(), 0L), 0) << "moved away";
        EXPECT_EQ(std::count(offered[withRun][1].begin(), offered[withRun][1].end(), 0L), 1) << "moved back";
        // And away again between two queries, where the run last gathered it on the ray.
        far->MoveTo(Box({45, -1, 8}, {46, 1, 9}));
        const std::vector<WorldObject*> last = Ask(from, to).offered;
        EXPECT_EQ(std::count(last.begin(), last.end(), far), 0) << "moved away again";
        Clear();
    }
    EXPECT_EQ(offered[1][0], offered[0][0]);
    EXPECT_EQ(offered[1][1], offered[0][1]);
    EXPECT_EQ(accepted[1], accepted[0]);
}

}  // namespace
