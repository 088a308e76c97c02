/*
 * Sets up an entity that starts as a dummy and carries a character name, adding that name to the
 * base class's declare, read and write steps.
 */
#include "ai/AIEntityNonPhysicalPresence.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(AIEntityNonPhysicalPresence, 1);

AIEntityNonPhysicalPresence::AIEntityNonPhysicalPresence() {
    m_CharacterNames.SetKey(InternedName(kDefaultCharacterName));
    SetDummyEntity(true);
}

void AIEntityNonPhysicalPresence::DeclareVariables() {
    AIEntity::DeclareVariables();
    DeclareCharacterName(GetVariableSet(), m_CharacterNames);
}

void AIEntityNonPhysicalPresence::ReadVariables() {
    // Must precede the base read, which would otherwise take the dummy flag from the data.
    WriteDummyVariable(true);
    AIEntity::ReadVariables();
    ReadCharacterName(FindVariableSet(), m_CharacterNames);
    SetActive(false);
    SetStorageClass(STORAGE_STATIC_KEPT);
}

void AIEntityNonPhysicalPresence::WriteVariables() {
    AIEntity::WriteVariables();
    WriteCharacterName(GetVariableSet(), m_CharacterNames);
}
