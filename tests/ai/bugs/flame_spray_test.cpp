// The royal X's flame spray, made from its particle system descriptor: the descriptor's model
// and spray resource, the fire's three class-wide sounds taken while they are empty, the spray
// made on activation at the warrior's body, and the sounds of a firing window opening and
// closing; the model shown at the warrior, posed by its "SprayAnim" through the window, the jet
// leaving from its first part.
#include <gtest/gtest.h>

#include <string>

#include "ai/bugs/AIBugWarriorRoyal.h"
#include "ai/bugs/AITankerBugSpray.h"
#include "models/ResourceObjectAnimation.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/animation/Animation.h"
#include "render/models/RenModelInstance.h"
#include "particles/resources/ResourceParticleFireflySpray.h"
#include "particles/resources/ResourceParticleSystemDescriptor.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "tests/ai/bugs/BugRig.h"
#include "tests/audio/SilentPlayable.h"

namespace bug_rig {
namespace {

using models_test::ScriptObject;

// Silent until played; counts its plays and stops.
class FirePlayable : public SilentPlayable3D {
public:
    FirePlayable() : SilentPlayable3D(0, 0) {}
    // Each call counts, even while the sound is already playing, so a spray that restarted its
    // loop every frame would show far more than one play.
    bool Play(uint32_t) override {
        status = 1;
        ++plays;
        return true;
    }
    bool Stop() override {
        status = 0;
        ++stops;
        return true;
    }
    int plays = 0;
    int stops = 0;
};

// The spray's three sounds come out as FirePlayables, which lets Fire() cast them back and read
// their counts.
class FireSound : public ResourceSound {
public:
    AudioPlayable* CreatePlayable() override { return Keep(new FirePlayable); }
};

class FlameSprayTest : public BugRigTest {
protected:
    void SetUp() override {
        BugRigTest::SetUp();
        // The class's sounds are static and outlive a single test. They are taken only while
        // empty, so without this a spray would keep sounds from whichever test ran first.
        AITankerBugSpray::ClearClassSounds();
        // Three of the names serve the royal descriptor. "Rig_Other_Loop" exists only so that a
        // second descriptor has a different loop to offer.
        for (const char* name : {"Rig_Fire_Loop", "Rig_Fire_Start", "Rig_Fire_End", "Rig_Other_Loop"}) {
            auto* sound = new FireSound;
            sound->SetName(name);
        }
        (new ResourceParticleFireflySpray)->SetName("Rig_Royal_Spray");
        MakeModel("Rig_Royal_Nozzle", Skeleton(1));
    }
    void TearDown() override {
        // Emptied before the base fixture is torn down, so the statics do not carry this test's
        // sounds into the next one.
        AITankerBugSpray::ClearClassSounds();
        BugRigTest::TearDown();
    }
    // Only the loop sound varies between calls. Two descriptors with different loops are enough to
    // tell whose sounds the class has kept.
    static void Descriptor(const std::string& name, const std::string& loop) {
        Load(ScriptObject("ResourceParticleSystemDescriptor", name,
                          "\tResourceObjectModel: { \"Rig_Royal_Nozzle\" }\n"
                          "\tResourceParticleSystem: { \"Rig_Royal_Spray\" }\n"
                          "\tSoundFireLoop: { \"" + loop + "\" }\n"
                          "\tSoundFireStart: { \"Rig_Fire_Start\" }\n"
                          "\tSoundFireEnd: { \"Rig_Fire_End\" }\n"));
    }
    // Gives null for a null playable as well as for one of another type, so callers must check the
    // result before reading counts.
    static FirePlayable* Fire(AudioPlayable* playable) { return dynamic_cast<FirePlayable*>(playable); }
};

// The spray passes through three stages here: BuildCollidables makes the object and fills the
// class's sounds, StartInPlay activates it and creates the particle system, and SetFiringWindow
// with Process plays it.
TEST_F(FlameSprayTest, ARoyalXMakesItsSprayFromItsDescriptorAndFiresItThroughAWindow) {
    Descriptor(ResourceParticleSystemDescriptor::kRoyalName, "Rig_Fire_Loop");
    auto* royal = new AIBugWarriorRoyalX;
    royal->BuildCollidables();
    royal->BuildCollidables();  // set up again: still the one spray
    AITankerBugSpray* spray = royal->GetFlameSpray();
    ASSERT_NE(spray, nullptr);
    EXPECT_EQ(spray->GetModel(), Find<ResourceObjectModel>("Rig_Royal_Nozzle"));
    EXPECT_EQ(spray->GetSprayName(), "Rig_Royal_Spray");
    EXPECT_EQ(AITankerBugSpray::GetClassSound(AITankerBugSpray::SOUND_LOOP), Find<ResourceSound>("Rig_Fire_Loop"));
    // A later descriptor's sounds do not replace the class's.
    Descriptor("Rig_Other_Descriptor", "Rig_Other_Loop");
    // Built while the class's sounds are already filled, and never activated. It lives on the
    // stack until the test ends, beside the royal's own spray.
    AITankerBugSpray other(ResourcePtr<ResourceParticleSystemDescriptor>(std::string("Rig_Other_Descriptor")));
    EXPECT_EQ(AITankerBugSpray::GetClassSound(AITankerBugSpray::SOUND_LOOP), Find<ResourceSound>("Rig_Fire_Loop"));

    // Before StartInPlay the spray knows its resources but has no particle system, so GetSpray()
    // must be null here.
    EXPECT_FALSE(spray->IsActivated());
    EXPECT_EQ(spray->GetSpray(), nullptr);
    royal->StartInPlay();
    ASSERT_TRUE(spray->IsActivated());
    ParticleSystemFireflySpray* flames = spray->GetSpray();
    ASSERT_NE(flames, nullptr);
    EXPECT_EQ(flames->GetResourceRef().Get(), Find<ResourceParticleFireflySpray>("Rig_Royal_Spray"));
    EXPECT_EQ(flames->GetOwner(), royal);
    FirePlayable* loop = Fire(spray->GetLoopSound());
    FirePlayable* start = Fire(spray->GetStartSound());
    FirePlayable* end = Fire(spray->GetEndSound());
    // All three are dereferenced in the loop below, so a missing or wrongly typed sound has to end
    // the test here.
    ASSERT_TRUE(loop && start && end);

    // Taken once, because the clock advances with every frame and all later times are offsets from
    // this moment.
    const double now = m_Clock.GetGameTime();
    // Opening 0.1 s ahead leaves room for a step that looks at the spray while it is armed but not
    // yet firing.
    spray->SetFiringWindow(now + 0.1, now + 0.5);
    EXPECT_DOUBLE_EQ(flames->GetStartTime(), now + 0.1);
    // Frame by frame through the window and past it: the start once, the loop once, and at
    // the close the loop stopped and the end once.
    const struct {
        double until;
        bool firing;
        int startPlays, loopPlays, loopStops, endPlays;
    } steps[] = {
        {now + 0.05, false, 0, 0, 0, 0},
        {now + 0.45, true, 1, 1, 0, 0},
        {now + 0.7, false, 1, 1, 1, 1},
    };
    for (const auto& step : steps) {
        // Nothing else drives the spray, so Process follows each frame by hand. The clock may
        // overshoot a step by part of a frame; each step lies at least 0.05 s from the window's
        // edges, so a smaller overshoot does not change the expected state.
        while (m_Clock.GetGameTime() < step.until) {
            Frame();
            spray->Process();
        }
        SCOPED_TRACE(step.until - now);
        EXPECT_EQ(spray->IsFiring(), step.firing);
        EXPECT_EQ(start->plays, step.startPlays);
        EXPECT_EQ(loop->plays, step.loopPlays);
        EXPECT_EQ(loop->stops, step.loopStops);
        EXPECT_EQ(end->plays, step.endPlays);
    }
    // After this both spray and flames dangle. The pointer is only handed to the registry as a key
    // to look up.
    delete royal;
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(flames), nullptr) << "the spray goes with the warrior";
}

TEST_F(FlameSprayTest, TheModelIsShownAtTheWarriorPosedBySprayAnimAndTheJetLeavesFromItsFirstPart) {
    Descriptor(ResourceParticleSystemDescriptor::kRoyalName, "Rig_Fire_Loop");
    // The first pass loads the animation set and the second deletes it again, so the same nozzle
    // and descriptor are seen both ways.
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "with SprayAnim" : "without SprayAnim");
        ResourceObjectModel* nozzle = Find<ResourceObjectModel>("Rig_Royal_Nozzle");
        ASSERT_NE(nozzle, nullptr);
        if (animated) {
            auto* clip = new ResourceObjectAnimation;
            clip->SetName("Rig_Royal_SprayAnim_Clip");
            // The length sets the times expected below. With the window opening at 0.1, the step
            // at 0.25 is 0.15 into the clip, and the step at 0.45 is 0.35 in, which wraps to 0.05.
            clip->GetPlayback().SetLength(0.3f);
            Load(ScriptObject("ResourceObjectAnimationSet", "Rig_Royal_SprayAnim",
                              "\tAnimation Type: { \"SprayAnim\" }\n\tAnimations: { [ \"Rig_Royal_SprayAnim_Clip\" ] }\n"
                              "\tRef_Model: { \"Rig_Royal_Nozzle\" }\n"));
        } else {
            delete Find<ResourceObjectAnimationSet>("Rig_Royal_SprayAnim");
        }
        // Checks the setup itself: the set must hang on the nozzle in the first pass and be gone
        // in the second, or the later expectations would prove nothing.
        ASSERT_EQ(nozzle->FindAnimationSet(InternedName(AITankerBugSpray::kSprayAnim)) != nullptr, animated);
        auto* royal = new AIBugWarriorRoyalX;
        royal->SetPosition({4, 0, -3});
        royal->BuildCollidables();
        AITankerBugSpray* spray = royal->GetFlameSpray();
        ASSERT_NE(spray, nullptr);
        EXPECT_FALSE(spray->GetRenderInstance()->IsVisible()) << "hidden until armed";
        royal->StartInPlay();
        EXPECT_TRUE(spray->GetRenderInstance()->IsVisible());
        EXPECT_EQ(spray->GetRenderInstance()->GetModel(), nozzle->GetRenderModel());
        ASSERT_NE(spray->GetSpray(), nullptr);
        // The particle system holds the address of the spray's matrix, not a copy, so a later move
        // reaches the jet without being passed on. The matrix must stay where it is for as long as
        // the flames use it.
        EXPECT_EQ(spray->GetSpray()->m_pEmitterMatrix, &spray->GetEmitterMatrix());

        // The warrior moves: the model follows it, and the jet leaves from the first part, a unit
        // ahead of the model's place.
        royal->SetPosition({6, 1, -3});
        const double now = m_Clock.GetGameTime();
        spray->SetFiringWindow(now + 0.1, now + 0.5);
        const struct {
            double until;
            float animTime;  // -1: no animation posed
        } steps[] = {{now + 0.05, animated ? 0.0f : -1.0f},
                     {now + 0.25, animated ? 0.15f : -1.0f},
                     {now + 0.45, animated ? 0.05f : -1.0f},  // round again past the clip's end
                     {now + 0.7, animated ? 0.0f : -1.0f}};   // closed: at rest on the first frame
        for (const auto& step : steps) {
            // The small allowance keeps a clock that lands a rounding error below the step from
            // running one frame too many.
            while (m_Clock.GetGameTime() < step.until - 1e-9) {
                Frame();
                spray->Process();
            }
            SCOPED_TRACE(step.until - now);
            // The tolerance of 0.02 leaves room for the clock passing the step by part of a frame.
            EXPECT_NEAR(spray->GetSprayAnimTime(), step.animTime, 0.02f);
            EXPECT_NEAR(Vec3Length(spray->GetPosition() - Vec3{6, 1, -3}), 0.0f, 1e-5f);
            const Matrix44& emitter = spray->GetEmitterMatrix();
            // Row 3 of the matrix holds the translation, which is the point the jet leaves from.
            const Vec3 jet{emitter.m[3][0], emitter.m[3][1], emitter.m[3][2]};
            // Posed, the first part lies one unit along z, from -3 to -2. With no animation the
            // jet falls back to the model's own place.
            EXPECT_NEAR(Vec3Length(jet - (animated ? Vec3{6, 1, -2} : Vec3{6, 1, -3})), 0.0f, 1e-4f);
        }
        delete royal;
    }
}

TEST_F(FlameSprayTest, ASprayWhoseOwnerIsGoneStaysWhereItWasLeft) {
    Descriptor(ResourceParticleSystemDescriptor::kRoyalName, "Rig_Fire_Loop");
    auto* owner = new AIBugWarriorRoyalX;
    owner->SetPosition({2, 0, 5});
    const ResourcePtr<ResourceParticleSystemDescriptor> descriptor{
        std::string(ResourceParticleSystemDescriptor::kRoyalName)};
    // Made directly on the stack instead of through the warrior, so that it can outlive its owner.
    AITankerBugSpray spray(descriptor);
    // The spray is given the address of the owner's matrix, and each Process follows it while the
    // owner lives.
    spray.Activate(&owner->GetMatrix(), owner);
    Frame();
    spray.Process();
    EXPECT_NEAR(Vec3Length(spray.GetPosition() - Vec3{2, 0, 5}), 0.0f, 1e-5f);
    delete owner;  // its matrix goes with it
    Frame();
    // The matrix given at activation no longer exists. Process has to notice that the owner is
    // gone and keep the last position instead of reading through the old pointer.
    spray.Process();
    EXPECT_NEAR(Vec3Length(spray.GetPosition() - Vec3{2, 0, 5}), 0.0f, 1e-5f);
}

// SetUp still makes the nozzle, the spray resource and the sounds, so the missing descriptor alone
// leaves the spray empty.
TEST_F(FlameSprayTest, WithoutItsDescriptorTheSprayShowsAndSoundsNothing) {
    auto* royal = new AIBugWarriorRoyalX;
    royal->BuildCollidables();
    royal->StartInPlay();
    AITankerBugSpray* spray = royal->GetFlameSpray();
    ASSERT_NE(spray, nullptr);
    EXPECT_EQ(spray->GetModel(), nullptr);
    EXPECT_EQ(spray->GetSpray(), nullptr);
    EXPECT_EQ(spray->GetLoopSound(), nullptr);
    // Opens at the current time, so a single frame is enough to be inside the window.
    spray->SetFiringWindow(m_Clock.GetGameTime(), m_Clock.GetGameTime() + 1.0);
    Frame();
    spray->Process();
    EXPECT_TRUE(spray->IsFiring());  // firing, silently
    delete royal;
}

}  // namespace
}  // namespace bug_rig
