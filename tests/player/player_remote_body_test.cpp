// Another machine's player seen from outside: the body animator's weights, throw, death and
// shared table; the set-up that makes a player such a body; its fall and return; the weapons a
// dead player comes back with.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIStates.h"
#include "models/ModelAnimated.h"
#include "models/ResourceObjectAnimationSet.h"
#include "player/PlayerBodyAnimator.h"
#include "player/weapons/AIWeapon.h"
#include "tests/player/PlayerTestSupport.h"

namespace {

using namespace player_test;

constexpr float kPi = 3.14159265358979f;

// Works on real players and animators with no network link behind them. BodyModel makes the clips,
// Body puts an animator on a player, and Host adds a server game in which the second player
// belongs to another machine. The tests then step Update or Process by hand at chosen times, so
// every duration can be checked exactly.
class RemoteBodyTest : public PlayerFixture {
protected:
    // Takes things down from the users to the used. The animators go first, since each was built
    // on a player and their shared table lasts only while one of them does. Net objects and ghosts
    // come off the players before the games are destroyed, and the host hooks are emptied before
    // the base fixture ends.
    void TearDown() override {
        animators.clear();
        for (AIPlayer* p : m_Players) {
            // The list holds plain pointers, so the registry is asked whether the player still
            // lives before the pointer is followed.
            if (!ObjectRegistry::Instance().FindLiveAs<AIPlayer>(p)) continue;
            p->DeleteNetObject();
            p->SetNetGhost(nullptr);
        }
        ghosts.clear();
        DestroyMultiplayerGames();
        SetMultiplayerHost({});
        PlayerFixture::TearDown();
    }
    // A model with every one of the 96 sets, each one clip of the length the function gives its
    // column (none: the column is left out).
    ResourceObjectModel* BodyModel(const std::string& name, const std::function<float(int)>& length) {
        ResourceObjectModel* model = MakeModel(name);
        for (int c = 0; c < PlayerBodyAnimator::kColumns; ++c) {
            const float l = length(c);
            // The negated comparison leaves a column out for zero, for a negative length and for
            // NaN alike.
            if (!(l > 0.0f)) continue;
            const std::string role = PlayerBodyAnimator::ColumnName(c);
            // The clip is named before the set is loaded because the set's text refers to clip and
            // model by name. Column 0 of Body_Vestrel gets the clip
            // Body_Vestrel_Back_Shoulder_Stood_Gun_Down_Clip, and the role under Animation Type
            // ties the set to its column.
            auto* clip = new ResourceObjectAnimation;
            clip->SetName(name + "_" + role + "_Clip");
            clip->GetPlayback().SetLength(l);
            Load(ScriptObject("ResourceObjectAnimationSet", name + "_" + role,
                              "\tAnimation Type: { \"" + role + "\" }\n\tAnimations: { [ \"" + clip->GetName() +
                                  "\" ] }\n\tRef_Model: { \"" + name + "\" }\n"));
        }
        return model;
    }
    ResourceObjectModel* BodyModel(const std::string& name, float length = 1.0f) {
        return BodyModel(name, [length](int) { return length; });
    }
    // A player showing the model, facing +z at the origin, with its body animator.
    PlayerBodyAnimator* Body(const std::string& name, ResourceObjectModel* model) {
        // The list owns the animator, so the returned pointer is good until animators is cleared,
        // and growing the list does not move the animator. The result is null when no player could
        // be made, which the tests assert on before going further.
        AIPlayer* player = MakePlayer(name);
        if (!player) return nullptr;
        player->m_bLocalPlayer = false;
        player->SetModel(model);
        player->SetPosition({0, 0, 0});
        animators.push_back(std::make_unique<PlayerBodyAnimator>(player));
        animators.back()->BuildAnimationTable();
        return animators.back().get();
    }
    // A host (player 1, this machine's) and a client's player (2) held on the host.
    void Host(AIPlayer* own, AIPlayer* other) {
        MultiplayerHost hooks;
        // An id other than 1 or 2 finds nobody. The two pointers are copied into the hook, so it
        // must not be asked once the players are gone; TearDown replaces the hooks for that
        // reason.
        hooks.findPlayerEntity = [=](int32_t id) -> Abstract* { return id == 1 ? own : id == 2 ? other : nullptr; };
        SetMultiplayerHost(hooks);
        auto* game = new MultiplayerServerGame;
        // The host's slot is added before the client's, in the order of the ids given below: 1 for
        // own, 2 for other.
        game->AddHostSlot("Ovel");
        game->BindLinkToSlot(nullptr, "Lusk");
        for (auto [p, id] : {std::pair{own, 1}, std::pair{other, 2}}) {
            // The net object has to exist before it can be given its player id.
            p->CreateNetObject(0, p->GetSerialNumber(), 0, 1);
            p->GetNetObject()->SetPlayerId(id);
        }
        game->SetLocalPlayerEntity(own);
    }

    std::vector<std::unique_ptr<PlayerBodyAnimator>> animators;
    std::vector<std::unique_ptr<MultiplayerNetObject>> ghosts;
};

TEST_F(RemoteBodyTest, TheColumnsAreNamedBlockPoseStanceAim) {
    // The index is 16 * move + 8 * pose + 4 * stance + aim, with four aims to a stance.
    // Back_Standard_Stood_Grenade is 0 + 8 + 0 + 3 = 11, and Die_Standard_Kneel_Grenade is 80 + 8
    // + 4 + 3 = 95, the last column.
    const std::pair<int, const char*> named[] = {
        {0, "Back_Shoulder_Stood_Gun_Down"},     {1, "Back_Shoulder_Stood_Gun_Mid"},
        {11, "Back_Standard_Stood_Grenade"},     {16, "Forwards_Shoulder_Stood_Gun_Down"},
        {75, "Static_Standard_Stood_Grenade"},   {95, "Die_Standard_Kneel_Grenade"},
    };
    for (const auto& [column, name] : named) EXPECT_EQ(PlayerBodyAnimator::ColumnName(column), name) << column;
    // A set drops duplicates, so a size of 96 proves that no two columns share a name.
    std::set<std::string> all;
    for (int c = 0; c < PlayerBodyAnimator::kColumns; ++c) all.insert(PlayerBodyAnimator::ColumnName(c));
    EXPECT_EQ(all.size(), 96u);
    // An index just outside either end gives an empty name rather than reading past the table.
    EXPECT_EQ(PlayerBodyAnimator::ColumnName(96), "");
    EXPECT_EQ(PlayerBodyAnimator::ColumnName(-1), "");
    // The same sum backwards: 64 for the static block, 8 for pose 1, 0 for stance 0 and 3 for the
    // grenade aim.
    EXPECT_EQ(PlayerBodyAnimator::Column(PlayerBodyAnimator::MOVE_STATIC, 1, 0, PlayerBodyAnimator::AIM_GRENADE), 75);
}

TEST_F(RemoteBodyTest, MotionAndPitchGiveTheMoveAndAimWeights) {
    PlayerBodyAnimator* body = Body("Tamsin Ovel", BodyModel("Body_Vestrel"));
    ASSERT_NE(body, nullptr);
    // Taken from the movement tuning, so the cases hold whatever run speed is tuned.
    const float run = AIPlayer::Movement().runSpeed;
    using A = PlayerBodyAnimator;
    struct Case {
        const char* what;
        Vec3 velocity;
        float pitch;
        float stat, forwards, right, down, mid;
    };
    // The player faces +z, so velocity along z is forwards and along +x is right. A tenth of the
    // run speed gives forwards 0.1 and leaves 0.9 static. The diagonal is faster than the run
    // speed, yet its weights are shared as 0.5 and 0.5 and do not exceed one. A positive pitch
    // looks down: gun down has full weight at pi / 4 and half at pi / 8.
    const Case cases[] = {
        {"standing still", {0, 0, 0}, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f},
        {"forward at the run speed", {0, 0, run}, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {"forward at a tenth of it", {0, 0, 0.1f * run}, 0.0f, 0.9f, 0.1f, 0.0f, 0.0f, 1.0f},
        {"diagonal at full speed", {run, 0, run}, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f},
        {"looking down a quarter turn", {0, 0, 0}, kPi / 4.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {"looking down an eighth", {0, 0, 0}, kPi / 8.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        const float v[3] = {c.velocity.x, c.velocity.y, c.velocity.z};
        body->SetVelocity(v);
        body->SetPitch(c.pitch);
        body->MarkFresh();  // shown where it is, not carried on
        // No time passes in the step, so the weights follow from the velocity and pitch just set
        // and nothing is eased over from the case before.
        body->Update(1.0, 0.0f);
        EXPECT_NEAR(body->GetMoveWeight(A::MOVE_STATIC), c.stat, 1e-5f) << c.what;
        EXPECT_NEAR(body->GetMoveWeight(A::MOVE_FORWARDS), c.forwards, 1e-5f) << c.what;
        EXPECT_NEAR(body->GetMoveWeight(A::MOVE_RIGHT), c.right, 1e-5f) << c.what;
        EXPECT_NEAR(body->GetAimWeight(A::AIM_GUN_DOWN), c.down, 1e-5f) << c.what;
        EXPECT_NEAR(body->GetAimWeight(A::AIM_GUN_MID), c.mid, 1e-5f) << c.what;
        // The entries must add up to one for each case, or the blended pose would be over- or
        // underweighted. The cast is there because the set comes back const while its entry is
        // fetched through a non-const one.
        float total = 0.0f;
        for (uint32_t i = 0; i < body->GetBlendSet().GetEntryCount(); ++i)
            total += const_cast<AnimationBlendSet&>(body->GetBlendSet()).GetEntry(i).weight;
        EXPECT_NEAR(total, 1.0f, 1e-5f) << c.what;
    }
}

TEST_F(RemoteBodyTest, AThrowBlendsInAtTenASecondAndOutForItsLastTenth) {
    PlayerBodyAnimator* body = Body("Tamsin Ovel", BodyModel("Body_Vestrel", 1.0f));
    ASSERT_NE(body, nullptr);
    body->StartGrenadeThrow(0.0);
    // The throw ends its clip length after its start: 0 + 1.0.
    EXPECT_DOUBLE_EQ(body->GetGrenadeEndTime(), 1.0);
    const float step = 0.02f;
    float last = 0.0f;
    for (int frame = 1; frame <= 50; ++frame) {
        const double now = frame * double(step);
        body->Update(now, step);
        const float blend = body->GetGrenadeBlend();
        // The blend grows by step * 10 a frame, that is 0.2, and is full at frame 5. Forty-five
        // steps of the float 0.02 come to 0.89999998, so that frame is still expected to be full;
        // from frame 46 on the blend must drop with every frame.
        if (now < 0.9 - 1e-9) {
            EXPECT_NEAR(blend, std::min(1.0f, float(frame) * step * 10.0f), 1e-4f) << now;
        } else if (now < 1.0 - 1e-9) {
            EXPECT_LT(blend, last) << now;
        } else {
            EXPECT_FALSE(body->IsThrowingGrenade()) << now;
            EXPECT_EQ(blend, 0.0f) << now;
        }
        last = blend;
    }
    // The throw's weight is taken from the gun aims.
    body->StartGrenadeThrow(2.0);
    body->Update(2.05, 0.05f);
    EXPECT_NEAR(body->GetAimWeight(PlayerBodyAnimator::AIM_GRENADE), 0.5f, 1e-5f);
    EXPECT_NEAR(body->GetAimWeight(PlayerBodyAnimator::AIM_GUN_MID), 0.5f, 1e-5f);
}

TEST_F(RemoteBodyTest, ADeathLastsTheMeanOfItsWeightedFallsFromTheFirstBuiltFrame) {
    const int down = PlayerBodyAnimator::Column(PlayerBodyAnimator::MOVE_DIE, 1, 0, PlayerBodyAnimator::AIM_GUN_DOWN);
    const int mid = PlayerBodyAnimator::Column(PlayerBodyAnimator::MOVE_DIE, 1, 0, PlayerBodyAnimator::AIM_GUN_MID);
    // Only the two falls that should count have lengths of their own. The other columns last 1.0
    // s, so a wrong column in the mean would show in the end time.
    PlayerBodyAnimator* body =
        Body("Tamsin Ovel", BodyModel("Body_Vestrel", [&](int c) { return c == down ? 2.0f : c == mid ? 2.2f : 1.0f; }));
    ASSERT_NE(body, nullptr);
    AIPlayer* owner = m_Players.back();
    body->SetPitch(kPi / 8.0f);  // half gun down, half gun mid
    // A moving player is used on purpose: once it is dying, the fall has the whole move weight and
    // the velocity adds no entry.
    const float v[3] = {1, 0, 0};
    body->SetVelocity(v);
    body->StartDeath(5.0);
    body->Update(7.0, 0.0f);  // the first built frame
    // The mean is 0.5 * 2.0 + 0.5 * 2.2 = 2.1 s, less a thousandth. It is counted from 7.0, the
    // first Update, and not from the 5.0 given to StartDeath, so the end is 9.099.
    EXPECT_NEAR(body->GetDeathEndTime(), 7.0 + 2.099, 1e-6);  // clip lengths are single floats
    EXPECT_EQ(body->GetMoveWeight(PlayerBodyAnimator::MOVE_DIE), 1.0f);
    // One entry for each of the two aims that have weight; columns of zero weight are not entered.
    ASSERT_EQ(body->GetBlendSet().GetEntryCount(), 2u);
    // 9.0 is still before 9.099, so the owner must not have been laid down yet.
    body->Update(9.0, 0.0f);
    EXPECT_NE(owner->GetMode(), AIMODE_DEAD);
    // The frame after its end the owner is laid down: dead, hidden, far below; the body shows.
    owner->SetUpMultiplayerBody();  // the dead body (no game: this machine's set-up)
    ModelAnimated* dead = owner->GetDeadBody();
    ASSERT_NE(dead, nullptr);
    body->Update(9.1, 0.0f);
    EXPECT_EQ(owner->GetMode(), AIMODE_DEAD);
    EXPECT_FALSE(owner->GetRenderInstance()->IsVisible());
    // It stays in the frame's work, lying dead, so that once revived it can fall again.
    EXPECT_TRUE(owner->IsActive());
    // The owner is moved to y = -100 while the dead body stays at the height of the fall. Row 3 of
    // the matrix holds the translation, so m[3][1] is its y.
    EXPECT_NEAR(owner->GetPosition().y, -100.0f, 1e-4f);
    EXPECT_TRUE(dead->GetRenderInstance()->IsVisible());
    EXPECT_NEAR(dead->GetMatrix().m[3][1], 0.0f, 1e-4f);
    // The time at which the body was laid down is kept, since the body is hidden again after a set
    // while.
    EXPECT_DOUBLE_EQ(owner->m_DeadBodyShownTime, 9.1);
}

TEST_F(RemoteBodyTest, MissingClipsAddNothingAndTimeNothing) {
    // Only the standing sets: no fall, no throw.
    PlayerBodyAnimator* body = Body("Tamsin Ovel", BodyModel("Body_Vestrel", [](int c) {
                                         // rfind with position 0 matches only at the start of the
                                         // name. The grenade column is itself a static one, so it
                                         // has to be left out by its index.
                                         const std::string name = PlayerBodyAnimator::ColumnName(c);
                                         return name.rfind("Static_", 0) == 0 && c != PlayerBodyAnimator::kGrenadeColumn
                                                    ? 1.0f
                                                    : 0.0f;
                                     }));
    ASSERT_NE(body, nullptr);
    body->StartGrenadeThrow(1.0);
    // With no clip the throw has no length and ends at the moment it starts, so the update at that
    // same time already finds it over.
    EXPECT_DOUBLE_EQ(body->GetGrenadeEndTime(), 1.0);
    body->Update(1.0, 0.0f);
    EXPECT_FALSE(body->IsThrowingGrenade());
    body->StartDeath(2.0);
    body->Update(2.0, 0.0f);
    // No fall clip means no entries, and a death that ends when it began. The thousandth is not
    // taken off here, so the end does not land before the start. The next frame still lays the
    // player down, so a model without falls cannot leave it dying for good.
    EXPECT_EQ(body->GetBlendSet().GetEntryCount(), 0u);
    EXPECT_DOUBLE_EQ(body->GetDeathEndTime(), 2.0);
    body->Update(2.01, 0.0f);
    EXPECT_EQ(m_Players.back()->GetMode(), AIMODE_DEAD);
}

TEST_F(RemoteBodyTest, HeadingsTurnTheShortWayAndBadOnesAreIgnored) {
    PlayerBodyAnimator* body = Body("Tamsin Ovel", BodyModel("Body_Vestrel"));
    ASSERT_NE(body, nullptr);
    // The rate is the earlier heading less the new one, brought within half a turn: 3 - (-3) = 6,
    // and 6 - 2 * pi is about -0.283. Without the wrap the body would spin almost a full turn the
    // wrong way.
    body->ReceiveHeading(3.0f);
    body->ReceiveHeading(-3.0f);
    EXPECT_NEAR(body->GetHeadingRate(), 6.0f - 2.0f * kPi, 1e-5f);
    const float rate = body->GetHeadingRate();
    // A heading that is not finite must change neither the rate nor the heading, which stays at
    // the last good value of -3.
    for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        body->ReceiveHeading(bad);
        EXPECT_EQ(body->GetHeadingRate(), rate);
        EXPECT_NEAR(body->GetHeading(), -3.0f, 1e-5f);
    }
    // At this size neighbouring floats lie much further apart than a turn, so taking off 2 * pi at
    // a time would never change the value.
    body->ReceiveHeading(3.0e30f);  // ends, and lands within a turn
    EXPECT_LE(std::fabs(body->GetHeading()), kPi + 1e-4f);
    EXPECT_LE(std::fabs(body->GetHeadingRate()), kPi + 1e-4f);
    // Between updates the body is carried on; a frame in which a position came is not.
    const float at[3] = {1, 0, 1};
    const float v[3] = {2, 0, 0};
    // MarkFresh covers a single update. The first keeps x at 1 in spite of its half second, and
    // the second adds 2 * 0.5 and reaches 2. The owner is moved along with the animator.
    body->SetNetPosition(at);
    body->SetVelocity(v);
    body->MarkFresh();
    body->Update(1.0, 0.5f);
    EXPECT_NEAR(body->GetPosition().x, 1.0f, 1e-5f);
    body->Update(1.5, 0.5f);
    EXPECT_NEAR(body->GetPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(m_Players.back()->GetPosition().x, 2.0f, 1e-5f);
}

TEST_F(RemoteBodyTest, TheTableIsSharedAndBuiltAgainByTheNextFirstAnimator) {
    ResourceObjectModel* first = BodyModel("Body_Vestrel", 1.0f);
    ResourceObjectModel* second = BodyModel("Body_Quarrow", 2.0f);
    // The second animator finds the table already built and uses it as it is, although its own
    // model has sets of another length.
    PlayerBodyAnimator* a = Body("Tamsin Ovel", first);
    PlayerBodyAnimator* b = Body("Corvey Lusk", second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(PlayerBodyAnimator::GetAnimatorCount(), 2);
    // The first model fills the table for both.
    EXPECT_EQ(PlayerBodyAnimator::GetTableSet(0)->GetModel(), first);
    // The table goes with the last animator. If it outlived them, it would still name the first
    // model's sets when a later animator came to use it.
    animators.clear();
    EXPECT_EQ(PlayerBodyAnimator::GetAnimatorCount(), 0);
    EXPECT_FALSE(PlayerBodyAnimator::IsTableBuilt());
    ASSERT_NE(Body("Corvey Lusk", second), nullptr);
    EXPECT_EQ(PlayerBodyAnimator::GetTableSet(0)->GetModel(), second);
}

TEST_F(RemoteBodyTest, ThePlayerSetUpMakesOneDeadBodyAndARemotePlayerItsAnimator) {
    ResourceObjectModel* model = BodyModel("Body_Vestrel");
    AIPlayer* own = MakePlayer("Tamsin Ovel");
    AIPlayer* other = MakePlayer("Corvey Lusk");
    ASSERT_TRUE(own && other);
    own->SetModel(model);
    other->SetModel(model);
    Host(own, other);
    // Set up twice, because a repeated call must not replace the body or the animator.
    for (int round = 0; round < 2; ++round) {
        own->SetUpMultiplayerBody();
        other->SetUpMultiplayerBody();
    }
    const ModelAnimated* body = other->GetDeadBody();
    ASSERT_NE(body, nullptr);
    // The network's set-up gives this machine's player its HUD back, after a release.
    own->ReleaseHUD();
    own->OnNetSetUpPlayerBody();
    EXPECT_NE(own->m_pHealthMeter, nullptr);
    other->OnNetSetUpPlayerBody();
    EXPECT_EQ(other->m_pHealthMeter, nullptr);
    other->SetUpMultiplayerBody();
    EXPECT_EQ(other->GetDeadBody(), body);  // kept, not made again
    // This machine's player has a dead body but no animator; the other has both, and its animator
    // is also what the network reaches as its remote body.
    EXPECT_EQ(own->GetBodyAnimator(), nullptr);
    ASSERT_NE(other->GetBodyAnimator(), nullptr);
    EXPECT_EQ(other->GetNetRemoteBody(), other->GetBodyAnimator());
    EXPECT_FALSE(other->m_bLocalPlayer);
    EXPECT_TRUE(other->IsActive());
    EXPECT_FALSE(body->GetRenderInstance()->IsVisible());
}

TEST_F(RemoteBodyTest, ARemotePlayerFallsWithItsBodyAndComesBackWhole) {
    ResourceObjectModel* model = BodyModel("Body_Vestrel", 0.5f);
    AIPlayer* own = MakePlayer("Tamsin Ovel");
    AIPlayer* other = MakePlayer("Corvey Lusk");
    ASSERT_TRUE(own && other);
    own->SetModel(model);
    other->SetModel(model);
    Host(own, other);
    other->SetUpMultiplayerBody();
    other->m_ShieldVal = 0.0f;
    // With 1 as the second argument the first is the new health itself and not an amount to take
    // off.
    other->LoseHealth(0.0f, 1);  // the host's word: no health left
    EXPECT_EQ(other->GetMode(), AIMODE_DYING);
    // Its frames play the fall (0.5 s less a thousandth), then lay it down.
    double now = 0.0;
    int frames = 0;
    // Timed from its first frame at 0.05, the fall ends at 0.549, so the eleventh frame at 0.55
    // lays the player down. The limit of 20 keeps the loop from running on if that never happens.
    for (; frames < 20 && other->GetMode() != AIMODE_DEAD; ++frames) {
        now += 0.05;
        // The clock is set to the time handed to Process, so that code reading either one sees the
        // same moment.
        m_Clock.Reset(now);
        other->Process(now, 0.05f);
    }
    EXPECT_GE(frames, 10);
    EXPECT_EQ(other->GetMode(), AIMODE_DEAD);
    EXPECT_TRUE(other->GetDeadBody()->GetRenderInstance()->IsVisible());
    other->Reincarnate();
    EXPECT_EQ(other->GetMode(), AIMODE_MOVING);
    EXPECT_EQ(other->GetHealth(), 1.0f);
    EXPECT_EQ(other->m_ShieldVal, 1.0f);
    EXPECT_TRUE(other->IsActive());
    EXPECT_TRUE(other->GetRenderInstance()->IsVisible());
    // The animator's dying state must be cleared as well, or the revived player would go on being
    // shown falling.
    EXPECT_FALSE(other->GetBodyAnimator()->IsDying());
    // The body it left stays where it fell until its time is up.
    EXPECT_TRUE(other->GetDeadBody()->GetRenderInstance()->IsVisible());
    // Just past the showing time, measured from a moment later than the one at which the body was
    // laid down.
    now += AIPlayer::kDeadBodyShownFor + 0.1;
    m_Clock.Reset(now);
    other->Process(now, 0.0f);
    EXPECT_FALSE(other->GetDeadBody()->GetRenderInstance()->IsVisible());
}

TEST_F(RemoteBodyTest, TheNetworksWordOnAFallingOrDownPlayerIsIgnored) {
    AIPlayer* player = MakePlayer("Tamsin Ovel");
    ASSERT_NE(player, nullptr);
    // Health and shield are set before the mode, and all three kinds of loss are tried, so any
    // change would show in the two values compared below.
    for (eAIMode mode : {AIMODE_DYING, AIMODE_DEAD}) {
        player->SetHealth(0.25f);
        player->m_ShieldVal = 0.5f;
        player->SetMode(mode);
        for (int how : {0, 1, 2}) {
            player->OnNetLoseHealth(0.1f, how);
            player->OnNetLoseShield(0.1f, how);
        }
        EXPECT_EQ(player->GetHealth(), 0.25f) << int(mode);
        EXPECT_EQ(player->m_ShieldVal, 0.5f) << int(mode);
        // Takes the player out of the state, so that the next round and the last check start with
        // a living one.
        player->ReviveMode();
    }
    // Kind 1 gives the new value: the shield goes from 0.5 to 0.1, not to 0.4.
    player->OnNetLoseShield(0.1f, 1);  // alive again: taken
    EXPECT_EQ(player->m_ShieldVal, 0.1f);
}

TEST_F(RemoteBodyTest, APlayerTheNetworkDoesNotCarryStopsAndHides) {
    AIPlayer* own = MakePlayer("Tamsin Ovel");
    AIPlayer* other = MakePlayer("Corvey Lusk");
    ASSERT_TRUE(own && other);
    Host(own, other);
    other->m_bLocalPlayer = false;
    other->DeleteNetObject();
    // Made active first, so that only Process can be what stops it.
    other->SetActive(true);
    other->Process(1.0, 0.1f);
    EXPECT_FALSE(other->IsActive());
    EXPECT_FALSE(other->GetRenderInstance()->IsVisible());
    // Its object back, its set-up starts it again.
    other->CreateNetObject(0, other->GetSerialNumber(), 0, 1);
    other->GetNetObject()->SetPlayerId(2);
    other->SetUpMultiplayerBody();
    EXPECT_TRUE(other->IsActive());
}

TEST_F(RemoteBodyTest, AComingBackPlayerKeepsItsStartWeaponsAndLeavesItsBody) {
    ResourceObjectModel* model = BodyModel("Body_Vestrel");
    AIPlayer* own = MakePlayer("Tamsin Ovel");
    AIPlayer* other = MakePlayer("Corvey Lusk");
    ASSERT_TRUE(own && other);
    own->SetModel(model);
    Host(own, other);
    own->SetUpMultiplayerBody();
    // The start gave the rifle; a shotgun picked up on the way is not kept.
    own->DeleteAllWeapons();
    own->ResetStartWeaponFlags();
    own->CreateStartWeapons();
    AIWeapon* start = own->GetCarriedWeapon(AIWT_MORITIA_MK4);
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(own->IsOwnedWeapon(AIWT_MORITIA_MK4));
    // The waiting shotgun is deleted and its slot emptied, so that no freed pointer stays there
    // and the one made next is the only shotgun.
    delete own->GetPendingWeapon(AIWT_HEAVY_SHOTGUN);
    own->SetPendingWeapon(AIWT_HEAVY_SHOTGUN, nullptr);
    AIWeapon* found = own->CreateWeapon(AIWT_HEAVY_SHOTGUN);
    ASSERT_NE(found, nullptr);
    // The position is set before the return because the body is left where the player was; 3 and 4
    // come back below as the body's x and z.
    own->SetPosition({3, 0, 4});
    own->SetHealth(0.0f);
    own->SetMode(AIMODE_DEAD);
    own->Reincarnate();
    EXPECT_EQ(own->GetCarriedWeapon(AIWT_HEAVY_SHOTGUN), nullptr);
    // The picked-up shotgun is not destroyed but goes back to its pending slot as the same object.
    // The rifle stays carried, also as the same object and not a new one.
    EXPECT_EQ(own->GetPendingWeapon(AIWT_HEAVY_SHOTGUN), found);
    EXPECT_EQ(own->GetCarriedWeapon(AIWT_MORITIA_MK4), start);
    // The change to the rifle may still be under way, so it counts either as the active weapon or
    // as the one being switched to.
    EXPECT_TRUE(own->GetActiveWeapon() == start || own->GetSwitchWeapon() == start);
    ModelAnimated* body = own->GetDeadBody();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->GetRenderInstance()->IsVisible());
    EXPECT_NEAR(body->GetMatrix().m[3][0], 3.0f, 1e-5f);
    EXPECT_NEAR(body->GetMatrix().m[3][2], 4.0f, 1e-5f);
}

}  // namespace
