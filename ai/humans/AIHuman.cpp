#include "ai/humans/AIHuman.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/RandomR250.h"
#include "resources/ResourceManager.h"

PQ_REGISTER_BUILDER(AIHuman);

namespace {

const char* const kHumanType = "Human_Type";
const char* const kCharacter = "Character";

}  // namespace

AIHuman::AIHuman() {
    m_CharacterNames.SetKey(InternedName(kDefaultCharacterName));
    SetHumanType(AIHUMAN_KELTAN_GRUNT);
}

void AIHuman::DeclareVariables() {
    AIEntity::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eAIHumanType>(kHumanType));
    set->Add(new PQVariableAbstractRef(kCharacter));
    DeclareCharacterName(set, m_CharacterNames);
}

void AIHuman::ReadVariables() {
    AIEntity::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    eAIHumanType type = m_eHumanType;
    if (auto* variable = set->FindAs<PQVariableEnum<eAIHumanType>>(kHumanType)) type = variable->Get();
    if (type == AIHUMAN_NOTYPE) type = AIHUMAN_KELTAN_GRUNT;
    if (auto* character = set->FindAs<PQVariableAbstractRef>(kCharacter)) {
        m_Character.SetByName(character->ToString());
        if (GetCharacter()) ApplyCharacterOverrides();
    }
    if (!GetCharacter() || GetCharacter()->GetHumanType() != type) PickCharacter(type);
    SetHumanType(type);
    ReadCharacterName(set, m_CharacterNames);
}

void AIHuman::WriteVariables() {
    AIEntity::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* type = set->FindAs<PQVariableEnum<eAIHumanType>>(kHumanType)) type->Set(m_eHumanType);
    if (auto* character = set->FindAs<PQVariableAbstractRef>(kCharacter))
        character->Set(GetCharacter(), true);
    WriteCharacterName(set, m_CharacterNames);
}

void AIHuman::PickCharacter(eAIHumanType type) {
    std::vector<ResourceHumanCharacter*> candidates;
    for (ResourceObject* resource : ResourceManager::Instance().GetResources())
        if (auto* character = dynamic_cast<ResourceHumanCharacter*>(resource);
            character && character->GetHumanType() == type)
            candidates.push_back(character);
    if (candidates.empty()) return;
    const size_t index = static_cast<size_t>((uint64_t{RandomR250()} * (candidates.size() - 1)) >> 32);
    m_Character.Set(candidates[index]);
    ApplyCharacterOverrides();
}

void AIHuman::SetHumanType(eAIHumanType type) {
    m_eHumanType = type;
    if (!GetCharacter() || GetCharacter()->GetHumanType() != type) PickCharacter(type);
    if (!GetCharacter()) PickCharacter(AIHUMAN_KELTAN_GRUNT);
    ResourceHumanCharacter* character = GetCharacter();
    if (!character) return;
    ResourceObjectModel* model = character->GetModel();
    if (model && model != GetModel()) SetModel(model);
}

void AIHuman::ApplyCharacterOverrides() {
    if (ResourceHumanCharacter* character = GetCharacter())
        ApplyShaderOverrides(character->GetShaderOverrides());
}

bool AIHuman::Say(int32_t speechSet) {
    ResourceHumanCharacter* character = GetCharacter();
    return character && character->Say(speechSet, this);
}
