// Shared pieces of the profile, score and statistics tests: writing objects to text and reading
// them back as a profile file is read, and an entity that dies on request.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ai/CombatEntity.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"

// The objects' text form, as a profile file holds it.
inline std::string WriteText(const std::vector<Abstract*>& objects) {
    ObjectSet set;
    for (Abstract* object : objects) set.Add(object);
    std::ostringstream text;
    WriteObjectsText(text, set);
    return text.str();
}

// Builds and reflects the text's objects; the objects built, in build order.
inline std::vector<Abstract*> ReadText(const std::string& text) {
    LoadedObjectList().clear();
    EXPECT_TRUE(LoadScriptText("test", text)) << text;
    std::vector<Abstract*> built = LoadedObjectList();
    ReflectLoadedObjects(true);
    LoadedObjectList().clear();
    return built;
}

template <class T>
T* FindNamed(const std::string& name) {
    return dynamic_cast<T*>(ObjectRegistry::Instance().FindByName(name));
}

// An entity of a set of kinds, with the parts of a soldier the statistics read.
class FakeEntity : public CombatEntity {
public:
    FakeEntity(std::string name, std::vector<eAITypeID> kinds)
        : m_Name(std::move(name)), m_Kinds(std::move(kinds)) {}

    bool IsA(eAITypeID type) const override {
        if (type == AITYPEID_ENTITY) return true;
        for (eAITypeID kind : m_Kinds)
            if (kind == type) return true;
        return false;
    }
    std::string GetObjectName() const override { return m_Name; }
    const AIGroup* GetGroup() const override { return m_Group; }
    Vec3 GetPosition() const override { return m_Position; }
    CombatEntity* GetTarget() const override { return m_Target; }
    eAIMode GetMovementMode() const override { return m_Mode; }
    float GetHealth() const override { return m_Health; }
    bool HasSpeechSet() const override { return m_HasSpeech; }
    void PlaySpeechEvent(int event) override { m_Spoken.push_back(event); }
    double GetLastCommentTime() const override { return m_LastComment; }
    void SetLastCommentTime(double time) override { m_LastComment = time; }
    void OnEntitySighted(CombatEntity* other) override { m_Sighted.push_back(other); }

    std::string m_Name;
    std::vector<eAITypeID> m_Kinds;
    const AIGroup* m_Group = nullptr;
    Vec3 m_Position{};
    CombatEntity* m_Target = nullptr;
    eAIMode m_Mode = AIMODE_STILL;
    float m_Health = 1.0f;
    bool m_HasSpeech = false;
    double m_LastComment = 0.0;
    std::vector<int> m_Spoken;
    std::vector<CombatEntity*> m_Sighted;
};
