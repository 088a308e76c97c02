// The wardens' orders in a level run through the application's own services: the squad stands
// at the well until the muster (held there by a warden) is won; then it is sent along its chain
// from the square, moving, and the sergeant turns to the well's lantern post and, facing it,
// gives his orders, after which he stands watch. The level's state saved then holds the squad's
// waypoint and mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "audio/SpeechQueueManager.h"
#include "game/ChatScript.h"
#include "game/GameSession.h"
#include "objectives/ObjectiveActionStay.h"
#include "packages/CompressedScript.h"
#include "tests/app/AppHooksSupport.h"

namespace {

struct Orders {
    enum Stage { STANDING, SENT, TURNED, DONE } stage = STANDING;
    double sentAt = 0.0;
    std::vector<std::string> problems;
    void Expect(bool holds, const std::string& what) {
        if (!holds) problems.push_back(what);
    }
};

// Whether a line waits or plays in the speaker's queue.
bool Speaking(AIHuman* speaker) {
    SpeechQueue* queue = SpeechQueueManager::Instance().GetQueue(speaker);
    return queue && (queue->GetCurrentLine() || !queue->GetEntries().empty());
}

// The run plays a thirtieth of a second a frame on its own stopwatch, for at most its stages'
// limits (40 + 30 s) and a margin: on the wall clock it played as many frames as the machine
// could.
constexpr int kWardensOrdersMostFrames = 90 * 30;

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
class WardensOrdersTest : public AppRecordedLevelTest {
protected:
    std::string SavePath() const { return m_Hooks.Documents() + "/WardensOrders"; }
};

}  // namespace

TEST_F(WardensOrdersTest, TheMusterWonSendsTheSquadOnAndTheSergeantTurnsToTheWellBeforeHisOrders) {
    Orders orders;
    RunSteppedSampleLevel(kWardensOrdersMostFrames, [&](GameSession& session, double now) {
        auto* squad = Named<AISquad>("Cinderholt_Squad_Ashward");
        auto* sergeant = Named<AIHuman>("Cinderholt_Sergeant");
        auto* speech = Named<ChatScript>("Cinderholt_Sergeant_Orders");
        auto finish = [&] {
            orders.stage = Orders::DONE;
            session.SetFinished(true);
        };
        if (!squad || !sergeant || !speech) {
            orders.Expect(false, "the level has its squad, sergeant and orders");
            return finish();
        }
        switch (orders.stage) {
            case Orders::STANDING:
                if (squad->GetMode() == AISQUADMODE_STILL) {
                    // The player's walk to the well is not scripted: warden 1, within 4 of the
                    // well, is the one who holds it.
                    if (auto* hold = Named<ObjectiveActionStayInVicinity>("Cinderholt_Sub_Well_Hold"))
                        hold->SetEntity(Named<AIEntity>("Cinderholt_Warden_1"));
                    orders.Expect(!Speaking(sergeant), "no orders before the muster is won");
                    if (now > 40.0) {
                        orders.Expect(false, "the muster was won within 40 s");
                        finish();
                    }
                    return;
                }
                orders.Expect(squad->GetMode() == AISQUADMODE_MOVING, "the squad moves");
                orders.Expect(squad->GetWaypoint() && squad->GetWaypoint()->GetName() == "Cinderholt_WP_Square",
                              "sent from the square");
                orders.Expect(sergeant->GetSpecialMode() == AIHSM_TURN, "the sergeant turns");
                orders.Expect(!Speaking(sergeant), "his orders wait for his turn");
                // The state as a save game holds the orders given to the squad.
                orders.Expect(session.SaveState(SavePath()), "the state is saved");
                orders.sentAt = now;
                orders.stage = Orders::SENT;
                return;
            case Orders::SENT:
                if (sergeant->GetSpecialMode() == AIHSM_TURN) {
                    if (now > orders.sentAt + 10.0) {
                        orders.Expect(false, "the sergeant faced the post within 10 s");
                        finish();
                    }
                    return;
                }
                orders.Expect(Speaking(sergeant) || speech->IsFinished(), "facing the post, he gives his orders");
                orders.stage = Orders::TURNED;
                return;
            case Orders::TURNED:
                if (speech->IsFinished() && sergeant->GetSpecialMode() == AIHSM_SENTRY) return finish();
                if (now > orders.sentAt + 30.0) {
                    orders.Expect(false, "his orders said, he stands watch (orders " +
                                             std::string(speech->IsFinished() ? "said" : "unsaid") + ", mode " +
                                             std::to_string(int(sergeant->GetSpecialMode())) + ")");
                    finish();
                }
                return;
            case Orders::DONE:
                return;
        }
    });
    ASSERT_EQ(orders.stage, Orders::DONE);
    EXPECT_TRUE(orders.problems.empty()) << ::testing::PrintToString(orders.problems);

    FileDataRef saved = OpenCompressedScript(SavePath());
    ASSERT_TRUE(saved);
    const std::string state(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    saved.Reset();
    const size_t at = state.find("__GUID: { \"Cinderholt_Squad_Ashward\" }");
    ASSERT_NE(at, std::string::npos);
    const std::string block = state.substr(at, state.find("\n}\n", at) - at);
    EXPECT_NE(block.find("Squad_Mode: { \"AISQUADMODE_MOVING\" }"), std::string::npos) << block;
    EXPECT_NE(block.find("Next_Waypoint: { \"Cinderholt_WP_Square\" }"), std::string::npos) << block;
}
