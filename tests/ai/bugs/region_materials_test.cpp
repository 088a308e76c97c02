// The bugs that show a hit by the region it struck: the plasma bug (head while tracking the
// player, cowering head otherwise, rear, body) and the two royals (shields, eyes, the royal X's
// bared death bone, and the glance when none of those held a material). Each material places a
// decal of its own, so the decals placed say which material ran, and how often.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/bugs/AIBugScriptedKinds.h"
#include "ai/bugs/AIBugWarriorRoyal.h"
#include "particles/effects/ResourceObjectSFXPlasma.h"
#include "particles/effects/ResourceObjectSFXWarrior.h"
#include "particles/materials/MaterialManager.h"
#include "particles/materials/ResourceMaterial.h"
#include "render/effects/ResourceDecal.h"
#include "tests/ai/bugs/BugRig.h"
#include "world/CollisionInfo.h"

namespace bug_rig {
namespace {

using models_test::ScriptObject;

// Each look is spliced into three names: "Head" gives the decal "Rig_Decal_Head", the resource
// "Rig_Material_Head" and the material name "RigHead". A case's expected string must be one of
// these entries, spelled the same.
const char* const kLooks[] = {"Head", "Cower", "Rear", "Body", "Shield", "Eye", "Glance", "Bone"};

// SetUp gives every look a material and a decal, the placer turns each placed decal back into its
// look, and a test compares the looks gathered in m_Shown with the one its case expects.
class RegionMaterialsTest : public BugRigTest {
protected:
    void SetUp() override {
        BugRigTest::SetUp();
        // A material per look, each placing its own decal for a soft piercing hit.
        for (const char* look : kLooks) {
            auto* decal = new ResourceDecal;
            // Named before the script below is loaded, since the script refers to the decal by
            // this name.
            decal->SetName(std::string("Rig_Decal_") + look);
            decal->m_SizeAverage = 1.0f;
            decal->m_SizeRange = 0.0f;
            Load(ScriptObject("ResourceMaterial", std::string("Rig_Material_") + look,
                              std::string("\tMaterialName: { \"Rig") + look +
                                  "\" }\n\tDamageEffects:\n\t{\n\t\tPierce_Soft:\n\t\t{\n"
                                  "\t\t\tValueDecal: { \"1\" }\n\t\t\tDecals: { [ \"Rig_Decal_" +
                                  look + "\" ] }\n\t\t}\n\t}\n"));
        }
        // Only the decal's identity is kept; place and size are dropped. The ten-character prefix
        // is cut off, so "Rig_Decal_Rear" is recorded as "Rear". A null decal is recorded as "?",
        // which equals no look and so fails the comparison instead of being dereferenced.
        MaterialManager::Instance().SetDecalPlacer([this](ResourceDecal* decal, const Vec3&, const Vec3&, float) {
            m_Shown.push_back(decal ? decal->GetName().substr(std::string("Rig_Decal_").size()) : "?");
        });
    }
    void TearDown() override {
        // The placer holds this fixture's address, so it has to go before the fixture does: a
        // decal placed later would be written to a destroyed m_Shown.
        MaterialManager::Instance().SetDecalPlacer({});
        BugRigTest::TearDown();
    }
    // The resource's text: each property naming the look's material, or left out for none.
    static std::string Materials(std::initializer_list<std::pair<const char*, const char*>> properties) {
        // {"MaterialHead", "Head"} becomes a line naming "ResourceMaterial_RigHead". A null look
        // adds no line at all, so the property is absent from the script rather than present and
        // empty.
        std::string text;
        for (const auto& [property, look] : properties)
            if (look) text += std::string("\t") + property + ": { \"ResourceMaterial_Rig" + look + "\" }\n";
        return text;
    }
    // A soft piercing round struck the part.
    static DamageInfo Round() {
        DamageInfo hit({0, 1, 0}, {0, 0, -1}, {0, 1, 1}, nullptr, 1.0f);
        // Soft piercing is the one damage type the rig's materials define an effect for; a hit of
        // another type would place none of their decals.
        hit.m_Intensity[DAMAGETYPE_PIERCESOFT] = 1.0f;
        return hit;
    }
    // Looks in the order they were placed, repeats included, so comparing with a list of one
    // catches a wrong look, a missing one and a second one alike.
    std::vector<std::string> m_Shown;
};

TEST_F(RegionMaterialsTest, APlasmaBugShowsTheMaterialOfTheRegionStruckItsHeadByWhatItIsDoing) {
    Load(ScriptObject("ResourceObjectSFXPlasma", "Rig_Sfx_Plasma",
                      Materials({{"MaterialHead", "Head"}, {"MaterialRear", "Rear"}, {"MaterialBody", "Body"},
                                 {"MaterialHeadCower", "Cower"}})));
    ASSERT_NE(ResourceObjectSFXPlasma::GetInstance(), nullptr);
    // The head is tried in three modes, and only tracking the player gives "Head". The rear and
    // the body are each tried both tracking and cowering, to show that the mode matters to the
    // head alone.
    const struct {
        int32_t part;
        eAIPlasmaBugSpecialMode mode;
        const char* shown;
    } cases[] = {
        {AIBugPlasma::kHeadPart, AIPBSM_TRACKPLAYER, "Head"},
        {AIBugPlasma::kHeadPart, AIPBSM_COWER, "Cower"},
        {AIBugPlasma::kHeadPart, AIPBSM_FIREPROJECTILE, "Cower"},
        {AIBugPlasma::kRearParts[0], AIPBSM_TRACKPLAYER, "Rear"},
        {AIBugPlasma::kRearParts[1], AIPBSM_COWER, "Rear"},
        {0, AIPBSM_TRACKPLAYER, "Body"},
        {-1, AIPBSM_COWER, "Body"},  // a hit that names no part
    };
    // One bug takes every hit, so mode, struck part and m_Shown are all set afresh in each pass.
    auto* bug = new AIBugPlasma;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.part) + " in mode " + std::to_string(int(c.mode)));
        m_Shown.clear();
        bug->SetSpecialMode(c.mode);
        // The damage record is the same in every case and names no part; the region comes from the
        // bug's collision info, which must be set before the damage is applied.
        bug->GetCollisionInfo().SetHitPart(c.part);
        DamageInfo hit = Round();
        bug->ApplyDamage(hit);
        EXPECT_EQ(m_Shown, std::vector<std::string>{c.shown});
    }
}

TEST_F(RegionMaterialsTest, APlasmaBugWithoutItsResourceOrARegionsMaterialShowsNothing) {
    auto* bug = new AIBugPlasma;
    bug->GetCollisionInfo().SetHitPart(AIBugPlasma::kHeadPart);
    DamageInfo hit = Round();
    bug->ApplyDamage(hit);
    EXPECT_TRUE(m_Shown.empty()) << "no resource: no effect, and no crash";
    // Only the body's material is named, so falling back to it from the head would leave "Body" in
    // m_Shown. The struck part is still the head, set above.
    Load(ScriptObject("ResourceObjectSFXPlasma", "Rig_Sfx_Plasma", Materials({{"MaterialBody", "Body"}})));
    bug->SetSpecialMode(AIPBSM_TRACKPLAYER);
    bug->ApplyDamage(hit);
    EXPECT_TRUE(m_Shown.empty()) << "an empty head material shows nothing, not the body's";
}

TEST_F(RegionMaterialsTest, ARoyalShowsItsShieldsEyesOrBaredDeathBoneAndOtherwiseTheGlance) {
    enum Kind { ROYAL, ROYAL_X };
    // The eye and glance materials are held in every row; the flags vary the rest. "bone" and
    // "bared" reach only the royal X, so the plain royal struck on the bone part glances even with
    // "bared" true. On the royal X the bone needs both: covered, or without its material, it gives
    // "Glance".
    const struct {
        const char* what;
        Kind kind;
        int32_t part;
        bool shields;  // "MaterialShields" held
        bool bone;     // "MaterialDeathBone" held
        bool bared;
        const char* shown;
    } cases[] = {
        {"royal, neither shield nor eye", ROYAL, 0, true, false, false, "Glance"},
        {"royal, first shield", ROYAL, RoyalParts::kShields[0], true, false, false, "Shield"},
        {"royal, second shield", ROYAL, RoyalParts::kShields[1], true, false, false, "Shield"},
        {"royal, eyes", ROYAL, RoyalParts::kEyes, true, false, false, "Eye"},
        {"royal, the royal X's bone part", ROYAL, RoyalParts::kDeathBone, true, false, true, "Glance"},
        {"royal X, shields with no shield material", ROYAL_X, RoyalParts::kShields[0], false, true, false, "Glance"},
        {"royal X, shields", ROYAL_X, RoyalParts::kShields[1], true, true, false, "Shield"},
        {"royal X, eyes", ROYAL_X, RoyalParts::kEyes, true, true, false, "Eye"},
        {"royal X, bared death bone", ROYAL_X, RoyalParts::kDeathBone, true, true, true, "Bone"},
        {"royal X, covered death bone", ROYAL_X, RoyalParts::kDeathBone, true, true, false, "Glance"},
        {"royal X, bared bone with no bone material", ROYAL_X, RoyalParts::kDeathBone, true, false, true, "Glance"},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A resource of its own for each case: the last one read is the kind's.
        const std::string name = "Rig_Sfx_Royal_" + std::to_string(++made);
        // Null makes Materials leave "MaterialShields" out, which is how a row gets a royal with
        // no shield material.
        const char* shields = c.shields ? "Shield" : nullptr;
        AIBugWarriorBase* royal = nullptr;
        if (c.kind == ROYAL) {
            Load(ScriptObject("ResourceObjectSFXWarriorRoyal", name,
                              Materials({{"MaterialShields", shields}, {"MaterialEyes", "Eye"},
                                         {"MaterialRicochet", "Glance"}})));
            royal = new AIBugWarriorRoyal;
        } else {
            Load(ScriptObject("ResourceObjectSFXWarriorRoyalX", name,
                              Materials({{"MaterialShields", shields}, {"MaterialEyes", "Eye"},
                                         {"MaterialRicochet", "Glance"}, {"MaterialDeathBone", c.bone ? "Bone" : nullptr}})));
            // Kept under its own type long enough to set the bone's state, then handed to the base
            // pointer that the shared steps below use for both kinds.
            auto* x = new AIBugWarriorRoyalX;
            x->SetDeathBoneBared(c.bared);
            royal = x;
        }
        royal->SetActive(true);
        // Far more than a round of intensity 1 should take, and a known start for the check that
        // health fell.
        royal->SetHealth(1000.0f);
        royal->GetCollisionInfo().SetHitPart(c.part);
        m_Shown.clear();
        DamageInfo hit = Round();
        royal->ApplyDamage(hit);
        // Exactly one look: a struck shield, for example, must not show the glance as well.
        EXPECT_EQ(m_Shown, std::vector<std::string>{c.shown});
        EXPECT_LT(royal->GetHealth(), 1000.0f) << "the hit is dealt as before";
        delete royal;
    }
}

}  // namespace
}  // namespace bug_rig
