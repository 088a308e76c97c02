// Shared pieces of the mechanism tests (doors, lifts, switches): a world with a root context and
// an AI manager, a fixed-step session clock, a model of one moving part, clips whose length the
// test gives, quiet sounds, a state-action probe that records what ran (with the number of
// plays asked so far, to order actions among sounds), and an object that records the mover
// calls it gets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/AIAction.h"
#include "ai/AIEntity.h"
#include "ai/AIManager.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimation.h"
#include "models/animation/Animation.h"
#include "objectives/AIMechanism.h"
#include "platform/math/Math.h"
#include "tests/ai/AITestEntity.h"
#include "tests/models/ModelsSupport.h"
#include "ui/hud/HUDManager.h"
#include "world/Collider.h"
#include "world/WorldObjectPortal.h"

namespace mechanism_test {

using namespace models_test;

struct Ran {
    std::string label;
    uint64_t playsBefore;  // the plays asked before the action ran
    bool portalActive;     // the probe's portal, when it watches one
};
inline std::vector<Ran> g_Ran;
inline WorldObjectPortal* g_WatchedPortal = nullptr;

// A state action that records its label.
class TestProbeAction : public AIAction {
    PQ_DECLARE_CLASS(TestProbeAction)
public:
    void DeclareVariables() override {
        AIAction::DeclareVariables();
        auto* label = new PQVariableString("Label", m_Label);
        label->Bind(&m_Label);
        GetVariableSet()->Add(label);
    }
    void ReadVariables() override {
        AIAction::ReadVariables();
        GetVariableSet()->Store();
    }
    void Execute(Abstract*) override {
        g_Ran.push_back({m_Label, AudioPlayableManager::Instance().GetPlayCount(),
                         g_WatchedPortal && g_WatchedPortal->IsActive()});
    }
    std::string m_Label;
};

// A clip of stored frames of one part: frame f moves the part by f along x, at a frame a
// second; counted as loaded.
class TestClip : public ResourceObjectAnimation {
    PQ_DECLARE_CLASS(TestClip)
public:
    void Fill(float length) {
        Animation& clip = GetPlayback();
        clip.SetKind(Animation::kStoredFrames);
        clip.SetInterpolation(1);
        clip.SetMatrixCount(1);
        clip.SetFrameRate(1.0f);
        clip.SetLength(length);
        for (int f = 0; f <= int(length); ++f) clip.AddFrame()[0].m[3][0] = float(f);
        m_bLoaded = true;
    }
};

// Records the mover calls it gets, in order, across every recorder.
class MoverRecorder : public WorldObject {
    PQ_DECLARE_CLASS(MoverRecorder)
public:
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    void OnMoverPreMove(WorldObject*) override {
        Calls().push_back("pre " + GetName());
        if (dieInPreMove) delete this;
    }
    void OnMoverPostMove(WorldObject*) override { Calls().push_back("post " + GetName()); }
    bool dieInPreMove = false;
};


class MechanismTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        AudioPlayableManager::DestroyInstance();
        g_Ran.clear();
        g_WatchedPortal = nullptr;
        MoverRecorder::Calls().clear();
        SetColliderHost(&m_Host);
        m_Manager = std::make_unique<AIManager>();
        AIManager::SetCurrent(m_Manager.get());
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        // A 2 × 2 × 0.5 leaf on a frame of 2 × 2 × 2 units.
        m_Render = new BoxModel({Bounds({-1, 0, -1}, {1, 2, 1}), Bounds({-1, 0, -0.25f}, {1, 2, 0.25f})},
                                {MatrixIdentity()});
        m_Levels.Add(m_Render);
        MakeModel("Model_Leaf", m_Render);
    }
    void TearDown() override {
        GameTime::SetSessionClock(nullptr);
        ModelsTest::TearDown();
        AIManager::SetCurrent(nullptr);
        m_Manager.reset();
        SetColliderHost(nullptr);
        HUDManager::DestroyInstance();
        AudioPlayableManager::DestroyInstance();
    }

    static TestClip* Clip(const std::string& name, float length) {
        auto* clip = new TestClip;
        clip->SetName(name);
        clip->Fill(length);
        return clip;
    }
    static void Sounds(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            auto* sound = new QuietSound;
            sound->SetName(name);
        }
    }
    // An action list per state ("<prefix>_<state>"), each running a probe labelled with the state.
    static std::string StateLists(const std::string& prefix, std::initializer_list<const char*> states,
                                  std::string& members) {
        std::string text;
        for (const char* state : states) {
            const std::string list = prefix + "_" + state;
            text += ScriptObject("TestProbeAction", list + "_Probe", std::string("\tLabel: { \"") + state + "\" }\n");
            text += ScriptObject("AIActionList", list, "\tActions: { [ \"" + list + "_Probe\" ] }\n");
            members += std::string("\t\t") + state + ": { \"" + list + "\" }\n";
        }
        return text;
    }
    // The labels of the probes that ran and the sounds played, in order; sounds by their names.
    static std::vector<std::string> Events(const mechanism::MechanismSounds& sounds,
                                           const std::vector<const char*>& names) {
        std::vector<std::string> events;
        const auto& log = AudioPlayableManager::Instance().GetPlayLog();
        size_t ran = 0;
        for (const auto& record : log) {
            while (ran < g_Ran.size() && g_Ran[ran].playsBefore < record.serial) events.push_back(g_Ran[ran++].label);
            std::string name = "?";
            for (size_t i = 0; i < names.size(); ++i)
                if (sounds.GetPlayable(i) == record.playable) name = names[i];
            events.push_back(name);
        }
        while (ran < g_Ran.size()) events.push_back(g_Ran[ran++].label);
        return events;
    }
    static void ClearEvents() {
        g_Ran.clear();
        AudioPlayableManager::DestroyInstance();
    }
    // A soldier of the kind whose box centre stands at the point.
    static AITestEntity* Walker(const Vec3& centre, eAITypeID kind = AITYPEID_HUMAN) {
        auto* walker = new AITestEntity(kind);
        walker->SetModelBox([] {
            AABoundingBox box;
            box.Set({-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f});
            return box;
        }());
        walker->SetPosition(centre);
        walker->UpdateBounds();
        walker->UpdateContext();
        return walker;
    }
    static void MoveTo(AITestEntity& walker, const Vec3& centre) {
        walker.SetPosition(centre);
        walker.UpdateBounds();
        walker.UpdateContext();
    }
    void Step() { m_Clock.Advance(); }

    AITestKindHost m_Host;
    std::unique_ptr<AIManager> m_Manager;
    GameTime m_Clock{true};  // a fixed 1/30 s a frame
    BoxModel* m_Render = nullptr;
    RenModelDetailSet m_Levels;
};

}  // namespace mechanism_test
