// Shared pieces of the resource tests: a resource kind that records its loads, unloads and
// destruction, and a fixture that starts each test without a resource manager, a current
// object list or a loading-progress hook.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "resources/ResourceHooks.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceObject.h"

class TestResource : public ResourceObject {
    PQ_DECLARE_CLASS(TestResource)
public:
    explicit TestResource(std::vector<std::string>* log = nullptr, std::string tag = "",
                          bool loads = true)
        : m_Log(log), m_Tag(std::move(tag)), m_Loads(loads) {
        m_KeyName = InternedName("TestResource");
    }
    ~TestResource() override { Note("~"); }

    void Load() override {
        ++m_LoadCalls;
        Note("load ");
        if (!m_Loads) return;
        m_bLoaded = true;
        m_nMemorySize = m_Size;
    }
    void Unload() override {
        ++m_UnloadCalls;
        m_bLoaded = false;
        m_nMemorySize = 0;
    }

    void SetPreload(bool preload) { m_bPreload = preload; }
    void SetKey(const char* key) { m_KeyName = InternedName(key); }

    int m_LoadCalls = 0;
    int m_UnloadCalls = 0;
    int32_t m_Size = 100;

private:
    void Note(const char* what) {
        if (m_Log) m_Log->push_back(what + m_Tag);
    }

    std::vector<std::string>* m_Log;
    std::string m_Tag;
    bool m_Loads;
};

// Another kind, to show that typed references hold only their own kind.
class OtherResource : public ResourceObject {
    PQ_DECLARE_CLASS(OtherResource)
public:
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }
};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        ResourceManager::DestroyInstance();
        SetLoadingProgressHook(LoadingProgressFunction(nullptr));
        SetStringsFolderHook(nullptr);
        SetResourceFailureHook(nullptr);
        GameObjectList::SetCurrent(nullptr);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        PackageManager::DestroyInstance();
    }

    static ResourceManager& Manager() { return ResourceManager::Instance(); }
    // The manager's resources, front to back.
    static std::vector<ResourceObject*> Listed() {
        const ResourceManager::ResourceList& resources = Manager().GetResources();
        return std::vector<ResourceObject*>(resources.begin(), resources.end());
    }
};
