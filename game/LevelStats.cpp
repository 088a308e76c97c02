/*
 * Moves a level's object count and loading picture name between plain fields and a variable set,
 * and ties the object to the running session. The variables are copies: a changed field reaches
 * the set only through WriteVariables, and a changed variable reaches its field only through
 * ReadVariables.
 */
#include "game/LevelStats.h"

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "game/GameSession.h"

PQ_REGISTER_BUILDER(LevelStats);

namespace {

const char* const kLoadingImage = "LoadingImage";
const char* const kNumObjects = "NumObjects";

}  // namespace

LevelStats::LevelStats() : Abstract(false) {}

LevelStats::~LevelStats() {
    // A session still pointing here would hand a dead object to the loading screen.
    if (GameSession* session = GameSession::GetCurrent())
        if (session->GetLevelStats() == this) session->ForgetLevelStats();
}

void LevelStats::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableString(kLoadingImage));
    set->Add(new PQVariableInt(kNumObjects));
    // Seeds the new variables from the fields; an untouched object therefore declares NumObjects
    // as 25000.
    WriteVariables();
}

void LevelStats::ReadVariables() {
    if (PQVariableSet* set = FindVariableSet()) {
        if (auto* image = set->FindAs<PQVariableString>(kLoadingImage))
            m_LoadingImage = image->Get();
        if (auto* count = set->FindAs<PQVariableInt>(kNumObjects)) m_ObjectCount = count->Get();
    }
    // Runs even without a variable set, in which case the fields keep their values.
    if (GameSession* session = GameSession::GetCurrent()) session->SetLevelStats(this);
}

void LevelStats::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    if (auto* image = set->FindAs<PQVariableString>(kLoadingImage))
        image->FromString(m_LoadingImage, false);
    if (auto* count = set->FindAs<PQVariableInt>(kNumObjects)) count->SetValue(m_ObjectCount);
}
