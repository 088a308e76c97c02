// The AI entity's targets, health and damage: the target search, health changes and the health
// actions they fire, damage in single player and on the machines of a multiplayer game, and the
// health bar over the entity's head.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIAction.h"
#include "ai/AIEntityHealthAction.h"
#include "ai/AIManager.h"
#include "render/scene/RenCamera.h"
#include "tests/ai/AITestEntity.h"
#include "tests/models/ModelsSupport.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDManager.h"
#include "world/Collider.h"

namespace {

using namespace models_test;

// An action that records the order it ran in.
class Note : public AIAction {
    PQ_DECLARE_CLASS(Note)
public:
    Note(std::vector<std::string>* log, std::string mark) : m_Log(log), m_Mark(std::move(mark)) {}
    void Execute(Abstract* triggerer) override {
        m_Log->push_back(m_Mark);
        last = triggerer;
    }
    Abstract* last = nullptr;

private:
    std::vector<std::string>* m_Log;
    std::string m_Mark;
};

// A searcher that wants players and bugs, with a sight range factor of its own.
class Searcher : public AITestEntity {
public:
    float GetTargetPriority(AIEntity* other) override {
        return other->IsA(AITYPEID_PLAYER) || other->IsA(AITYPEID_BUG) ? 1.0f : 0.0f;
    }
    float GetSightRangeFactor() override { return factor; }
    float factor = 1.0f;
};

class Lantern : public AITestEntity {
public:
    Lantern() : AITestEntity(AITYPEID_PLAYER) {}
    bool IsTorchLit() const override { return lit; }
    bool lit = false;
};

// What the sight search needs of the running game: kinds, priorities and a draw that always
// keeps a candidate.
struct SightHost : ColliderHost {
    bool IsA(WorldObject* entity, int type) override {
        auto* ai = dynamic_cast<AIEntity*>(entity);
        return ai && ai->IsA(eAITypeID(type));
    }
    float GetTargetPriority(WorldObject* viewer, WorldObject* object) override {
        auto* searcher = dynamic_cast<AIEntity*>(viewer);
        auto* other = dynamic_cast<AIEntity*>(object);
        return searcher && other ? searcher->GetTargetPriority(other) : 0.0f;
    }
    Vec3 GetTargetPoint(WorldObject* entity) override { return entity->GetWorldBox().GetCentre(); }
    bool IsSinglePlayer() override { return true; }
    bool GetPlayerPosition(Vec3&) override { return false; }
    double GetGameTime() override { return 0.0; }
    void StartCameraShake(double, double, const Vec3&) override {}
    float Random() override { return 0.0f; }
    void RailGunHitEffect(const Vec3&, const Vec3&) override {}
};

class AIEntityHealthTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        SetColliderHost(&m_Host);
        AIManager::SetCurrent(&m_Manager);
    }
    void TearDown() override {
        AIManager::SetCurrent(nullptr);
        SetColliderHost(nullptr);
        HUDManager::DestroyInstance();
        ModelsTest::TearDown();
    }
    template <class T = AITestEntity>
    static T* Place(const Vec3& at, T* entity = nullptr) {
        if (!entity) entity = new T;
        AABoundingBox box;
        box.Set({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
        entity->SetModelBox(box);
        entity->SetPosition(at);
        return entity;
    }
    // A health action at the percentage that notes its mark.
    AIEntityHealthAction* Threshold(float percent, const std::string& mark) {
        auto* action = new AIEntityHealthAction;
        action->SetTriggerPercentage(percent);
        auto* note = new Note(&m_Log, mark);
        action->AddAction(note);
        m_Notes.push_back(note);
        return action;
    }

    SightHost m_Host;
    AIManager m_Manager;
    std::vector<std::string> m_Log;
    std::vector<Note*> m_Notes;
};

// ---- Targets --------------------------------------------------------------------------------

TEST_F(AIEntityHealthTest, TheTargetSearchAndItsShortcuts) {
    auto* searcher = Place({0, 0, 0}, new Searcher);
    auto* bug = Place({0, 0, 8}, new AITestEntity(AITYPEID_BUG));
    auto* friendly = Place({0, 0, 4}, new AITestEntity(AITYPEID_HUMAN));
    EXPECT_EQ(searcher->FindTarget(1, 20, 1, 1, true), bug);     // the friend has no priority
    EXPECT_EQ(searcher->FindTarget(1, 5, 1, 1, true), nullptr);  // out of range

    // A forced target is kept while it lives, without a search.
    searcher->SetForcedTarget(true);
    searcher->SetTarget(friendly, true);
    EXPECT_EQ(searcher->FindTarget(1, 20, 1, 1, true), friendly);
    // Sticking to the waypoints finds nothing, forced or not.
    searcher->SetStickToWaypoints(true);
    EXPECT_EQ(searcher->FindTarget(1, 20, 1, 1, true), nullptr);
    searcher->SetStickToWaypoints(false);
    delete friendly;
    EXPECT_EQ(searcher->GetTarget(), nullptr);
    EXPECT_EQ(searcher->FindTarget(1, 20, 1, 1, true), nullptr);
    searcher->SetForcedTarget(false);
    delete bug;
}

// Beyond the ranges, the first player is looked for again further off when its torch is lit and
// the searcher's factor is above 1.
TEST_F(AIEntityHealthTest, ALitTorchIsSeenFurtherOnlyWithAFactorAboveOne) {
    auto* searcher = Place({0, 0, 0}, new Searcher);
    auto* player = Place({0, 0, 15}, new Lantern);
    m_Manager.AddPlayer(player);
    const struct {
        bool lit;
        float factor;
        bool found;
    } cases[] = {
        {true, 2.0f, true}, {false, 2.0f, false}, {true, 1.0f, false}, {true, 1.2f, false}};
    for (const auto& c : cases) {
        player->lit = c.lit;
        searcher->factor = c.factor;
        EXPECT_EQ(searcher->FindTarget(1, 10, 1, 1, true), c.found ? player : nullptr)
            << c.lit << " " << c.factor;
    }
    m_Manager.RemovePlayer(player);
}

// ---- Health and health actions --------------------------------------------------------------

TEST_F(AIEntityHealthTest, AHealthActionFiresOnADownwardCrossingOfItsThreshold) {
    const struct {
        float percent, from, to;
        bool fires;
    } cases[] = {
        {50, 0.6f, 0.5f, true},  {50, 0.5f, 0.4f, false},  {50, 0.6f, 0.6f, false},
        {50, 0.4f, 0.6f, false}, {-1, 1.0f, -5.0f, false}, {0, 0.3f, 0.0f, true},
        {0, 0.3f, -0.2f, true},  {0, 0.0f, -1.0f, false},
    };
    for (const auto& c : cases) {
        m_Log.clear();
        AITestEntity entity;
        entity.AddHealthAction(Threshold(c.percent, "crossed"));
        entity.SetHealthValue(c.from);
        m_Log.clear();
        entity.SetHealth(c.to);
        EXPECT_EQ(m_Log.size(), c.fires ? 1u : 0u) << c.percent << ": " << c.from << " -> " << c.to;
        if (c.fires) {
            EXPECT_EQ(m_Notes.back()->last, &entity);
        }
    }
}

// A fall from full health below 0 fires every threshold on the way, each once, in vector order;
// health given back by AddHealth fires nothing and lets the next loss fire again.
TEST_F(AIEntityHealthTest, AFallThroughSeveralThresholdsFiresEachOnce) {
    AITestEntity* entity = Place({0, 0, 0});
    entity->AddHealthAction(Threshold(75, "75"));
    entity->AddHealthAction(Threshold(10, "10"));
    entity->AddHealthAction(Threshold(50, "50"));
    entity->AddHealthAction(Threshold(-1, "never"));
    entity->SetHealth(-0.1f);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"75", "10", "50"}));

    m_Log.clear();
    entity->AddHealth(0.7f, true);
    EXPECT_TRUE(m_Log.empty());
    entity->SubtractHealth(0.3f);  // 0.6 -> 0.3
    EXPECT_EQ(m_Log, (std::vector<std::string>{"50"}));
}

TEST_F(AIEntityHealthTest, AddHealthClampsOnlyWhenAsked) {
    const struct {
        float start, amount;
        bool clamp;
        float want;
    } cases[] = {{0.8f, 0.5f, true, 1.0f}, {0.8f, 0.5f, false, 1.3f}, {0.2f, -0.5f, true, -0.3f}};
    for (const auto& c : cases) {
        AITestEntity entity;
        entity.SetHealthValue(c.start);
        entity.AddHealth(c.amount, c.clamp);
        EXPECT_FLOAT_EQ(entity.GetHealth(), c.want);
    }
}

// ---- Damage, single player and multiplayer ----------------------------------------------------

TEST_F(AIEntityHealthTest, DamageIsScaledByTheVulnerabilityAndTheClientTakesTheServersValue) {
    enum Role { SINGLE, SERVER, CLIENT };
    const struct {
        Role role;
        float vulnerability, amount;
        bool fromServer;
        float want;
    } cases[] = {
        {SINGLE, 0.5f, 0.4f, false, 0.8f},  {SINGLE, 0.0f, 0.4f, false, 1.0f},
        {SERVER, 0.5f, 0.4f, false, 0.8f},  {SERVER, 0.0f, 0.4f, false, 1.0f},
        {CLIENT, 0.5f, 0.25f, true, 0.25f}, {CLIENT, 3.0f, 0.25f, true, 0.25f},
        {CLIENT, 1.0f, 0.4f, false, 1.0f},  // a client's own damage waits for the server
    };
    for (const auto& c : cases) {
        std::unique_ptr<MultiplayerGame> game;
        if (c.role == SERVER) game = std::make_unique<MultiplayerServerGame>();
        if (c.role == CLIENT) game = std::make_unique<MultiplayerClientGame>();
        EXPECT_EQ(GetMultiplayerMode(), c.role == SINGLE   ? MULTIPLAYER_NONE
                                        : c.role == SERVER ? MULTIPLAYER_SERVER
                                                           : MULTIPLAYER_CLIENT);
        AITestEntity entity;
        entity.SetVulnerability(c.vulnerability);
        entity.ApplyHealthDamage(c.amount, c.fromServer);
        EXPECT_FLOAT_EQ(entity.GetHealth(), c.want) << c.role << " " << c.vulnerability;
    }
}

// The server's damage call travels on the entity's network object; the client's network object
// of the same entity runs its handler.
TEST_F(AIEntityHealthTest, TheServersNewHealthReachesTheClientsEntity) {
    std::vector<NetCallRecord> sent;
    {
        MultiplayerServerGame server;
        AITestEntity entity;
        entity.CreateNetObject(1, 7, 0, 1);
        ASSERT_NE(entity.GetNetObject(), nullptr);
        entity.ApplyHealthDamage(0.3f, false);
        entity.ApplyHealthDamage(0.2f, false);
        sent = entity.GetNetObject()->TakeSentCalls();
        // Without a network object nothing is sent, and the health still falls.
        AITestEntity unlinked;
        unlinked.ApplyHealthDamage(0.5f, false);
        EXPECT_FLOAT_EQ(unlinked.GetHealth(), 0.5f);
    }
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].call, NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C);
    EXPECT_FLOAT_EQ(sent[0].value, 0.7f);
    EXPECT_FLOAT_EQ(sent[1].value, 0.5f);

    MultiplayerClientGame client;
    AITestEntity entity;
    entity.SetVulnerability(4.0f);
    entity.AddHealthAction(Threshold(60, "hurt"));
    entity.CreateNetObject(1, 7, 0, 1);
    MultiplayerNetObject* net = entity.GetNetObject();
    ASSERT_NE(net, nullptr);
    net->Receive(sent[0]);
    EXPECT_FLOAT_EQ(entity.GetHealth(), 0.7f);
    EXPECT_TRUE(m_Log.empty());
    net->Receive(sent[1]);
    EXPECT_FLOAT_EQ(entity.GetHealth(), 0.5f);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"hurt"}));
    // A value that is no number is not taken.
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        net->Receive({NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C, bad});
        EXPECT_FLOAT_EQ(entity.GetHealth(), 0.5f);
    }
    EXPECT_TRUE(net->GetSentCalls().empty());  // a client sends nothing
}

// ---- The health bar ---------------------------------------------------------------------------

// The meter's two parts as the HUD atlas holds them, placed 0.1 above the entity's box.
TEST_F(AIEntityHealthTest, TheHealthBarShowsTheHealthOverTheEntitysHead) {
    RenCamera camera;  // identity view and projection: a point lands at ((1 + x) 512, (1 - y) 384)
    camera.MakeCurrent();
    AITestEntity* entity = Place({0.2f, -0.6f, 0.5f});
    entity->SetHealth(0.5f);
    entity->AddHealthBar();
    HUDBar* bar = entity->GetHealthBar();
    ASSERT_NE(bar, nullptr);
    entity->AddHealthBar();
    EXPECT_EQ(entity->GetHealthBar(), bar);  // one bar

    ScreenSprite* back = bar->GetBackground();
    ScreenSprite* fill = bar->GetFill();
    EXPECT_EQ(back->flags & ScreenSprite::kModeBits, 72u);
    EXPECT_EQ(fill->flags & ScreenSprite::kModeBits, 36u);
    EXPECT_FLOAT_EQ(back->width, 32.0f);
    EXPECT_FLOAT_EQ(back->height, 7.0f);
    EXPECT_FLOAT_EQ(fill->height, 5.0f);
    EXPECT_TRUE(back->IsDrawn());
    if (back->TextureWidth() > 0) {
        FloatRect frame;
        ASSERT_TRUE(back->GetFrame(0, frame));
        EXPECT_FLOAT_EQ(frame.left * back->TextureWidth(), 480.0f);
        EXPECT_FLOAT_EQ(frame.top * back->TextureHeight(), 36.0f);
    }
    // The same bar placed by hand at the top of the box plus 0.1 stands where the entity's does.
    HUDBar* expected = HUDManager::Instance().CreateMeter();
    expected->SetBackgroundAnchor(72);
    expected->SetBackgroundSize(32.0f, 7.0f);
    HUDBar::ResetEdgeStacks();
    expected->PlaceAtWorldPoint(0.2f, entity->GetWorldBox().GetMax().y + 0.1f, 0.5f);
    HUDBar::ResetEdgeStacks();
    entity->PostProcess();
    EXPECT_FLOAT_EQ(back->x, expected->GetBackground()->x);
    EXPECT_FLOAT_EQ(back->y, expected->GetBackground()->y);
    HUDManager::Instance().DestroyMeter(expected);

    // A fall to 0 or below takes the bar away; so does the entity's end.
    entity->SubtractHealth(0.6f);
    EXPECT_EQ(entity->GetHealthBar(), nullptr);
    entity->SetHealth(1.0f);
    entity->AddHealthBar();
    EXPECT_TRUE(entity->HasHealthBar());
    delete entity;
    EXPECT_TRUE(HUDManager::Instance().GetSprites().size() == 0u);
}

// A quick save records the bar, and reading it back makes a new one.
TEST_F(AIEntityHealthTest, AQuickSaveBringsTheHealthBarBack) {
    AITestEntity* entity = Place({0, 0, 0});
    entity->AddHealthBar();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    entity->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* quickSave = entity->GetVariableSet()
                          ->FindAs<PQVariableSet>("AIEntity")
                          ->FindAs<PQVariableSet>("QUICKSAVE_AIEntity");
    EXPECT_EQ(quickSave->Find("HasHealthBar")->ToString(), "1");
    entity->RemoveHealthBar();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    entity->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_TRUE(entity->HasHealthBar());
    // A HUD made again since does not hold the old bar: the entity has none.
    HUDManager::DestroyInstance();
    EXPECT_FALSE(entity->HasHealthBar());
    entity->PostProcess();
    entity->RemoveHealthBar();
}

}  // namespace
