// What the rocket tests share: a bug with one rocket-target zone (its node follows no bone, so
// its point is the node's position in the bug's own frame), and a fixture of
// the grenades' world with the rocket's and the launcher's tuning set to round values.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/PQVariableList.h"
#include "core/PQVariableSetMath.h"
#include "models/ResourceObjectModel.h"
#include "models/ResourceObjectRocketTarget.h"
#include "player/weapons/AIMissileRocket.h"
#include "tests/player/weapons/GrenadeTestSupport.h"

// A bug with one zone (radius 1), at its centre unless moved.
class ZoneBug : public AITestEntity {
    PQ_DECLARE_CLASS(ZoneBug)
public:
    ZoneBug() : AITestEntity(AITYPEID_BUG) {}
    ResourceObjectRocketTargetInfo* GetRocketTargetInfo() override { return m_Info; }
    void SetZone(ResourceObjectRocketTargetInfo* info) { m_Info = info; }

private:
    ResourceObjectRocketTargetInfo* m_Info = nullptr;
};

class RocketTest : public GrenadeTest {
protected:
    void SetUp() override {
        GrenadeTest::SetUp();
        // Held for the test, so that the tuning set here is the one the rockets fly by.
        AIMissileRocket::AddClassUser();
        m_SavedRocket = AIMissileRocket::GetTuning();
        RocketTuning t;
        t.nolockSpeed = 20.0f;
        t.nolockLifeTime = 0.5f;
        t.lockedSpeed = 40.0f;
        t.lockedLifeTime = 0.25f;
        t.weaveAngle = 0.0f;
        AIMissileRocket::SetTuning(t);
        m_Empty = new ResourceObjectModel;
    }
    void TearDown() override {
        GrenadeTest::TearDown();
        for (ResourceObject* resource : m_Resources) delete resource;
        delete m_Empty;
        AIMissileRocket::SetTuning(m_SavedRocket);
        AIMissileRocket::RemoveClassUser();
    }
    // A bug standing at the point, its zone there too.
    ZoneBug* Bug(const Vec3& at) {
        const std::string name = "RocketTest_Node_" + std::to_string(++m_Made);
        auto* node = new ResourceObjectRocketTargetNode;
        node->SetName(name);
        node->GetVariableSet()->Find("TestSize")->FromString("0.5", false);
        node->ReadVariables();
        node->ResolveBones(*m_Empty);
        auto* info = new ResourceObjectRocketTargetInfo;
        info->SetName("RocketTest_Info_" + std::to_string(m_Made));
        FindMember<PQVariableListAbstractRef>(info->GetVariableSet(), "Nodes")->Append(name, true);
        info->ReadVariables();
        m_Resources.push_back(node);
        m_Resources.push_back(info);
        auto* bug = Stand(new ZoneBug, at);
        bug->SetZone(info);
        return bug;
    }
    // The bug's zone moved to the point of the world (the bug stays).
    static void MoveZone(ZoneBug* bug, const Vec3& at) {
        ResourceObjectRocketTargetNode* node = bug->GetRocketTargetInfo()->GetNode(0);
        FindMember<PQVariableSetVector3>(node->GetVariableSet(), "NodePos")->SetValue(at - bug->GetPosition());
        node->ReadVariables();
    }
    static float Angle(const Vec3& a, const Vec3& b) {
        return std::acos(std::clamp(Vec3Dot(Vec3Normalize(a), Vec3Normalize(b)), -1.0f, 1.0f));
    }
    static Vec3 Forward(const WorldObjectMatrix* object) {
        const Matrix44& m = object->GetMatrix();
        return {m.m[2][0], m.m[2][1], m.m[2][2]};
    }
    RocketTuning m_SavedRocket;
    ResourceObjectModel* m_Empty = nullptr;
    std::vector<ResourceObject*> m_Resources;
    int m_Made = 0;
};
