/*
 * Applies script settings to the player's soldier. For most actions DeclareVariables makes the
 * named variables, ReadVariables copies them into members, WriteVariables puts them back, and
 * Execute applies the members to whatever player GetPlayer finds. Overrides call their base class
 * first, so the inherited variables are handled before their own. The torch permission is the
 * exception: it binds its variable to its member and sets a flag shared by the whole player class,
 * so it needs no player.
 */
#include "ai/actions/AIActionsPlayer.h"

#include "ai/AIMarkerBox.h"
#include "ai/actions/AIActionProperties.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "core/BoundVariable.h"
#include "player/AIPlayer.h"

namespace {

const char* const kVelX = "Vel_X";
const char* const kVelY = "Vel_Y";
const char* const kVelZ = "Vel_Z";
const char* const kSpeedFactor = "SpeedFactor_Percent";
const char* const kLadder = "Ladder";
const char* const kPlayerSwitch = "Switch";
const char* const kPlayerEnable = "Enable";

}  // namespace

using actionprops::ReadInto;
using actionprops::WriteFrom;

// Yields null when neither the target nor the triggerer resolves to a player, so each caller tests
// the result before touching it.
AIPlayer* AIActionOnPlayer::GetPlayer(Abstract* triggerer) const {
    return ResolveTarget<AIPlayer>(GetTarget(), triggerer, eTargetFallback::Triggerer);
}

// ---- AIA_Player_AddVelocity -------------------------------------------------------------------

void AIA_Player_AddVelocity::DeclareVariables() {
    AIActionOnPlayer::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // The variables start from the member's present value. Reading and writing find them again by
    // the same key, so the three methods must agree on the keys.
    set->Add(new PQVariableTemplate<float>(kVelX, m_Vel.x));
    set->Add(new PQVariableTemplate<float>(kVelY, m_Vel.y));
    set->Add(new PQVariableTemplate<float>(kVelZ, m_Vel.z));
}

void AIA_Player_AddVelocity::ReadVariables() {
    AIActionOnPlayer::ReadVariables();
    const PQVariableSet* set = FindVariableSet();
    ReadInto(set, kVelX, m_Vel.x);
    ReadInto(set, kVelY, m_Vel.y);
    ReadInto(set, kVelZ, m_Vel.z);
}

void AIA_Player_AddVelocity::WriteVariables() {
    AIActionOnPlayer::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    WriteFrom(set, kVelX, m_Vel.x);
    WriteFrom(set, kVelY, m_Vel.y);
    WriteFrom(set, kVelZ, m_Vel.z);
}

void AIA_Player_AddVelocity::Execute(Abstract* triggerer) {
    // The push adds up: two runs with Vel_Z at 5 add 10 in all.
    if (AIPlayer* player = GetPlayer(triggerer)) player->AddVelocity(m_Vel.x, m_Vel.y, m_Vel.z);
}

// ---- AIA_Player_SetVelFactor ------------------------------------------------------------------

void AIA_Player_SetVelFactor::DeclareVariables() {
    AIActionOnPlayer::DeclareVariables();
    GetVariableSet()->Add(new PQVariableTemplate<int>(kSpeedFactor, m_Percent));
}

void AIA_Player_SetVelFactor::ReadVariables() {
    AIActionOnPlayer::ReadVariables();
    ReadInto(FindVariableSet(), kSpeedFactor, m_Percent);
}

void AIA_Player_SetVelFactor::WriteVariables() {
    AIActionOnPlayer::WriteVariables();
    WriteFrom(GetVariableSet(), kSpeedFactor, m_Percent);
}

void AIA_Player_SetVelFactor::Execute(Abstract* triggerer) {
    // The factor is replaced, not multiplied, so repeated runs do not compound: 50 gives 0.5
    // however many times it runs, and 150 gives 1.5.
    if (AIPlayer* player = GetPlayer(triggerer)) player->m_VelFactor = static_cast<float>(m_Percent) * 0.01f;
}

// ---- AIA_Player_SetLadder ---------------------------------------------------------------------

void AIA_Player_SetLadder::DeclareVariables() {
    AIActionOnPlayer::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kLadder));
}

void AIA_Player_SetLadder::ReadVariables() {
    AIActionOnPlayer::ReadVariables();
    const PQVariableSet* set = FindVariableSet();
    auto* ladder = set ? set->FindAs<PQVariableAbstractRef>(kLadder) : nullptr;
    if (!ladder) return;
    m_Ladder = ladder->GetTarget();
    // Comes after the base reading, which deals with the target; this adds the case of a ladder
    // named without one. With no ladder the storage class is left alone.
    if (m_Ladder) SetStorageClass(STORAGE_STATIC_REREAD);
}

void AIA_Player_SetLadder::WriteVariables() {
    AIActionOnPlayer::WriteVariables();
    // The stored pointer passes through the registry first, so a ladder deleted since the reading
    // is never handed on as a dangling pointer.
    if (auto* ladder = GetVariableSet()->FindAs<PQVariableAbstractRef>(kLadder))
        ladder->Set(ObjectRegistry::Instance().FindLive(m_Ladder), true);
}

void AIA_Player_SetLadder::Execute(Abstract* triggerer) {
    AIPlayer* player = GetPlayer(triggerer);
    if (!player) return;
    // Tests the stored pointer, not the live lookup below: only an action that names no ladder
    // takes the player off. Testing the looked-up box instead would also drop the player when a
    // named ladder is gone.
    if (!m_Ladder) {
        player->m_pLadder.Set(nullptr);
        return;
    }
    // A ladder that is gone, or anything but a ladder box, leaves the player as it is.
    auto* box = ObjectRegistry::Instance().FindLiveAs<AIMarkerBox>(m_Ladder);
    // Marker boxes come in several types, so the class test alone is not enough.
    if (!box || box->GetType() != AIMBT_LADDER) return;
    player->m_pLadder.Set(box);
}

// ---- Weapon and torch -------------------------------------------------------------------------

void AIA_Player_EnableWeapon::Execute(Abstract* triggerer) {
    if (AIPlayer* player = GetPlayer(triggerer)) player->SetWeaponEnabled(true);
}

void AIA_Player_DisableWeapon::Execute(Abstract* triggerer) {
    if (AIPlayer* player = GetPlayer(triggerer)) player->SetWeaponEnabled(false);
}

void AIA_Player_SwitchTorch::DeclareVariables() {
    AIActionOnPlayer::DeclareVariables();
    GetVariableSet()->Add(new PQVariableBool(kPlayerSwitch, m_Switch));
}

void AIA_Player_SwitchTorch::ReadVariables() {
    AIActionOnPlayer::ReadVariables();
    ReadInto(FindVariableSet(), kPlayerSwitch, m_Switch);
}

void AIA_Player_SwitchTorch::WriteVariables() {
    AIActionOnPlayer::WriteVariables();
    WriteFrom(GetVariableSet(), kPlayerSwitch, m_Switch);
}

void AIA_Player_SwitchTorch::Execute(Abstract* triggerer) {
    if (AIPlayer* player = GetPlayer(triggerer)) player->SwitchTorch(m_Switch);
}

void AIA_Player_EnableTorch::DeclareVariables() {
    AIAction::DeclareVariables();
    // Bound to the member's address, so this class needs no reading or writing of its own.
    AddBoundVariable(GetVariableSet(), kPlayerEnable, &m_Enable);
}

void AIA_Player_EnableTorch::Execute(Abstract*) {
    AIPlayer::ms_bTorchEnabled = m_Enable;
}
