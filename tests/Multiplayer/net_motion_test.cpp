// A player's motion record (ducking, heading, view pitch, velocity) through the kit to two
// joiners: a change made without moving reaches both, also the one whose sends were held while it
// was made, and a joiner whose copy is made while the player stands still sees how it stands;
// a player that changes nothing sends nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Abstract.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/NetInterface.h"

namespace {

// A joiner's copy of the player: what the motion records it was sent said last, and how many.
class SeenStrider : public PlayerRemoteBody {
public:
    void SetNetPosition(const float*) override {}
    void SetHeading(float h) override { heading = h; }
    void SetPitch(float p) override { pitch = p; }
    void SetVelocity(const float v[3]) override {
        for (int i = 0; i < 3; ++i) velocity[i] = v[i];
    }
    // The record's last field: one call a record.
    void SetDucking(bool d) override {
        ducking = d;
        ++records;
    }
    bool IsDucking() const override { return ducking; }
    float GetPitch() const override { return pitch; }
    void GetVelocity(float out[3]) const override {
        for (int i = 0; i < 3; ++i) out[i] = velocity[i];
    }
    void MarkFresh() override {}
    void Extrapolate(float) override {}

    bool ducking = false;
    float heading = 0.0f, pitch = 0.0f;
    float velocity[3] = {0, 0, 0};
    int records = 0;
};

// The host's player. In one process every joiner's ghost finds this same entity by its name:
// while a joiner's end reads, its own copy stands for the body.
class Strider : public Abstract, public MultiplayerNetEntity {
    PQ_DECLARE_CLASS(Strider)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void OnNetApplyDamage(float) override {}
    PlayerRemoteBody* GetNetRemoteBody() override { return reading; }
    bool OnNetGetMotion(uint8_t& f, float& h, float& p, float v[3]) const override {
        f = ducking ? 2 : 0;
        h = heading;
        p = pitch;
        for (int i = 0; i < 3; ++i) v[i] = velocity[i];
        return true;
    }
    bool Shows(const SeenStrider& copy) const {
        return copy.ducking == ducking && copy.heading == heading && copy.pitch == pitch &&
               copy.velocity[0] == velocity[0] && copy.velocity[1] == velocity[1] && copy.velocity[2] == velocity[2];
    }

    float at[3] = {10, 0, 0};
    bool ducking = false;
    float heading = 0.0f, pitch = 0.0f;
    float velocity[3] = {0, 0, 0};
    SeenStrider* reading = nullptr;
};

const net::Address kMotionServer("IP:127.0.0.2:3307");

class NetMotionTest : public ::testing::Test {
protected:
    NetMotionTest() {
        MultiplayerHost hooks;
        hooks.classifyNetEntity = [](const Abstract*) { return uint8_t(NETKIND_HUMAN); };
        hooks.entityPosition = [](const Abstract* e, float out[3]) {
            for (int i = 0; i < 3; ++i) out[i] = static_cast<const Strider*>(e)->at[i];
            return true;
        };
        SetMultiplayerHost(hooks);
        EXPECT_TRUE(strider.SetName("Strider Quenn"));
        server = new MultiplayerServerGame;
        server->StartHosting(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kServer,
                                                                       network.makeTransport(), kMotionServer));
        server->InsertNetEntity(&strider);
        strider.CreateNetObject(0, strider.GetSerialNumber(), 0, 1);
        object = strider.GetNetObject();
    }
    ~NetMotionTest() override {
        joiners.clear();
        DestroyMultiplayerGames();
        strider.DeleteNetObject();
        strider.SetNetGhost(nullptr);
        SetMultiplayerHost({});
    }

    struct Joiner {
        net::Address address;
        std::unique_ptr<net::NetInterface> in;
        plat::Ref<MultiplayerLink> link;
        std::unique_ptr<SeenStrider> copy = std::make_unique<SeenStrider>();
    };
    // A joiner, up to the host knowing its ghost of the player arrived.
    Joiner& Join(const char* name) {
        Joiner j;
        j.address = net::Address(0x7F000003u + uint32_t(joiners.size()), 3307);
        j.in = std::make_unique<net::NetInterface>(network.makeTransport(), j.address);
        j.link = plat::Ref<MultiplayerLink>(new MultiplayerLink);
        j.link->SetPlayerName(name);
        EXPECT_TRUE(j.link->connect(j.in.get(), kMotionServer));
        joiners.push_back(std::move(j));
        const size_t links = joiners.size();
        EXPECT_TRUE(RunUntil([&] {
            if (server->GetLinks().size() != links) return false;
            for (MultiplayerLink* l : server->GetLinks())
                if (!l->isGhostAvailable(object)) return false;
            return true;
        }));
        return joiners.back();
    }
    // The host's update and each joiner's, each joiner's copy standing for the body while its end
    // reads; bounded in ticks.
    template <class F>
    bool RunUntil(F done, int ticks = 300) {
        for (int i = 0; i < ticks; ++i) {
            if (done()) return true;
            server->Update();
            for (Joiner& j : joiners) {
                strider.reading = j.copy.get();
                j.in->Tick();
                strider.reading = nullptr;
            }
            network.advance(10);
        }
        return done();
    }
    bool EveryCopyShowsIt() {
        for (const Joiner& j : joiners)
            if (!strider.Shows(*j.copy)) return false;
        return true;
    }

    net::FakeNetwork network;
    Strider strider;
    MultiplayerServerGame* server = nullptr;
    MultiplayerNetObject* object = nullptr;
    std::vector<Joiner> joiners;
};

TEST_F(NetMotionTest, AChangeOnTheSpotReachesEveryJoinerAndNothingIsSentWhileNothingChanges) {
    // Ducked and turned before anyone joins, and never a step: the first update of a copy carries
    // no motion, the one after it does.
    strider.ducking = true;
    strider.heading = 0.75f;
    ASSERT_NE(object, nullptr);
    Join("Ambrel");
    Join("Tosk");
    ASSERT_TRUE(RunUntil([&] { return EveryCopyShowsIt(); })) << "a copy made while the player stood still";

    struct Case {
        const char* what;
        std::function<void(Strider&)> change, then;  // `then`: once the first joiner saw `change`
        bool holdSecond;                             // the second joiner hears nothing meanwhile
    };
    const Case cases[] = {
        {"stands up", [](Strider& s) { s.ducking = false; }, nullptr, false},
        {"turns on the spot", [](Strider& s) { s.heading = -2.5f; }, nullptr, false},
        {"looks up", [](Strider& s) { s.pitch = -0.4f; }, nullptr, false},
        {"pushes against a wall", [](Strider& s) { s.velocity[2] = 3.0f; }, nullptr, false},
        {"lets go", [](Strider& s) { s.velocity[2] = 0.0f; }, nullptr, false},
        // The second joiner's sends come later than the first's: it gets the stand-up, not the
        // duck the first got before it.
        {"ducks and stands again", [](Strider& s) { s.ducking = true; }, [](Strider& s) { s.ducking = false; }, true},
        {"turns and turns back", [](Strider& s) { s.heading = 1.5f; }, [](Strider& s) { s.heading = -2.5f; }, true},
    };
    for (const Case& c : cases) {
        SeenStrider& first = *joiners[0].copy;
        const net::Address held = joiners[1].address;
        if (c.holdSecond)
            network.setDropFilter([held](const net::Address&, const net::Address& to, const std::vector<uint8_t>&) {
                return to == held;
            });
        c.change(strider);
        EXPECT_TRUE(RunUntil([&] { return strider.Shows(first); })) << c.what;
        if (c.then) {
            c.then(strider);
            EXPECT_TRUE(RunUntil([&] { return strider.Shows(first); })) << c.what;
        }
        network.setDropFilter(nullptr);
        EXPECT_TRUE(RunUntil([&] { return EveryCopyShowsIt(); })) << c.what;
        // Standing as it is: no more records, to either.
        RunUntil([] { return false; }, 100);
        std::vector<int> records;
        for (const Joiner& j : joiners) records.push_back(j.copy->records);
        RunUntil([] { return false; }, 200);
        for (size_t i = 0; i < joiners.size(); ++i) EXPECT_EQ(joiners[i].copy->records, records[i]) << c.what;
    }
}

}  // namespace
