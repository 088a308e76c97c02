// The soldiers' state tree: which child wins, when states are entered, updated and exited over
// the thinks, and the root's spotting and squad-alert rules.
#include <functional>
#include <string>
#include <vector>

#include "ai/humans/AIHumanState.h"
#include "tests/ai/humans/squad_support.h"

namespace {

using namespace squad_test;

// A state that writes each call into the log and scores what it is told.
class Probe : public AIHumanState {
public:
    Probe(std::string name, std::vector<std::string>& log, float score = 0.0f)
        : m_Name(std::move(name)), m_Log(log), m_Score(score) {}
    float Score(AIHuman*) override { return m_Score; }
    void Update(AIHuman* human) override {
        m_Log.push_back("update " + m_Name);
        if (onUpdate) onUpdate(human);
        ActivateBestChild(human);
    }
    void Enter(AIHuman*) override { m_Log.push_back("enter " + m_Name); }
    void Exit(AIHuman*) override { m_Log.push_back("exit " + m_Name); }
    void SetScore(float score) { m_Score = score; }
    std::function<void(AIHuman*)> onUpdate;

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
    float m_Score;
};

class HumanStateTreeTest : public SquadTest {
protected:
    // One think through the probe tree.
    void Think(AIHuman* human, AIHumanState& root) {
        human->SwapActiveLists();
        root.Activate(human);
        root.ExitInactive(human);
    }
    std::vector<std::string> m_Log;
};

TEST_F(HumanStateTreeTest, TheHighestScoreWinsTiesGoToTheEarlierAndNoneAboveMinusOneTakesTheFirst) {
    const struct {
        const char* what;
        std::vector<float> scores;
        std::string chosen;
    } cases[] = {
        {"all zero", {0, 0, 0}, "c0"},
        {"none above -1", {-1, -3, -2}, "c0"},
        {"a tie", {0.5f, 0.9f, 0.9f}, "c1"},
        {"the last highest", {0.5f, 0.9f, 1.5f}, "c2"},
    };
    for (const auto& c : cases) {
        // A fresh soldier each time: its lists must not hold a state of the tree before.
        AIHuman* human = Soldier();
        m_Log.clear();
        auto* root = new Probe("root", m_Log, 1);
        for (size_t i = 0; i < c.scores.size(); ++i)
            root->AddChild(new Probe("c" + std::to_string(i), m_Log, c.scores[i]));
        Think(human, *root);
        const std::vector<std::string> want = {"enter root", "update root", "enter " + c.chosen, "update " + c.chosen};
        EXPECT_EQ(m_Log, want) << c.what;
        delete root;
    }
}

TEST_F(HumanStateTreeTest, StatesAreEnteredOnceWhileActiveAndExitedAfterTheThinkTheyMissParentFirst) {
    AIHuman* human = Soldier();
    Probe root("root", m_Log, 1);
    auto* a = new Probe("a", m_Log, 1);
    auto* b = new Probe("b", m_Log, 0);
    auto* leaf = new Probe("leaf", m_Log, 1);
    root.AddChild(a);
    root.AddChild(b);
    a->AddChild(leaf);

    Think(human, root);  // 1: a and its leaf
    Think(human, root);  // 2: a again
    EXPECT_EQ(m_Log, (std::vector<std::string>{"enter root", "update root", "enter a", "update a", "enter leaf",
                                              "update leaf", "update root", "update a", "update leaf"}));
    m_Log.clear();
    a->SetScore(0);
    b->SetScore(1);
    Think(human, root);  // 3: b; a and its leaf go, the parent first, after every update
    EXPECT_EQ(m_Log, (std::vector<std::string>{"update root", "enter b", "update b", "exit a", "exit leaf"}));
    m_Log.clear();
    a->SetScore(2);
    Think(human, root);  // 4: a again, entered anew
    EXPECT_EQ(m_Log, (std::vector<std::string>{"update root", "enter a", "update a", "enter leaf", "update leaf",
                                              "exit b"}));
}

TEST_F(HumanStateTreeTest, AStateActivatedTwiceInAThinkIsUpdatedTwiceAndEnteredByThePreviousThinkOnly) {
    AIHuman* human = Soldier();
    Probe root("root", m_Log, 1);
    auto* a = new Probe("a", m_Log, 1);
    root.AddChild(a);
    // a re-activates the root from its update once, as the scripted animation's end does.
    int again = 1;
    a->onUpdate = [&](AIHuman* h) {
        if (again-- > 0) root.Activate(h);
    };
    Think(human, root);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"enter root", "update root", "enter a", "update a", "enter root",
                                              "update root", "enter a", "update a"}));
    EXPECT_EQ(human->GetActiveList().size(), 4u);
    m_Log.clear();
    again = 1;
    Think(human, root);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"update root", "update a", "update root", "update a"}));
}

TEST_F(HumanStateTreeTest, ADyingTargetIsSpottedAgainAtOnceOtherwiseOnlyAtTheInterval) {
    AIHuman* human = Soldier();
    AIHumanStateRoot* root = AIHumanStateRoot::Instance();
    At(100.0);
    root->Update(human);
    EXPECT_DOUBLE_EQ(human->GetLastSpottingTime(), 100.0);
    At(100.5);
    root->Update(human);  // no target: the interval (1 s) holds
    EXPECT_DOUBLE_EQ(human->GetLastSpottingTime(), 100.0);
    auto* bug = Keep(new AITestEntity(AITYPEID_BUGWARRIOR));
    bug->SetPosition({0, 0, 30});
    bug->SetMode(AIMODE_DYING);
    human->SetTarget(bug, true);
    root->Update(human);
    EXPECT_DOUBLE_EQ(human->GetLastSpottingTime(), 100.5);
    EXPECT_EQ(human->GetTarget(), nullptr);  // a dying bug is nobody's target
}

TEST_F(HumanStateTreeTest, SquadMatesAttackingWithoutATargetLeaveTheAlertAsItIs) {
    AISquad* squad = Squad();
    AIHuman* first = Soldier({0, 0, 0});
    AIHuman* second = Soldier({2, 0, 0});
    ASSERT_TRUE(squad->AddMember(first));
    ASSERT_TRUE(squad->AddMember(second));
    second->SetAlertState(AIALERT_ATTACK);
    At(100.0);
    AIHumanStateRoot::Instance()->Update(first);
    EXPECT_EQ(first->GetAlertState(), AIALERT_IDLE);
    // Once the mate has a target, the other joins the attack.
    auto* bug = Keep(new AITestEntity(AITYPEID_BUGWARRIOR));
    bug->SetPosition({0, 0, 500});
    second->SetTarget(bug, true);
    At(102.0);
    AIHumanStateRoot::Instance()->Update(first);
    EXPECT_EQ(first->GetAlertState(), AIALERT_ATTACK);
}

}  // namespace
