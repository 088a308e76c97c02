// The ridge fight, in a level run through the application's own services: the player walks up
// the ridge path; its trigger box wakes the ridge's bugs: the buried cliff mites climb out and
// spit their shards at the player, which wear its shield through and lower its health; the
// blasters come hopping down and spit; a carbine's worth of rounds kills a blaster, and the
// level's register counts it once. Then the player walks into the square's far corner, and its
// chariots scatter and wake their group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIGroup.h"
#include "ai/bugs/AIBugBlaster.h"
#include "ai/bugs/AIBugChariot.h"
#include "ai/bugs/AIBugCliffMite.h"
#include "ai/bugs/AIMissileCliffMite.h"
#include "ai/bugs/AIMissileTigerSpit.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "ai/RegisterManager.h"
#include "player/AIPlayer.h"
#include "tests/app/AppHooksSupport.h"
#include "world/DamageInfo.h"

namespace {

struct Ridge : RunFindings {
    enum Stage { WAITING, CLIMBING, EMERGED, SHOT, TO_SQUARE, DONE } stage = WAITING;
    double since = 0.0;
    uint64_t shards = 0, spits = 0;
    // The player's health at the fight's start; shield and health together a frame ago, with the
    // shards' hits and the spits' bursts then, so that a frame in which only a shard struck shows
    // what the shard took.
    float health = 0.0f, wellbeing = 0.0f;
    uint64_t shardHits = 0, bursts = 0;
    bool shardHurt = false;
    AIBugBlaster* victim = nullptr;
    Vec3 chariotStart{0, 0, 0};
};

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
using RidgeFightTest = AppRecordedLevelTest;

// The run plays a thirtieth of a second a frame on its own stopwatch, for at most the stages'
// limits together (1 + 20 + 90 + 30 s) and a margin: on the wall clock it played as many frames
// as the machine could, a busy core for every second of the fight.
constexpr int kRidgeMostFrames = 150 * 30;

template <class T>
std::vector<T*> Each(const char* stem, int count) {
    std::vector<T*> found;
    for (int i = 1; i <= count; ++i)
        if (T* bug = Named<T>((std::string(stem) + std::to_string(i)).c_str())) found.push_back(bug);
    return found;
}

}  // namespace

TEST_F(RidgeFightTest, TheRidgesBugsWakeOnItsPathFightThePlayerAndTheSquaresChariotsScatter) {
    Ridge ridge;
    const uint32_t killsBefore = RegisterManager::Instance()->GetKills(RegisterManager::KILLS_BLASTER);
    RunSteppedSampleLevel(kRidgeMostFrames, [&](GameSession& session, double now) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        const std::vector<AIBugCliffMite*> mites = Each<AIBugCliffMite>("Cinderholt_RidgeMite_", 3);
        const std::vector<AIBugBlaster*> blasters = Each<AIBugBlaster>("Cinderholt_RidgeBlaster_", 4);
        const std::vector<AIBugChariot*> chariots = Each<AIBugChariot>("Cinderholt_SquareChariot_", 3);
        auto stop = [&](bool holds, const std::string& what) {
            ridge.Expect(holds, what);
            ridge.stage = Ridge::DONE;
            session.SetFinished(true);
        };
        switch (ridge.stage) {
            case Ridge::WAITING: {
                if (now < 1.0) return;
                if (!player || mites.size() != 3 || blasters.size() != 4 || chariots.size() != 3)
                    return stop(false, "the player, three mites, four blasters and three chariots are placed");
                for (AIBugCliffMite* mite : mites) {
                    ridge.Expect(!mite->IsActive(), "a mite sleeps");
                    ridge.Expect(mite->GetSpecialMode() == AIBUGSM_OUTOFGROUND, "a mite lies buried");
                }
                for (AIBugBlaster* blaster : blasters) ridge.Expect(!blaster->IsActive(), "a blaster sleeps");
                ridge.Expect(!chariots[0]->IsActive(), "the chariots lie still");
                ridge.Expect(chariots[0]->GetGroup() != nullptr, "in their group");
                // Up the ridge path, halfway up the slope below the mites.
                player->SetPosition({-26.0f, 10.0f, 50.0f});
                player->UpdateContext();
                ridge.shards = AIMissileCliffMite::GetLaunchCount();
                ridge.spits = AIMissileTigerSpit::GetLaunchCount();
                ridge.health = player->GetHealth();
                ridge.since = now;
                ridge.stage = Ridge::CLIMBING;
                return;
            }
            case Ridge::CLIMBING: {
                bool emerged = true;
                for (AIBugCliffMite* mite : mites)
                    emerged = emerged && mite->IsActive() && mite->GetSpecialMode() == AIBUGSM_NONE;
                bool awake = true;
                for (AIBugBlaster* blaster : blasters) awake = awake && blaster->IsActive();
                if (emerged && awake) {
                    ridge.stage = Ridge::EMERGED;
                    ridge.since = now;
                } else if (now > ridge.since + 20.0) {
                    stop(false, "the path's trigger wakes the mites, which climb out, and the blasters");
                }
                return;
            }
            case Ridge::EMERGED: {
                player->SetPosition({-26.0f, 10.0f, 50.0f});  // it stands its ground
                const float wellbeing = player->m_ShieldVal + player->GetHealth();
                const uint64_t shardHits = AIMissileCliffMite::GetHitCount();
                const uint64_t bursts = AIMissileTigerSpit::GetBurstCount();
                if (ridge.wellbeing > 0.0f && shardHits > ridge.shardHits && bursts == ridge.bursts &&
                    wellbeing < ridge.wellbeing)
                    ridge.shardHurt = true;
                ridge.wellbeing = wellbeing;
                ridge.shardHits = shardHits;
                ridge.bursts = bursts;
                // Every mite spits its shards at the player, and they wear it down: through its
                // shield into its health.
                const bool struck = AIMissileCliffMite::GetLaunchCount() >= ridge.shards + 3;
                const bool spat = AIMissileTigerSpit::GetLaunchCount() > ridge.spits;
                const bool hurt = ridge.shardHurt && player->GetHealth() < ridge.health;
                if (struck && spat && hurt) {
                    ridge.victim = blasters[0];
                    // A burst of carbine rounds from the player into the first blaster.
                    DamageInfo rounds(ridge.victim->GetPosition(), {0, 1, 0}, player->GetPosition(), player, 1.0f);
                    rounds.m_Intensity[DAMAGETYPE_PIERCESOFT] = 400.0f;
                    ridge.victim->ApplyDamage(rounds);
                    ridge.Expect(ridge.victim->GetMode() == AIMODE_DEAD, "the rounds kill the blaster");
                    ridge.victim->ApplyDamage(rounds);
                    ridge.stage = Ridge::SHOT;
                    ridge.since = now;
                } else if (now > ridge.since + 90.0) {
                    stop(false, std::string("within 90 s") + (struck ? "" : " the mites spit at the player") +
                                    (spat ? "" : " the blasters spit") +
                                    (ridge.shardHurt ? "" : " a shard hurts the player") +
                                    (player->GetHealth() < ridge.health ? "" : " the player's health falls"));
                }
                return;
            }
            case Ridge::SHOT:
                ridge.Expect(RegisterManager::Instance()->GetKills(RegisterManager::KILLS_BLASTER) == killsBefore + 1,
                             "the register counts one blaster");
                // Off the ridge, into the square's far corner beside the chariots: its trigger box
                // wakes them.
                player->SetPosition(chariots[0]->GetPosition() + Vec3{0, 0, 6});
                player->UpdateContext();
                ridge.chariotStart = chariots[0]->GetPosition();
                ridge.stage = Ridge::TO_SQUARE;
                ridge.since = now;
                return;
            case Ridge::TO_SQUARE: {
                AIGroup* group = chariots[0]->GetGroup();
                const bool woken = group && group->GetDesiredMode() == AIMODE_FIGHTING;
                const bool fled = Vec3Length(chariots[0]->GetPosition() - ridge.chariotStart) > 2.0f;
                if (woken && fled)
                    stop(true, "");
                else if (now > ridge.since + 30.0)
                    stop(false, std::string("within 30 s") + (woken ? "" : " the chariots' group wakes") +
                                    (fled ? "" : " a chariot scurries off"));
                return;
            }
            case Ridge::DONE:
                return;
        }
    });
    ASSERT_EQ(ridge.stage, Ridge::DONE);
    EXPECT_TRUE(ridge.problems.empty()) << ::testing::PrintToString(ridge.problems);
    EXPECT_EQ(RegisterManager::Instance()->GetKills(RegisterManager::KILLS_BLASTER), killsBefore + 1);
}
