// The networked object's updates: what each kind writes first and later, what a ghost reads
// back (the link to the client's copy by name, the player record into its slot, the position),
// and the rules for records that address nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Abstract.h"
#include "platform/net/BitStream.h"

namespace {

// Updates travel by hand here: the fixture's Pack fills a stream from an owner's object, and a
// second object in the same process unpacks it as the ghost. Server and client entities share one
// set of names, so a server's entity has to be renamed or destroyed before the ghost looks its
// name up. The host callbacks installed by the fixture cast whatever entity they get to this
// marker, so test entities must derive from it. Client games are created with a bare new and are
// torn down through DestroyMultiplayerGames.
class GhostMarker : public Abstract {
    PQ_DECLARE_CLASS(GhostMarker)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    float at[3] = {0, 0, 0};
    uint8_t kind = NETKIND_GENERIC;
};

class NetGhostTest : public ::testing::Test {
protected:
    NetGhostTest() {
        // The three callbacks cast without checking. That holds as long as the entities in these
        // tests are markers or, like Roamer, derive from one.
        MultiplayerHost host;
        host.entityPosition = [](const Abstract* e, float out[3]) {
            for (int i = 0; i < 3; ++i) out[i] = static_cast<const GhostMarker*>(e)->at[i];
            return true;
        };
        host.setEntityPosition = [](Abstract* e, const float at[3]) {
            for (int i = 0; i < 3; ++i) static_cast<GhostMarker*>(e)->at[i] = at[i];
        };
        host.classifyNetEntity = [](const Abstract* e) { return static_cast<const GhostMarker*>(e)->kind; };
        SetMultiplayerHost(host);
    }
    // Games go first, while the entity callbacks are still installed. The empty host then keeps
    // callbacks that captured a test's locals from reaching the next test.
    ~NetGhostTest() override {
        DestroyMultiplayerGames();
        SetMultiplayerHost({});
    }
    // The update of the owner's object for the mask, as the kit would frame it.
    static net::BitStream Pack(MultiplayerNetObject& object, uint32_t mask) {
        net::BitStream s(512);
        object.packUpdate(nullptr, mask, &s);
        // After the rewind, bitsLeft counts what was written and not the capacity. The tests rely
        // on this when they expect 0 for an object that wrote nothing.
        s.rewindForRead();
        return s;
    }
};

// Reads each update field by field in the order it was written, then requires that no bits remain.
// A field that is added, dropped or resized therefore shows up either as a wrong value further on
// or as a leftover count.
TEST_F(NetGhostTest, EachKindSendsItsRecordsFirstAndLater) {
    constexpr uint32_t kAll = 0xFFFFFFFFu;
    struct Case {
        uint8_t kind;
        // The later update is packed with this mask alone. The two expectations below say which of
        // its optional blocks must then be present.
        uint32_t laterMask;
        bool laterPosition, laterMotion;
    };
    const Case cases[] = {
        {NETKIND_GENERIC, MultiplayerNetObject::kPositionBit, true, false},
        {NETKIND_GENERIC, 0, false, false},
        {NETKIND_HUMAN, MultiplayerNetObject::kPositionBit, true, true},  // motion every time
        {NETKIND_HUMAN, 0, false, true},
        {NETKIND_WEAPON, MultiplayerNetObject::kPositionBit, false, false},  // three zero flags
        {NETKIND_WARRIOR, MultiplayerNetObject::kPositionBit, true, false},
        {NETKIND_SPAWNER, MultiplayerNetObject::kPositionBit, true, false},
    };
    for (const Case& c : cases) {
        GhostMarker owner;
        owner.kind = c.kind;
        owner.at[0] = 7.5f;
        MultiplayerNetObject object;
        object.SetEntity(&owner);
        // Set for all kinds, but read back below only for the warrior. For the others the final
        // count of zero bits shows that the origin was not written.
        object.SetSpawnOrigin(3, 1);
        net::BitStream first = Pack(object, kAll);
        EXPECT_TRUE(first.readFlag()) << int(c.kind);  // the initial record
        EXPECT_EQ(first.readString(), owner.GetName());
        EXPECT_EQ(first.readInt(8), c.kind);
        EXPECT_EQ(first.readU32(), owner.GetSerialNumber());
        if (c.kind == NETKIND_WARRIOR) {
            EXPECT_EQ(first.readSignedInt(32), 3);
            EXPECT_EQ(first.readSignedInt(32), 1);
        }
        if (c.kind == NETKIND_HUMAN) {
            // The id appears twice in a human's record: here ahead of the name, and again as the
            // first of the seven fields skipped below.
            EXPECT_EQ(first.readSignedInt(32), 0);  // no slot: the record names player 0
            EXPECT_EQ(first.readString(), "");
            // Skips the slot's fields by width: 32, 8, 32, 32, 8, 32, 32, together 176 bits. They
            // are the id, flags, frags, deaths, team, ping and counter, as the player record test
            // further down writes them.
            for (int i = 0; i < 7; ++i) first.readInt(i == 1 || i == 4 ? 8 : 32);
        }
        // The first update has a position for all the kinds listed, the weapon included, although
        // the weapon sends none later.
        EXPECT_TRUE(first.readFlag()) << int(c.kind);
        EXPECT_EQ(first.readFloat(), 7.5f);
        first.readFloat();
        first.readFloat();
        // The first update ends right after the position, without even a motion flag. Later
        // updates always end with that flag, so a reader has to tell the two forms apart by the
        // leading flag.
        EXPECT_EQ(first.bitsLeft(), 0u) << "the first update carries no motion, kind " << int(c.kind);

        net::BitStream later = Pack(object, c.laterMask);
        // A false leading flag means no initial record, so neither name nor kind is repeated. The
        // receiver has to remember them from the first update.
        EXPECT_FALSE(later.readFlag());
        EXPECT_EQ(later.readFlag(), c.laterPosition) << int(c.kind);
        if (c.laterPosition)
            for (int i = 0; i < 3; ++i) later.readFloat();
        EXPECT_EQ(later.readFlag(), c.laterMotion) << int(c.kind);
        if (c.laterMotion) {
            // One byte of flags, then heading, pitch and three velocity components. The marker
            // supplies no motion of its own, yet the block is expected at full length, so the
            // layout does not depend on the entity.
            later.readInt(8);
            for (int i = 0; i < 5; ++i) later.readFloat();
        }
        EXPECT_EQ(later.bitsLeft(), 0u) << int(c.kind);
    }
    // An object of no networked kind, or without an owner, writes nothing at all.
    GhostMarker other;
    other.kind = NETKIND_NONE;
    // Both write not a single flag, so a reader must not expect even the leading one from them.
    MultiplayerNetObject none, orphan;
    none.SetEntity(&other);
    EXPECT_EQ(Pack(none, kAll).bitsLeft(), 0u);
    EXPECT_EQ(Pack(orphan, kAll).bitsLeft(), 0u);
}

TEST_F(NetGhostTest, AGhostFindsTheClientsCopyByNameAndFollowsItsPositionButNeverMovesTheLocalPlayer) {
    // Not deleted here: the fixture's destructor destroys it, after the test's local entities and
    // objects are gone.
    auto* client = new MultiplayerClientGame;
    GhostMarker serverSide, clientCopy;
    ASSERT_TRUE(serverSide.SetName("Gorse Beacon"));
    serverSide.at[1] = 4.0f;
    MultiplayerNetObject object;
    object.SetEntity(&serverSide);
    // Both updates are packed before the rename below, so the first keeps the name "Gorse Beacon"
    // and the height 4, and the second holds the height 9.
    net::BitStream first = Pack(object, 0xFFFFFFFFu);
    serverSide.at[1] = 9.0f;
    net::BitStream moved = Pack(object, MultiplayerNetObject::kPositionBit);
    // The client's copy carries the name instead.
    serverSide.SetName("Gorse Beacon (host)");
    ASSERT_TRUE(clientCopy.SetName("Gorse Beacon"));

    MultiplayerNetObject ghost;
    ghost.unpackUpdate(nullptr, &first);
    EXPECT_EQ(ghost.GetEntity(), &clientCopy);
    EXPECT_EQ(clientCopy.GetNetGhost(), &ghost);
    EXPECT_EQ(ghost.GetReceivedName(), "Gorse Beacon");
    EXPECT_EQ(clientCopy.at[1], 4.0f);
    // This update carries no name, so the ghost must reach the copy through the link made by the
    // first one.
    ghost.unpackUpdate(nullptr, &moved);
    EXPECT_EQ(clientCopy.at[1], 9.0f);
    EXPECT_EQ(serverSide.at[1], 9.0f);

    // The same update for the local player's own entity is read and dropped.
    client->SetLocalEntitySerial(ghost.GetSerial());
    // Zeroed so that a position wrongly applied would show as 9.
    clientCopy.at[1] = 0.0f;
    // The stream was read to its end above. Without the rewind there would be nothing left to
    // unpack and the check would prove nothing.
    moved.rewindForRead();
    ghost.unpackUpdate(nullptr, &moved);
    EXPECT_EQ(clientCopy.at[1], 0.0f);
    // Takes the link off while both sides exist. The ghost is declared after the copy and so is
    // destroyed before it.
    clientCopy.SetNetGhost(nullptr);
}

TEST_F(NetGhostTest, APlayerRecordFillsTheSlotItNamesAndOneOutsideTheSlotsIsDropped) {
    auto* client = new MultiplayerClientGame;
    client->SetLocalPlayerNumber(4);
    // The order matters because one client game serves all five ids. The three bad ids come first,
    // while no slot holds the name yet. Slot 3, filled for id 4, is still filled when id 7 is
    // checked.
    for (int32_t id : {0, 33, -1, 4, 7}) {
        net::BitStream s(256);
        s.writeFlag(true);
        s.writeString("");  // no entity of the name here
        s.writeInt(NETKIND_HUMAN, 8);
        s.writeU32(55);
        s.writeSignedInt(id, 32);
        s.writeString("Tamsin Vell");
        s.writeSignedInt(id, 32);
        s.writeInt(PlayerSlot::kInUse, 8);
        s.writeSignedInt(3, 32);   // frags
        s.writeSignedInt(1, 32);   // deaths
        s.writeInt(1, 8);          // team
        s.writeSignedInt(80, 32);  // ping
        s.writeSignedInt(2, 32);   // counter
        // No position follows. As this is a first update, it ends here without a motion flag.
        s.writeFlag(false);
        s.rewindForRead();
        MultiplayerNetObject ghost;
        ghost.unpackUpdate(nullptr, &s);
        const bool addressed = id >= 1 && id <= 32;
        // A dropped record leaves the ghost with player id 0 and not with the bad number.
        EXPECT_EQ(ghost.GetPlayerId(), addressed ? id : 0) << id;
        for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) {
            const PlayerSlot& slot = client->GetPlayerSlot(i);
            const bool written = slot.name == "Tamsin Vell";
            // Id n lands in slot n - 1, so 4 fills index 3 and 7 fills index 6. Id 4 is also the
            // local player, whose slot is filled like the others.
            EXPECT_EQ(written, (id == 4 && i == 3) || (id == 7 && (i == 3 || i == 6))) << id << " slot " << i;
            if (written && int32_t(i) == id - 1) {
                EXPECT_EQ(slot.frags, 3);
                EXPECT_EQ(slot.team, 1);
                EXPECT_EQ(slot.ping, 80);
                EXPECT_EQ(slot.counter, 2);
            }
        }
    }
}


TEST_F(NetGhostTest, AWarriorTheClientLacksIsClonedByItsSpawnerAndFadesWhenItsGhostGoes) {
    struct Case {
        const char* what;
        bool clientGame;
        uint8_t kind;
        int32_t spawnerIndex;
        bool cloned;
    };
    const Case cases[] = {
        {"a warrior of a known spawner", true, NETKIND_WARRIOR, 1, true},
        {"a spawner index outside the registry", true, NETKIND_WARRIOR, 2, false},
        {"a negative spawner index", true, NETKIND_WARRIOR, -1, false},
        {"a generic entity is never cloned", true, NETKIND_GENERIC, 1, false},
        {"no client game", false, NETKIND_WARRIOR, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<GhostMarker>> made;
        std::vector<std::string> clones, faded;
        // Starts from the installed host to keep the fixture's position and kind callbacks. The
        // two added below capture this pass's vectors and replace those of the pass before.
        MultiplayerHost host = GetMultiplayerHost();
        host.cloneFromSpawner = [&](Abstract* spawner, int32_t templateIndex, const std::string& name) -> Abstract* {
            clones.push_back(spawner->GetName() + " " + std::to_string(templateIndex) + " " + name);
            // The vector owns the clone, so it outlives the ghost and can still be examined after
            // the ghost has gone.
            made.push_back(std::make_unique<GhostMarker>());
            made.back()->SetName(name);
            return made.back().get();
        };
        // Records the name and deletes nothing, which keeps made[0] valid for the checks after the
        // fade.
        host.fadeOutAndDelete = [&faded](Abstract* e) { faded.push_back(e->GetName()); };
        SetMultiplayerHost(host);
        GhostMarker first, nest;
        ASSERT_TRUE(first.SetName("Hollow Nest"));
        ASSERT_TRUE(nest.SetName("Bramble Nest"));
        if (c.clientGame) {
            auto* client = new MultiplayerClientGame;
            // The order of registration gives the index: Hollow Nest is 0 and Bramble Nest is 1.
            // With two spawners, index 2 is the first one outside.
            client->RegisterSpawner(&first);
            client->RegisterSpawner(&nest);
        }
        // Declared out here so that the packed bits outlive the warrior they describe.
        net::BitStream update(512);
        {
            // The warrior lives in its own scope. If it still existed during the unpacking, the
            // ghost would find it by name and have no reason to clone.
            GhostMarker warrior;
            warrior.kind = c.kind;
            ASSERT_TRUE(warrior.SetName("Skitterer 7"));
            MultiplayerNetObject object;
            object.SetEntity(&warrior);
            object.SetSpawnOrigin(c.spawnerIndex, 2);
            update = Pack(object, 0xFFFFFFFFu);
        }  // the server's warrior is not on this machine
        {
            // The closing brace of this scope destroys the ghost, and that is what triggers the
            // fade checked below.
            MultiplayerNetObject ghost;
            ghost.unpackUpdate(nullptr, &update);
            if (c.cloned) {
                // Spawner index 1 gives "Bramble Nest", 2 is the template index from
                // SetSpawnOrigin, and the last part is the name the clone must carry.
                EXPECT_EQ(clones, std::vector<std::string>{"Bramble Nest 2 Skitterer 7"});
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(ghost.GetEntity(), made[0].get());
                EXPECT_EQ(made[0]->GetNetGhost(), &ghost);
            } else {
                EXPECT_TRUE(clones.empty());
                EXPECT_EQ(ghost.GetEntity(), nullptr);
            }
        }
        EXPECT_EQ(faded, c.cloned ? std::vector<std::string>{"Skitterer 7"} : std::vector<std::string>{});
        if (c.cloned) {
            EXPECT_EQ(made[0]->GetNetGhost(), nullptr);
        }
        // Must run within the pass: the game holds pointers to the two local spawners, and the
        // last case needs to start without a client game.
        DestroyMultiplayerGames();
    }
}

}  // namespace

namespace {

// A player as the network sees it: the host's side reports a motion, a copy has a body.
class Roamer : public GhostMarker, public MultiplayerNetEntity, public PlayerRemoteBody {
public:
    // The fixture's classifyNetEntity reads this field, so it is what makes the object write a
    // player record and motion.
    Roamer() { kind = NETKIND_HUMAN; }
    void OnNetApplyDamage(float) override {}
    PlayerRemoteBody* GetNetRemoteBody() override { return hasBody ? this : nullptr; }
    // Reports a fixed motion, so any value found on a copy can be traced to the update.
    bool OnNetGetMotion(uint8_t& f, float& h, float& p, float v[3]) const override {
        f = 0xFF;  // only the ducking bit may travel
        h = 1.25f;
        p = -0.5f;
        v[0] = 3.0f;
        v[1] = 0.0f;
        v[2] = -4.0f;
        return true;
    }
    // Kept apart from the marker's own position, so a test can tell which of the two an update
    // reached.
    void SetNetPosition(const float a[3]) override {
        for (int i = 0; i < 3; ++i) position[i] = a[i];
    }
    void SetHeading(float h) override { heading = h; }
    void SetPitch(float p) override { pitch = p; }
    void SetVelocity(const float v[3]) override {
        for (int i = 0; i < 3; ++i) velocity[i] = v[i];
    }
    void SetDucking(bool d) override { ducking = d; }
    bool IsDucking() const override { return ducking; }
    float GetPitch() const override { return pitch; }
    void GetVelocity(float out[3]) const override {
        for (int i = 0; i < 3; ++i) out[i] = velocity[i];
    }
    void MarkFresh() override { ++fresh; }
    // Empty, so the received values stay exactly as they were set.
    void Extrapolate(float) override {}

    bool hasBody = true;
    float position[3] = {0, 0, 0};
    float heading = 0.0f, pitch = 0.0f;
    float velocity[3] = {0, 0, 0};
    bool ducking = false;
    int fresh = 0;
};

}  // namespace

TEST_F(NetGhostTest, APlayersMotionReachesItsBodyExceptOnItsOwnMachine) {
    auto* client = new MultiplayerClientGame;
    Roamer host, copy;
    ASSERT_TRUE(host.SetName("Ferrow Dane"));
    host.at[0] = 7.0f;
    MultiplayerNetObject object;
    object.SetEntity(&host);
    net::BitStream first = Pack(object, 0xFFFFFFFFu);
    // Carries the position and the motion. The bit asks for the position, and a human's motion
    // comes along regardless.
    net::BitStream later = Pack(object, MultiplayerNetObject::kPositionBit);
    host.SetName("Ferrow Dane (host)");
    ASSERT_TRUE(copy.SetName("Ferrow Dane"));
    MultiplayerNetObject ghost;
    ghost.unpackUpdate(nullptr, &first);
    ASSERT_EQ(ghost.GetEntity(), &copy);
    EXPECT_EQ(copy.at[0], 0.0f);  // a player's position is its body's, not the entity's
    ghost.unpackUpdate(nullptr, &later);
    EXPECT_EQ(copy.position[0], 7.0f);
    EXPECT_EQ(copy.heading, 1.25f);
    EXPECT_EQ(copy.pitch, -0.5f);
    EXPECT_EQ(copy.velocity[2], -4.0f);
    // The host's own ducking field is false. The true seen here comes from the flags byte that
    // OnNetGetMotion filled.
    EXPECT_TRUE(copy.ducking);
    // Two updates were unpacked but one was counted, since the first carries no motion to mark as
    // fresh.
    EXPECT_EQ(copy.fresh, 1);
    // This machine's own player: read and dropped.
    copy.heading = 0.0f;
    client->SetLocalEntitySerial(ghost.GetSerial());
    later.rewindForRead();
    ghost.unpackUpdate(nullptr, &later);
    EXPECT_EQ(copy.heading, 0.0f);
    EXPECT_EQ(copy.fresh, 1);
    // A copy without a body reads the records and keeps nothing.
    client->SetLocalEntitySerial(0);
    copy.hasBody = false;
    later.rewindForRead();
    ghost.unpackUpdate(nullptr, &later);
    EXPECT_EQ(copy.heading, 0.0f);
    // Values that are not kept must still be read, or whatever follows in the same stream would be
    // read from the wrong place.
    EXPECT_EQ(later.bitsLeft(), 0u);
    copy.SetNetGhost(nullptr);
}
