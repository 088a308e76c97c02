// Shared pieces of the game-object tests: a concrete game object that records its
// destruction, and a fixture that starts each test with a fresh package manager, no current
// object list and the registry in its running phase.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "game/objects/GameObject.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"

class TestObject : public GameObject {
    PQ_DECLARE_CLASS(TestObject)
public:
    TestObject() = default;
    explicit TestObject(std::vector<std::string>* gone, std::string tag = "")
        : m_Gone(gone), m_Tag(std::move(tag)) {}
    ~TestObject() override {
        if (m_Gone) m_Gone->push_back(m_Tag);
    }

    std::vector<std::string>* m_Gone = nullptr;
    std::string m_Tag;
};

class GameObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        GameObjectList::SetCurrent(nullptr);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        PackageManager::DestroyInstance();
    }

    static PackageManager& Manager() { return PackageManager::Instance(); }
};
