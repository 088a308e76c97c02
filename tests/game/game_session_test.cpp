// The session's first slice: it becomes current, lists the game objects made while it is,
// lends its clock to the event queue and destroys what it still lists when it goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/ResourceSpeechBank.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "ai/RegisterManager.h"
#include "game/objects/Event.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObject.h"
#include "game/objects/PackageManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "packages/tuning/TuningTables.h"

namespace {

std::vector<std::string> g_Gone;

class Thing : public GameObject {
    PQ_DECLARE_CLASS(Thing)
public:
    explicit Thing(std::string tag = "") : m_Tag(std::move(tag)) {}
    ~Thing() override { g_Gone.push_back(m_Tag); }
    std::string m_Tag;
};

class Ping : public Event {
    PQ_DECLARE_CLASS(Ping)
public:
    explicit Ping(std::string tag) : m_Tag(std::move(tag)) {}
    ~Ping() override { g_Gone.push_back(m_Tag); }
    void Execute() override { g_Gone.push_back("ran " + m_Tag); }
    std::string m_Tag;
};

class GameSessionTest : public ::testing::Test {
protected:
    void SetUp() override { g_Gone.clear(); }
    void TearDown() override {
        EventQueue::DestroyInstance();
        TuningDataManager::DestroyInstance();
        PackageManager::DestroyInstance();
    }
};

TEST_F(GameSessionTest, BecomesCurrentAndListsNewObjects) {
    auto before = std::make_unique<Thing>("before");
    {
        GameSession session;
        EXPECT_EQ(GameSession::GetCurrent(), &session);
        EXPECT_EQ(GameObjectList::GetCurrent(), &session.GetObjectList());
        EXPECT_EQ(GameTime::GetSessionClock(), &session.GetClock());
        EXPECT_TRUE(session.GetClock().IsPaused());

        Thing* during = new Thing("during");
        EXPECT_TRUE(during->IsListed());
        EXPECT_FALSE(before->IsListed());
        EXPECT_EQ(session.GetObjectList().GetCount(), 1u);

        auto brief = std::make_unique<Thing>("brief");
        EXPECT_EQ(session.GetObjectList().GetCount(), 2u);
        brief.reset();
        EXPECT_EQ(session.GetObjectList().GetCount(), 1u);
    }
    EXPECT_EQ(g_Gone, (std::vector<std::string>{"brief", "during"}));
    EXPECT_EQ(GameSession::GetCurrent(), nullptr);
    EXPECT_EQ(GameObjectList::GetCurrent(), nullptr);
    EXPECT_EQ(GameTime::GetSessionClock(), nullptr);

    Thing after("after");  // no session: not listed
    EXPECT_FALSE(after.IsListed());
}

TEST_F(GameSessionTest, TearDownDestroysListedObjectsAndTheEventQueue) {
    auto session = std::make_unique<GameSession>();
    new Thing("thing");
    (new Ping("listed"))->Schedule(5.0);
    session->GetClock().SetPaused(false);
    session->GetClock().Reset(5.0);
    EventQueue::Instance().Process();
    EXPECT_EQ(g_Gone, (std::vector<std::string>{"ran listed", "listed"}));

    (new Ping("queued"))->Schedule(9.0);
    session.reset();
    EXPECT_EQ(g_Gone.size(), 4u);  // the thing and the waiting event, never run
    EXPECT_EQ(EventQueue::FindInstance(), nullptr);
}

// A script may have switched the soldiers' speech off; every new game starts with it on.
TEST_F(GameSessionTest, ANewSessionSwitchesTheSpeechBanksOn) {
    ResourceSpeechBank::SetSpeechBanksEnabled(false);
    {
        GameSession session;
        EXPECT_TRUE(ResourceSpeechBank::AreSpeechBanksEnabled());
    }
    ResourceSpeechBank::SetSpeechBanksEnabled(false);
}

// The register outlives the levels, and its reset keeps the destroyed objects: a new level's
// tally of them still starts from none, while the kills stay for the briefing's reset.
TEST_F(GameSessionTest, ANewSessionCountsOnlyItsOwnDestroyedObjects) {
    RegisterManager& statistics = *RegisterManager::Instance();
    statistics.SetKills(RegisterManager::KILLS_TIGER, 2);
    for (int i = 0; i < 3; ++i) statistics.AddDestroyedObject();
    {
        GameSession session;
        EXPECT_EQ(statistics.GetNumDestroyedObjects(), 0u);
        EXPECT_EQ(statistics.GetKills(RegisterManager::KILLS_TIGER), 2u);
        statistics.AddDestroyedObject();
    }
    EXPECT_EQ(statistics.GetNumDestroyedObjects(), 1u);  // read by the level's end screens
    statistics.Reset();
}

// Making a session retires the current one first: the old one and its objects are gone
// before the new one becomes current.
TEST_F(GameSessionTest, ANewSessionRetiresTheCurrentOne) {
    auto* old = new GameSession;
    new Thing("old");
    (new Ping("waiting"))->Schedule(1.0);

    auto* current = new GameSession;
    EXPECT_EQ(g_Gone, (std::vector<std::string>{"old", "waiting"}));
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(old), nullptr);
    EXPECT_EQ(GameSession::GetCurrent(), current);
    EXPECT_EQ(GameObjectList::GetCurrent(), &current->GetObjectList());
    EXPECT_EQ(EventQueue::FindInstance(), nullptr);
    Thing* mine = new Thing("mine");
    EXPECT_TRUE(mine->IsListed());
    GameSession::DestroyCurrent();
    EXPECT_EQ(GameSession::GetCurrent(), nullptr);
}

// The level multipliers go back to 1.0 when a session ends. A manager first built during the
// session keeps its base values afterwards: the session's tear-down must not take the
// manager's own scripts with it.
TEST_F(GameSessionTest, EndingResetsTheTuningLevelValuesAndKeepsTheBaseValues) {
    TuningDataManager::DestroyInstance();
    const int index = 1401;
    const float base = tuning::kValues[index].defaultValue;
    {
        GameSession session;
        TuningDataManager* manager = TuningDataManager::Instance();
        EXPECT_EQ(session.GetObjectList().GetCount(), 0u);
        manager->GetUnit(TDSTYPE_LEVEL, index)->SetValue(2.0f);
        EXPECT_EQ(manager->GetValue(index), base * 2.0f);
    }
    TuningDataManager* manager = TuningDataManager::Instance();
    EXPECT_EQ(manager->GetUnit(TDSTYPE_LEVEL, index)->GetValue(), 1.0f);
    EXPECT_EQ(manager->GetValue(index), base);
    for (int set = 0; set < TuningDataManager::kSetCount; ++set)
        for (int slot = 1; slot < TuningDataManager::kSlotCount; ++slot)
            ASSERT_NE(manager->GetScript(set, slot), nullptr) << set << "/" << slot;
}

}  // namespace
