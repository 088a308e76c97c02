// The navigation graph: links attached to the nodes they name, boxes that follow the nodes, and
// a graph that stays consistent whichever end goes first.
#include <gtest/gtest.h>

#include "ai/AIWaypoint.h"
#include "ai/NavigatorNode.h"
#include "tests/ai/actions/action_support.h"

namespace {

using namespace action_test;

class NavigatorTest : public ActionTest {
protected:
    static NavigatorNode* Node(const std::string& name, const Vec3& at) {
        auto* node = Make<NavigatorNode>(name);
        node->SetPosition(at);
        return node;
    }
    static std::string Link(const std::string& name, const std::string& node0, const std::string& node1,
                            const std::string& width = "1") {
        return Object("NavigatorLink", name,
                      Property("Node0", node0) + Property("Node1", node1) + Property("Width", width));
    }
};

TEST_F(NavigatorTest, ALinksBoxHoldsBothNodesGrownByItsWidth) {
    NavigatorNode* a = Node("Tarn_A", {0, 0, 0});
    NavigatorNode* b = Node("Tarn_B", {10, 0, 5});
    Make<AIWaypoint>("Tarn_Waypoint");
    Load(Link("Tarn_Road", "Tarn_A", "Tarn_B") + Link("Tarn_Stray", "Tarn_Waypoint", "Tarn_Nowhere"));
    auto* road = Named<NavigatorLink>("Tarn_Road");
    EXPECT_EQ(road->GetWorldBox().GetMin(), (Vec3{-1, -1, -1}));
    EXPECT_EQ(road->GetWorldBox().GetMax(), (Vec3{11, 1, 6}));
    // A waypoint or nothing is no node: the unit box at the origin.
    auto* stray = Named<NavigatorLink>("Tarn_Stray");
    EXPECT_EQ(stray->GetNode(0), nullptr);
    EXPECT_EQ(stray->GetNode(1), nullptr);
    EXPECT_EQ(stray->GetWorldBox().GetMin(), (Vec3{-0.5f, -0.5f, -0.5f}));
    EXPECT_EQ(stray->GetWorldBox().GetMax(), (Vec3{0.5f, 0.5f, 0.5f}));
    // Moving a node moves the boxes of its links.
    b->SetPosition({20, 0, 5});
    EXPECT_EQ(road->GetWorldBox().GetMax(), (Vec3{21, 1, 6}));
    road->SetWidth(2);
    EXPECT_EQ(road->GetWorldBox().GetMin(), (Vec3{-2, -2, -2}));
    EXPECT_EQ(a->GetLinks().size(), 1u);
}

TEST_F(NavigatorTest, EachNamedEndIsOneEntryHoweverOftenTheLinkIsRead) {
    NavigatorNode* a = Node("Tarn_C", {0, 0, 0});
    NavigatorNode* b = Node("Tarn_D", {4, 0, 0});
    Load(Link("Tarn_Loop", "Tarn_C", "Tarn_C") + Link("Tarn_Bridge", "Tarn_C", "Tarn_D"));
    auto* loop = Named<NavigatorLink>("Tarn_Loop");
    auto* bridge = Named<NavigatorLink>("Tarn_Bridge");
    EXPECT_EQ(a->GetLinks(), (NavigatorNode::LinkList{bridge, loop, loop}));  // newest first
    // The loader's second pass reads the links again.
    loop->ReadVariables();
    bridge->ReadVariables();
    EXPECT_EQ(a->GetLinks().size(), 3u);
    EXPECT_EQ(b->GetLinks().size(), 1u);
    // Written back as read.
    bridge->WriteVariables();
    EXPECT_EQ(bridge->GetVariableSet()->Find("Node1")->ToString(), "Tarn_D");
    // A link that goes leaves both its nodes.
    delete loop;
    EXPECT_EQ(a->GetLinks(), (NavigatorNode::LinkList{bridge}));
}

TEST_F(NavigatorTest, ANodeThatGoesFirstIsForgottenByItsLinks) {
    NavigatorNode* a = Node("Tarn_E", {0, 0, 0});
    NavigatorNode* b = Node("Tarn_F", {6, 0, 0});
    auto* link = new NavigatorLink(a, b);
    auto* twice = new NavigatorLink(a, a);
    delete a;
    EXPECT_EQ(link->GetNode(0), nullptr);
    EXPECT_EQ(link->GetNode(1), b);
    EXPECT_EQ(twice->GetNode(0), nullptr);
    EXPECT_EQ(twice->GetNode(1), nullptr);
    EXPECT_EQ(link->GetWorldBox().GetMax(), (Vec3{0.5f, 0.5f, 0.5f}));
    // Re-attached and deleted in the other order, nothing dangles.
    link->SetNode(0, b);
    EXPECT_EQ(b->GetLinks().size(), 2u);
    delete link;
    EXPECT_TRUE(b->GetLinks().empty());
    delete twice;
}

}  // namespace
