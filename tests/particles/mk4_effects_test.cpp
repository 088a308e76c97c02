// The Mk4's two effects: the hit flash (its fades and the spray's growth half-way, its end through
// the event queue) and the vent (puffs by scale and rate, a puff's end at its life, puffs of full
// size without growth, the drift from the vent, going inactive once spent, the extra passes
// asked only while puffs live, nothing drawn without an attachment); and the vent resource's
// declared defaults and its render target written back by name.
#include <gtest/gtest.h>

#include <string>

#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/TextObjectReader.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "packages/ScriptLoader.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleMoritiaMk4HitFlash.h"
#include "particles/resources/ResourceParticleMoritiaMk4Vent.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemMoritiaMk4HitFlash.h"
#include "particles/systems/ParticleSystemMoritiaMk4Vent.h"
#include "platform/math/Math.h"
#include "render/scene/ParticleManager.h"
#include "resources/ResourceManager.h"

namespace {

class Mk4EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Clock.SetPaused(false);
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
        ParticleGlowPassWanted = ParticleDistortPassWanted = false;
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        DestroyTuningAndResources();
    }
    static void Read(const std::string& text) {
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("particles.resources", text));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }
    // A vent look of the given rate and puff life, drawn with a render type.
    ResourceParticleMoritiaMk4Vent* Look(const char* name, float rate, float life) {
        auto* type = new ResourceParticleTypeSimple;
        EXPECT_TRUE(type->SetName(std::string(name) + "_Type"));
        auto* look = new ResourceParticleMoritiaMk4Vent;
        EXPECT_TRUE(look->SetName(name));
        look->m_ParticleType.Set(type);
        look->m_CloudRate = rate;
        look->m_CloudLife = life;
        look->m_CloudVelocity = {1, 2, 0};
        look->m_CloudRandom = 0.0f;
        return look;
    }
    void Frame() {
        m_Clock.Advance();
        EventQueue::Instance().ProcessUntil(m_Clock.GetGameTime());
    }

    GameTime m_Clock{true};
    GameObjectList m_Objects;
};

TEST_F(Mk4EffectsTest, AHitFlashFadesFastItsSprayGrowsAndFadesLateAndItGoesAtATenth) {
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Spark\" }\n}\n"
         "class_ResourceParticleMoritiaMk4HitFlash:\n{\n\t__GUID: { \"MoritiaMk4HitFlash_Resource\" }\n"
         "\tParticleType: { \"Type_Spark\" }\n}\n");
    auto* flash = new ParticleSystemMoritiaMk4HitFlash;
    flash->Start({1, 2, 3}, 0.25f);
    EXPECT_EQ(flash->GetFlash().m_Width, 0.25f);
    EXPECT_EQ(flash->GetSpray().m_Width, 0.0f);
    EXPECT_EQ(flash->GetPosition(), (Vec3{1, 2, 3}));
    // Half-way: the clock at 0.05 s (a step of a twentieth).
    m_Clock.Reset(0.05);
    flash->Process();
    EXPECT_EQ(flash->GetFlash().m_Colour >> 24, 63u);   // 255 × (1 − 0.5)²
    EXPECT_EQ(flash->GetSpray().m_Colour >> 24, 191u);  // 255 × (1 − 0.5²)
    EXPECT_NEAR(flash->GetSpray().m_Width, 0.5f * 4.0f * 0.25f, 1e-6f);
    ParticleBucket lists[5];
    flash->CollectParticles(lists, 0);
    size_t drawn = 0;
    for (const ParticleBucket& list : lists) drawn += list.size();
    EXPECT_EQ(drawn, 2u);
    // At 0.1 s it queues its own end; the queue deletes it.
    m_Clock.Reset(0.1);
    flash->Process();
    EXPECT_NE(ObjectRegistry::Instance().FindLive(flash), nullptr);
    EventQueue::Instance().ProcessUntil(0.1);
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(flash), nullptr);
}

TEST_F(Mk4EffectsTest, AVentLetsOutScaleTimesRatePuffsThatGoAtTheirLife) {
    struct Case {
        float scale, rate;
        size_t puffs;
    };
    ResourceParticleMoritiaMk4Vent* look = Look("Vent_Count", 5.0f, 2.0f);
    for (const Case& c : {Case{0.5f, 5.0f, 2}, Case{1.0f, 5.0f, 5}, Case{0.1f, 5.0f, 0}, Case{-1.0f, 5.0f, 0},
                          Case{1.0f, 1e9f, size_t(ParticleSystemMoritiaMk4Vent::kMaxPuffsPerStart)}}) {
        SCOPED_TRACE(c.scale);
        look->m_CloudRate = c.rate;
        auto* vent = new ParticleSystemMoritiaMk4Vent(ResourcePtr<ResourceParticleMoritiaMk4Vent>(look));
        vent->Start(c.scale);
        EXPECT_EQ(vent->GetClouds().size(), c.puffs);
        EXPECT_TRUE(vent->IsActive());
        delete vent;
    }
    // A puff of life 2 goes in the frame its age reaches 2.
    look->m_CloudRate = 1.0f;
    const Matrix44 muzzle = MatrixIdentity();
    auto* vent = new ParticleSystemMoritiaMk4Vent(ResourcePtr<ResourceParticleMoritiaMk4Vent>(look));
    vent->SetAttachment(&muzzle, {0.5f, 0, 0});
    vent->Start(1.0f);
    ASSERT_EQ(vent->GetClouds().size(), 1u);
    float age = 0.0f;
    for (int frame = 0; frame < 200 && !vent->GetClouds().empty(); ++frame) {
        age = vent->GetClouds()[0].m_Time;
        Frame();
        vent->Process();
    }
    EXPECT_TRUE(vent->GetClouds().empty());
    EXPECT_LT(age, 2.0f);
    EXPECT_GE(age + float(m_Clock.GetStep()), 2.0f);
    // Spent and no longer venting: inactive.
    EXPECT_FALSE(vent->IsActive());
    delete vent;
    delete look;
}

TEST_F(Mk4EffectsTest, APuffDriftsFromTheVentAndGrowsOnlyWhenAskedTo) {
    ResourceParticleMoritiaMk4Vent* look = Look("Vent_Grow", 1.0f, 1.0f);
    look->m_CloudSize = 0.4f;
    look->m_Colour = 0x80FFFFFFu;
    const Matrix44 muzzle = MatrixTranslation(10.0f, 0.0f, 0.0f);
    for (bool grows : {true, false}) {
        SCOPED_TRACE(grows);
        look->m_ChangeCloudSize = grows;
        auto* vent = new ParticleSystemMoritiaMk4Vent(ResourcePtr<ResourceParticleMoritiaMk4Vent>(look));
        vent->SetAttachment(&muzzle, {0, 0, 0});
        vent->Start(1.0f);
        Frame();
        vent->Process();
        const ParticleMoving& puff = vent->GetClouds().at(0);
        const float s = puff.m_Time;  // life 1
        const float t = 1.0f - (1.0f - s) * (1.0f - s) * (1.0f - s) * (1.0f - s);
        EXPECT_NEAR(puff.m_Width, grows ? 0.4f * t : 0.4f, 1e-6f);
        // From the vent towards vent + velocity, carried by the matrix.
        EXPECT_NEAR(puff.m_Position.x, 10.0f + t * 1.0f, 1e-5f);
        EXPECT_NEAR(puff.m_Position.y, t * 2.0f, 1e-5f);
        // The colour's alpha scaled by 1 − s², its red, green and blue kept.
        EXPECT_EQ(puff.m_Colour & 0x00FFFFFFu, 0x00FFFFFFu);
        EXPECT_EQ(puff.m_Colour >> 24, uint32_t(double(0x80000000u) * (1.0 - double(s) * s)) >> 24);
        delete vent;
    }
    delete look;
}

TEST_F(Mk4EffectsTest, AVentAsksForItsPassOnlyWhilePuffsLiveAndDrawsNothingUnattached) {
    ResourceParticleMoritiaMk4Vent* look = Look("Vent_Glow", 2.0f, 0.1f);
    look->m_RenderTarget = PARTICLERENDERTARGET_GLOW;
    auto* vent = new ParticleSystemMoritiaMk4Vent(ResourcePtr<ResourceParticleMoritiaMk4Vent>(look));
    EXPECT_TRUE(vent->WantsGlow());
    EXPECT_FALSE(vent->WantsDistortion());
    vent->Start(1.0f);
    ParticleBucket lists[5];
    // Not attached yet: nothing drawn in either pass.
    vent->CollectParticles(lists, 0);
    ParticleBucket second;
    vent->CollectSecondPassParticles(second, 0);
    for (const ParticleBucket& list : lists) EXPECT_TRUE(list.empty());
    EXPECT_TRUE(second.empty());
    const Matrix44 muzzle = MatrixIdentity();
    vent->SetAttachment(&muzzle, {0, 0, 0});
    Frame();
    vent->Process();
    EXPECT_TRUE(ParticleGlowPassWanted);
    vent->CollectParticles(lists, 0);
    EXPECT_EQ(lists[4].size(), 1u + 2u);  // the graphic, then the two puffs, in the glow list
    // Once the puffs are spent the pass is no longer asked for.
    for (int i = 0; i < 60; ++i) {
        ParticleGlowPassWanted = false;
        Frame();
        vent->Process();
    }
    EXPECT_TRUE(vent->GetClouds().empty());
    EXPECT_FALSE(ParticleGlowPassWanted);
    delete vent;
    delete look;
}

TEST_F(Mk4EffectsTest, AVentResourceGivenOnlyItsNameHoldsTheDeclaredDefaultsAndWritesItsTargetByName) {
    Read("class_ResourceParticleMoritiaMk4Vent:\n{\n\t__GUID: { \"Vent_Plain\" }\n}\n"
         "class_ResourceParticleMoritiaMk4Vent:\n{\n\t__GUID: { \"Vent_Glowing\" }\n\tRender_Target: { \"GLOW\" }\n"
         "\tDrawVentGraphic: { \"0\" }\n\tCloudData:\n\t{\n\t\tChangeCloudSize: { \"0\" }\n\t}\n}\n");
    auto* plain = dynamic_cast<ResourceParticleMoritiaMk4Vent*>(ObjectRegistry::Instance().FindByName("Vent_Plain"));
    auto* glowing = dynamic_cast<ResourceParticleMoritiaMk4Vent*>(ObjectRegistry::Instance().FindByName("Vent_Glowing"));
    ASSERT_TRUE(plain && glowing);
    EXPECT_TRUE(plain->m_DrawVentGraphic);
    EXPECT_TRUE(plain->m_ChangeCloudSize);
    EXPECT_EQ(plain->m_Colour, 0xFFFFFFFFu);
    EXPECT_EQ(plain->m_RenderTarget, PARTICLERENDERTARGET_SCREEN);
    EXPECT_EQ(plain->m_Time, 1.0f);
    EXPECT_EQ(plain->m_CloudVelocity, (Vec3{0.1f, 0.1f, 0.0f}));
    EXPECT_FALSE(glowing->m_DrawVentGraphic);
    EXPECT_FALSE(glowing->m_ChangeCloudSize);
    EXPECT_EQ(glowing->m_RenderTarget, PARTICLERENDERTARGET_GLOW);
    for (auto [resource, name] : {std::pair{plain, "SCREEN"}, std::pair{glowing, "GLOW"}}) {
        resource->WriteVariables();
        EXPECT_EQ(resource->GetVariableSet()->Find("Render_Target")->ToString(), name);
    }
    glowing->m_RenderTarget = PARTICLERENDERTARGET_DISTORT;
    glowing->WriteVariables();
    EXPECT_EQ(glowing->GetVariableSet()->Find("Render_Target")->ToString(), "DISTORT");
}

}  // namespace
