// Shared pieces of the objective tests: an action kind that runs for a given number of frames
// and records its triggers and steps, a stand-in chat script that records its start, and a
// fixture with a fixed-step session clock that builds objects from level text and deletes
// them afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "game/objects/PackageManager.h"
#include "objectives/ChatScriptAccess.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveAction.h"
#include "objectives/ObjectiveManager.h"
#include "resources/ResourceManager.h"
#include "ui/hud/HUDManager.h"

namespace objective_test {

inline std::vector<std::string> g_Log;

// Runs for "Frames" Process steps after its trigger, then finishes.
class TestStepAction : public ObjectiveAction {
    PQ_DECLARE_CLASS(TestStepAction)
public:
    void DeclareVariables() override {
        ObjectiveAction::DeclareVariables();
        auto* frames = new PQVariableInt("Frames", m_Frames);
        GetVariableSet()->Add(frames);
        frames->Bind(&m_Frames);
    }
    void Trigger() override {
        g_Log.push_back("trigger " + GetName());
        m_Left = m_Frames;
    }
    bool Process() override {
        g_Log.push_back("process " + GetName());
        if (m_Left-- > 0) return true;
        SetComplete(true);
        return false;
    }
    int32_t m_Frames = 0;

private:
    int32_t m_Left = 0;
};

// A chat script as objectives see it.
class TestStandInScript : public GameObject, public ChatScriptAccess {
    PQ_DECLARE_CLASS(TestStandInScript)
public:
    void Start() override { g_Log.push_back("start " + GetName()); }
    bool IsFinished() const override { return m_Finished; }
    float GetTotalDuration() const override { return m_Duration; }
    bool m_Finished = false;
    float m_Duration = 0.0f;
};

class ObjectiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Log.clear();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameTime::SetSessionClock(&m_Clock);
        m_Clock.SetPaused(false);
    }
    void TearDown() override {
        for (Abstract* object : m_Objects) delete ObjectRegistry::Instance().FindLive(object);
        m_Objects.clear();
        GameTime::SetSessionClock(nullptr);
        ObjectiveManager::DestroyInstance();
        HUDManager::DestroyInstance();
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }

    // Builds the text's objects as a level load does; they are deleted after the test.
    void Load(const std::string& text) {
        LoadedObjectList().clear();
        ASSERT_TRUE(LoadScriptText("objectives", text));
        ReflectLoadedObjects(false);
        for (Abstract* object : LoadedObjectList()) m_Objects.push_back(object);
        LoadedObjectList().clear();
    }
    // Builds the text's objects as a quick load does: they read their variables while the saved
    // state is being read.
    void LoadSaved(const std::string& text) {
        LoadedObjectList().clear();
        ASSERT_TRUE(LoadScriptText("objectives", text));
        const std::vector<Abstract*> built = LoadedObjectList();
        LoadedObjectList().clear();
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
        for (Abstract* object : built) {
            m_Objects.push_back(object);
            if (Abstract* live = ObjectRegistry::Instance().FindLive(object)) live->ReadVariables();
        }
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    template <class T>
    T* Make(const std::string& name = "") {
        auto* object = new T;
        if (!name.empty()) object->SetName(name);
        m_Objects.push_back(object);
        return object;
    }
    template <class T>
    static T* Find(const std::string& name) {
        return dynamic_cast<T*>(ObjectRegistry::Instance().FindByName(name));
    }
    // One frame: the clock advances by its fixed step and the manager runs.
    void Frame() {
        m_Clock.Advance();
        ObjectiveManager::Instance().Process(m_Clock.GetStep());
    }
    // The level start as the session makes it.
    void StartLevel() {
        m_Clock.Reset(0.0);
        ObjectiveManager& manager = ObjectiveManager::Instance();
        manager.OrderObjectives();
        manager.ResetCurrentObjective();
        manager.Initialise();
    }

    static std::string Object(const std::string& className, const std::string& name,
                              const std::string& properties = "") {
        return "class_" + className + ":\n{\n\t__GUID: { \"" + name + "\" }\n" + properties + "}\n";
    }
    static std::string Step(const std::string& name, int frames = 0,
                            const std::string& order = "") {
        std::string properties = "\tFrames: { \"" + std::to_string(frames) + "\" }\n";
        if (!order.empty()) properties += "\tOrder: { \"" + order + "\" }\n";
        return Object("TestStepAction", name, properties);
    }
    static std::string List(const std::vector<std::string>& names) {
        std::string text;
        for (size_t i = 0; i < names.size(); ++i) text += (i ? " , \"" : "\"") + names[i] + "\"";
        return "{ [ " + text + " ] }";
    }

    GameTime m_Clock{true};  // a fixed 1/30 s per frame
    std::vector<Abstract*> m_Objects;
};

}  // namespace objective_test
