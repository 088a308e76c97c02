// AIEntityNonPhysicalPresence: a voice without a body (the commander on the radio, a narrator).
// It is always a dummy, out of every context and process list, and is never saved in a state;
// its character name is what captions show before its lines. Scripts may name it wherever an
// entity is expected.
#pragma once

#include "ai/AIEntity.h"

class AIEntityNonPhysicalPresence : public AIEntity {
    PQ_DECLARE_CLASS(AIEntityNonPhysicalPresence)
public:
    static constexpr const char* kDefaultCharacterName = "COMMANDER";

    AIEntityNonPhysicalPresence();

    // The entity's properties, then "Name" (by default the commander's entry).
    void DeclareVariables() override;
    // Read as a dummy whatever the data says; then "Name"; then it deactivates itself and takes
    // storage class 0.
    void ReadVariables() override;
    void WriteVariables() override;

    bool IsA(eAITypeID type) const override {
        return type == AITYPEID_ENTITY || type == AITYPEID_NONPHYSICALENTITY;
    }
    // No class data.
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}

    // No render model and never a target.
    void OnEnterContext() override {}
    void OnLeaveContext() override {}

    const ResourcePtr<ResourceStringTable>& GetCharacterNames() const override {
        return m_CharacterNames;
    }
    void PickCharacterName(const ResourcePtr<ResourceStringTable>& entry) override {
        m_CharacterNames = entry;
    }

private:
    ResourcePtr<ResourceStringTable> m_CharacterNames{std::string(kCharacterNameTable)};
};
