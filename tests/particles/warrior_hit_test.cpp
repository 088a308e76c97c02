// The hit on an armoured bug and the resources beside it: the descriptor of a sprayed fire
// (five references, empty when new, typed, steady through a second read), the tanker spray's
// two render types each in its own set, the bullet hit's rectangles; then the hit itself: its
// span and shell sizes by scale, the shell's fade, the splat taken on bit 1 of a draw, the
// predicted fall, a creator's own splats, and the system going at its end.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio/ResourceSound.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/RandomR250.h"
#include "core/TextObjectReader.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectModel.h"
#include "packages/ScriptLoader.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleFireflySpray.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "particles/resources/ResourceParticleSystemDescriptor.h"
#include "particles/resources/ResourceParticleTankerSpray.h"
#include "particles/resources/ResourceParticleWarriorBulletHit.h"
#include "particles/systems/EventDecal.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemWarriorBulletHit.h"
#include "render/effects/ResourceDecal.h"
#include "resources/ResourceManager.h"

namespace {

// Fixture for tests that read resources from script text or build them by hand. TearDown destroys
// the tuning and the resources, so names registered by one test, such as Spray_Gullet, are not
// there to be found by the next.
class WarriorHitResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { ObjectRegistry::Instance().SetPhase(PHASE_RUNNING); }
    void TearDown() override {
        DestroyTuningAndResources();
    }
    // Turns script text into live objects. The loaded list is cleared first so that only this
    // text's objects are reflected, and again afterwards so that none linger for the next call.
    // Clearing it does not destroy them: the tests fetch them by name through Find afterwards.
    static void Read(const std::string& text) {
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("particles.resources", text));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }
    template <class T>
    static T* Find(const std::string& name) {
        return dynamic_cast<T*>(ObjectRegistry::Instance().FindByName(name));
    }
    // A null set or an absent variable gives the text "<missing>" instead of a crash, which also
    // lets a test assert that a variable is not there.
    static std::string Written(const PQVariableSet* set, const char* name) {
        const PQVariable* variable = set ? set->Find(name) : nullptr;
        return variable ? variable->ToString() : "<missing>";
    }
};

const char* const kDescriptorReferences[] = {"ResourceObjectModel", "ResourceParticleSystem", "SoundFireLoop",
                                             "SoundFireStart", "SoundFireEnd"};

TEST_F(WarriorHitResourcesTest, ANewDescriptorWritesFiveReferencesToNothingAndStaysPreloaded) {
    ResourceParticleSystemDescriptor fresh;
    EXPECT_EQ(fresh.GetKeyName(), "ResourceParticleSystemDescriptor");
    EXPECT_TRUE(fresh.IsPreload());
    fresh.DeclareVariables();
    fresh.WriteVariables();
    for (const char* name : kDescriptorReferences) {
        SCOPED_TRACE(name);
        // FindAs checks the type as well as the name, so a variable of the right name but another
        // kind fails the assertion below.
        auto* reference = fresh.GetVariableSet()->FindAs<PQVariableAbstractRef>(name);
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(reference->GetTarget(), nullptr);
    }
    // Nothing to load: a count neither fails nor reports.
    fresh.AddRef();
    EXPECT_FALSE(fresh.HasLoadFailed());
    fresh.Release();
}

TEST_F(WarriorHitResourcesTest, ADescriptorHoldsOnlyResourcesOfEachReferencesKindAndKeepsThemThroughAReread) {
    // The model and the three sounds are made directly and named before the script is read, so
    // that the names in the descriptor have something to resolve to. The spray and the generic
    // come from the script itself.
    auto* model = new ResourceObjectModel;
    ASSERT_TRUE(model->SetName("Model_Gullet"));
    auto* loop = new ResourceSound;
    ASSERT_TRUE(loop->SetName("Snd_GulletLoop"));
    auto* start = new ResourceSound;
    ASSERT_TRUE(start->SetName("Snd_GulletStart"));
    auto* end = new ResourceSound;
    ASSERT_TRUE(end->SetName("Snd_GulletEnd"));
    Read("class_ResourceParticleFireflySpray:\n{\n\t__GUID: { \"Spray_Gullet\" }\n}\n"
         "class_ResourceParticleGeneric:\n{\n\t__GUID: { \"Generic_Gullet\" }\n}\n"
         "class_ResourceParticleSystemDescriptor:\n{\n\t__GUID: { \"Descriptor_Gullet\" }\n"
         "\tResourceObjectModel: { \"Model_Gullet\" }\n\tResourceParticleSystem: { \"Spray_Gullet\" }\n"
         "\tSoundFireLoop: { \"Snd_GulletLoop\" }\n\tSoundFireStart: { \"Snd_GulletStart\" }\n"
         "\tSoundFireEnd: { \"Snd_GulletEnd\" }\n}\n"
         "class_ResourceParticleSystemDescriptor:\n{\n\t__GUID: { \"Descriptor_Wrong\" }\n"
         "\tResourceObjectModel: { \"Snd_GulletLoop\" }\n\tResourceParticleSystem: { \"Generic_Gullet\" }\n"
         "\tSoundFireLoop: { \"Model_Gullet\" }\n}\n");
    auto* spray = Find<ResourceParticleFireflySpray>("Spray_Gullet");
    auto* descriptor = Find<ResourceParticleSystemDescriptor>("Descriptor_Gullet");
    auto* wrong = Find<ResourceParticleSystemDescriptor>("Descriptor_Wrong");
    // The assertion stops the test here if one of the three is missing, since all are dereferenced
    // below.
    ASSERT_TRUE(spray && descriptor && wrong);
    EXPECT_EQ(descriptor->m_Model.Get(), model);
    EXPECT_EQ(descriptor->m_ParticleSystem.Get(), spray);
    EXPECT_EQ(descriptor->m_SoundFireLoop.Get(), loop);
    EXPECT_EQ(descriptor->m_SoundFireStart.Get(), start);
    EXPECT_EQ(descriptor->m_SoundFireEnd.Get(), end);
    // Another kind of object under a reference's name holds nothing: a generic is no spray.
    EXPECT_EQ(wrong->m_Model.Get(), nullptr);
    EXPECT_EQ(wrong->m_ParticleSystem.Get(), nullptr);
    EXPECT_EQ(wrong->m_SoundFireLoop.Get(), nullptr);

    // The counts are taken while the descriptor already holds all five, so each includes its one
    // reference. The wrong descriptor holds none of them and adds nothing.
    const std::vector<ResourceObject*> held{model, spray, loop, start, end};
    std::vector<int> counts;
    for (ResourceObject* r : held) counts.push_back(r->GetRefCount());
    // Reading again assigns the same targets a second and a third time. A reference that counted
    // the new target without releasing the old would leave the numbers higher than before.
    descriptor->ReadVariables();
    descriptor->WriteVariables();
    descriptor->ReadVariables();
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i]->GetRefCount(), counts[i]) << i;
    EXPECT_EQ(descriptor->m_ParticleSystem.Get(), spray);
    // Written back, each names the resource it holds.
    EXPECT_EQ(Written(descriptor->GetVariableSet(), "ResourceParticleSystem"), "Spray_Gullet");
    EXPECT_EQ(Written(descriptor->GetVariableSet(), "SoundFireEnd"), "Snd_GulletEnd");
    // The descriptor dies: each count goes back once.
    delete descriptor;
    // A resource whose count was 1 must now show 0. It is still there to be asked: dropping the
    // last reference does not delete it, which is why the test deletes the hand-made ones itself.
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i]->GetRefCount(), counts[i] - 1) << i;
    delete wrong;
    // The casts give the braced list a single element type, as a model and a sound have different
    // classes. The spray is not in the list, because objects that came from the script are left to
    // TearDown.
    for (ResourceObject* r : {static_cast<ResourceObject*>(model), static_cast<ResourceObject*>(loop),
                              static_cast<ResourceObject*>(start), static_cast<ResourceObject*>(end)})
        delete r;
}

TEST_F(WarriorHitResourcesTest, ATankerSprayHoldsATypeInEachSetAndWritesEachInItsOwn) {
    // Both sets use the same member name, ParticleType, with different values, so a mix-up between
    // Liquid and Flame would show as a swapped type.
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Slick\" }\n}\n"
         "class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Blaze\" }\n}\n"
         "class_ResourceParticleTankerSpray:\n{\n\t__GUID: { \"Spray_Slick\" }\n"
         "\tLiquid:\n\t{\n\t\tParticleType: { \"Type_Slick\" }\n\t\tLaunchVel: { \"25\" }\n\t}\n"
         "\tFlame:\n\t{\n\t\tParticleType: { \"Type_Blaze\" }\n\t}\n}\n");
    auto* spray = Find<ResourceParticleTankerSpray>("Spray_Slick");
    ASSERT_NE(spray, nullptr);
    EXPECT_EQ(spray->m_LiquidType.Get(), ResourceParticleTypeSimple::Find("Type_Slick"));
    EXPECT_EQ(spray->m_FlameType.Get(), ResourceParticleTypeSimple::Find("Type_Blaze"));
    EXPECT_EQ(spray->m_LiquidLaunchVel, 25.0f);
    spray->WriteVariables();
    const PQVariableSet* set = spray->GetVariableSet();
    EXPECT_EQ(Written(set->Find("Liquid")->AsSet(), "ParticleType"), "Type_Slick");
    EXPECT_EQ(Written(set->Find("Flame")->AsSet(), "ParticleType"), "Type_Blaze");
    // The name exists only inside the two sets. If it were also declared on the outer one, this
    // would return a value instead of the missing mark.
    EXPECT_EQ(Written(set, "ParticleType"), "<missing>");
    // Floor members sit in their own set.
    EXPECT_EQ(Written(set->Find("Floor")->AsSet(), "TimeFactor"), PQVariableFloat("f", 10.0f).ToString());
}

TEST_F(WarriorHitResourcesTest, AFreshBulletHitWritesItsThreeRectanglesWhole) {
    ResourceParticleWarriorBulletHit fresh;
    EXPECT_EQ(fresh.GetKeyName(), "WarriorBulletHitParticleResource");
    fresh.DeclareVariables();
    fresh.WriteVariables();
    const PQVariableSet* set = fresh.GetVariableSet();
    for (const char* rectangle : {"Shell_Piece_TexCoord", "Blood_Blob_TexCoord", "Blood_Spray_TexCoord"}) {
        SCOPED_TRACE(rectangle);
        PQVariable* member = set->Find(rectangle);
        ASSERT_NE(member, nullptr);
        // Each rectangle is a nested set with its own four corner values, not a single value, so
        // it must convert to a set before its members can be looked up.
        const PQVariableSet* own = member->AsSet();
        ASSERT_NE(own, nullptr);
        const std::vector<std::string> written{Written(own, "Min_u"), Written(own, "Min_v"), Written(own, "Max_u"),
                                               Written(own, "Max_v")};
        // The expected texts come from the float variable's own formatting, so the test checks the
        // values 0 and 1 without depending on how a float is spelled. Corner (0, 0) to corner (1,
        // 1) covers the full texture.
        const std::string zero = PQVariableFloat("f", 0.0f).ToString(), one = PQVariableFloat("f", 1.0f).ToString();
        EXPECT_EQ(written, (std::vector<std::string>{zero, zero, one, one}));
    }
}

// ---- The hit --------------------------------------------------------------------------------------

// A hit over flat ground at height `floor` instead of the world's terrain.
class GroundHit : public ParticleSystemWarriorBulletHit {
public:
    using ParticleSystemWarriorBulletHit::ParticleSystemWarriorBulletHit;
    float floor = 0.0f;
    // When false, no probe meets anything whatever the floor height is, which keeps predicted
    // falls out of tests that look only at the pieces.
    bool ground = true;

protected:
    // Intersects the segment with the horizontal plane at floor. It reports a hit only when the
    // segment starts on or above the plane and ends on or below it; otherwise point is left
    // untouched.
    bool ProbeTerrain(const Vec3& from, const Vec3& to, Vec3& point) override {
        // The equal-height check comes before the division below: a level segment lying exactly on
        // the floor passes the other tests and would give 0 / 0.
        if (!ground || from.y < floor || to.y > floor || from.y == to.y) return false;
        // The fraction of the way down, from 0 to 1 after the checks above. From 5 to 3.75 with
        // the floor at 4.9 it is 0.1 / 1.25 = 0.08.
        const float t = (from.y - floor) / (from.y - to.y);
        point = from + (to - from) * t;
        return true;
    }
};

// Fixture for running hits: it supplies the session clock and the current object list, and the
// tests drive time by hand through Frame. Hits are created with new and not deleted by the tests;
// DestroyAll on the list ends those still alive.
class WarriorHitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Clock.SetPaused(false);
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        // Every test starts from the same random sequence, so the sizes and the share of splats do
        // not depend on which tests ran before.
        ReseedParticleRandom();
    }
    void TearDown() override {
        // Order matters: queued splats and live hits refer to resources, so the queue and the
        // objects go first and the resources last. The objects are destroyed while the list and
        // the clock are still set.
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        DestroyTuningAndResources();
    }
    // One frame: the clock steps, the hit moves, due events run.
    void Frame(ParticleSystemWarriorBulletHit* hit) {
        m_Clock.Advance();
        // The pointer may be stale, because the hit can end during an earlier frame while the test
        // keeps calling Frame. It is therefore looked up among the live objects before it is used.
        if (ObjectRegistry::Instance().FindLiveAs<ParticleSystemWarriorBulletHit>(hit)) hit->Process();
        EventQueue::Instance().ProcessUntil(m_Clock.GetGameTime());
    }
    // The splats waiting in the queue: their decal, time and size; the queue is emptied.
    struct Splat {
        ResourceDecal* decal;
        double time;
        float size;
    };
    static std::vector<Splat> TakeSplats() {
        std::vector<Splat> splats;
        EventQueue& queue = EventQueue::Instance();
        // Deleting the first event is what takes it off the queue, so the loop ends when nothing
        // is left. Events of other kinds are thrown away too, and nothing queued before the call
        // will run.
        while (Event* first = queue.GetFirst()) {
            if (auto* decal = dynamic_cast<EventDecal*>(first))
                splats.push_back({decal->m_pResource, decal->GetFireTime(), decal->m_Size});
            delete first;
        }
        return splats;
    }

    GameTime m_Clock{true};
    GameObjectList m_Objects;
};

// The span is the square root of the scale: 1 gives 1 s, 4 gives 2 s, 0 gives 0 s. The shell's
// sides are random within a range that grows by the same factor, for scale 4 from 0.25 to 0.75.
TEST_F(WarriorHitTest, TheSpanAndTheShellGrowWithTheRootOfTheScale) {
    struct Case {
        float scale;
        double span;
    };
    for (const Case& c : {Case{1.0f, 1.0}, Case{4.0f, 2.0}, Case{0.0f, 0.0}}) {
        SCOPED_TRACE(c.scale);
        // The sizes and the velocity are drawn at random, so each scale is tried twenty times. For
        // scale 0 both bounds are 0 and the sides must be exactly 0.
        for (int i = 0; i < 20; ++i) {
            auto* hit = new GroundHit;
            hit->ground = false;
            hit->Start({0, 5, 0}, {0, 0, 0}, c.scale);
            EXPECT_DOUBLE_EQ(hit->GetEndTime() - hit->GetStartTime(), c.span);
            const ParticleMoving& shell = hit->GetShellPiece();
            for (float side : {shell.m_Width, shell.m_Height}) {
                EXPECT_GE(side, 0.125f * float(c.span));
                EXPECT_LE(side, 0.375f * float(c.span));
            }
            // The shell always starts upwards of the direction.
            EXPECT_GE(shell.m_Velocity.y, 0.0f);
        }
    }
}

TEST_F(WarriorHitTest, TheShellFadesByTheFourthPowerAndTheSystemGoesAtItsEnd) {
    auto* hit = new GroundHit;
    hit->ground = false;
    hit->Start({0, 5, 0}, {0, 0, 0}, 1.0f);
    // Taken after Start, so this hit is included and its end must show as one less.
    const size_t live = ParticleSystemWarriorBulletHit::GetLiveCount();
    // Fifteen frames of 1/30 s: b = 0.5.
    for (int i = 0; i < 15; ++i) Frame(hit);
    EXPECT_EQ(hit->GetShellPiece().m_Colour >> 24, 239u);      // 255 × (1 − 1/16)
    EXPECT_EQ(hit->GetBloodBlob().m_Colour >> 24, 239u);
    EXPECT_EQ(hit->GetBloodSpray().m_Colour >> 24, 191u);      // 255 × (1 − 1/4)
    EXPECT_NEAR(hit->GetBloodSpray().m_Width, 0.75f, 1e-4f);  // 1 − (1 − b)²
    EXPECT_EQ(hit->GetBloodSpray().m_Position, (Vec3{0, 5, 0}));
    // Rising at 5 per second for half a second would bring the shell to 7.5; it has to be lower
    // than that.
    EXPECT_LT(hit->GetShellPiece().m_Position.y, 5.0f + 5.0f * 0.5f);
    // Still there just before its second is up, gone at it.
    for (int i = 0; i < 14; ++i) Frame(hit);
    // Twenty-nine frames have run, about 0.97 s of the one-second span. The three that follow
    // reach about 1.07 s, so rounding around the thirtieth frame cannot decide the result.
    EXPECT_EQ(ParticleSystemWarriorBulletHit::GetLiveCount(), live);
    for (int i = 0; i < 3; ++i) Frame(hit);
    EXPECT_EQ(ParticleSystemWarriorBulletHit::GetLiveCount(), live - 1);
}

TEST_F(WarriorHitTest, TheFallIsProbedInTwoHalfSecondSteps) {
    struct Case {
        const char* what;
        float floor;
        Vec3 direction;
        bool hit;
        // Seconds until contact: half a second for each full step before it, plus the fraction of
        // the step that meets the ground. One below: 1 / 1.25 = 0.8 of the first step, 0.4 s. No
        // first step: 0.5 × (1 + 0.4) = 0.7 s.
        double ahead;
    };
    for (const Case& c : {
             // The first step falls 1.25: terrain 0.1 below is met at 0.08 of it.
             Case{"just below", 4.9f, {0, 0, 0}, true, 0.04},
             Case{"one below", 4.0f, {0, 0, 0}, true, 0.4},
             // Thrown up at 2.5 the first step has no length; the second falls 2.5.
             Case{"no first step", 4.0f, {0, 2.5f, 0}, true, 0.5 * 1.4},
             // 1.25 + 3.75: the terrain is below both.
             Case{"far below", -10.0f, {0, 0, 0}, false, 0.0},
         }) {
        SCOPED_TRACE(c.what);
        auto* hit = new GroundHit;
        hit->floor = c.floor;
        Vec3 point, normal;
        // Starts at a value no contact can have, so a prediction that returns true without setting
        // it fails below.
        double ahead = -1.0;
        EXPECT_EQ(hit->PredictSplat({0, 5, 0}, c.direction, point, normal, ahead), c.hit);
        // On a miss only the return value is checked; the three outputs are not looked at.
        if (!c.hit) continue;
        EXPECT_NEAR(ahead, c.ahead, 1e-5);
        EXPECT_LE(ahead, 0.5 * 2);
        EXPECT_NEAR(point.y, c.floor, 1e-5f);
        EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
    }
}

TEST_F(WarriorHitTest, AboutHalfTheHitsSplatAndACreatorsOwnSplatsAreTheOnlyOnesUsed) {
    // The two default splats are registered under the names the class itself declares, so hits
    // made without decals of their own can find them.
    auto* green1 = new ResourceDecal;
    ASSERT_TRUE(green1->SetName(ParticleSystemWarriorBulletHit::kDefaultSplat1));
    auto* green2 = new ResourceDecal;
    ASSERT_TRUE(green2->SetName(ParticleSystemWarriorBulletHit::kDefaultSplat2));
    auto* own1 = new ResourceDecal;
    ASSERT_TRUE(own1->SetName("Decal_GulletOoze1"));
    auto* own2 = new ResourceDecal;
    ASSERT_TRUE(own2->SetName("Decal_GulletOoze2"));
    auto* look = new ResourceParticleWarriorBulletHit;
    ASSERT_TRUE(look->SetName("Hit_Gullet"));
    // A copy of the game's generator taken before any hit starts, for comparison with its state at
    // the end.
    const RandomR250Generator before = GlobalRandomR250();

    struct Case {
        const char* what;
        bool own;
        // Compared for equality with the decals used, so both must turn up among the splats and no
        // other may.
        std::set<ResourceDecal*> allowed;
    };
    for (const Case& c : {Case{"defaults", false, {green1, green2}}, Case{"own", true, {own1, own2}}}) {
        SCOPED_TRACE(c.what);
        constexpr int kHits = 400;
        for (int i = 0; i < kHits; ++i) {
            GroundHit* hit = c.own ? new GroundHit(ResourcePtr<ResourceParticleWarriorBulletHit>(look),
                                                   ResourcePtr<ResourceDecal>(own1), ResourcePtr<ResourceDecal>(own2))
                                   : new GroundHit;
            // The ground lies just under the start, within the first step of the fall, so whether
            // a splat is queued depends on the draw and not on reaching the terrain.
            hit->floor = 4.9f;
            hit->Start({0, 5, 0}, {0, 0, 0}, 1.0f);
            EXPECT_EQ(hit->HasOwnDecals(), c.own);
        }
        // Emptying the queue here keeps the first case's splats out of the second case's count.
        const std::vector<Splat> splats = TakeSplats();
        // Of 400 hits about 200 should splat; more than 150 and fewer than 250 are accepted. The
        // seeding in SetUp makes the count the same on every run.
        EXPECT_GT(splats.size(), size_t(kHits * 3 / 8));
        EXPECT_LT(splats.size(), size_t(kHits * 5 / 8));
        std::set<ResourceDecal*> used;
        for (const Splat& splat : splats) {
            used.insert(splat.decal);
            // The clock is never advanced in this test, so each splat must be due within the first
            // half-second step.
            EXPECT_LE(splat.time, m_Clock.GetGameTime() + 0.5);
            EXPECT_EQ(splat.size, -1.0f);
        }
        EXPECT_EQ(used, c.allowed);
    }
    // The hits' draws are the particles' own: the game's sequence is where it was.
    RandomR250Generator after = GlobalRandomR250();
    // Next moves a generator on, so both draws are made on copies and the game's own generator
    // stays where it is.
    RandomR250Generator copy = before;
    EXPECT_EQ(after.Next(), copy.Next());
    // The hits hold references to the look and the decals, so they are destroyed before those are
    // deleted.
    m_Objects.DestroyAll();
    for (ResourceObject* r : std::vector<ResourceObject*>{green1, green2, own1, own2, look}) delete r;
}

TEST_F(WarriorHitTest, OnlyTheShellPieceIsDrawnAndABadHitGoesAtOnce) {
    auto* type = new ResourceParticleTypeSimple;
    ASSERT_TRUE(type->SetName("Type_Chitin"));
    auto* look = new ResourceParticleWarriorBulletHit;
    ASSERT_TRUE(look->SetName("Hit_Chitin"));
    look->m_ParticleType.Set(type);
    auto* hit = new GroundHit(ResourcePtr<ResourceParticleWarriorBulletHit>(look));
    hit->ground = false;
    hit->Start({0, 5, 0}, {0, 0, 0}, 1.0f);
    ParticleBucket lists[8];
    hit->CollectParticles(lists, 0);
    // The total over all eight lists is checked, so the test does not depend on which list the
    // shell lands in.
    size_t drawn = 0;
    for (const ParticleBucket& list : lists) drawn += list.size();
    EXPECT_EQ(drawn, 1u);
    for (const ParticleBucket& list : lists)
        for (const RenParticle* p : list) EXPECT_EQ(p, static_cast<const RenParticle*>(&hit->GetShellPiece()));

    // The count includes the hit above, which has a second to live. The single frame below
    // therefore removes only the bad one.
    const size_t live = ParticleSystemWarriorBulletHit::GetLiveCount();
    auto* bad = new GroundHit;
    // A start position that is not a number must not leave a system behind: it is gone after one
    // frame, although the scale would give it a full second.
    bad->Start({NAN, 0, 0}, {0, 0, 0}, 1.0f);
    Frame(bad);
    EXPECT_EQ(ParticleSystemWarriorBulletHit::GetLiveCount(), live);
    // A hit without a render type draws nothing.
    auto* plain = new GroundHit;
    plain->Start({0, 5, 0}, {0, 0, 0}, 1.0f);
    ParticleBucket none[8];
    plain->CollectParticles(none, 0);
    for (const ParticleBucket& list : none) EXPECT_TRUE(list.empty());
    // Holders go before what they hold: the hits refer to the look, and the look refers to the
    // render type.
    m_Objects.DestroyAll();
    delete look;
    delete type;
}

}  // namespace
