// Small object classes shared by the object-framework tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/Abstract.h"
#include "core/PQVariable.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"

// An object with one float property bound to its field, counting its reads and writes.
class TestThing : public Abstract {
    PQ_DECLARE_CLASS(TestThing)
public:
    TestThing() = default;
    explicit TestThing(bool untracked) : Abstract(untracked) {}

    void DeclareVariables() override {
        auto* health = new PQVariableFloat("Health");
        health->Bind(&m_Health);
        GetVariableSet()->Add(health);
    }
    void ReadVariables() override {
        ++m_Reads;
        GetVariableSet()->Store();
    }
    void WriteVariables() override {
        ++m_Writes;
        GetVariableSet()->Fetch();
    }
    void OnObservedDeleted(Abstract* object) override { m_LastObservedDeleted = object; }

    float m_Health = 100.0f;
    int m_Reads = 0;
    int m_Writes = 0;
    Abstract* m_LastObservedDeleted = nullptr;
};

// Restores the registry phase a test changed.
struct PhaseGuard {
    int saved = ObjectRegistry::Instance().GetPhase();
    ~PhaseGuard() { ObjectRegistry::Instance().SetPhase(saved); }
};
