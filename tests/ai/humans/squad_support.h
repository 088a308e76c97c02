// Shared pieces of the squad, behaviour and conversation tests: a session clock whose steps the
// test sets, tuning values set for one test, and soldiers that speak through a bank whose every
// line category the test names has one line, so that a queue shows who said what.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "ai/humans/ResourceHumanCharacter.h"
#include "audio/ResourceSpeechBank.h"
#include "audio/ResourceSpeechType.h"
#include "audio/SpeechLine.h"
#include "audio/SpeechQueueManager.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimation.h"
#include "models/ResourceObjectAnimationSet.h"
#include "packages/tuning/TuningDataManager.h"
#include "tests/ai/AITestEntity.h"
#include "tests/models/ModelsSupport.h"

namespace squad_test {

using namespace models_test;

// A bank's line: the words of one category.
class BankLine : public GameObject, public SpeechLine {
    PQ_DECLARE_CLASS(BankLine)
public:
    explicit BankLine(const std::string& name, int32_t category) : category(category) { SetName(name); }
    Abstract* GetLineSpeaker() const override { return m_Speaker; }
    void SetLineSpeaker(Abstract* speaker) override { m_Speaker = speaker; }
    int32_t GetLinePriority() const override { return 2; }
    bool IsScriptLine() const override { return false; }
    const int32_t category;

private:
    Abstract* m_Speaker = nullptr;
};

// The next draws of the game's generator, in order.
inline void NextDrawsAre(const std::vector<uint32_t>& values) {
    std::array<uint32_t, RandomR250Generator::kSize> table{};
    for (size_t i = 0; i < values.size() && i < 100; ++i) table[i] = values[i];
    GlobalRandomR250().Restore(table, 0);
}

class SquadTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        // Clips loaded by a test play as the soldiers' animations.
        SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks());
        m_Phase = ObjectRegistry::Instance().GetPhase();
        SeedRandomR250();
        s_RealTime = 0;
        GameTime::SetRealTimeSource(&RealTime);
        m_Clock = std::make_unique<GameTime>();
        m_Clock->Reset(50.0);
        m_Clock->SetPaused(false);
        GameTime::SetSessionClock(m_Clock.get());
        ResourceSpeechBank::SetSpeechBanksEnabled(true);
        SpeechQueueManager::Instance().Clear();
    }
    void TearDown() override {
        for (Abstract* object : m_Made)
            if (ObjectRegistry::Instance().FindLive(object)) delete object;
        m_Made.clear();
        SpeechQueueManager::Instance().Clear();
        m_Lines.clear();
        ResourceSpeechBank::SetSpeechBanksEnabled(false);
        ObjectRegistry::Instance().SetPhase(m_Phase);
        GameTime::SetSessionClock(nullptr);
        m_Clock.reset();
        GameTime::SetRealTimeSource(nullptr);
        TuningDataManager::DestroyInstance();
        ModelsTest::TearDown();
        SetPlaybackAnimationHooks({});
    }

    static long double RealTime() { return s_RealTime; }
    // One frame of the given step: the clock advances, then the squad runs.
    void Frame(AISquad& squad, double step) {
        s_RealTime += step;
        m_Clock->Advance();
        squad.Process();
    }
    // The game clock jumps to the time (the next step is then the minimum).
    void At(double time) { m_Clock->Reset(time); }
    double Now() const { return m_Clock->GetGameTime(); }

    static void SetTuning(int index, float value) {
        TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, index)->SetValue(value);
    }

    template <class T>
    T* Keep(T* object) {
        m_Made.push_back(object);
        return object;
    }
    AIWaypoint* Point(const Vec3& at, AIWaypoint* previous = nullptr) { return Keep(MakeWaypoint(at, previous)); }
    // A medic soldier standing at the point, speaking through the bank of MakeVoice.
    AIHuman* Soldier(const Vec3& at = {0, 0, 0}) {
        auto* human = Keep(new AIHuman);
        human->SetHumanType(AIHUMAN_KELTAN_MEDIC);
        human->SetPosition(at);
        return human;
    }
    AISquad* Squad() { return Keep(new AISquad); }
    static void Character(const std::string& name, const char* type, const std::string& model) {
        Load(ScriptObject("ResourceHumanCharacter", name,
                          "\tHumanType: { \"" + std::string(type) + "\" }\n\tModel: { \"" + model + "\" }\n"));
    }

    // A medic voice whose bank has one line for each category.
    void MakeVoice(const std::vector<std::pair<int32_t, const char*>>& categories) {
        auto* bank = new ResourceSpeechBankMedic;
        bank->SetName("Bank_Medic");
        for (const auto& [category, name] : categories) {
            auto* type = new ResourceSpeechType;
            type->SetName(std::string("Type_") + name);
            type->SetSpeechTypeName(name);
            type->SetChance(100);
            m_Lines.push_back(std::make_unique<BankLine>(std::string("Line_") + name, category));
            type->AddSpeech(m_Lines.back().get());
            bank->GetVariableSet()->FindAs<PQVariableListAbstractRef>("SpeechSets")->Append(type->GetName(), true);
        }
        bank->ReadVariables();
        Load("class_ResourceHumanCharacter:\n{\n\t__GUID: { \"Medic_Voice\" }\n\tHumanType: { "
             "\"AIHUMAN_KELTAN_MEDIC\" }\n\tSpeechBank: { \"Bank_Medic\" }\n}\n");
    }
    // The categories of the lines queued for the speaker, in queue order.
    static std::vector<int32_t> Said(AIHuman* speaker) {
        std::vector<int32_t> out;
        SpeechQueue* queue = SpeechQueueManager::Instance().GetQueue(speaker);
        if (!queue) return out;
        for (const SpeechQueue::Entry& entry : queue->GetEntries())
            if (auto* line = dynamic_cast<BankLine*>(entry.line)) out.push_back(line->category);
        if (auto* current = dynamic_cast<BankLine*>(queue->GetCurrentLine())) out.insert(out.begin(), current->category);
        return out;
    }
    static size_t SaidCount(const std::vector<AIHuman*>& speakers, int32_t category) {
        size_t n = 0;
        for (AIHuman* speaker : speakers)
            for (int32_t c : Said(speaker)) n += c == category;
        return n;
    }

    std::unique_ptr<GameTime> m_Clock;
    int m_Phase = PHASE_BUILDING;
    std::vector<Abstract*> m_Made;
    std::vector<std::unique_ptr<BankLine>> m_Lines;
    static inline long double s_RealTime = 0;
};

}  // namespace squad_test
