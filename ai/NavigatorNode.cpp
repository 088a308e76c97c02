/*
 * Keeps a graph of points and connecting links consistent from both sides while it is edited,
 * loaded and torn down. A link holds a pointer to the node at each end plus the handle of its own
 * entry in that node's list, and SetNode joins the two sides. Moving a node passes the change on
 * to its links, whose boxes are computed from node positions. Whichever object is destroyed first
 * removes the shared entries, so neither side keeps a pointer to the other.
 */
#include "ai/NavigatorNode.h"

#include <algorithm>

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(NavigatorNode, 1);
PQ_REGISTER_BUILDER(NavigatorLink, 1);

namespace {

const char* const kPos[3] = {"Pos_X", "Pos_Y", "Pos_Z"};
const char* const kNodeNames[2] = {"Node0", "Node1"};
const char* const kWidth = "Width";

float Axis(const Vec3& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

}  // namespace

// ---- NavigatorNode ----------------------------------------------------------------------------

NavigatorNode::NavigatorNode() {
    SetStorageClass(STORAGE_STATIC_KEPT);
    UpdateBounds();
}

NavigatorNode::~NavigatorNode() {
    // A link must never keep a pointer to a node that is gone.
    while (!m_Links.empty()) {
        // ForgetNode erases the entry it is given on every path, which is what ends this loop. A
        // link with both ends on this node has two entries here and is visited once for each.
        NavigatorLink* link = m_Links.front();
        link->ForgetNode(this, m_Links.begin());
    }
}

void NavigatorNode::DeclareVariables() {
    WorldObject::DeclareVariables();
    for (int i = 0; i < 3; ++i) GetVariableSet()->Add(new PQVariableFloat(kPos[i], Axis(m_Position, i)));
}

void NavigatorNode::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Starting from the current position lets an axis without a variable keep its value.
    // SetPosition then runs once, so the links never follow a half-read position.
    Vec3 position = m_Position;
    float* axes[3] = {&position.x, &position.y, &position.z};
    for (int i = 0; i < 3; ++i)
        if (auto* v = FindMember<PQVariableFloat>(set, kPos[i])) *axes[i] = v->Get();
    SetPosition(position);
}

void NavigatorNode::WriteVariables() {
    WorldObject::WriteVariables();
    for (int i = 0; i < 3; ++i)
        if (auto* v = FindMember<PQVariableFloat>(GetVariableSet(), kPos[i])) v->SetValue(Axis(m_Position, i));
}

void NavigatorNode::UpdateBounds() {
    const Vec3 half{0.5f, 0.5f, 0.5f};
    GetWorldBox().Set(m_Position - half, m_Position + half);
}

void NavigatorNode::SetPosition(const Vec3& position) {
    m_Position = position;
    UpdateContext();
    SetNetDirty();
    for (NavigatorLink* link : m_Links) link->UpdateContext();
}

NavigatorNode::LinkEntry NavigatorNode::AddLink(NavigatorLink* link) {
    // std::list iterators stay valid while other entries come and go, so the link can keep this
    // handle until its own entry is erased.
    m_Links.push_front(link);
    return m_Links.begin();
}

void NavigatorNode::RemoveLink(LinkEntry entry) {
    m_Links.erase(entry);
}

// ---- NavigatorLink ----------------------------------------------------------------------------

NavigatorLink::NavigatorLink() {
    SetStorageClass(STORAGE_STATIC_KEPT);
    UpdateBounds();
}

NavigatorLink::NavigatorLink(NavigatorNode* node0, NavigatorNode* node1) : NavigatorLink() {
    SetNode(0, node0);
    SetNode(1, node1);
}

NavigatorLink::~NavigatorLink() {
    for (int i = 0; i < 2; ++i) {
        if (m_Nodes[i]) m_Nodes[i]->RemoveLink(m_Entries[i]);
        m_Nodes[i] = nullptr;
    }
}

void NavigatorLink::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    for (const char* name : kNodeNames) set->Add(new PQVariableAbstractRef(name));
    set->Add(new PQVariableFloat(kWidth, m_Width));
}

void NavigatorLink::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // An end whose reference is not found is detached, whereas a missing width keeps the old one.
    for (int i = 0; i < 2; ++i) {
        auto* reference = FindMember<PQVariableAbstractRef>(set, kNodeNames[i]);
        SetNode(i, reference ? reference->GetTargetAs<NavigatorNode>() : nullptr);
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kWidth)) m_Width = v->Get();
    // SetNode has already updated the context, but with the width from before the read.
    UpdateContext();
}

void NavigatorLink::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    for (int i = 0; i < 2; ++i)
        if (auto* reference = FindMember<PQVariableAbstractRef>(set, kNodeNames[i])) reference->Set(m_Nodes[i]);
    if (auto* v = FindMember<PQVariableFloat>(set, kWidth)) v->SetValue(m_Width);
}

void NavigatorLink::UpdateBounds() {
    if (!m_Nodes[0] || !m_Nodes[1]) {
        GetWorldBox().SetCentreSize({0, 0, 0}, {1, 1, 1});
        return;
    }
    const Vec3 w{m_Width, m_Width, m_Width};
    const Vec3 p0 = m_Nodes[0]->GetPosition(), p1 = m_Nodes[1]->GetPosition();
    // Nodes at (0,0,0) and (10,0,4) with width 1 give a box from (-1,-1,-1) to (11,1,5), whose
    // centre (5,0,2) is the midpoint GetPosition reports.
    GetWorldBox().Set(Vec3Minimize(p0 - w, p1 - w), Vec3Maximize(p0 + w, p1 + w));
}

Vec3 NavigatorLink::GetPosition() const {
    AABoundingBox box = GetWorldBox();
    return box.GetCentre();
}

void NavigatorLink::SetNode(int index, NavigatorNode* node) {
    if (index != 0 && index != 1) return;
    // The old entry goes first, while its handle is still stored. Setting the same node again only
    // moves the link to the front of that node's list.
    if (m_Nodes[index]) m_Nodes[index]->RemoveLink(m_Entries[index]);
    m_Nodes[index] = node;
    if (node) m_Entries[index] = node->AddLink(this);
    UpdateContext();
}

void NavigatorLink::SetWidth(float width) {
    m_Width = width;
    UpdateContext();
}

void NavigatorLink::ForgetNode(NavigatorNode* node, NavigatorNode::LinkEntry entry) {
    for (int i = 0; i < 2; ++i) {
        // The node is tested first because iterators of different lists must not be compared.
        if (m_Nodes[i] != node || m_Entries[i] != entry) continue;
        node->RemoveLink(entry);
        m_Nodes[i] = nullptr;
        UpdateContext();
        return;
    }
    node->RemoveLink(entry);  // not found: never loop on it
}
