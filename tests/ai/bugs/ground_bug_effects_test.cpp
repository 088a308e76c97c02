// What the ground bugs show and play from their effect resources: each hit hands its own record
// to the material's damage effects; the chariot and the cliff mite throw a blast of 300 on the
// material at the centre of their box as they die and then play their death sound there; the
// blaster's death shows nothing and only plays its sound. The material's effects are seen as
// the decals it places (one decal per damage type, so a decal says which effect ran).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "particles/materials/MaterialManager.h"
#include "particles/materials/ResourceMaterial.h"
#include "render/effects/ResourceDecal.h"
#include "tests/ai/bugs/GroundBugRig.h"

namespace bug_rig {
namespace {

using models_test::QuietSound;
using models_test::ScriptObject;

class GroundBugEffectsTest : public GroundBugTest {
protected:
    struct Placed {
        const ResourceDecal* decal;
        Vec3 at;
        float size;
        uint64_t playsBefore;  // plays asked before this effect ran
    };

    void SetUp() override {
        GroundBugTest::SetUp();
        for (auto [decal, name] : {std::pair{&m_Pierce, "Rig_Decal_Pierce"}, std::pair{&m_Blast, "Rig_Decal_Blast"}}) {
            *decal = new ResourceDecal;
            (*decal)->SetName(name);
            (*decal)->m_SizeAverage = 1.0f;
            (*decal)->m_SizeRange = 0.0f;
        }
        Load(ScriptObject("ResourceMaterial", "Rig_Material_Shell",
                          "\tMaterialName: { \"RigShell\" }\n\tDamageEffects:\n\t{\n"
                          "\t\tPierce_Soft:\n\t\t{\n\t\t\tValueDecal: { \"1\" }\n"
                          "\t\t\tDecals: { [ \"Rig_Decal_Pierce\" ] }\n\t\t}\n"
                          "\t\tBlast:\n\t\t{\n\t\t\tValueDecal: { \"1\" }\n"
                          "\t\t\tDecals: { [ \"Rig_Decal_Blast\" ] }\n\t\t}\n\t}\n"));
        m_Death = new QuietSound;
        m_Death->SetName("Rig_Sound_Death");
        MaterialManager::Instance().SetDecalPlacer([this](ResourceDecal* decal, const Vec3& at, const Vec3&, float size) {
            m_Placed.push_back({decal, at, size, AudioPlayableManager::Instance().GetPlayCount()});
        });
    }
    void TearDown() override {
        MaterialManager::Instance().SetDecalPlacer({});
        GroundBugTest::TearDown();
    }
    // The kind's effect resource naming the death sound and the shell material (a material is
    // known by "ResourceMaterial_" and its "MaterialName").
    template <class Set>
    void Effects(const char* name) {
        Load(ScriptObject(Set::StaticClassName(), name,
                          "\tSoundDeath: { \"Rig_Sound_Death\" }\n\tMaterial: { \"ResourceMaterial_RigShell\" }\n"));
        ASSERT_NE(Set::GetInstance(), nullptr);
        ASSERT_NE(Set::GetInstance()->GetMaterial(), nullptr);
    }
    std::vector<Placed> Of(const ResourceDecal* decal) const {
        std::vector<Placed> found;
        for (const Placed& p : m_Placed)
            if (p.decal == decal) found.push_back(p);
        return found;
    }
    // The last play asked, if it was the bug's death sound: where it was placed.
    static const AudioPlayable* LastPlay() {
        const auto& log = AudioPlayableManager::Instance().GetPlayLog();
        return log.empty() ? nullptr : log.back().playable;
    }

    ResourceDecal* m_Pierce = nullptr;
    ResourceDecal* m_Blast = nullptr;
    QuietSound* m_Death = nullptr;
    std::vector<Placed> m_Placed;
};

TEST_F(GroundBugEffectsTest, ADyingChariotOrMiteBlastsItsMaterialOnceAtItsCentreThenSoundsThereAndABlasterOnlySounds) {
    enum Kind { CHARIOT, MITE, BLASTER };
    const struct {
        Kind kind;
        const char* name;
        bool blast;
    } cases[] = {{CHARIOT, "chariot", true}, {MITE, "cliff mite", true}, {BLASTER, "blaster", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Placed.clear();
        AIBug* bug = nullptr;
        const Vec3 at{3.0f, 0.0f, -2.0f};
        switch (c.kind) {
            case CHARIOT:
                ChariotModels();
                Effects<ResourceObjectSFXChariot>("Rig_Sfx_Chariot");
                bug = PlaceChariot(at);
                break;
            case MITE:
                MiteModels();
                Effects<ResourceObjectSFXCliffMite>("Rig_Sfx_Mite");
                bug = PlaceMite(at);
                break;
            case BLASTER:
                BlasterModels();
                Effects<ResourceObjectSFXBlaster>("Rig_Sfx_Blaster");
                bug = Blaster(at);
                break;
        }
        ASSERT_FALSE(HasFatalFailure());
        bug->StartInPlay();
        AABoundingBox box = bug->GetWorldBox();
        const Vec3 centre = box.GetCentre();
        const uint64_t plays = AudioPlayableManager::Instance().GetPlayCount();
        bug->Kill(false, false, 0.0f);
        ASSERT_GE(bug->GetMode(), AIMODE_DYING);
        const std::vector<Placed> blasts = Of(m_Blast);
        ASSERT_EQ(blasts.size(), c.blast ? 1u : 0u);
        // The death sound is asked for once, after the blast, and placed at the centre.
        ASSERT_EQ(AudioPlayableManager::Instance().GetPlayCount(), plays + 1);
        const auto* sound = dynamic_cast<const AudioPlayable3DExtended*>(LastPlay());
        ASSERT_NE(sound, nullptr);
        EXPECT_FLOAT_EQ(sound->GetPosition().x, centre.x);
        EXPECT_FLOAT_EQ(sound->GetPosition().y, centre.y);
        EXPECT_FLOAT_EQ(sound->GetPosition().z, centre.z);
        if (c.blast) {
            EXPECT_FLOAT_EQ(blasts[0].at.x, centre.x);
            EXPECT_FLOAT_EQ(blasts[0].at.y, centre.y);
            EXPECT_FLOAT_EQ(blasts[0].at.z, centre.z);
            EXPECT_FLOAT_EQ(blasts[0].size, std::sqrt(300.0f));
            EXPECT_EQ(blasts[0].playsBefore, plays);
        }
        EXPECT_TRUE(Of(m_Pierce).empty());
        delete bug;
    }
}

TEST_F(GroundBugEffectsTest, EachHitOnAMiteShowsItsOwnRecordAndAKindWithoutItsResourceShowsNothing) {
    MiteModels();
    Effects<ResourceObjectSFXCliffMite>("Rig_Sfx_Mite");
    AIBugCliffMite* mite = PlaceMite();
    mite->StartInPlay();
    mite->SetHealth(100.0f);
    const struct {
        Vec3 at;
        float intensity;
    } hits[] = {{{0.5f, 0.2f, 0.0f}, 4.0f}, {{-0.5f, 0.7f, 0.3f}, 9.0f}};
    for (const auto& h : hits) {
        DamageInfo hit(h.at, {0, 1, 0}, h.at, nullptr, 1.0f);
        hit.m_Intensity[DAMAGETYPE_PIERCESOFT] = h.intensity;
        mite->ApplyDamage(hit);
    }
    const std::vector<Placed> shown = Of(m_Pierce);
    ASSERT_EQ(shown.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(shown[i].at.x, hits[i].at.x) << i;
        EXPECT_FLOAT_EQ(shown[i].at.y, hits[i].at.y) << i;
        EXPECT_FLOAT_EQ(shown[i].size, std::sqrt(hits[i].intensity)) << i;
    }
    EXPECT_GT(mite->GetHealth(), 0.0f);

    // With the kind's resource gone, a hit still hurts and a death is silent: nothing to show.
    delete ResourceObjectSFXCliffMite::GetInstance();
    m_Placed.clear();
    const float health = mite->GetHealth();
    DamageInfo hit({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, nullptr, 1.0f);
    hit.m_Intensity[DAMAGETYPE_PIERCESOFT] = 4.0f;
    mite->ApplyDamage(hit);
    EXPECT_LT(mite->GetHealth(), health);
    const uint64_t plays = AudioPlayableManager::Instance().GetPlayCount();
    mite->Kill(false, false, 0.0f);
    EXPECT_GE(mite->GetMode(), AIMODE_DYING);
    EXPECT_TRUE(m_Placed.empty());
    EXPECT_EQ(AudioPlayableManager::Instance().GetPlayCount(), plays);
    delete mite;
}

}  // namespace
}  // namespace bug_rig
