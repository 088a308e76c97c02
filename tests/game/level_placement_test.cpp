// Placement of a loaded level's zones, on the level the load benchmark generates: the context
// tree, every context's lists and the context groups come out exactly as they did before
// placement learnt to descend the tree by boxes and to pick up a descent where the last one
// with the same box ended.
#include <map>

#include "bench/BenchmarkData.h"
#include "game/LevelLoader.h"
#include "level_support.h"
#include "tests/support/AnswerDigest.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"

namespace {

using level_test::LevelTest;

class LevelPlacementTest : public LevelTest {
protected:
    // Loads the generated level and gives the digest of where everything went.
    uint64_t LoadAndDigest(int objects, benchdata::LevelShape shape) {
        for (const benchdata::LevelFile& file : benchdata::LevelFiles("Level_Bench", objects, shape))
            WriteLevelScript("Level_Bench", file.name, file.text);
        LevelLoadRequest request;
        request.level = "Level_Bench";
        const LevelLoadResult result = LoadLevelInStages(request);
        EXPECT_TRUE(result.loaded) << result.error;
        if (!result.loaded) return 0;
        EXPECT_EQ(Session().GetLoadingScreenValue(), objects);

        AnswerDigest digest;
        // Groups have no names: they are told by their place in the list of groups.
        std::map<const WorldObject*, size_t> groups;
        for (const WorldObjectContextGroup* group : WorldObjectContextGroup::GetAll())
            groups.emplace(group, groups.size());
        auto name = [&](WorldObject* object) {
            if (!object)
                digest.Text("-");
            else if (object->HasName())
                digest.Text(object->GetName());
            else if (groups.count(object))
                digest.Text("group " + std::to_string(groups[object]));
            else
                digest.Text("?");
        };
        size_t contexts = 0, deepest = 0;
        for (WorldObjectContext* context : WorldObjectContext::GetAllContexts()) {
            ++contexts;
            name(context);
            name(context->GetParent());
            size_t depth = 0;
            for (const WorldObjectContext* c = context; c->GetParent(); c = c->GetParent())
                ++depth;
            deepest = std::max(deepest, depth);
            digest.Number(depth);
            for (WorldObjectContext* child : context->GetChildren()) name(child);
            for (WorldObject* object : context->GetObjects()) name(object);
            for (WorldObject* object : context->GetCollisionList()) name(object);
            digest.Text("|");
        }
        for (const WorldObjectContextGroup* group : WorldObjectContextGroup::GetAll()) {
            name(group->GetContext());
            for (WorldObjectContext* member : group->GetContexts()) name(member);
            digest.Text("|");
        }
        EXPECT_GT(contexts, size_t(objects / 8));
        // The chain is as deep as it has zones; the tree is a few levels deep.
        if (shape == benchdata::LevelShape::kNestedChain)
            EXPECT_GT(deepest, size_t(objects / 8));
        else
            EXPECT_LE(deepest, 4u);
        return digest.Value();
    }
};

TEST_F(LevelPlacementTest, NestedChainPlacesAsBefore) {
    const uint64_t digest = LoadAndDigest(3000, benchdata::LevelShape::kNestedChain);
    EXPECT_EQ(digest, 0xcda28b10a6bc4433ull) << std::hex << digest;
}

TEST_F(LevelPlacementTest, ZoneTreePlacesAsBefore) {
    const uint64_t digest = LoadAndDigest(3000, benchdata::LevelShape::kZoneTree);
    EXPECT_EQ(digest, 0xb0ca9bc16172d8a9ull) << std::hex << digest;
}

}  // namespace
