// The dropships: what each kind shows and trails, its speeds, the landing requests, the grunt
// dropship's squad (stowed, let off once, only a squad counts) and pilot's lines, and the
// marauder's rider (the arcs of its view, the walk out, the release when the floor ends or the
// craft goes).
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIEntityGeometry.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "ai/vehicles/AIDropship.h"
#include "audio/ResourceObjectSpeechDropship.h"
#include "core/ObjectRegistry.h"
#include "player/AIPlayer.h"
#include "tests/ai/vehicles/VehicleRig.h"

namespace {

using aigeometry::Row;
using models_test::ScriptObject;

// Sets up the models the craft look up by name, and offers a squad, a route, riders and a count of
// sounds played. Craft are made either bare with new, for checks that need no flight, or through
// Craft with a route, for those that do.
class DropshipTest : public vehicle_rig::VehicleRigTest {
protected:
    void SetUp() override {
        VehicleRigTest::SetUp();
        // The grunt and marauder models carry animation sets and the cargo model has none. That is
        // why the first test expects landing and hover animations from two kinds and null from the
        // cargo dropship.
        ModelWithSets("AIModel_Dropship", {"Landing", "FlyToHover", "Descend", "Hover"}, 2.0f);
        ModelWithSets("AIModel_DropshipMarauder", {"Landing", "FlyToHover", "Descend", "Hover"}, 2.0f);
        MakeModel("AIModel_DropshipCargo");
    }
    AISquad* SquadOfTwo() {
        auto* squad = new AISquad;
        for (int i = 0; i < 2; ++i) {
            auto* soldier = new AIHuman;
            soldier->SetHumanType(AIHUMAN_KELTAN_MEDIC);
            soldier->SetPosition({float(i), 0, 0});
            squad->AddMember(soldier);
        }
        return squad;
    }
    // Five waypoints at one height, the first 20 ahead of a craft placed at z 0. A route needs
    // more than one, because a craft whose first waypoint has no follower stops where it was
    // placed.
    std::vector<AIWaypoint*> Flight() {
        return Route({{0, 30, 20}, {0, 30, 60}, {0, 30, 100}, {0, 30, 140}, {0, 30, 180}});
    }
    // Comes back null if the load made no player of that name, so the tests assert on the result
    // before boarding it.
    AIPlayer* Rider(const std::string& name) {
        Load(ScriptObject("AIPlayer", name, ""));
        return Find<AIPlayer>(name);
    }
    // A null playable counts every record in the log. The flags are those of the last match and
    // are left untouched when nothing matches, so the caller has to set a starting value.
    static int Plays(const AudioPlayable* playable, uint32_t* flags = nullptr) {
        int plays = 0;
        for (const auto& record : AudioPlayableManager::Instance().GetPlayLog())
            if (!playable || record.playable == playable) {
                ++plays;
                if (flags) *flags = record.flags;
            }
        return plays;
    }
};

TEST_F(DropshipTest, EachKindAnswersForItselfWearsItsModelAndOnlyTheGruntHidesUntilItFlies) {
    auto* cargo = new AIDropshipCargo;
    auto* grunt = new AIDropshipGrunt;
    auto* marauder = new AIDropshipMarauder;
    // The shown column is the state straight after construction. The grunt alone starts hidden,
    // and the end of the test shows when that changes.
    const struct {
        AIDropship* craft;
        eAITypeID own;
        const char* model;
        bool shown;
        bool animated;
    } cases[] = {
        {cargo, AITYPEID_DROPSHIPCARGO, "AIModel_DropshipCargo", true, false},
        {grunt, AITYPEID_DROPSHIPGRUNT, "AIModel_Dropship", false, true},
        {marauder, AITYPEID_DROPSHIPMARAUDER, "AIModel_DropshipMarauder", true, true},
    };
    for (const auto& c : cases) {
        for (eAITypeID type : {c.own, AITYPEID_DROPSHIP, AITYPEID_FLYINGVEHICLE, AITYPEID_VEHICLE, AITYPEID_ENTITY})
            EXPECT_TRUE(c.craft->IsA(type)) << c.model << " " << int(type);
        // A craft that answered yes to every type would pass the loop above, so a sibling class
        // must be refused too.
        EXPECT_FALSE(c.craft->IsA(AITYPEID_BOMBER)) << c.model;
        ASSERT_NE(c.craft->GetModel(), nullptr) << c.model;
        EXPECT_EQ(c.craft->GetModel()->GetName(), c.model);
        EXPECT_EQ(c.craft->GetRenderInstance()->IsVisible(), c.shown) << c.model;
        EXPECT_EQ(c.craft->GetLandingAnimation() != nullptr, c.animated) << c.model;
        EXPECT_EQ(c.craft->GetHoverAnimation() != nullptr, c.animated) << c.model;
    }
    const std::vector<AIWaypoint*> route = Flight();
    Place(*grunt, {0, 30, 0}, route[0], AIMODE_MOVING);
    // Placed and started, but not processed: still unseen.
    EXPECT_FALSE(grunt->GetRenderInstance()->IsVisible());
    // It is the first processed frame that reveals the craft, not the placing, so it isn't seen
    // before it has begun to fly.
    Frame(*grunt);
    EXPECT_TRUE(grunt->GetRenderInstance()->IsVisible());
}

TEST_F(DropshipTest, ContrailsLeaveEachKindAtItsOwnPoints) {
    // The points are in the craft's own space and come in pairs mirrored in x: trails 0 and 1,
    // then 2 and 3.
    const struct {
        AIDropship::Kind kind;
        Vec3 offsets[4];
    } cases[] = {
        {AIDropship::KIND_CARGO, {{-12.5f, 5.0f, -5.0f}, {12.5f, 5.0f, -5.0f}, {-2.5f, 12.0f, -7.5f}, {2.5f, 12.0f, -7.5f}}},
        {AIDropship::KIND_GRUNT, {{-4.7f, 0.4f, -1.0f}, {4.7f, 0.4f, -1.0f}, {-3.7f, 3.7f, -5.0f}, {3.7f, 3.7f, -5.0f}}},
        {AIDropship::KIND_MARAUDER,
         {{-4.5f, 3.25f, -1.0f}, {4.5f, 3.25f, -1.0f}, {-2.25f, 6.25f, -11.0f}, {2.25f, 6.25f, -11.0f}}},
    };
    for (const auto& c : cases) {
        // The casts give the branches one common type, which the conditional operator needs here
        // because the three classes are siblings.
        AIDropship* craft = c.kind == AIDropship::KIND_CARGO   ? static_cast<AIDropship*>(new AIDropshipCargo)
                            : c.kind == AIDropship::KIND_GRUNT ? static_cast<AIDropship*>(new AIDropshipGrunt)
                                                               : static_cast<AIDropship*>(new AIDropshipMarauder);
        // A pure translation, so a nozzle is its offset plus (100, 50, 0): the cargo's first trail
        // starts at (87.5, 55, -5). The craft is moved before the build, so the points must come
        // from its current matrix.
        craft->SetMatrix(MatrixTranslation(100, 50, 0));
        craft->BuildCollidables();
        for (int i = 0; i < AIDropship::kConTrailCount; ++i) {
            ParticleSystemConTrail* trail = craft->GetConTrail(i);
            ASSERT_NE(trail, nullptr);
            EXPECT_EQ(trail->GetAttachment(), &craft->GetMatrix());
            EXPECT_EQ(trail->GetNozzlePoint(), (c.offsets[i] + Vec3{100, 50, 0})) << int(c.kind) << " " << i;
        }
        // Built again (after a quick load), the same four follow.
        ParticleSystemConTrail* first = craft->GetConTrail(0);
        craft->BuildCollidables();
        // A second build has to keep the trails it finds. Making new ones would leave the first
        // four behind, still attached and emitting.
        EXPECT_EQ(craft->GetConTrail(0), first);
        delete craft;
        // Stopped and left to fade.
        ASSERT_NE(ObjectRegistry::Instance().FindLive(first), nullptr);
        EXPECT_FALSE(first->IsEmitting());
        EXPECT_TRUE(first->WillDeleteWhenEmpty());
    }
}

TEST_F(DropshipTest, SpeedsOneToThreeComeFromTheKindsTuningOthersChangeNothing) {
    auto* grunt = new AIDropshipGrunt;
    auto* cargo = new AIDropshipCargo;
    // Starting both at 2 gives the later steps something to show: the numbers outside 1 to 3 must
    // leave the grunt's 50 in place, and the cargo's drop to 25 is a real change.
    grunt->SetFlightSpeed(2);
    cargo->SetFlightSpeed(2);
    for (int32_t number : {0, 4, -1}) {
        grunt->SetFlightSpeed(number);
        EXPECT_FLOAT_EQ(grunt->GetDesiredSpeed(), 50.0f) << number;
    }
    grunt->SetFlightSpeed(3);
    EXPECT_FLOAT_EQ(grunt->GetDesiredSpeed(), 100.0f);
    cargo->SetFlightSpeed(1);
    EXPECT_FLOAT_EQ(cargo->GetDesiredSpeed(), 25.0f);
    // The same rounded 57.3 as in the vehicle's own figure, since the tolerance is finer than the
    // rounding.
    EXPECT_NEAR(grunt->GetRotationRate(), 45.0f / 57.3f, 1e-6f);
    // A plain flying vehicle takes fifty a number.
    AIFlyingVehicle plain;
    plain.SetFlightSpeed(3);
    // Three times fifty. The plain class multiplies the number, where the dropships look a speed
    // up in their tuning.
    EXPECT_FLOAT_EQ(plain.GetDesiredSpeed(), 150.0f);
}

TEST_F(DropshipTest, LandingRequestsWaitForTheSegmentEndExceptTheSinkFromAHover) {
    // When both flags are set, the flight to the hover is what gets queued, and the sink isn't
    // queued with it. The sink alone skips the wait: it becomes the current mode within the call,
    // and the landed mode is left pending.
    const struct {
        bool flyToHover, hoverToLand;
        eAIFlyingVehicleSpecialMode pending, current;
    } cases[] = {
        {false, false, AIFVSM_OLDLANDING, AIFVSM_NONE},
        {true, false, AIFVSM_OLDFLYTOHOVER, AIFVSM_NONE},
        {true, true, AIFVSM_OLDFLYTOHOVER, AIFVSM_NONE},
        // At once: the sink is current and the rest on the ground comes next.
        {false, true, AIFVSM_OLDLANDED, AIFVSM_OLDHOVERTOLAND},
    };
    for (const auto& c : cases) {
        const std::vector<AIWaypoint*> route = Flight();
        auto* craft = Craft<AIDropshipCargo>({0, 30, 0}, route[0]);
        // One frame puts the craft in a cruise segment, so there is a segment end for the request
        // to wait for.
        Frame(*craft);
        craft->Land(c.flyToHover, c.hoverToLand);
        // Read straight after the call with no frame between, so these values show what Land
        // itself did and not what a later segment end made of it.
        EXPECT_EQ(craft->GetNextSpecialMode(), c.pending) << c.flyToHover << c.hoverToLand;
        EXPECT_EQ(craft->GetSpecialMode(), c.current) << c.flyToHover << c.hoverToLand;
        // A new craft for each case, so no pending mode carries over into the next.
        delete craft;
    }
}

TEST_F(DropshipTest, TheGruntDropshipStowsItsSquadAndLetsItOffOnce) {
    AISquad* squad = SquadOfTwo();
    const std::vector<AIWaypoint*> route = Flight();
    auto* grunt = Craft<AIDropshipGrunt>({0, 30, 0}, route[0]);
    // Handing over the squad stows it at once: the squad and its soldiers go inactive within the
    // call, before any frame.
    grunt->SetSquad(squad);
    EXPECT_FALSE(squad->IsActive());
    for (AIHuman* soldier : squad->GetMembers()) EXPECT_FALSE(soldier->IsActive());
    grunt->Disembark();
    // The dropship gives up the squad as it lets it off, which is what makes a second call
    // harmless.
    EXPECT_EQ(grunt->GetSquad(), nullptr);
    EXPECT_TRUE(squad->IsActive());
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_DISEMBARK);
    // Nothing left to let off.
    squad->SetMode(AISQUADMODE_STILL);
    // The squad was put into another mode just before, so a second letting off would show as a
    // return to AISQUADMODE_DISEMBARK.
    grunt->Disembark();
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_STILL);

    // The cargo dropship carries nothing to let off.
    auto* cargo = new AIDropshipCargo;
    // Callers may ask this of a dropship without knowing its kind. The check is simply that the
    // call returns.
    cargo->Disembark();
    delete cargo;
}

TEST_F(DropshipTest, OnlyASquadCountsAsTheGruntDropshipsSquad) {
    AISquad* squad = SquadOfTwo();
    // The script names its squad by text, so the object must carry the name before the script is
    // loaded.
    squad->SetName("Rig_Squad_Vessa");
    auto* waypoint = new AIWaypoint;
    // A real object of the wrong type: the name is found, yet the dropship must end up with no
    // squad instead of a waypoint taken for one.
    waypoint->SetName("Rig_Not_A_Squad");
    const struct {
        const char* name;
        AISquad* expected;
    } cases[] = {{"Rig_Squad_Vessa", squad}, {"Rig_Not_A_Squad", nullptr}, {"", nullptr}};
    for (const auto& c : cases) {
        Load(ScriptObject("AIDropshipGrunt", std::string("Rig_Grunt_") + c.name,
                          std::string("\tSquad: { \"") + c.name + "\" }\n"));
        auto* grunt = Find<AIDropshipGrunt>(std::string("Rig_Grunt_") + c.name);
        ASSERT_NE(grunt, nullptr);
        EXPECT_EQ(grunt->GetSquad(), c.expected) << c.name;
        // Whatever it carries is the squad; the loop lets the next copy take it.
        if (c.expected) grunt->Disembark();
    }
}

TEST_F(DropshipTest, PilotLinesPlayByTheirChanceAsPooledOneShots) {
    Sound("Rig_Line_Down");
    // Chances of 0 and 100 leave nothing to luck, so the random draw can be tested without fixing
    // a seed.
    const struct {
        float chance;
        int plays;
    } cases[] = {{0.0f, 0}, {100.0f, 1}};
    for (const auto& c : cases) {
        const std::string name = "Rig_Pilot_" + std::to_string(int(c.chance));
        Load(ScriptObject("ResourceObjectSpeechDropship", name,
                          "\tLandingChance: { " + std::to_string(c.chance) +
                              " }\n\tSpeechLanding: { [ \"Rig_Line_Down\" ] }\n"));
        auto* speech = Find<ResourceObjectSpeechDropship>(name);
        ASSERT_NE(speech, nullptr);
        // A new manager starts with an empty play log, so each case counts its own plays. It is
        // replaced before the craft is made, so the craft works with the new one from the start.
        AudioPlayableManager::DestroyInstance();
        auto* grunt = new AIDropshipGrunt;
        grunt->SetSpeech(speech);
        // The hook is called directly, which tests the line without flying a whole descent.
        grunt->OnDescend();
        uint32_t flags = 0;
        // With no playable named, every play counts, so a stray sound from the craft would fail
        // the case as well.
        EXPECT_EQ(Plays(nullptr, &flags), c.plays) << c.chance;
        if (c.plays) {
            EXPECT_EQ(flags, 0x809u);
        }
        delete grunt;
    }
    // No speech set: silence.
    AudioPlayableManager::DestroyInstance();
    auto* silent = new AIDropshipGrunt;
    // Two more of the spoken moments, on a craft that was given no speech: each must return
    // without playing anything.
    silent->OnAscend();
    silent->PlayDisembarkSpeech();
    EXPECT_EQ(Plays(nullptr), 0);
}

TEST_F(DropshipTest, AMarauderRiderLooksAboutWithinTheArcsOfTheSeat) {
    AIPlayer* rider = Rider("Rig_Rider_Tamsel");
    ASSERT_NE(rider, nullptr);
    const std::vector<AIWaypoint*> route = Flight();
    auto* marauder = Craft<AIDropshipMarauder>({0, 30, 0}, route[0]);
    marauder->SetRider(rider);
    EXPECT_EQ(rider->GetMarauder(), marauder);
    const float degree = 1.0f / 57.3f;
    // The view is centred on pitch 0 and heading 180 and may swing 45 degrees to either side. A
    // look of 100 gives 45 and 225 degrees. A look of -1000, ten times as far the other way, still
    // stops at -45 and 135.
    const struct {
        Vec3 look;
        float pitch, heading;
    } cases[] = {
        {{0, 0, 0}, 0.0f, 180.0f * degree},
        {{100, 100, 0}, 45.0f * degree, 225.0f * degree},
        {{-1000, -1000, 0}, -45.0f * degree, 135.0f * degree},
    };
    for (const auto& c : cases) {
        rider->m_ControlInput.look = c.look;
        // Set again on each pass, because the frame clears it. Jump stands for the controls a
        // rider must not be able to use while aboard.
        rider->m_ControlInput.jump = true;
        Frame(*marauder);
        EXPECT_NEAR(marauder->GetView().x, c.pitch, 1e-4f);
        EXPECT_NEAR(marauder->GetView().y, c.heading, 1e-4f);
        // Aboard, nothing but the view: the controls are cleared.
        EXPECT_FALSE(rider->m_ControlInput.jump);
        EXPECT_EQ(rider->GetMarauder(), marauder);
    }
}

TEST_F(DropshipTest, ARiderWithNoFloorUnderTheFirstStepIsReleasedAtOnce) {
    AIPlayer* rider = Rider("Rig_Rider_Orvik");
    ASSERT_NE(rider, nullptr);
    const std::vector<AIWaypoint*> route = Flight();
    auto* marauder = Craft<AIDropshipMarauder>({0, 30, 0}, route[0]);
    marauder->SetRider(rider);
    // A frame aboard first, to show that the lack of a floor matters only once the rider is told
    // to leave.
    Frame(*marauder);
    ASSERT_EQ(marauder->GetRider(), rider);
    marauder->Disembark();
    // Disembark merely marks the start of the walk. The floor is looked for in the next frame, and
    // this test made no ground under the craft at height 30, so the rider is released there.
    EXPECT_TRUE(marauder->IsDisembarking());
    Frame(*marauder);
    EXPECT_EQ(marauder->GetRider(), nullptr);
    // Both ends of the link must be cleared. A player still pointing at the marauder would count
    // as aboard after the craft had let it go.
    EXPECT_EQ(rider->GetMarauder(), nullptr);
}

TEST_F(DropshipTest, ARiderIsLetGoWhenAnotherTakesItsPlaceOrTheCraftGoes) {
    AIPlayer* first = Rider("Rig_Rider_Heddra");
    AIPlayer* second = Rider("Rig_Rider_Cobb");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* marauder = new AIDropshipMarauder;
    marauder->SetRider(first);
    // The second rider displaces the first, and the craft must clear the first one's link itself,
    // as nothing else tells that player.
    marauder->SetRider(second);
    EXPECT_EQ(first->GetMarauder(), nullptr);
    EXPECT_EQ(second->GetMarauder(), marauder);
    delete marauder;
    EXPECT_EQ(second->GetMarauder(), nullptr);
    // A rider that went first leaves the craft nothing to let go.
    auto* another = new AIDropshipMarauder;
    // The first rider is free again since it was displaced above, so it can board another craft.
    another->SetRider(first);
    delete first;
    // The craft's link empties when the player is deleted. If it didn't, the delete below would
    // reach for a player that no longer exists.
    EXPECT_EQ(another->GetRider(), nullptr);
    delete another;
}

}  // namespace
