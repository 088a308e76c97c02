// AIHuman: the computer-controlled human soldier. This first slice holds its kind of soldier
// ("Human_Type") and its character ("Character"): the look it wears and the voice it speaks
// with. Giving a human a type picks a character of that type (a grunt's when there is none) and
// shows the character's model with its overrides.
#pragma once

#include "ai/AIEntity.h"
#include "ai/humans/ResourceHumanCharacter.h"
#include "audio/SpeechLine.h"

class AIHuman : public AIEntity, public HumanSpeaker {
    PQ_DECLARE_CLASS(AIHuman)
public:
    AIHuman();  // a grunt

    // The entity's properties, then "Human_Type", "Character" and "Name" (the display name, a
    // string-table entry: a grunt's by default).
    void DeclareVariables() override;
    // "AIHUMAN_NOTYPE" reads as a grunt. A named character of another type gives way to one
    // picked for the type.
    void ReadVariables() override;
    void WriteVariables() override;

    // A human, and an entity. The kinds derived from it (the player) answer for their own.
    bool IsA(eAITypeID type) const override { return type == AITYPEID_HUMAN || type == AITYPEID_ENTITY; }
    // The class data of soldiers comes with their behaviour.
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}

    eAIHumanType GetHumanType() const { return m_eHumanType; }
    eAIHumanType GetSpeakerHumanType() const override { return m_eHumanType; }
    ResourceHumanCharacter* GetCharacter() const { return m_Character.Get(); }

    // One of the characters of that type, in the resource manager's order, at a random index
    // below the last (the only one when there is one); nothing changes when there is none.
    void PickCharacter(eAIHumanType type);
    // The type, a character for it (a grunt's when it has none) and the character's model.
    void SetHumanType(eAIHumanType type);
    // The model shows the character's overrides.
    void ApplyCharacterOverrides();

    // Says the speech set through the character; false without one.
    bool Say(int32_t speechSet);

    const ResourcePtr<ResourceStringTable>& GetCharacterNames() const override { return m_CharacterNames; }
    void PickCharacterName(const ResourcePtr<ResourceStringTable>& entry) override { m_CharacterNames = entry; }
    static constexpr const char* kDefaultCharacterName = "GRUNT";

private:
    eAIHumanType m_eHumanType = AIHUMAN_KELTAN_GRUNT;
    ResourcePtr<ResourceHumanCharacter> m_Character;
    ResourcePtr<ResourceStringTable> m_CharacterNames{std::string(kCharacterNameTable)};
};
