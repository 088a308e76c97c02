// A lookout at a mounted gun in the running program: a copy of the sample level gains a warden on
// the ridge's far corner whom the opening list sends to a double gun there, and while he mans it
// his body is drawn with his model's first component set (the warden with his carbine slung), at
// whatever level of detail it stands; his comrades at the well keep the warden's own look, and
// once he leaves the gun so does he. (In a copy: any soldier more in the sample level changes the
// campaign's recorded fight.)
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/humans/AIHuman.h"
#include "game/GameSession.h"
#include "models/ResourceObjectModel.h"
#include "player/weapons/AIStaticGunDouble.h"
#include "render/models/RenModelInstance.h"
#include "tests/app/AppHooksSupport.h"

namespace {

class LookoutRunTest : public AppSampleLevelTest {
protected:
    void SetUp() override {
        const SampleDataCopy& data = m_Hooks.Sample();
        const std::string gate = "// The mounted double gun on the gate, facing the ridge up the road.";
        data.Replace("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances", gate, kLookoutAndGun + gate);
        const std::string veil = "// The psi-ops soldier in reserve is veiled from sight from the start...";
        data.Replace("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic", veil, kMansGun + veil);
        data.AppendToOpeningList("Test_Lookout_MansGun");
        AppSampleLevelTest::SetUp();
    }

    // Asleep, facing out over the ground's northern edge: nothing comes his way.
    static constexpr const char* kLookoutAndGun =
        "class_AIHuman:\n{\n\t__GUID: { \"Test_Lookout\" }\n"
        "\tPosition:\n\t{\n\t\tx: { \"-50\" }\n\t\ty: { \"20\" }\n\t\tz: { \"94\" }\n\t}\n"
        "\tAIEntity:\n\t{\n\t\tActive: { \"0\" }\n\t}\n"
        "\tHuman_Type: { \"AIHUMAN_KELTAN_GRUNT\" }\n\tCharacter: { \"Cinderholt_Ossler\" }\n"
        "\tStartWeapons:\n\t{\n\t\tStartWeapon_Slot_1: { \"AIWT_NONE\" }\n"
        "\t\tStartWeapon_Slot_2: { \"AIWT_NONE\" }\n\t\tStartWeapon_Slot_3: { \"AIWT_NONE\" }\n\t}\n}\n\n"
        "class_AIStaticGunDouble:\n{\n\t__GUID: { \"Test_LookoutGun\" }\n"
        "\tResourceRef: { \"AIModel_StaticGunDoubleBarrel\" }\n"
        "\tPosition:\n\t{\n\t\tx: { \"-50\" }\n\t\ty: { \"20\" }\n\t\tz: { \"95\" }\n\t}\n"
        "\tAngle:\n\t{\n\t\tHeading: { \"0\" }\n\t}\n}\n\n";
    static constexpr const char* kMansGun =
        "class_AIA_Human_SwitchWeapon:\n{\n\t__GUID: { \"Test_Lookout_MansGun\" }\n"
        "\tTarget: { \"Test_Lookout\" }\n\tWeapon: { \"Test_LookoutGun\" }\n}\n\n";
};

constexpr int kLookoutMostFrames = 30 * 30;

bool OneOf(const RenModel* model, const ResourceObjectModel* resource) {
    if (!model || !resource) return false;
    const std::vector<RenModel*> levels = resource->GetDetailModels();
    return std::find(levels.begin(), levels.end(), model) != levels.end();
}

}  // namespace

TEST_F(LookoutRunTest, ALookoutAtAMountedGunIsDrawnWithHisCarbineSlung) {
    struct : RunFindings {
        bool manned = false, done = false;
    } run;
    App().CreatePlayers();
    App().CreateGameWindow();
    AppHooksTest::RunSampleLevel(kLookoutMostFrames, [&](GameSession& session) {
        if (run.done) return;
        auto* lookout = Named<AIHuman>("Test_Lookout");
        auto* gun = Named<AIStaticGunDouble>("Test_LookoutGun");
        if (!lookout || !gun || lookout->GetActiveWeapon() != gun) return;
        run.manned = true;
        run.done = true;
        session.SetFinished(true);
        auto* body = Named<ResourceObjectModel>("Cinderholt_Warden_Model");
        auto* atGun = Named<ResourceObjectModel>("Cinderholt_Warden_AtGun_Model");
        run.Expect(body && atGun, "the level has the warden's model and his look at a gun");
        run.Expect(body && body->GetComponentSetModel(0) == atGun, "the look at a gun is the warden's first set");
        run.Expect(lookout->GetSpecialMode() == AIHSM_MANSTATICGUN, "he mans the gun");
        run.Expect(gun->GetHolder() == lookout, "the gun is his");
        const RenModelInstance& drawn = *lookout->GetRenderInstance();
        run.Expect(OneOf(drawn.GetModel(), atGun), "his body is drawn with his carbine slung");
        run.Expect(OneOf(drawn.GetBaseModel(), body), "in place of the warden's own model");
        auto* comrade = Named<AIHuman>("Cinderholt_Warden_1");
        run.Expect(comrade && OneOf(comrade->GetRenderInstance()->GetModel(), body),
                   "a warden at the well keeps the warden's own look");
        lookout->LeaveStaticGun();
        run.Expect(OneOf(lookout->GetRenderInstance()->GetModel(), body), "off the gun he has it again");
    });
    App().DestroyGameWindow();
    App().DeletePlayers();
    EXPECT_TRUE(run.manned) << "the lookout never took up his gun";
    EXPECT_TRUE(run.problems.empty()) << ::testing::PrintToString(run.problems);
}
