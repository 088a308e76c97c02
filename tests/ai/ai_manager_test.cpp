// The AI manager's dead bodies, great-shot remark and quick save, in a running session.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIManager.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "models/ModelAttachedParticles.h"
#include "models/ModelHooks.h"
#include "tests/ai/spawn_support.h"
#include "world/Collider.h"
#include "world/WorldObjectContext.h"

namespace {

using spawn_test::SpawnTest;

// A fire that burns on a body, as the particle systems make one.
class Flame : public GameObject, public ModelAttachedParticles {
    PQ_DECLARE_CLASS(Flame)
public:
    void SetRateFactor(float) override {}
    float GetRateFactor() const override { return 1.0f; }
    void SetLifeTime(float) override {}
    float GetLifeTime() const override { return 100.0f; }
    void SetModel(ModelDetailDynamic*) override {}
    ModelDetailDynamic* GetModel() const override { return nullptr; }
    void SetProcessing(bool) override {}
    AABoundingBox GetParticleWorldBox() const override { return {}; }
    Abstract* AsAbstract() override { return this; }
};

// A soldier who can praise a shot.
class Praiser : public AITestEntity, public AIGreatShotSpeaker {
public:
    Praiser() : AITestEntity(AITYPEID_HUMAN) {}
    bool CanSayGreatShot() const override { return hasBank; }
    double GetLastGreatShotTime() const override { return last; }
    void SetLastGreatShotTime(double time) override { last = time; }
    void SayGreatShot() override { ++said; }
    bool hasBank = true;
    double last = -1000.0;
    int said = 0;
};

using KindHost = AITestKindHost;

class AIManagerTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        m_Root = new WorldObjectContext;
        AABoundingBox box;
        box.Set({-1000, -1000, -1000}, {1000, 1000, 1000});
        m_Root->GetWorldBox() = box;
        WorldObjectContext::SetRoot(m_Root);
        SetColliderHost(&m_Host);
        m_Player = Place<AITestEntity>({0, 0, 0}, AITYPEID_PLAYER);
        AI().AddPlayer(m_Player);
        RunUntil(100.0);
    }
    void TearDown() override {
        SetColliderHost(nullptr);
        m_Root->DeleteAllObjects();
        WorldObjectContext::SetRoot(nullptr);
        delete m_Root;
        SetModelHooks({});
        SpawnTest::TearDown();
    }
    static AIManager& AI() { return *Session().GetAIManager(); }

    template <class T, class... Args>
    T* Place(const Vec3& at, Args... args) {
        auto* entity = new T(args...);
        entity->SetName("Body" + std::to_string(++m_Count));
        AABoundingBox box;
        box.Set({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
        entity->SetModelBox(box);
        entity->SetPosition(at);
        entity->AddToContext(m_Root);
        return entity;
    }
    // A dead body of the kind at the point, reported to the manager.
    AITestEntity* Dies(eAITypeID kind, const Vec3& at = {0, 0, 10}) {
        AITestEntity* body = Place<AITestEntity>(at, kind);
        AI().ClearUpDeadBodies(body);
        return body;
    }
    static bool Fading(AIEntity* entity) { return entity->GetRenderInstance()->IsFadeActive(); }
    static bool Alive(Abstract* object) { return ObjectRegistry::Instance().FindLive(object) != nullptr; }

    WorldObjectContext* m_Root = nullptr;
    KindHost m_Host;
    AITestEntity* m_Player = nullptr;
    int m_Count = 0;
};

TEST_F(AIManagerTest, WarriorBodiesAreListedAndTheOneTooManyFadesOut) {
    std::vector<AITestEntity*> bodies;
    for (int i = 0; i < 30; ++i) bodies.push_back(Dies(AITYPEID_BUGWARRIORBASE));
    EXPECT_EQ(AI().GetDeadBodies().size(), 30u);
    EXPECT_EQ(Queued(), 0u);
    EXPECT_TRUE(std::none_of(bodies.begin(), bodies.end(), Fading));
    // The 31st: exactly one body starts fading (of equal bodies the oldest) and is deleted once
    // it has faded; 30 stay listed.
    bodies.push_back(Dies(AITYPEID_BUGWARRIORBASE));
    EXPECT_EQ(AI().GetDeadBodies().size(), 30u);
    EXPECT_EQ(std::count_if(bodies.begin(), bodies.end(), Fading), 1);
    EXPECT_TRUE(Fading(bodies[0]));
    EXPECT_EQ(Queued(), 1u);
    RunUntil(109.9);
    EXPECT_TRUE(Alive(bodies[0]));
    RunUntil(110.0);
    EXPECT_FALSE(Alive(bodies[0]));
    // The others are still listed; a body deleted by other means leaves the list.
    delete bodies[5];
    EXPECT_EQ(AI().GetDeadBodies().size(), 29u);
}

TEST_F(AIManagerTest, EachKindOfBodyIsTreatedByItsKind) {
    struct Case {
        eAITypeID kind;
        int mode;  // MULTIPLAYER_NONE, _SERVER or _CLIENT
        bool listed, fades;
    };
    const Case cases[] = {
        {AITYPEID_BUGRHINO, MULTIPLAYER_NONE, false, true},       // big bodies always go
        {AITYPEID_BUGROYAL, MULTIPLAYER_SERVER, false, true},
        {AITYPEID_BUGWARRIORBASE, MULTIPLAYER_SERVER, false, true},  // a server lists none
        {AITYPEID_BUGSENTINEL, MULTIPLAYER_NONE, true, false},
        {AITYPEID_BUGRHINO, MULTIPLAYER_CLIENT, false, false},    // a client leaves it to the server
        {AITYPEID_HUMAN, MULTIPLAYER_NONE, false, false},         // a soldier is left alone
        {AITYPEID_BUGHOPPER, MULTIPLAYER_NONE, false, false},     // so are the other bugs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " in mode " + std::to_string(c.mode));
        std::unique_ptr<MultiplayerGame> game;
        if (c.mode == MULTIPLAYER_SERVER) game = std::make_unique<MultiplayerServerGame>();
        if (c.mode == MULTIPLAYER_CLIENT) game = std::make_unique<MultiplayerClientGame>();
        const size_t queued = Queued();
        AITestEntity* body = Dies(c.kind);
        const auto& listed = AI().GetDeadBodies();
        EXPECT_EQ(std::find(listed.begin(), listed.end(), body) != listed.end(), c.listed);
        EXPECT_EQ(Fading(body), c.fades);
        EXPECT_EQ(Queued(), queued + (c.fades ? 1 : 0));
        if (c.fades) {  // "BigBodyBodyFadeOutTime": 10 s
            RunUntil(Now() + 10.0);
            EXPECT_FALSE(Alive(body));
        }
    }
}

TEST_F(AIManagerTest, TheUnburntBodyGoesBeforeTheBurningOne) {
    ModelHooks hooks;
    hooks.createAttachedParticles = [](int) -> ModelAttachedParticles* { return new Flame; };
    SetModelHooks(hooks);
    // Two equal bodies side by side, the older one burning: the younger goes despite its age.
    AITestEntity* burning = Dies(AITYPEID_BUGWARRIORBASE, {1, 0, 10});
    burning->UpdateAttachedParticles(0, 1.0f, 0.0f);
    ASSERT_NE(burning->GetFlames(), nullptr);
    AITestEntity* unburnt = Dies(AITYPEID_BUGWARRIORBASE, {-1, 0, 10});
    for (int i = 0; i < 29; ++i) Dies(AITYPEID_BUGWARRIORBASE, {0, 0, 5});  // nearer, in sight, younger
    EXPECT_TRUE(Fading(unburnt));
    EXPECT_FALSE(Fading(burning));
}

TEST_F(AIManagerTest, BodiesBehindThePlayerGoFirstAndWithoutAPlayerNoneGoes) {
    for (int i = 0; i < 30; ++i) Dies(AITYPEID_BUGWARRIORBASE, {0, 0, 10});
    // The youngest body lies behind the player: it outscores the older ones in sight.
    AITestEntity* behind = Dies(AITYPEID_BUGWARRIORBASE, {0, 0, -10});
    EXPECT_TRUE(Fading(behind));
    EXPECT_EQ(AI().GetDeadBodies().size(), 30u);
    // No player to see by: the list grows and nothing fades.
    AI().RemovePlayer(m_Player);
    AITestEntity* extra = Dies(AITYPEID_BUGWARRIORBASE);
    EXPECT_EQ(AI().GetDeadBodies().size(), 31u);
    EXPECT_FALSE(Fading(extra));
}

TEST_F(AIManagerTest, ClearingAllBodiesEmptiesTheListAndDeletesThemUnfadedLater) {
    std::vector<AITestEntity*> bodies;
    for (int i = 0; i < 3; ++i) bodies.push_back(Dies(AITYPEID_BUGFLYER));
    AI().ClearAllDeadBodies();
    EXPECT_TRUE(AI().GetDeadBodies().empty());
    EXPECT_TRUE(std::none_of(bodies.begin(), bodies.end(), Fading));
    RunUntil(104.9);
    EXPECT_TRUE(std::all_of(bodies.begin(), bodies.end(), Alive));
    RunUntil(105.0);
    EXPECT_TRUE(std::none_of(bodies.begin(), bodies.end(), Alive));
}

TEST_F(AIManagerTest, TheQuickSaveKeepsTheBodiesAndTheRampStart) {
    AITestEntity* first = Dies(AITYPEID_BUGCHARIOT);
    AITestEntity* second = Dies(AITYPEID_BUGBLASTER);
    AI().SetRumbleRamp(0.0f, 4.0f);
    RunUntil(102.0);
    PQVariableSet saved("QuickSaveData");
    AI().DeclareQuickSave(saved);
    AI().WriteQuickSave(saved);
    auto* group = saved.FindAs<PQVariableSet>("AIManager");
    ASSERT_NE(group, nullptr);
    auto* list = group->FindAs<PQVariableListAbstractRef>("m_DeadBodyList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetElementText(0), first->GetName());
    EXPECT_EQ(group->FindAs<PQVariableFloat>("m_RumbleVolMultStTime")->Get(), 100.0f);
    EXPECT_EQ(group->FindAs<PQVariableFloat>("m_RumbleVolMultEndTime")->Get(), 104.0f);
    EXPECT_EQ(group->FindAs<PQVariableFloat>("m_RumbleVolMultStVol")->Get(), 1.0f);

    // Read into a fresh manager: the same bodies, watched; a name of a live object that is no
    // entity is skipped.
    m_Root->SetName("Vault");
    list->AppendFromString(std::string(), "Vault", true);
    AIManager restored;
    PQVariableSet into("QuickSaveData");
    restored.DeclareQuickSave(into);
    auto* target = into.FindAs<PQVariableSet>("AIManager");
    list->CopyTo(*target->FindAs<PQVariableListAbstractRef>("m_DeadBodyList"), true);
    for (const char* name : {"m_RumbleVolMultStTime", "m_RumbleVolMultEndTime", "m_RumbleVolMultStVol"})
        target->FindAs<PQVariableFloat>(name)->SetValue(group->FindAs<PQVariableFloat>(name)->Get());
    restored.ReadQuickSave(into);
    EXPECT_EQ(restored.GetDeadBodies(), (AIManager::BodyList{first, second}));
    // The ramp's end volume is not saved: the restored ramp runs from 1 to a new manager's 1.
    RunUntil(103.0);
    EXPECT_NEAR(restored.GetRumbleRampMultiplier(), 1.0f, 1e-6);
    delete second;
    EXPECT_EQ(restored.GetDeadBodies(), (AIManager::BodyList{first}));
}

TEST_F(AIManagerTest, TheNearestSoldierFreeToSpeakPraisesTheShot) {
    Praiser* near = Place<Praiser>({2, 0, 0});
    Praiser* far = Place<Praiser>({6, 0, 0});
    Praiser* mute = Place<Praiser>({1, 0, 0});
    mute->hasBank = false;
    Praiser* outside = Place<Praiser>({0, 0, 15});  // beyond half of "GreatShotRadius" 20
    near->last = 50.0;  // spoke 50 s ago: within "GreatShotPersonalInterval" 300
    AIManager::SetLastGreatShotTime(0.0);
    AI().GreatShotRemark();
    EXPECT_EQ(far->said, 1);
    EXPECT_EQ(near->said + mute->said + outside->said, 0);
    EXPECT_EQ(AIManager::GetLastGreatShotTime(), 100.0);
    EXPECT_EQ(far->last, 100.0);
    // Within "GreatShotMinInterval" (60 s) of the last remark nobody speaks.
    near->last = -1000.0;
    RunUntil(160.0);
    AI().GreatShotRemark();
    EXPECT_EQ(near->said, 0);
    RunUntil(160.5);
    AI().GreatShotRemark();
    EXPECT_EQ(near->said, 1);
    // No player, no remark.
    AI().RemovePlayer(m_Player);
    RunUntil(1000.0);
    AI().GreatShotRemark();
    EXPECT_EQ(near->said + far->said, 2);
    AIManager::SetLastGreatShotTime(0.0);
}

}  // namespace
