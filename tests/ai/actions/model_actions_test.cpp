// The model and physics actions: hiding the triggering entity's model, a target destroyed since
// reading, rag-doll control given once and taken back, the two kicks (against a target, and the
// physics blast at a point), a kick of no offset, and targets of the wrong class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ai/actions/AIActionsModel.h"
#include "core/PQVariableSetMath.h"
#include "models/ModelDetailDynamic.h"
#include "tests/audio/SoundFiles.h"
#include "tests/models/ModelsSupport.h"
#include "tests/world/world_support.h"
#include "world/Collider.h"
#include "world/RagDoll.h"

namespace {

using models_test::BoxModel;
using models_test::Bounds;
using sound_test::MakeResource;
using sound_test::Properties;

std::vector<RagDoll*> g_Listed;

// A crate that stands where it is told and keeps every hit.
class Crate : public world_test::Block {
public:
    Crate(const Vec3& at, float half) : Block(world_test::Box(at - Vec3{half, half, half}, at + Vec3{half, half, half})), m_At(at) {}
    Vec3 GetPosition() const override { return m_At; }

private:
    Vec3 m_At;
};

class ModelActionTest : public models_test::ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        m_Hooks = GetRagDollListHooks();
        g_Listed.clear();
        RagDollListHooks hooks;
        hooks.add = [](RagDoll* r) { g_Listed.push_back(r); };
        hooks.remove = [](RagDoll* r) { g_Listed.erase(std::remove(g_Listed.begin(), g_Listed.end(), r), g_Listed.end()); };
        SetRagDollListHooks(hooks);
        m_Resource = MakeModel("Model_Barrow", new BoxModel({Bounds({-1, -1, -1}, {1, 1, 1}), Bounds({-1, 0, -1}, {1, 2, 1})},
                                                            {MatrixIdentity()}));
    }
    void TearDown() override {
        actions.clear();
        ModelsTest::TearDown();
        SetRagDollListHooks(m_Hooks);
    }

    template <class T>
    T& Action(const Properties& properties = {}) {
        actions.emplace_back(MakeResource<T>("Act_" + std::to_string(actions.size()), properties));
        return static_cast<T&>(*actions.back());
    }
    // A kicker whose "Offset" is that vector, read with the other properties.
    AIA_PhysicsKicker& Kicker(const Vec3& offset, const Properties& properties) {
        auto* kicker = new AIA_PhysicsKicker;
        kicker->SetName("Kick_" + std::to_string(actions.size()));
        actions.emplace_back(kicker);
        sound_test::SetProperties(*kicker, properties);
        kicker->GetVariableSet()->FindAs<PQVariableSetVector3>("Offset")->SetValue(offset);
        kicker->ReadVariables();
        return *kicker;
    }
    ModelDetailDynamic* Barrow(const std::string& name) {
        auto* body = new ModelDetailDynamic;
        body->SetName(name);
        body->SetModel(m_Resource);
        body->GetWorldBox().Set({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
        return body;
    }
    static Crate* Place(const std::string& name, const Vec3& at, float half = 0.5f) {
        auto* crate = new Crate(at, half);
        crate->SetName(name);
        crate->UpdateContext();
        return crate;
    }

    ResourceObjectModel* m_Resource = nullptr;
    RagDollListHooks m_Hooks;
    std::vector<std::unique_ptr<AIAction>> actions;
};

TEST_F(ModelActionTest, SetRenderHidesTheTargetOrTheTriggererButNotAnImpostor) {
    ModelDetailDynamic* cart = Barrow("Cart_Low");
    auto& hide = Action<AIA_Model_SetRender>({{"Render", "0"}});
    hide.Run(cart);
    EXPECT_FALSE(cart->GetRenderInstance()->IsVisible());
    auto& show = Action<AIA_Model_SetRender>({{"Target", "Cart_Low"}});
    EXPECT_EQ(show.GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
    show.Run(nullptr);
    EXPECT_TRUE(cart->GetRenderInstance()->IsVisible());

    // A triggerer of another class, and a named target destroyed since: nothing.
    hide.Run(Place("Crate_Spare", {0, 0, 0}));
    auto& hideNamed = Action<AIA_Model_SetRender>({{"Target", "Cart_Low"}, {"Render", "0"}});
    delete cart;
    ModelDetailDynamic* successor = Barrow("Cart_High");
    successor->SetRender(true);
    hideNamed.SetTarget(successor);  // the old pointer now denotes another live model
    hideNamed.Run(nullptr);
    EXPECT_TRUE(successor->GetRenderInstance()->IsVisible());
}

TEST_F(ModelActionTest, PhysicsControlMakesOneRagDollAndLetsItGo) {
    ModelDetailDynamic* barrow = Barrow("Barrow_Pit");
    auto& take = Action<AIA_SetPhysicsControlled>({{"Target", "Barrow_Pit"}, {"SetControlled", "1"}});
    take.Run(nullptr);
    RagDoll* ragDoll = barrow->GetRagDoll();
    ASSERT_NE(ragDoll, nullptr);
    take.Run(nullptr);
    EXPECT_EQ(barrow->GetRagDoll(), ragDoll);
    EXPECT_EQ(g_Listed.size(), 1u);
    EXPECT_TRUE(barrow->IsBeingControlled());
    EXPECT_TRUE(barrow->HasBeenControlled());

    Action<AIA_SetPhysicsControlled>({{"Target", "Barrow_Pit"}, {"SetControlled", "0"}}).Run(nullptr);
    EXPECT_EQ(barrow->GetRagDoll(), nullptr);
    EXPECT_TRUE(g_Listed.empty());
    EXPECT_FALSE(barrow->IsBeingControlled());
    EXPECT_TRUE(barrow->HasBeenControlled());

    // The triggerer is not used, and an object that is no dynamic model is left alone.
    Place("Crate_Pit", {0, 0, 0});
    Action<AIA_SetPhysicsControlled>({{"SetControlled", "1"}}).Run(barrow);
    Action<AIA_SetPhysicsControlled>({{"Target", "Crate_Pit"}, {"SetControlled", "1"}}).Run(nullptr);
    EXPECT_EQ(barrow->GetRagDoll(), nullptr);
}

TEST_F(ModelActionTest, AKickAgainstATargetCarriesTheFullForceFromTheOffsetPoint) {
    Crate* crate = Place("Crate_Kicked", {2, 1, 3});
    for (const char* damage : {"0", "1"}) {
        SCOPED_TRACE(damage);
        crate->m_Damage.clear();
        Kicker({0, -1, 0}, {{"Target", "Crate_Kicked"}, {"Force", "10"}, {"Flame", "1"}, {"Damage", damage}})
            .Run(nullptr);
        ASSERT_EQ(crate->m_Damage.size(), 1u);
        const DamageInfo& hit = crate->m_Damage[0];
        EXPECT_EQ(hit.m_Intensity[DAMAGETYPE_BLAST], 10.0f);
        EXPECT_EQ(hit.m_Intensity[DAMAGETYPE_HEAT], 10.0f);
        EXPECT_EQ(hit.m_fDamage, 1.0f);
        EXPECT_EQ(hit.m_Pos, (Vec3{2, 1, 3}));
        EXPECT_EQ(hit.m_Normal, (Vec3{0, -1, 0}));  // towards the offset point
        EXPECT_EQ(hit.m_Origin, (Vec3{2, 0, 3}));
        EXPECT_EQ(hit.m_Dir, (Vec3{0, 1, 0}));  // the push goes up through the crate
        EXPECT_EQ(hit.m_pAggressor, nullptr);
    }
    // No flame: no heat. No offset: the normal is up and nothing is not a number.
    crate->m_Damage.clear();
    Action<AIA_PhysicsKicker>({{"Target", "Crate_Kicked"}, {"Force", "4"}}).Run(nullptr);
    ASSERT_EQ(crate->m_Damage.size(), 1u);
    EXPECT_EQ(crate->m_Damage[0].m_Intensity[DAMAGETYPE_HEAT], 0.0f);
    EXPECT_EQ(crate->m_Damage[0].m_Normal, (Vec3{0, 1, 0}));
    EXPECT_EQ(crate->m_Damage[0].m_Dir, (Vec3{0, 1, 0}));
}

TEST_F(ModelActionTest, ABlastWithoutATargetPushesWhatItTouchesWithAlmostNoDamage) {
    Crate* centre = Place("Crate_Centre", {5, 0, 5});
    Crate* near = Place("Crate_Near", {7.5f, 0, 5});  // its nearest point 2 from the centre
    Crate* far = Place("Crate_Far", {9.6f, 0, 5});    // wholly beyond 4
    for (const char* damage : {"0", "1"}) {
        SCOPED_TRACE(damage);
        for (Crate* crate : {centre, near, far}) crate->m_Damage.clear();
        Kicker({5, 0, 5}, {{"Radius", "4"}, {"Force", "100"}, {"Damage", damage}})
            .Run(nullptr);
        EXPECT_TRUE(far->m_Damage.empty());
        ASSERT_EQ(centre->m_Damage.size(), 1u);
        ASSERT_EQ(near->m_Damage.size(), 1u);
        EXPECT_NEAR(centre->m_Damage[0].m_Intensity[DAMAGETYPE_BLAST], 0.0001f, 1e-9f);
        EXPECT_NEAR(near->m_Damage[0].m_Intensity[DAMAGETYPE_BLAST], 0.0001f * 0.5f, 1e-9f);
        EXPECT_EQ(near->m_Damage[0].m_Intensity[DAMAGETYPE_HEAT], 0.0f);
        EXPECT_EQ(near->m_Damage[0].m_fDamage, 1000000.0f);
        EXPECT_EQ(near->m_Damage[0].m_Origin, (Vec3{5, 0, 5}));
    }
    // A named target that is gone kicks nothing and blasts nothing.
    auto& kick = Action<AIA_PhysicsKicker>({{"Target", "Crate_Far"}, {"Radius", "100"}, {"Force", "100"}});
    centre->m_Damage.clear();
    delete far;
    kick.Run(nullptr);
    EXPECT_TRUE(centre->m_Damage.empty());
}

}  // namespace
