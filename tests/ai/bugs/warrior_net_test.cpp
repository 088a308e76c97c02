// The warriors in a network game: their keys travel in sixty-fourths to the players in range and
// are rebuilt on the copies, their animation requests reach the nearer players, and their damage
// is the host's alone: a client reports its own player's hits, the host applies them, credits a
// kill once and tells every client the health.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <variant>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIAnimation.h"
#include "ai/bugs/AIBugWarriorRoyal.h"
#include "platform/net/NetLog.h"
#include "tests/ai/bugs/BugRig.h"

namespace {

// The call log and ReceiveCall both identify a remote call by its index, so the tests look the
// index up by name.
size_t CallIndex(const char* name) {
    return size_t(FindNetCall(name));
}

// Filters the call log into copies in the order the calls were made. The result therefore stays
// valid when the object logs more calls or its log is cleared.
std::vector<MultiplayerNetObject::SentCatalogueCall> CallsNamed(const MultiplayerNetObject& object, const char* name) {
    std::vector<MultiplayerNetObject::SentCatalogueCall> found;
    for (const auto& sent : object.GetCallLog())
        if (sent.call == CallIndex(name)) found.push_back(sent);
    return found;
}

// The fixture owns the entities and the ghosts the tests make; the raw pointers its helpers return
// live until TearDown and must not be deleted by a test.
class WarriorNetTest : public bug_rig::BugRigTest {
protected:
    void SetUp() override {
        BugRigTest::SetUp();
        // Taken after the base SetUp, so the snapshot holds the hooks as they stand once the rig
        // is ready.
        m_Hooks = GetMultiplayerHost();
        net::ClearLogLines();
    }
    void TearDown() override {
        // The hooks installed by Stand capture this fixture, so they must be gone before it is
        // destroyed.
        SetMultiplayerHost(m_Hooks);
        m_Objects.clear();
        m_Entities.clear();
        BugRigTest::TearDown();
    }
    AIBugWarriorRoyal* Warrior(const Vec3& at = {0, 0, 0}) {
        auto* warrior = new AIBugWarriorRoyal;
        m_Entities.emplace_back(warrior);
        warrior->SetPosition(at);
        warrior->SetActive(true);
        return warrior;
    }
    // The slot and body of a player standing at the point.
    void Stand(MultiplayerGame& game, int32_t id, const Vec3& at) {
        // Slots count from zero and player ids from one: player 2 sits in slot 1. An id of 0 would
        // wrap to a huge index, so ids start at 1 here.
        PlayerSlot& slot = game.GetPlayerSlot(size_t(id - 1));
        slot.playerId = id;
        slot.flags = PlayerSlot::kInUse;
        // A player's body: where it stands is all the range test asks.
        AIEntity* body = Warrior(at);
        m_Bodies[size_t(id)] = body;
        // Starts from the current hooks and replaces two of them, leaving the rest as they were.
        MultiplayerHost hooks = GetMultiplayerHost();
        // The lambda reads m_Bodies when it is called, so bodies added by later calls to Stand are
        // found as well. An id in range with nobody standing there gives null.
        hooks.findPlayerEntity = [this](int32_t player) -> Abstract* {
            return player >= 0 && player <= 32 ? m_Bodies[size_t(player)] : nullptr;
        };
        hooks.entityPosition = [](const Abstract* entity, float out[3]) {
            const auto* e = dynamic_cast<const AIEntity*>(entity);
            // The cast also yields null for a null entity, so both a missing body and one of
            // another type report no position.
            if (!e) return false;
            const Vec3 p = e->GetPosition();
            out[0] = p.x, out[1] = p.y, out[2] = p.z;
            return true;
        };
        SetMultiplayerHost(hooks);
    }
    // A ghost on a client, linked to the entity.
    MultiplayerNetObject* Ghost(AIEntity* entity, int32_t playerId = 0) {
        m_Objects.push_back(std::make_unique<MultiplayerNetObject>());
        MultiplayerNetObject* ghost = m_Objects.back().get();
        ghost->SetEntity(entity);
        ghost->SetPlayerId(playerId);
        // The link has to be made in both directions: the ghost hands received calls to its
        // entity, and the entity sends its reports through the ghost.
        entity->SetNetGhost(ghost);
        return ghost;
    }
    // The vectors have fixed components, so a test can recognise one of them in a flattened record
    // by its value. With damage 1.0, a blast of 60 costs these warriors 0.6 of health, so 100
    // would cost a full 1.0.
    static DamageInfo Hit(AIEntity* by, float blast) {
        DamageInfo hit({1, 2, 3}, {0, 1, 0}, {1, 2, 13}, by, 1.0f);
        hit.m_Intensity[DAMAGETYPE_BLAST] = blast;
        return hit;
    }
    // Puts the arguments in the order the host's handler reads them: damage values, hit material,
    // detail level, reporting player's id. A material of -1 stands for none.
    static NetCallArgs Report(const std::vector<float>& damage, int32_t material, int32_t detail, int32_t id) {
        return {damage, material, detail, id};
    }
    MultiplayerHost m_Hooks;
    std::vector<std::unique_ptr<AIEntity>> m_Entities;
    std::vector<std::unique_ptr<MultiplayerNetObject>> m_Objects;
    // Indexed by the player id itself, hence 33 entries for ids 0 to 32. The pointers are borrowed
    // from m_Entities.
    AIEntity* m_Bodies[33] = {};
};

TEST_F(WarriorNetTest, KeysTravelInSixtyFourthsSaturateAndAreRebuiltOnTheCopy) {
    MultiplayerServerGame server;
    AIBugWarriorRoyal* warrior = Warrior();
    warrior->CreateNetObject(1, 7, 0, 1);
    const double now = GameTime::GetSessionGameTime();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float rows[3][3];
        float at[3];
        double age;
        bool sent;
        std::vector<int16_t> poses;  // m00, m02, m20, m22, m30, m31, m32
        int16_t age64;
    };
    // The numbers are the inputs times 64: 10 becomes 640, -3.5 becomes -224 and an age of 0.5 s
    // becomes 32. In the second case 600 would be 38400 and -700 would be -44800, so both stop at
    // the limits of int16_t, as does the age of 1000 s. The 0.01 gives 0.64 and is sent as 0, so
    // the fraction is dropped and not rounded to the nearest.
    const Case cases[] = {
        {"a quarter turn", {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {10, 0, -3.5f}, 0.5, true,
         {0, -64, 64, 0, 640, 0, -224}, 32},
        {"beyond the sixteen bits", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {600, -700, 0.01f}, 1000.0, true,
         {64, 0, 0, 64, 32767, -32768, 0}, 32767},
        {"a position that is no number", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {nan, 0, 0}, 0.0, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the queue, so the count checked below belongs to this case alone.
        warrior->GetNetObject()->TakeSentCalls();
        Matrix44 key;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) key.m[r][k] = c.rows[r][k];
        // Row 3 holds the position; rows 0 to 2 hold the turn.
        for (int k = 0; k < 3; ++k) key.m[3][k] = c.at[k];
        AIFourStateMatrix& keys = warrior->GetStateMatrix();
        // All four keys get the same matrix and time, and only key 2 is marked as moving, which
        // gives the flags 1 << 2 = 0x4.
        for (int i = 0; i < 4; ++i) keys.SetKey(i, now - c.age, key, i == 2);
        // This 0x4 is the mask of receiving connections. It equals the expected key flags by value
        // only; the two are separate fields.
        keys.SyncStates(0x4u);
        const auto& sent = warrior->GetNetObject()->GetSentCalls();
        // A position that is not a number stops the whole call, so no partial state goes out.
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (!c.sent) continue;
        EXPECT_EQ(sent[0].connections, 0x4u);
        EXPECT_EQ(sent[0].flags, 0x4) << "key 2 moves";
        // Four keys of seven elements each; key 2, for example, fills elements 14 to 20.
        ASSERT_EQ(sent[0].poses.size(), 28u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(sent[0].ages[size_t(i)], c.age64);
            EXPECT_EQ(std::vector<int16_t>(sent[0].poses.begin() + 7 * i, sent[0].poses.begin() + 7 * i + 7), c.poses);
        }
        // A saturated key cannot be rebuilt, since 32767 / 64 is about 512 and not 600. Only the
        // quarter turn goes on to the round trip.
        if (c.age > 1.0) continue;
        // The copy: the key exactly, the unsent elements those of an upright turn, the time on
        // the copy's clock.
        FourStateNetRecord record;
        ASSERT_TRUE(MultiplayerNetObject::RebuildStateRecord(sent[0].flags, sent[0].ages, sent[0].poses, record));
        AIFourStateMatrix copy;
        ASSERT_TRUE(copy.SetNetState(record));
        const Matrix44& got = copy.GetKeyMatrix(0);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(got.m[r][k], key.m[r][k]) << r << k;
        // The age 32 / 64 = 0.5 s is subtracted from the copy's time, so the key lands exactly
        // where the host had set it. Sending ages and not times spares the two machines a common
        // clock.
        EXPECT_DOUBLE_EQ(copy.GetKeyTime(0), now - 0.5);
    }
}

TEST_F(WarriorNetTest, NearPlayersGetTheKeysEveryStepAndNearerOnesTheRequests) {
    MultiplayerServerGame server;
    AIBugWarriorRoyal* warrior = Warrior();
    warrior->CreateNetObject(1, 7, 0, 1);
    // The distances bracket both ranges: 60 still gets keys and 75 does not, while 40 gets
    // requests and 50 does not. Player 32 is well within both but has no bit in a 32-bit mask, so
    // it must be left out.
    const struct {
        int32_t id;
        float distance;
        bool keys;
        bool anims;
    } cases[] = {
        {2, 60.0f, true, false}, {3, 40.0f, true, true},  {4, 80.0f, false, false},
        {5, 75.0f, false, false}, {6, 50.0f, true, false}, {32, 10.0f, false, false},
    };
    uint32_t keys = 0, anims = 0;
    for (const auto& c : cases) {
        // The warrior stands at the origin, so the x coordinate is the distance.
        Stand(server, c.id, {c.distance, 0, 0});
        // Shifting a 32-bit value by 32 is undefined, hence the test on the id. The table yields
        // bits 2, 3 and 6, a mask of 0x4C for the keys, and bit 3 alone, 0x8, for the requests.
        if (c.keys && c.id < 32) keys |= 1u << c.id;
        if (c.anims && c.id < 32) anims |= 1u << c.id;
    }
    uint32_t gotKeys = 0, gotAnims = 0;
    warrior->SelectNetPlayers(gotKeys, gotAnims);
    EXPECT_EQ(gotKeys, keys);
    EXPECT_EQ(gotAnims, anims);
    // Every think step sends the keys to the same players.
    for (int step = 0; step < 3; ++step) {
        warrior->GetNetObject()->TakeSentCalls();
        warrior->Process();
        const auto& sent = warrior->GetNetObject()->GetSentCalls();
        // One call serves all receivers through its mask; it is not repeated per player.
        ASSERT_EQ(sent.size(), 1u) << step;
        EXPECT_EQ(sent[0].call, NETCALL_4STATEMATRIX_SETSTATES);
        EXPECT_EQ(sent[0].connections, keys);
    }
}

TEST_F(WarriorNetTest, TheCopyPlaysTheHostsRequestsWithinTheRecordAndTheTable) {
    MultiplayerClientGame client;
    AIBugWarriorRoyal* copy = Warrior();
    MultiplayerNetObject* ghost = Ghost(copy);
    AIAnimation stride;
    AIAnimation lunge;
    // Only ids 11 and 12 exist in the client's table; any other id in the cases below is unknown
    // to it.
    client.AddAnimation(11, &stride);
    client.AddAnimation(12, &lunge);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each channel takes six floats, so the length of this vector limits how many channels can be
    // read.
    auto values = [](size_t channels, float v = 0.25f) { return std::vector<float>(channels * 6, v); };
    // Puts the channel count in front of the pairs of transition flag and animation id: ids(2, {0,
    // 11, 1, 12}) gives {2, 0, 11, 1, 12}.
    auto ids = [](uint32_t count, std::vector<uint32_t> pairs) {
        pairs.insert(pairs.begin(), count);
        return pairs;
    };
    struct Case {
        const char* what;
        std::vector<float> values;
        std::vector<uint32_t> ids;
        size_t queued;
    };
    // The count is only a claim by the sender: what is queued is bounded by the pairs and values
    // that really arrived. An unknown id stops the reading but keeps the channels before it, so
    // 11, 99, 12 queues one.
    const Case cases[] = {
        {"two channels", values(2), ids(2, {0, 11, 1, 12}), 2},
        {"a count past the ids", values(3), ids(9, {1, 11, 1, 12}), 2},
        {"a count past the values", values(1), ids(2, {1, 11, 1, 12}), 1},
        {"a count past ten channels", values(12), ids(12, std::vector<uint32_t>(24, 1)), 0},
        {"an id the table does not hold ends the record", values(3), ids(3, {1, 11, 1, 99, 1, 12}), 1},
        {"a value that is no number", values(1, nan), ids(1, {1, 11}), 0},
        {"no ids at all", values(1), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copy->GetAnimationBlendSet().Clear();
        ghost->rpcAIBugWarriorBase_SetAnims_remote(c.values, c.ids);
        EXPECT_EQ(copy->GetAnimationBlendSet().GetHistory().size(), c.queued);
    }
    // Ten channels at most, however many ids come: ids of 1 (no table entry) end the first.
    copy->GetAnimationBlendSet().Clear();
    // All twelve pairs are valid and have their values, so only the limit on channels can stop the
    // reading.
    std::vector<uint32_t> many{12};
    for (int i = 0; i < 12; ++i) many.insert(many.end(), {1u, 11u});
    ghost->rpcAIBugWarriorBase_SetAnims_remote(values(12), many);
    EXPECT_EQ(copy->GetAnimationBlendSet().GetHistory().size(), 10u);
    // The ages are taken on the copy's clock.
    copy->GetAnimationBlendSet().Clear();
    // The second value is the age of the request's end. At -1.0 it lies ahead, so the end comes
    // out one second after the copy's present time.
    std::vector<float> timed{0.5f, -1.0f, 0.1f, 0.9f, 1.0f, 1.0f};
    ghost->rpcAIBugWarriorBase_SetAnims_remote(timed, {1, 1, 12});
    ASSERT_EQ(copy->GetAnimationBlendSet().GetHistory().size(), 1u);
    const AIAnimationRequest& request = copy->GetAnimationBlendSet().GetHistory()[0];
    EXPECT_TRUE(request.transition);
    EXPECT_NEAR(request.endTime, GameTime::GetSessionGameTime() + 1.0, 1e-6);
}

TEST_F(WarriorNetTest, AClientsHitChangesTheWarriorOnlyWhenTheHostAnswers) {
    MultiplayerClientGame client;
    client.SetLocalPlayerNumber(2);
    AIBugWarriorRoyal* copy = Warrior();
    MultiplayerNetObject* ghost = Ghost(copy);
    auto* shooter = Warrior({5, 0, 0});  // this machine's player
    // The ghost's player id equals the local player number, which marks hits by this entity as
    // this machine's own to report.
    Ghost(shooter, 2);
    auto* other = Warrior({-5, 0, 0});  // another player, its shots replayed here
    Ghost(other, 3);
    copy->SetHealthValue(1.0f);
    DamageInfo mine = Hit(shooter, 30.0f);
    copy->ApplyDamage(mine);
    EXPECT_FLOAT_EQ(copy->GetHealth(), 1.0f) << "nothing until the host answers";
    const auto reports = CallsNamed(*ghost, "rpcAIBugWarriorBase_ApplyDamage2Server");
    ASSERT_EQ(reports.size(), 1u);
    // Refers into the reports vector, a copy of the log, so it stays valid while the ghost handles
    // the answers below.
    const auto& sent = std::get<std::vector<float>>(reports[0].args[0]);
    // Index 0 is the damage, index 8 is the last component of the origin, and the intensities
    // start at 9, indexed by damage type.
    ASSERT_EQ(sent.size(), 21u);
    EXPECT_FLOAT_EQ(sent[0], 1.0f);
    EXPECT_FLOAT_EQ(sent[8], 13.0f) << "the origin";
    EXPECT_FLOAT_EQ(sent[9 + DAMAGETYPE_BLAST], 30.0f);
    EXPECT_EQ(std::get<int32_t>(reports[0].args[1]), -1);
    EXPECT_EQ(std::get<int32_t>(reports[0].args[3]), 2);
    DamageInfo replayed = Hit(other, 30.0f);
    copy->ApplyDamage(replayed);
    // The log was not cleared, so a count still at one means the second hit added no report.
    EXPECT_EQ(CallsNamed(*ghost, "rpcAIBugWarriorBase_ApplyDamage2Server").size(), 1u) << "not reported";
    EXPECT_FLOAT_EQ(copy->GetHealth(), 1.0f);
    // The host's answers set the health; one that leaves none kills the copy.
    const size_t answer = CallIndex("rpcAIBugWarriorBase_ApplyDamage2Client");
    // The health is taken from the answer and not worked out from the damage: the next answer
    // carries the same hit of 30, which would take 0.7 to 0.4, yet the copy goes to 0.
    ghost->ReceiveCall(answer, {sent, 0.7f, -1, 0, 2}, nullptr);
    EXPECT_FLOAT_EQ(copy->GetHealth(), 0.7f);
    EXPECT_TRUE(copy->IsAlive());
    ghost->ReceiveCall(answer, {sent, 0.0f, -1, 0, 2}, nullptr);
    EXPECT_FALSE(copy->IsAlive());
    // Answers that do not fit change nothing.
    copy->SetHealthValue(0.5f);
    std::vector<float> shorter(sent.begin(), sent.end() - 1);
    std::vector<float> bad = sent;
    bad[3] = std::numeric_limits<float>::infinity();
    // Each set of arguments is broken in one place only. Nothing resets the health between them,
    // so a single accepted answer would leave 0.2 or no number at the final check.
    for (const NetCallArgs& args : std::vector<NetCallArgs>{{shorter, 0.2f, -1, 0, 2},
                                                            {bad, 0.2f, -1, 0, 2},
                                                            {sent, std::numeric_limits<float>::quiet_NaN(), -1, 0, 2},
                                                            {sent, 0.2f, 7, 0, 2},
                                                            {sent, 0.2f, -1, 4, 2}})
        ghost->ReceiveCall(answer, args, nullptr);
    EXPECT_FLOAT_EQ(copy->GetHealth(), 0.5f);
}

TEST_F(WarriorNetTest, TheHostAppliesReportsCreditsAKillOnceAndTellsEveryClient) {
    MultiplayerServerGame server;
    server.AddHostSlot("Vell");
    Stand(server, 2, {10, 0, 0});
    AIBugWarriorRoyal* warrior = Warrior();
    warrior->CreateNetObject(1, 7, 0, 1);
    MultiplayerNetObject* net = warrior->GetNetObject();
    warrior->SetHealthValue(1.0f);
    // Builds the same flat record a client sends. The hit names no shooter, so the credit for the
    // kill has to come from the connection.
    const std::vector<float> hit = AIBugWarriorBase::RecordFromDamage(Hit(nullptr, 60.0f)).ToValues();
    const size_t report = CallIndex("rpcAIBugWarriorBase_ApplyDamage2Server");
    // The report's own id names player 9; the connection it came on is player 2's.
    plat::Ref<MultiplayerLink> link(new MultiplayerLink);
    link->SetPlayerId(2);
    // The cases run in order on one warrior and the health carries over: 1.0 - 0.6 = 0.4, three
    // refused reports leave it there, then -0.2 and -0.8. Reordering them changes the expected
    // values.
    const struct {
        const char* what;
        NetCallArgs args;
        float health;
        bool answered;
    } cases[] = {
        {"a hit", Report(hit, -1, 0, 9), 0.4f, true},
        {"fewer than 21 values", Report(std::vector<float>(hit.begin(), hit.begin() + 20), -1, 0, 2), 0.4f, false},
        {"a hit material the model lacks", Report(hit, 3, 0, 2), 0.4f, false},
        {"a detail level it lacks", Report(hit, -1, 2, 2), 0.4f, false},
        {"the killing hit", Report(hit, -1, 0, 9), -0.2f, true},
        {"a hit on the dead", Report(hit, -1, 0, 9), -0.8f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        net->ClearCallLog();
        net->ReceiveCall(report, c.args, link.Get());
        EXPECT_NEAR(warrior->GetHealth(), c.health, 1e-5f);
        const auto answers = CallsNamed(*net, "rpcAIBugWarriorBase_ApplyDamage2Client");
        ASSERT_EQ(answers.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            // The health goes out as it is, below zero too; it is not clamped.
            EXPECT_NEAR(std::get<float>(answers[0].args[1]), c.health, 1e-5f);
            EXPECT_EQ(std::get<int32_t>(answers[0].args[4]), 2) << "the connection's player";
        }
    }
    EXPECT_EQ(warrior->GetMode(), AIMODE_DEAD);
    // The hit on the dead warrior was still applied and answered, but only the step from alive to
    // dead scores.
    EXPECT_EQ(server.FindPlayerSlot(2)->score, 1) << "one kill, credited once";
    EXPECT_EQ(server.FindPlayerSlot(9), nullptr);
}

TEST_F(WarriorNetTest, TheHostsOwnPlayerKillsAWarriorAndItsBugKillsRiseOnce) {
    MultiplayerServerGame server;
    server.AddHostSlot("Vell");
    server.SetLocalPlayerNumber(1);
    auto* player = Warrior({3, 0, 0});
    player->CreateNetObject(1, 1, 0, 1);
    player->GetNetObject()->SetPlayerId(1);
    server.SetLocalPlayerEntity(player);
    AIBugWarriorRoyal* warrior = Warrior();
    warrior->CreateNetObject(1, 7, 0, 1);
    warrior->SetHealthValue(0.5f);
    // The first shot takes the health from 0.5 to -0.3 and kills; the second hits a dead warrior
    // and must not score again.
    for (int shot = 0; shot < 2; ++shot) {
        DamageInfo hit = Hit(player, 80.0f);
        warrior->ApplyDamage(hit);
    }
    EXPECT_EQ(warrior->GetMode(), AIMODE_DEAD);
    EXPECT_EQ(server.FindPlayerSlot(1)->score, 1);
    // The score update is sent through the net object of the warrior that died, not the player's.
    const auto scores = CallsNamed(*warrior->GetNetObject(), "rpcAIPlayerUpdateScores2Client");
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(std::get<int32_t>(scores[0].args[0]), 1);
    EXPECT_EQ(std::get<int32_t>(scores[0].args[3]), 1);
    EXPECT_EQ(std::get<int32_t>(scores[0].args[4]), 0) << "no victim";
    // Both shots are announced to the clients, though only the first changed the score.
    EXPECT_EQ(CallsNamed(*warrior->GetNetObject(), "rpcAIBugWarriorBase_ApplyDamage2Client").size(), 2u);
}

// No multiplayer game object exists in this test, and that alone selects the local path: the blast
// of 50 takes half the health within the call, with no ghost or net object needed.
TEST_F(WarriorNetTest, OutsideANetworkGameAHitIsAppliedAtOnce) {
    AIBugWarriorRoyal* warrior = Warrior();
    warrior->SetHealthValue(1.0f);
    DamageInfo hit = Hit(nullptr, 50.0f);
    warrior->ApplyDamage(hit);
    EXPECT_FLOAT_EQ(warrior->GetHealth(), 0.5f);
}

}  // namespace
