// Placement of world objects in the context tree, the context tree's walks, and the
// collision records and shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <random>

#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include <cmath>
#include "platform/math/Math.h"
#include "render/scene/RenderManager.h"
#include "world/PlayerTransformList.h"
#include "world/WorldObjectPortal.h"
#include "world_support.h"

namespace {

using namespace world_test;

class Placement : public WorldTest {};

TEST_F(Placement, ObjectsGoToTheDeepestContainingContextFirstChildWinning) {
    WorldObjectContext* a = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "A");
    WorldObjectContext* b = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "B");
    WorldObjectContext* a1 = MakeContext(a, Box({0, 0, 0}, {5, 5, 5}), "A1");
    struct Row {
        AABoundingBox box;
        WorldObjectContext* expected;
    };
    const Row rows[] = {
        {Box({1, 1, 1}, {2, 2, 2}), a1},
        {Box({0, 0, 0}, {5, 5, 5}), a1},    // touching faces from inside: contained
        {Box({4, 4, 4}, {6, 6, 6}), a},     // both siblings contain it: the first wins
        {Box({-5, 0, 0}, {1, 1, 1}), m_Root},
    };
    Block* block = Place(Box({1, 1, 1}, {2, 2, 2}));
    for (const Row& row : rows) {
        block->MoveTo(row.box);
        EXPECT_EQ(block->GetContext(), row.expected);
    }
    // Outside the root: in no context, and queries never reach it.
    Block* lost = Place(Box({2000, 0, 0}, {2001, 1, 1}));
    EXPECT_EQ(lost->GetContext(), nullptr);
    EXPECT_EQ(b->GetObjects().size(), 0u);
    // The object form of the search never answers the context itself.
    EXPECT_EQ(m_Root->FindContaining(a1, true), a);
    EXPECT_EQ(a1->FindContaining(a1, true), a);
}

TEST_F(Placement, ALockedContextWinsWhereverTheObjectGoes) {
    WorldObjectContext* a = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "A");
    Block* block = new Block(Box({500, 0, 0}, {501, 1, 1}));
    block->SetLockedContext(a);
    block->UpdateContext();
    EXPECT_EQ(block->GetContext(), a);
    block->MoveTo(Box({-500, 0, 0}, {-499, 1, 1}));
    EXPECT_EQ(block->GetContext(), a);
    block->AddToContext(m_Root);
    EXPECT_EQ(block->GetContext(), a);
}

TEST_F(Placement, LeavingAClosedContextKeepsItWhileTheBoxStillOverlaps) {
    WorldObjectContext* room = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "Room");
    room->SetInheritLights(false);
    Block* block = Place(Box({8, 1, 1}, {9, 2, 2}));
    ASSERT_EQ(block->GetContext(), room);
    block->MoveTo(Box({9.5f, 1, 1}, {10.5f, 2, 2}));  // still overlapping the room
    EXPECT_EQ(block->GetContext(), room);
    block->MoveTo(Box({10, 1, 1}, {11, 2, 2}));  // only the faces touch
    EXPECT_EQ(block->GetContext(), m_Root);
}

TEST_F(Placement, AGroupSendsTheObjectToItsBestRecentlyDrawnMember) {
    WorldObjectContext* hall = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "Hall");
    WorldObjectContext* cellar = MakeContext(m_Root, Box({10, 0, 0}, {20, 10, 10}), "Cellar");
    for (WorldObjectContext* c : {hall, cellar}) c->SetInheritLights(false);
    auto* group = new WorldObjectContextGroup;
    group->Add(hall);
    group->Add(cellar);
    EXPECT_EQ(group->GetWorldBox().GetMax().x, 20.0f);
    Block* block = Place(Box({12, 1, 1}, {13, 2, 2}));
    ASSERT_EQ(block->GetContext(), cellar);
    // Astride the cellar and the open root, overlapping the hall a little: the group prefers
    // a drawn member.
    RenderManager& renderer = RenderManager::Instance();
    for (int i = 0; i < 100; ++i) renderer.RenderFrame();
    // Drawn in this frame, as the frame driver stamps the scenes it hands to the pipeline.
    cellar->GetRenderScene().SetFrameNumber(renderer.GetFrameNumber());
    hall->GetRenderScene().SetFrameNumber(renderer.GetFrameNumber());
    EXPECT_EQ(group->FindBestContext(Box({9, 1, 1}, {21, 2, 2})), cellar);
    for (int i = 0; i < 60; ++i) renderer.RenderFrame();
    EXPECT_EQ(group->FindBestContext(Box({9, 1, 1}, {21, 2, 2})), nullptr);  // stale scenes
}

TEST_F(Placement, TerrainGoesToTheFrontOfTheCollisionList) {
    Block* first = Place(Box({1, 1, 1}, {2, 2, 2}));
    Block* shapeless = Place(Box({1, 1, 1}, {2, 2, 2}), false);
    auto* terrain = new Block(Box({-10, -1, -10}, {10, 0, 10}), true, true);
    terrain->UpdateContext();
    const auto& list = m_Root->GetCollisionList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front(), terrain);
    EXPECT_EQ(list.back(), first);
    EXPECT_EQ(shapeless->GetContext(), m_Root);
    // Changing shapes in a context keeps the context and updates the list.
    shapeless->GetCollisionInfo().SetCollidable(1, COLLIDABLE_BOUNDINGBOX, 1.0f);
    EXPECT_EQ(shapeless->GetContext(), m_Root);
    EXPECT_EQ(list.back(), shapeless);
    EXPECT_EQ(Vec3(first->GetPosition()), (Vec3{0, 0, 0}));  // a plain object at the origin
}

TEST_F(Placement, ContextSplitsAlongTheLongerHorizontalAxisAndNamesItsCells) {
    WorldObjectContext* zone = MakeContext(m_Root, Box({0, -100, 0}, {40, 100, 10}), "Zone");
    zone->SetMaxTreeDepth(1);
    zone->Split(0, 5);
    ASSERT_EQ(zone->GetSplitChildren().size(), 2u);
    WorldObjectContext* c1 = zone->GetSplitChildren().front();
    WorldObjectContext* c2 = zone->GetSplitChildren().back();
    EXPECT_EQ(c1->GetName(), "Zone_sc1_1");
    EXPECT_EQ(c2->GetName(), "Zone_sc2_1");
    EXPECT_EQ(c1->GetWorldBox().GetMax().x, 20.0f);
    EXPECT_EQ(c2->GetWorldBox().GetMin().x, 20.0f);
    EXPECT_TRUE(c1->IsSplitCell());
    // Never split: bit 0 of the flags, or splitting not allowed.
    for (int way = 0; way < 2; ++way) {
        WorldObjectContext* z = MakeContext(m_Root, Box({100, 0, 0}, {140, 1, 10}), "Z" + std::to_string(way));
        if (way == 0) z->SetFlags(1); else z->SetAllowSplitting(false);
        z->Split(0, 5);
        EXPECT_TRUE(z->GetChildren().empty());
    }
}

TEST_F(Placement, DestroyingAContextMovesItsObjectsOutAndDropsPortals) {
    WorldObjectContext* a = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "A");
    WorldObjectContext* b = MakeContext(m_Root, Box({20, 0, 0}, {30, 10, 10}), "B");
    WorldObjectPortal* into = b->AddPortal(a, Box({10, 0, 0}, {20, 10, 10}));
    a->AddPortal(b, Box({10, 0, 0}, {20, 10, 10}));
    Block* block = Place(Box({1, 1, 1}, {2, 2, 2}));
    ASSERT_EQ(block->GetContext(), a);
    delete a;
    EXPECT_EQ(block->GetContext(), m_Root);
    // The portal into it leads nowhere now; the one out of it went with it.
    ASSERT_EQ(b->GetPortals().size(), 1u);
    EXPECT_EQ(into->GetDestination(), nullptr);
    EXPECT_FALSE(into->IsPassable());
    EXPECT_EQ(WorldObjectPortal::GetAll().size(), 1u);
    EXPECT_EQ(m_Root->GetChildren().size(), 1u);
}

// Placement looks into children by an index of their boxes and picks up a descent where the
// last one with the same box ended. Whatever the tree goes through (zones joining, moving,
// dying, boxes equal to each other, touching, inverted or not numbers), every answer must be
// the one a plain walk of the child lists in order gives.
WorldObjectContext* FindByWalkingTheLists(WorldObjectContext* start, const AABoundingBox& box,
                                          const WorldObject* object) {
    WorldObjectContext* context = start;
    while (context && (context == object || !context->GetWorldBox().Contains(box)))
        context = context->GetParent();
    if (!context) return nullptr;
    for (;;) {
        WorldObjectContext* deeper = nullptr;
        for (WorldObjectContext* child : context->GetChildren())
            if (child != object && child->GetWorldBox().Contains(box)) {
                deeper = child;
                break;
            }
        if (!deeper) return context;
        context = deeper;
    }
}

TEST_F(Placement, PlacementAgreesWithAWalkOfTheChildListsThroughEveryChange) {
    std::mt19937 rng(5);
    // Corners on a coarse grid, so that boxes are often equal, nested or touching.
    std::uniform_int_distribution<int> corner(0, 6), size(0, 4), pick(0, 1 << 20), op(0, 9);
    auto freshBox = [&] {
        if (pick(rng) % 40 == 0) return Box({NAN, 0, 0}, {1, 1, 1});
        if (pick(rng) % 40 == 0) return Box({3, 3, 3}, {1, 1, 1});  // inverted
        const Vec3 at{float(corner(rng)), float(corner(rng) / 3), float(corner(rng))};
        return Box(at, {at.x + float(size(rng)), at.y + float(size(rng) / 2 + 1),
                        at.z + float(size(rng))});
    };
    // Half the boxes come from a few kept ones, so that a descent with the box of an earlier
    // one often follows a change of the tree.
    std::vector<AABoundingBox> kept;
    for (int i = 0; i < 6; ++i) kept.push_back(freshBox());
    auto randomBox = [&] { return pick(rng) % 2 ? kept[pick(rng) % kept.size()] : freshBox(); };
    std::vector<WorldObjectContext*> zones;
    int made = 0, checked = 0;
    // The last question asked, and where its answer lies.
    WorldObjectContext* lastStart = m_Root;
    AABoundingBox lastBox = freshBox();
    WorldObjectContext* lastAnswer = nullptr;
    auto ask = [&](WorldObjectContext* start, const AABoundingBox& box) {
        lastAnswer = start->FindContaining(box, true);
        ASSERT_EQ(lastAnswer, FindByWalkingTheLists(start, box, nullptr));
        lastStart = start;
        lastBox = box;
        ++checked;
    };
    auto check = [&](const AABoundingBox& box) {
        ask(zones.empty() || pick(rng) % 2 ? m_Root : zones[pick(rng) % zones.size()], box);
    };
    // A zone to change: often one on the path of the last answer.
    auto someZone = [&] {
        if (lastAnswer && lastAnswer != m_Root && pick(rng) % 2) {
            WorldObjectContext* zone = lastAnswer;
            for (int up = pick(rng) % 3; up > 0 && zone->GetParent() &&
                                         zone->GetParent() != m_Root;
                 --up)
                zone = zone->GetParent();
            if (zone->GetParent()) return zone;
        }
        return zones[pick(rng) % zones.size()];
    };
    for (int step = 0; step < 3000; ++step) {
        const int what = op(rng);
        if (what <= 4 || zones.size() < 5) {
            // A zone joins where its box places it, as a loaded zone does.
            auto* zone = new WorldObjectContext;
            zone->SetName("Z" + std::to_string(made++));
            zone->GetWorldBox() = randomBox();
            WorldObjectContext* expected = FindByWalkingTheLists(m_Root, zone->GetWorldBox(), zone);
            zone->UpdateContext();
            ASSERT_EQ(zone->GetParent(), expected) << step;
            zones.push_back(zone);
        } else if (what <= 6) {
            // A zone moves and is filed again, with what it held.
            WorldObjectContext* zone = someZone();
            zone->GetWorldBox() = randomBox();
            zone->UpdateContext();
            zone->ReplaceObjects();
        } else if (what == 7 && pick(rng) % 2) {
            // A zone taken into another by hand, whatever its box.
            zones[pick(rng) % zones.size()]->AddChild(someZone());
        } else if (what == 7) {
            WorldObjectContext* zone = someZone();
            std::erase(zones, zone);
            if (lastStart == zone) lastStart = m_Root;
            if (lastAnswer == zone) lastAnswer = nullptr;
            delete zone;
        } else {
            // The same box twice running, as loading a level of equal zones asks.
            const AABoundingBox box = randomBox();
            check(box);
            check(box);
        }
        // The last question again, after the change.
        if (pick(rng) % 2) ask(lastStart, lastBox);
        if (step % 10 == 0) check(randomBox());
        // The object form never answers the zone itself.
        if (!zones.empty()) {
            WorldObjectContext* zone = zones[pick(rng) % zones.size()];
            ASSERT_EQ(m_Root->FindContaining(zone, true),
                      FindByWalkingTheLists(m_Root, zone->GetWorldBox(), zone));
        }
    }
    EXPECT_GT(checked, 500);
}

// A moving object remembers the box of the childless zone it is in and stays there without
// asking the tree while its box stays inside, until the tree changes. Each row changes the
// object's box or the tree and names where the object must be after its next move.
TEST_F(Placement, AnObjectStaysInItsChildlessZoneOnlyWhileThatZoneStillHoldsIt) {
    WorldObjectContext* a = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "A");
    WorldObjectContext* a1 = MakeContext(a, Box({0, 0, 0}, {5, 5, 5}), "A1");
    WorldObjectContext* a2 = MakeContext(a, Box({5, 0, 0}, {10, 5, 5}), "A2");
    // In no tree until it is taken into the first zone by hand.
    WorldObjectContext* inner = MakeContext(nullptr, Box({3, 0, 0}, {5, 3, 3}), "Inner");
    Block* block = Place(Box({1, 1, 1}, {2, 2, 2}));
    ASSERT_EQ(block->GetContext(), a1);
    const float past = std::nextafter(5.0f, 6.0f);
    struct Row {
        const char* what;
        std::function<AABoundingBox()> change;  // the change, then the box the object moves to
        std::function<WorldObjectContext*()> expected;
    };
    const Row rows[] = {
        {"faces touching from inside", [] { return Box({3, 1, 1}, {5, 2, 2}); }, [&] { return a1; }},
        {"one step of a float across the face", [&] { return Box({3, 1, 1}, {past, 2, 2}); },
         [&] { return a; }},
        {"back inside", [] { return Box({4, 1, 1}, {5, 2, 2}); }, [&] { return a1; }},
        {"across into the sibling", [] { return Box({5, 1, 1}, {6, 2, 2}); }, [&] { return a2; }},
        {"back again", [] { return Box({4, 1, 1}, {5, 2, 2}); }, [&] { return a1; }},
        {"a zone is taken into the zone where the box already lies",
         [&] {
             a1->AddChild(inner);
             return Box({4, 1, 1}, {5, 2, 2});
         },
         [&] { return inner; }},
        {"that zone dies",
         [&] {
             delete inner;
             return Box({4, 1, 1}, {5, 2, 2});
         },
         [&] { return a1; }},
        {"the zone shrinks away from the box it holds",
         [&] {
             a1->GetWorldBox() = Box({0, 0, 0}, {4.5f, 5, 5});
             a1->UpdateContext();
             return Box({4, 1, 1}, {5, 2, 2});
         },
         [&] { return a; }},
        {"the zone grows round it again",
         [&] {
             a1->GetWorldBox() = Box({0, 0, 0}, {5, 5, 5});
             a1->UpdateContext();
             return Box({4, 1, 1}, {5, 2, 2});
         },
         [&] { return a1; }},
        {"a box that is not a number", [] { return Box({NAN, 1, 1}, {5, 2, 2}); }, [&] { return m_Root; }},
        {"inside once more", [] { return Box({1, 1, 1}, {2, 2, 2}); }, [&] { return a1; }},
        {"pinned elsewhere",
         [&] {
             block->SetLockedContext(a2);
             return Box({1, 1, 1}, {2, 2, 2});
         },
         [&] { return a2; }},
        {"unpinned, the box in the first zone",
         [&] {
             block->SetLockedContext(nullptr);
             return Box({1, 1, 1}, {2, 2, 2});
         },
         [&] { return a1; }},
    };
    for (const Row& row : rows) {
        block->MoveTo(row.change());
        EXPECT_EQ(block->GetContext(), row.expected()) << row.what;
    }
}

// Objects moving in small steps over a tree that changes under them, their boxes often
// touching or crossing the faces of the zones they are in: after every move each is where a
// plain walk from its zone (up while the zone does not hold it, then down the child lists)
// puts it.
TEST_F(Placement, MovingObjectsAgreeWithAWalkOfTheChildListsThroughEveryChange) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> cell(0, 7), step(-2, 2), pick(0, 1 << 20);
    auto zoneBox = [&] {
        const Vec3 at{float(cell(rng)), 0.0f, float(cell(rng))};
        return Box(at, at + Vec3{float(1 + cell(rng) / 2), 4, float(1 + cell(rng) / 2)});
    };
    std::vector<WorldObjectContext*> zones;
    for (int i = 0; i < 12; ++i) {
        auto* zone = new WorldObjectContext;
        zone->SetName("Z" + std::to_string(i));
        zone->GetWorldBox() = zoneBox();
        zone->UpdateContext();
        zones.push_back(zone);
    }
    std::vector<Block*> blocks;
    std::vector<Vec3> corners;
    for (int i = 0; i < 16; ++i) {
        corners.push_back({float(cell(rng)), 1.0f, float(cell(rng))});
        blocks.push_back(Place(Box(corners.back(), corners.back() + Vec3{0.5f, 1, 0.5f})));
    }
    int made = 12;
    for (int round = 0; round < 4000; ++round) {
        const int what = pick(rng) % 20;
        if (what == 0) {
            // A zone joins where its box places it, maybe inside one that holds objects.
            auto* zone = new WorldObjectContext;
            zone->SetName("Z" + std::to_string(made++));
            zone->GetWorldBox() = zoneBox();
            zone->UpdateContext();
            zones.push_back(zone);
        } else if (what == 1) {
            // A zone's box changes and it is filed again; what it holds stays until it moves.
            WorldObjectContext* zone = zones[pick(rng) % zones.size()];
            zone->GetWorldBox() = zoneBox();
            zone->UpdateContext();
        } else if (what == 2) {
            // A zone taken into another by hand, whatever its box.
            zones[pick(rng) % zones.size()]->AddChild(zones[pick(rng) % zones.size()]);
        } else if (what == 3 && zones.size() > 4) {
            const size_t at = pick(rng) % zones.size();
            delete zones[at];
            zones.erase(zones.begin() + long(at));
        }
        // A block moves by half steps, so that its faces often meet those of the zones.
        const size_t i = pick(rng) % blocks.size();
        corners[i] += Vec3{float(step(rng)) * 0.25f, 0.0f, float(step(rng)) * 0.25f};
        corners[i].x = std::clamp(corners[i].x, -1.0f, 11.0f);
        corners[i].z = std::clamp(corners[i].z, -1.0f, 11.0f);
        const AABoundingBox box = Box(corners[i], corners[i] + Vec3{0.5f, 1, 0.5f});
        WorldObjectContext* from = blocks[i]->GetContext();
        WorldObjectContext* expected = FindByWalkingTheLists(from ? from : m_Root, box, nullptr);
        blocks[i]->MoveTo(box);
        ASSERT_EQ(blocks[i]->GetContext(), expected ? expected : m_Root) << round;
    }
}

TEST_F(Placement, FaceNeighbours) {
    WorldObjectContext* mid = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "Mid");
    WorldObjectContext* east = MakeContext(m_Root, Box({10, 0, 0}, {20, 10, 10}), "East");
    WorldObjectContext* up = MakeContext(m_Root, Box({0, 10, 0}, {10, 20, 10}), "Up");
    std::vector<WorldObjectContext*> out;
    mid->FindFaceNeighbours(out, 1, true);
    EXPECT_EQ(out, std::vector<WorldObjectContext*>{east});
    mid->FindFaceNeighbours(out, 3, false);
    EXPECT_EQ(out, std::vector<WorldObjectContext*>{up});
    mid->FindFaceNeighbours(out, 0, true);
    EXPECT_TRUE(out.empty());
}

// ---- The collision walk ---------------------------------------------------------------------

class Walk : public WorldTest {};

TEST_F(Walk, TouchesOnlyOverlappingSubtreesAndTheirAncestors) {
    WorldObjectContext* left = MakeContext(m_Root, Box({-100, -10, -10}, {0, 10, 10}), "L");
    WorldObjectContext* right = MakeContext(m_Root, Box({0, -10, -10}, {100, 10, 10}), "R");
    WorldObjectContext* inner = MakeContext(right, Box({50, -10, -10}, {60, 10, 10}), "RI");
    Block* a = Place(Box({-50, -1, -1}, {-49, 1, 1}));
    Block* b = Place(Box({20, -1, -1}, {21, 1, 1}));
    Block* c = Place(Box({55, -1, -1}, {56, 1, 1}));
    Block* big = Place(Box({-1, -1, -1}, {1, 1, 1}));  // straddles: in the root
    ASSERT_EQ(a->GetContext(), left);
    ASSERT_EQ(c->GetContext(), inner);
    ASSERT_EQ(big->GetContext(), m_Root);
    ColliderGenerateList list;
    list.m_Query.Set({10, 0, 0}, {57, 0, 0}, 0.5f, 1, 1, 1);
    m_Root->Query(list, nullptr, WorldObjectContext::kCollisionLists);
    // The subtree below the smallest containing context first, then that context upwards.
    EXPECT_EQ(list.m_Objects, (std::vector<WorldObject*>{c, b}));
    // The ignored object is never offered; an unbounded query tests nothing.
    m_Root->Query(list, b, WorldObjectContext::kCollisionLists);
    EXPECT_EQ(list.m_Objects, (std::vector<WorldObject*>{c}));
    list.m_Query.m_SweptBox.SetInfinite();
    m_Root->Query(list, nullptr, WorldObjectContext::kCollisionLists);
    EXPECT_TRUE(list.m_Objects.empty());
    // A kind with none of the bits 0 to 3 tests nothing.
    list.m_Query.Set({-60, 0, 0}, {60, 0, 0}, 2, 1, 1, 1);
    m_Root->Query(list, nullptr, 16);
    EXPECT_TRUE(list.m_Objects.empty());
}

// Deletes what it visits, and runs a nested walk over the same contexts first.
class Killer : public Collider {
public:
    explicit Killer(WorldObjectContext* root) : m_Root(root) {}
    void Visit(WorldObject* object) override {
        ++m_Visits;
        if (m_Nested) {
            ColliderGenerateList inner;
            inner.m_Query = m_Query;
            m_Root->Query(inner, nullptr, WorldObjectContext::kCollisionLists);
            m_Inner.push_back(inner.m_Objects.size());
        }
        delete object;
    }
    WorldObjectContext* m_Root;
    bool m_Nested = false;
    int m_Visits = 0;
    std::vector<size_t> m_Inner;
};

TEST_F(Walk, ObjectsDeletedDuringAWalkLeaveEntriesTheOutermostWalkErases) {
    for (int i = 0; i < 3; ++i) Place(Box({float(i), 0, 0}, {i + 0.5f, 1, 1}));
    Killer killer(m_Root);
    killer.m_Nested = true;
    killer.m_Query.Set({-1, 0.5f, 0.5f}, {5, 0.5f, 0.5f}, 0.1f, 1, 1, 1);
    m_Root->Query(killer, nullptr, WorldObjectContext::kCollisionLists);
    EXPECT_EQ(killer.m_Visits, 3);
    // Each nested walk skipped the emptied entries of the ones already deleted.
    EXPECT_EQ(killer.m_Inner, (std::vector<size_t>{3, 2, 1}));
    // The entries emptied behind the walk are erased by the next outermost walk.
    EXPECT_EQ(m_Root->GetCollisionList().size(), 3u);
    ColliderGenerateList list;
    list.m_Query = killer.m_Query;
    m_Root->Query(list, nullptr, WorldObjectContext::kCollisionLists);
    EXPECT_TRUE(list.m_Objects.empty());
    EXPECT_TRUE(m_Root->GetCollisionList().empty());
    EXPECT_EQ(m_Root->GetWalkDepth(), 0);
}

// Deletes a zone when it visits a given object.
class ZoneBreaker : public ColliderGenerateList {
public:
    void Visit(WorldObject* object) override {
        ColliderGenerateList::Visit(object);
        if (object == m_Trigger && m_Zone) {
            delete m_Zone;
            m_Zone = nullptr;
        }
    }
    WorldObject* m_Trigger = nullptr;
    WorldObjectContext* m_Zone = nullptr;
};

TEST_F(Walk, AZoneDeletedByAVisitIsNotWalkedAndItsObjectsAreMetInItsParent) {
    WorldObjectContext* hall = MakeContext(m_Root, Box({-100, -10, -10}, {100, 10, 10}), "Hall");
    WorldObjectContext* west = MakeContext(hall, Box({-100, -10, -10}, {0, 10, 10}), "West");
    WorldObjectContext* east = MakeContext(hall, Box({0, -10, -10}, {100, 10, 10}), "East");
    Block* a = Place(Box({-20, -1, -1}, {-19, 1, 1}));
    Block* b = Place(Box({20, -1, -1}, {21, 1, 1}));
    ASSERT_EQ(a->GetContext(), west);
    ASSERT_EQ(b->GetContext(), east);
    ZoneBreaker breaker;
    breaker.m_Trigger = a;
    breaker.m_Zone = east;
    breaker.m_Query.Set({-30, 0, 0}, {30, 0, 0}, 0.5f, 1, 1, 1);
    m_Root->Query(breaker, nullptr, WorldObjectContext::kCollisionLists);
    // The east zone died under the walk: its object moved up to the hall and is met there.
    EXPECT_EQ(b->GetContext(), hall);
    EXPECT_EQ(breaker.m_Objects, (std::vector<WorldObject*>{a, b}));
}

// ---- Collision records ----------------------------------------------------------------------

TEST(CollisionInfoTest, SelectsTheShapeByDistanceAndBias) {
    Block block(Box({0, 0, 0}, {1, 1, 1}), false);
    CollisionInfo& info = block.GetCollisionInfo();
    EXPECT_EQ(info.GetFlags(), 94u);
    EXPECT_EQ(info.GetFarDistance(0), 20.0f);
    EXPECT_EQ(info.GetFarDistance(3), FLT_MAX);
    for (int level = 0; level < 4; ++level)
        info.SetCollidable(level, COLLIDABLE_BOUNDINGBOX, 1.0f);
    struct Row {
        float distance;
        int bias;
        int level;
    };
    const Row rows[] = {
        {0, 0, 0},     {19.9f, 0, 0}, {20, 0, 1},  // the far distance itself is beyond
        {80, 0, 2},    {320, 0, 3},   {1e30f, 0, 3},
        {320, 2, 1},   {320, 10, 0},  {0, -2, 2},  {0, -10, 3},
        {0, INT32_MIN, 3}, {1e30f, INT32_MAX, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.distance);
        EXPECT_EQ(info.SelectCollidable(row.distance, row.bias), info.GetCollidable(row.level));
    }
    // An empty slot gives no shape even when another level has one.
    info.SetCollidable(2, 99, 1.0f);
    EXPECT_EQ(info.SelectCollidable(80, 0), nullptr);
}

class Shapes : public WorldTest {};

TEST_F(Shapes, MaskBitsAndNoPlayerDistance) {
    Block* block = Place(Box({4, -1, -1}, {5, 1, 1}));
    struct Row {
        uint32_t objectFlags, mask;
        bool hit;
    };
    const Row rows[] = {{94, 511, true}, {94, COLTYPE_TERRAIN, false}, {0, 511, false},
                        {COLTYPE_SIGHT, COLTYPE_SIGHT, true}};
    for (const Row& row : rows) {
        block->GetCollisionInfo().SetFlags(row.objectFlags);
        Collider collider;
        collider.m_Query.m_TypeMask = row.mask;
        collider.m_Query.Set({0, 0, 0}, {10, 0, 0}, 0, 1, 1, 1);
        EXPECT_EQ(block->TestCollider(collider), row.hit);
    }
    // A far player picks a far level, which is empty here; without players the distance is 0.
    Matrix44 player = MatrixTranslation(1000, 0, 0);
    auto entry = PlayerTransformList::Instance().AddTransform(&player);
    Collider collider;
    collider.m_Query.Set({0, 0, 0}, {10, 0, 0}, 0, 1, 1, 1);
    EXPECT_FALSE(block->TestCollider(collider));
    PlayerTransformList::Instance().RemoveEntry(entry);
    EXPECT_TRUE(block->TestCollider(collider));
}

class Boned : public Block {
public:
    using Block::Block;
    const AnimatedBoneBoxes* GetAnimatedBoneBoxes() const override { return &m_Bones; }
    AnimatedBoneBoxes m_Bones;
};

TEST_F(Shapes, BoneBoxesSkipBoxZeroWhenSeveralAndKeepTheNearerBone) {
    auto* model = new Boned(Box({0, -5, -5}, {20, 5, 5}), false);
    model->GetCollisionInfo().SetCollidable(0, COLLIDABLE_BONEBOXES, 1.0f);
    model->UpdateContext();
    // Bone 0 sits nearest the ray start, bones 1 and 2 further on, listed far first.
    const AABoundingBox unit = Box({-1, -1, -1}, {1, 1, 1});
    const float at[3] = {2, 15, 8};
    for (float x : at) {
        model->m_Bones.boxes.push_back(unit);
        model->m_Bones.matrices.push_back(MatrixTranslation(x, 0, 0));
    }
    Collider collider;
    collider.m_Query.Set({-10, 0, 0}, {30, 0, 0}, 0, 1, 1, 1);
    EXPECT_EQ(WorldQueryManager::Instance().Collide(collider, nullptr), model);
    EXPECT_EQ(model->GetCollisionInfo().GetHitPart(), 2);
    EXPECT_NEAR(collider.m_Query.m_Contact.x, 7.0f, 1e-4f);
    // A single bone box is tested.
    model->m_Bones.boxes.resize(1);
    model->m_Bones.matrices.resize(1);
    collider.m_Query.Set({-10, 0, 0}, {30, 0, 0}, 0, 1, 1, 1);
    EXPECT_EQ(WorldQueryManager::Instance().Collide(collider, nullptr), model);
    EXPECT_NEAR(collider.m_Query.m_Contact.x, 1.0f, 1e-4f);
    // Half-scaled boxes, and a degenerate (zero-axis) bone matrix that must not divide by 0.
    auto& shape = dynamic_cast<CollidableAnimatedOABB&>(*model->GetCollisionInfo().GetCollidable(0));
    shape.m_BoxScale = 0.5f;
    collider.m_Query.Set({-10, 0, 0}, {30, 0, 0}, 0, 1, 1, 1);
    WorldQueryManager::Instance().Collide(collider, nullptr);
    EXPECT_NEAR(collider.m_Query.m_Contact.x, 1.5f, 1e-4f);
    model->m_Bones.matrices[0] = MatrixScaling(0, 0, 0);
    collider.m_Query.Set({-10, 0, 0}, {30, 0, 0}, 0, 1, 1, 1);
    WorldQueryManager::Instance().Collide(collider, nullptr);  // no crash, no NaN trap
}

// ---- The player transform list --------------------------------------------------------------

TEST(PlayerTransformListTest, NearestPlayerDistance) {
    PlayerTransformList& list = PlayerTransformList::Instance();
    const AABoundingBox box = Box({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(list.MinDistanceToBox(box), 0.0f);
    Matrix44 far = MatrixTranslation(10, 0, 0), near = MatrixTranslation(0.5f, 4, 0.5f);
    auto a = list.AddTransform(&far);
    EXPECT_FLOAT_EQ(list.MinDistanceToBox(box), 9.0f);
    auto b = list.AddTransform(&near);
    EXPECT_FLOAT_EQ(list.MinDistanceToBox(box), 3.0f);
    list.RemoveEntry(b);
    EXPECT_FLOAT_EQ(list.MinDistanceToBox(box), 9.0f);
    list.RemoveEntry(list.End());  // nothing
    list.RemoveEntry(a);
    EXPECT_EQ(list.MinDistanceToBox(box), 0.0f);
}

}  // namespace

namespace {

using namespace world_test;

TEST(BoxOperations, ContainsIncludesFacesOverlapsIsStrict) {
    const AABoundingBox outer = Box({0, 0, 0}, {10, 10, 10});
    struct Row {
        AABoundingBox other;
        bool contains, overlaps;
    };
    const Row rows[] = {
        {Box({0, 0, 0}, {10, 10, 10}), true, true},
        {Box({2, 2, 2}, {3, 3, 3}), true, true},
        {Box({10, 0, 0}, {12, 10, 10}), false, false},  // touching faces
        {Box({9, 9, 9}, {12, 12, 12}), false, true},
        {Box({-5, -5, -5}, {0, 0, 0}), false, false},   // touching corners
    };
    for (const Row& row : rows) {
        EXPECT_EQ(outer.Contains(row.other), row.contains);
        EXPECT_EQ(outer.Overlaps(row.other), row.overlaps);
    }
    AABoundingBox box;
    box.Reset();
    EXPECT_TRUE(box.IsBounded());  // the inverted empty box counts as bounded
    box.AddPoint({1, 2, 3});
    EXPECT_EQ(box.GetMin(), (Vec3{1, 2, 3}));
    EXPECT_EQ(box.GetMax(), (Vec3{1, 2, 3}));
    box.SetInfinite();
    EXPECT_FALSE(box.IsBounded());
    box.SetCentreSize({1, 1, 1}, {2, 4, 6});
    EXPECT_EQ(box.GetMin(), (Vec3{0, -1, -2}));
    EXPECT_EQ(outer.Intersection(Box({5, 5, 5}, {20, 20, 20})).GetMax(), (Vec3{10, 10, 10}));
    EXPECT_EQ(outer.Intersection(Box({10, 0, 0}, {20, 20, 20})).GetMax(), (Vec3{0, 0, 0}));
}

class Properties : public WorldTest {};

TEST_F(Properties, LockedAndDebugContextAndTerrain) {
    WorldObjectContext* a = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "Alcove");
    Block* crate = Place(Box({50, 0, 0}, {51, 1, 1}));
    Block* other = Place(Box({60, 0, 0}, {61, 1, 1}));
    PQVariableSet* set = crate->GetVariableSet();
    crate->SetOwnVariableText("LockedContext", "Alcove", "");
    crate->ReadVariables();
    EXPECT_EQ(crate->GetLockedContext(), a);
    EXPECT_EQ(crate->GetContext(), m_Root);  // reading does not move it
    crate->UpdateContext();
    EXPECT_EQ(crate->GetContext(), a);
    // A reference to something that is not a context leaves none.
    other->SetName("NotAContext");
    crate->SetOwnVariableText("LockedContext", "NotAContext", "");
    crate->ReadVariables();
    EXPECT_EQ(crate->GetLockedContext(), nullptr);
    // DebugContext shows the context and is no input.
    crate->WriteVariables();
    auto* debug = set->FindAs<PQVariableAbstractRef>("DebugContext");
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->GetTarget(), a);
    EXPECT_EQ(debug->GetLockState(), 2);
    // A terrain model writes no locked context and ignores one when read.
    auto* ground = new Block(Box({-10, -1, -10}, {10, 0, 10}), true, true);
    ground->SetLockedContext(a);
    ground->WriteVariables();
    EXPECT_EQ(ground->GetVariableSet()->FindAs<PQVariableAbstractRef>("LockedContext")->GetTarget(),
              nullptr);
    ground->SetLockedContext(a);
    ground->ReadVariables();
    EXPECT_EQ(ground->GetLockedContext(), nullptr);
}

// A dying context unpins every object pinned to it, also one that lies in no context, and an
// object that dies first leaves the context's list of pins.
TEST_F(Properties, ADyingContextUnpinsWhatIsPinnedToIt) {
    WorldObjectContext* a = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "Bay");
    WorldObjectContext* b = MakeContext(m_Root, Box({20, 0, 0}, {30, 10, 10}), "Loft");
    Block* listed = Place(Box({1, 1, 1}, {2, 2, 2}));
    Block* loose = Place(Box({3, 3, 3}, {4, 4, 4}));
    Block* gone = Place(Box({5, 5, 5}, {6, 6, 6}));
    loose->RemoveFromContext();
    for (Block* block : {listed, loose, gone}) block->SetLockedContext(a);
    b->SetLockedContext(a);
    delete gone;
    delete a;
    EXPECT_EQ(listed->GetLockedContext(), nullptr);
    EXPECT_EQ(loose->GetLockedContext(), nullptr);
    EXPECT_EQ(b->GetLockedContext(), nullptr);
    // Pinning anew after a context went is plain again.
    loose->SetLockedContext(b);
    delete b;
    EXPECT_EQ(loose->GetLockedContext(), nullptr);
}

TEST_F(Properties, QuickSaveKeepsTheContext) {
    WorldObjectContext* a = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "Annex");
    Block* crate = Place(Box({1, 1, 1}, {2, 2, 2}));
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    crate->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    crate->RemoveFromContext();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    crate->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(crate->GetContext(), a);
}

TEST_F(Properties, ContextPropertiesRoundTripAndFileTheContext) {
    auto* zone = new WorldObjectContext;
    zone->SetName("Vault");
    PQVariableSet* set = zone->GetVariableSet();
    EXPECT_TRUE(zone->GetInheritLights());
    EXPECT_EQ(zone->GetMaxTreeDepth(), 6);
    EXPECT_EQ(zone->GetExtrusionDepth(), -5.0f);
    zone->SetOwnVariableText("x", "5", "Max");
    zone->SetOwnVariableText("y", "5", "Max");
    zone->SetOwnVariableText("z", "5", "Max");
    zone->SetOwnVariableText("InheritLights", "0", "");
    zone->SetOwnVariableText("Transition", "1", "");
    zone->SetOwnVariableText("MaxTreeDepth", "3", "ContextSplitting");
    zone->ReadVariables();
    EXPECT_EQ(zone->GetParent(), m_Root);  // filed by reading
    EXPECT_EQ(zone->GetLightBlend(), 1.0f);
    EXPECT_EQ(zone->GetMaxTreeDepth(), 3);
    EXPECT_FLOAT_EQ(zone->GetRadius(), std::sqrt(27.0f));  // centre (2, 2, 2)
    EXPECT_EQ(set->Find("InheritLights")->GetLockState(), 2);  // a transition's is no input
    // Moving the box re-files it; its position is the box centre.
    zone->SetPosition({100, 0, 0});
    EXPECT_EQ(zone->GetPosition(), (Vec3{100, 0, 0}));
    EXPECT_EQ(zone->GetParent(), m_Root);
}

}  // namespace
