// The view and chat-script actions act on the current session themselves: against missing,
// dead, wrong and live targets, and without a session.
#include <gtest/gtest.h>

#include <vector>

#include "ai/actions/AIActionsView.h"
#include "game/ChatScript.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::Make;
using action_test::TestEntity;

// A chat script that counts its starts.
class CountedScript : public ChatScript {
public:
    void Start() override { ++starts; }
    int starts = 0;
};

class ViewActionsTest : public ActionTest {};

}  // namespace

// The viewpoint takes only an AI entity, the chat-script starters only a chat script; neither
// takes the triggerer in the target's place.
TEST_F(ViewActionsTest, ViewAndChatScriptActionsActOnlyOnALiveTargetOfTheirKind) {
    enum Target { NONE, DEAD, WRONG_CLASS, LIVE };
    const struct {
        Target target;
        bool wantView;
        int wantStarts;  // of two runs each of AIA_ChatScriptStart and AIA_QueueSpeech
    } cases[] = {{NONE, false, 0}, {DEAD, false, 0}, {WRONG_CLASS, false, 0}, {LIVE, true, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        Session().SetPlayerView(true);
        auto* triggerer = Make<TestEntity>("Soldier_Aldwen");
        auto* camera = Make<TestEntity>("Camera_Ridge");
        auto* script = Make<CountedScript>("Chat_Ridge");
        AIA_SetAsViewpoint view;
        AIA_ChatScriptStart start;
        AIA_QueueSpeech queue;
        switch (c.target) {
            case NONE: break;
            case WRONG_CLASS:
                view.SetEntity(script);  // a chat script is no entity,
                start.SetScript(camera);  // an entity no chat script
                queue.SetScript(camera);
                break;
            case DEAD:
            case LIVE:
                view.SetEntity(camera);
                start.SetScript(script);
                queue.SetScript(script);
                break;
        }
        if (c.target == DEAD) {
            delete camera;
            delete script;
        }
        for (int run = 0; run < 2; ++run) {
            view.Run(triggerer);
            start.Run(triggerer);
            queue.Run(triggerer);
        }
        EXPECT_EQ(Session().GetMasterViewportOwner(), c.wantView ? camera : nullptr);
        if (c.target != DEAD) {
            EXPECT_EQ(script->starts, c.wantStarts);
            delete camera;
            delete script;
        }
        delete triggerer;
    }
}

// The view is handed over through the session: the player's view and the HUD go off.
TEST_F(ViewActionsTest, TheViewpointHandsTheSessionsViewToTheEntity) {
    // Outside the session's objects: they outlive the session.
    GameObjectList::SetCurrent(nullptr);
    auto* camera = Make<TestEntity>("Camera_Quarry");
    AIA_SetAsViewpoint view;
    GameObjectList::SetCurrent(&Session().GetObjectList());
    view.SetEntity(camera);
    HUDManager::Instance().SetEnabled(true, 0.0f, 1.0f);
    view.Run(nullptr);
    EXPECT_EQ(Session().GetMasterViewportOwner(), camera);
    EXPECT_EQ(Session().GetListenerEntity(), camera);
    EXPECT_FALSE(HUDManager::Instance().IsEnabled());

    // Without a session nothing happens.
    GameSession::DestroyCurrent();
    view.Run(nullptr);
    delete camera;
}
