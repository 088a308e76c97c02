// NavigatorNode and NavigatorLink: a navigation graph that level designers lay out, nodes at
// points and links of a width between two nodes. The objects keep the graph consistent (each
// node lists the links attached to it, a link's box follows its nodes) and load and save with
// the level; the AI moves by waypoints and its planners, so nothing searches the graph.
//
// Properties: a node's "Pos_X", "Pos_Y", "Pos_Z"; a link's "Node0", "Node1" and "Width".
// A node that goes away first clears itself from the links that name it.
#pragma once

#include <list>

#include "world/WorldObject.h"

class NavigatorLink;

class NavigatorNode : public WorldObject {
    PQ_DECLARE_CLASS(NavigatorNode)
public:
    using LinkList = std::list<NavigatorLink*>;
    using LinkEntry = LinkList::iterator;

    // At the origin, no links; storage class 0.
    NavigatorNode();
    // Every link that still names the node forgets it.
    ~NavigatorNode() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The cube of edge 1 around the position.
    void UpdateBounds() override;
    Vec3 GetPosition() const override { return m_Position; }
    // Re-places the node and every attached link.
    void SetPosition(const Vec3& position) override;

    // Newest first; the handle removes its own entry.
    LinkEntry AddLink(NavigatorLink* link);
    void RemoveLink(LinkEntry entry);
    const LinkList& GetLinks() const { return m_Links; }

private:
    Vec3 m_Position{0, 0, 0};
    LinkList m_Links;
};

class NavigatorLink : public WorldObject {
    PQ_DECLARE_CLASS(NavigatorLink)
public:
    // No nodes, width 1; storage class 0.
    NavigatorLink();
    NavigatorLink(NavigatorNode* node0, NavigatorNode* node1);
    // Leaves both nodes' lists.
    ~NavigatorLink() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The box holding both nodes grown by the width; the unit box at the origin while a node
    // is missing.
    void UpdateBounds() override;
    // The box centre; a link is placed by its nodes.
    Vec3 GetPosition() const override;
    void SetPosition(const Vec3&) override {}

    // Index 0 or 1; none detaches that end.
    void SetNode(int index, NavigatorNode* node);
    NavigatorNode* GetNode(int index) const { return index == 0 || index == 1 ? m_Nodes[index] : nullptr; }
    void SetWidth(float width);
    float GetWidth() const { return m_Width; }

private:
    friend class NavigatorNode;
    // Called by a node that goes away: the end that names it is cleared without touching it.
    void ForgetNode(NavigatorNode* node, NavigatorNode::LinkEntry entry);

    NavigatorNode* m_Nodes[2] = {nullptr, nullptr};
    NavigatorNode::LinkEntry m_Entries[2]{};
    float m_Width = 1.0f;
};
