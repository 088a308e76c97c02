/*
 * Moves the session-wide values of a saved state between the running game and a variable set.
 * DeclareVariables binds three members to variables and adds two object references. WriteVariables
 * fills them from the session and ReadVariables puts them back, and both then hand the same set to
 * the managers in the same order. Declaration has to come first, since references are looked up by
 * name and skipped when absent. The constructor, the destructor and the static accessors share one
 * file-local pointer to the current object.
 */
#include "game/QuickSaveData.h"

#include "ai/AIManager.h"
#include "audio/MusicManager.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "ai/RegisterManager.h"
#include "models/ModelDetailDynamic.h"
#include "objectives/ObjectiveManager.h"
#include "player/AIPlayer.h"
#include "render/scene/Viewport.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(QuickSaveData);

namespace {

// An object displaced here by a newer one is not deleted; it merely stops being reachable through
// this pointer.
QuickSaveData* s_Current = nullptr;

const char* const kQuickSaveDataGameTime = "GameTime";
const char* const kMasterViewportOwner = "MasterViewportOwner";
const char* const kTorchEnabled = "ms_bTorchEnabled";
const char* const kMusic = "CurrentlyPlayingMusic";
const char* const kMusicLooped = "CurrentlyPlayingMusicLooped";

// Turns a saved reference into a live object. Null means that the variable is absent or that its
// target is not alive, and callers treat both alike.
Abstract* ReferencedObject(PQVariableSet* set, const char* name) {
    auto* reference = set->FindAs<PQVariableAbstractRef>(name);
    if (!reference) return nullptr;
    // In the saved-state phases a name without its object answers a marker, never an object.
    return ObjectRegistry::Instance().FindLive(reference->GetTarget());
}

}  // namespace

QuickSaveData::QuickSaveData() {
    SetStorageClass(STORAGE_INSTANCE);
    s_Current = this;
}

QuickSaveData::~QuickSaveData() {
    // An older object may be deleted after a newer one took over; the check keeps the newer one
    // current.
    if (s_Current == this) s_Current = nullptr;
}

QuickSaveData* QuickSaveData::Create() {
    return new QuickSaveData;
}

QuickSaveData* QuickSaveData::Instance() {
    // Nothing is assigned here because the constructor run by Create sets s_Current itself.
    return s_Current ? s_Current : Create();
}

QuickSaveData* QuickSaveData::FindInstance() {
    return s_Current;
}

void QuickSaveData::DeleteInstance() {
    // The destructor clears s_Current, so a second call deletes null, which does nothing.
    delete s_Current;
}

void QuickSaveData::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* time = new PQVariableFloat(kQuickSaveDataGameTime);
    // The variable is given the member's address, so ReadVariables and WriteVariables can work
    // with plain members.
    time->Bind(&m_GameTime);
    set->Add(time);
    set->Add(new PQVariableAbstractRef(kMasterViewportOwner));
    auto* torch = new PQVariableBool(kTorchEnabled);
    torch->Bind(&m_TorchEnabled);
    set->Add(torch);
    set->Add(new PQVariableAbstractRef(kMusic));
    auto* looped = new PQVariableBool(kMusicLooped);
    looped->Bind(&m_MusicLooped);
    set->Add(looped);
    // The managers' groups are declared with their types, so the values a file brings are
    // read into them as numbers.
    ObjectiveManager::Instance().DeclareQuickSave(*set);
    RegisterManager::Instance()->DeclareVariables(set);
    HUDManager::Instance().DeclareVariables(set);
    ModelDetailDynamic::DeclareStaticQuickSave(*set);
    // Without a current AI manager its group is left undeclared.
    if (AIManager* ai = AIManager::GetCurrent()) ai->DeclareQuickSave(*set);
}

void QuickSaveData::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    GameSession* session = GameSession::GetCurrent();
    MusicManager& music = MusicManager::Instance();
    // The time is narrowed to float, and without a session it is zero.
    m_GameTime = session ? static_cast<float>(session->GetClock().GetGameTime()) : 0.0f;
    m_TorchEnabled = AIPlayer::ms_bTorchEnabled;
    m_MusicLooped = music.IsTrackLooping();
    // The three bound members must hold the session's values before this call. The two references
    // are not bound to members, so they are set by hand afterwards.
    set->Fetch();
    if (auto* owner = set->FindAs<PQVariableAbstractRef>(kMasterViewportOwner))
        owner->Set(session ? session->GetMasterViewportOwner() : nullptr);
    if (auto* track = set->FindAs<PQVariableAbstractRef>(kMusic)) track->Set(music.GetTrack());

    ObjectiveManager::Instance().WriteQuickSave(*set);
    RegisterManager::Instance()->WriteVariables(set);
    HUDManager::Instance().WriteVariables(set);
    ModelDetailDynamic::WriteStaticQuickSave(*set);
    if (AIManager* ai = AIManager::GetCurrent()) ai->WriteQuickSave(*set);
}

void QuickSaveData::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // The bound members are used from here on, so the set's values have to reach them first.
    set->Store();
    GameSession* session = GameSession::GetCurrent();
    // Only the clock and the viewport need a session; music, torch and the managers are restored
    // without one.
    if (session) {
        session->GetClock().Reset(static_cast<double>(m_GameTime));
        session->GetClock().SetPaused(false);
        Abstract* owner = ReferencedObject(set, kMasterViewportOwner);
        if (Viewport* master = session->GetMasterViewport()) {
            master->SetOwner(owner);
            // A null owner is still passed to the viewport, but then the player's view and the
            // view subject stay as they are.
            if (owner) {
                // The player's own view goes, and the HUD with it, while another's shows.
                session->SetPlayerView(false);
                master->SetActive(true);
                GameSession::GetHost().SetGameViewSubject(owner);
            }
        }
    }
    // Only a sound can be played again; a reference to anything else is ignored.
    if (auto* track = dynamic_cast<ResourceSound*>(ReferencedObject(set, kMusic))) {
        MusicManager& music = MusicManager::Instance();
        // This point is reached only with a live sound, so a state without one leaves the present
        // music playing.
        music.Stop();
        music.SetStoredTrack(track);
        // SetStoredTrack takes only the sound, so the loop flag is set separately, after it.
        music.GetStoredTrack().loop = m_MusicLooped;
        music.PlayTrack(MusicTrack(track, m_MusicLooped));
    }
    AIPlayer::ms_bTorchEnabled = m_TorchEnabled;

    ObjectiveManager::Instance().ReadQuickSave(*set);
    RegisterManager::Instance()->ReadVariables(set);
    HUDManager::Instance().ReadVariables(set);
    ModelDetailDynamic::ReadStaticQuickSave(*set);
    if (AIManager* ai = AIManager::GetCurrent()) ai->ReadQuickSave(*set);
}
