/*
 * Runs two objective actions tied to a place: one steps through timed phases while its subject
 * holds an area, the other counts down until the first player reaches a sphere. Settings and saved
 * progress travel through a variable set, and the declare, read and write methods must agree on
 * the property names at the top. Trigger starts the clock once; Process then advances it by
 * FrameStep and returns false when the action has ended. In the first action, phase changes during
 * play go through SetPhase, which keeps the sound, the HUD and the two time counters in step.
 */
#include "objectives/ObjectiveActionStay.h"

#include <string>

#include "ai/AIEntity.h"
#include "ai/AIMarkerBox.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "objectives/ObjectiveHooks.h"
#include "world/CollisionQuery.h"
#include "world/WorldObject.h"

PQ_REGISTER_BUILDER(ObjectiveActionStayInVicinity);
PQ_REGISTER_BUILDER(ObjectiveActionTimedStay);

namespace {

const char* const kInitialiseTime = "InitialiseTime";
const char* const kTimeRequired = "TimeRequired";
const char* const kEndPhaseTime = "EndPhaseTime";
const char* const kResetTime = "ResetTime";
const char* const kResetOnAreaLeave = "ResetOnAreaLeave";
const char* const kStayPosition = "Position";
const char* const kStayActiveArea = "ActiveArea";
const char* const kPauseArea = "PauseArea";
const char* const kActiveMarkerBox = "ActiveMarkerBox";
const char* const kPauseMarkerBox = "PauseMarkerBox";
const char* const kStayEntity = "Entity";
const char* const kShowBar = "ShowBar";
const char* const kCurrentState = "CurrentState";
const char* const kCurrentPhaseTime = "CurrentPhaseTime";
const char* const kContinueTime = "ContinueTime";
const char* const kTime = "Time";
const char* const kStayFailState = "FailState";
const char* const kSafeArea = "SafeArea";
const char* const kStayTimeLeft = "m_TimeLeft";
const char* const kSoundSuffix = "_Sound";

// The phase's sound property: the phase's own name with "_Sound".
std::string SoundName(int phase) {
    // The name is built from the enum table's text, so changing that text also changes the
    // property that the declare, read and write loops look for.
    return EnumTableOf<eHUD_PROGRESS_STATE>().GetText(phase) + kSoundSuffix;
}

// Guards the index into m_Sounds: the current state is a plain int that can come from saved data,
// and ReadVariables does not check its range.
bool IsRealPhase(int phase) { return phase >= 0 && phase < ObjectiveActionStayInVicinity::kPhaseCount; }

}  // namespace

// The subject's whole box counts, not its centre. With radius 5, a box whose centre is 5.4 away
// but whose nearest face is 4.9 away is inside.
bool IsInSphere(const Vec3& centre, float radius, const WorldObject* subject) {
    if (!subject) return false;
    CollisionQuery sphere;
    sphere.Init();
    sphere.Set(centre, centre, radius, 1.0f, 1.0f, 1.0f);
    return sphere.TestAABB(subject->GetWorldBox(), false);
}

// ---- ObjectiveActionStayInVicinity ----------------------------------------------------------

ObjectiveActionStayInVicinity::~ObjectiveActionStayInVicinity() {
    // Done in the destructor body because m_Sounds still exists here; its members are destroyed
    // only afterwards.
    for (PhaseSound& phase : m_Sounds) ReleasePlayable(phase);
}

// Properties added with AddBound are tied to their member by pointer and need no line in
// ReadVariables or WriteVariables. The position, the references and the saved values are copied by
// hand, so a new one of that sort needs a line in all three methods.
void ObjectiveActionStayInVicinity::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    AddBound<PQVariableDouble>(kInitialiseTime, &m_InitialiseTime);
    AddBound<PQVariableDouble>(kTimeRequired, &m_TimeRequired);
    AddBound<PQVariableDouble>(kEndPhaseTime, &m_EndPhaseTime);
    AddBound<PQVariableDouble>(kResetTime, &m_ResetTime);
    AddBound<PQVariableBool>(kResetOnAreaLeave, &m_ResetOnAreaLeave);
    set->Add(new PQVariableSetVector3(kStayPosition));
    AddBound<PQVariableFloat>(kStayActiveArea, &m_ActiveArea);
    AddBound<PQVariableFloat>(kPauseArea, &m_PauseArea);
    set->Add(new PQVariableAbstractRef(kActiveMarkerBox));
    set->Add(new PQVariableAbstractRef(kPauseMarkerBox));
    for (int phase = 0; phase < kPhaseCount; ++phase) set->Add(new PQVariableAbstractRef(SoundName(phase)));
    set->Add(new PQVariableAbstractRef(kStayEntity));
    AddBound<PQVariableBool>(kShowBar, &m_ShowBar);
    AddSavedMember<PQVariableEnum<eHUD_PROGRESS_STATE>>(kCurrentState,
                                                        static_cast<eHUD_PROGRESS_STATE>(m_CurrentState));
    AddSavedMember<PQVariableDouble>(kCurrentPhaseTime, m_CurrentPhaseTime);
    AddSavedMember<PQVariableDouble>(kContinueTime, m_ContinueTime);
    // Fills the properties that were added without a value, such as the position and the
    // references, from the members.
    WriteVariables();
}

void ObjectiveActionStayInVicinity::ReadVariables() {
    ObjectiveAction::ReadVariables();
    // Without a variable set the members and the playables stay as they are.
    if (!FindVariableSet()) return;
    if (auto* position = FindVariable<PQVariableSetVector3>(kStayPosition)) m_Position = position->GetValue();
    m_ActiveMarkerBox = Referenced<AIMarkerBox>(kActiveMarkerBox);
    m_PauseMarkerBox = Referenced<AIMarkerBox>(kPauseMarkerBox);
    SetEntity(Referenced<AIEntity>(kStayEntity));
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        PhaseSound& sound = m_Sounds[phase];
        // The old playable has to go back before its slot is filled again, or it would be neither
        // stopped nor returned.
        ReleasePlayable(sound);
        sound.sound.Set(Referenced<ResourceSound>(SoundName(phase).c_str()));
        // A phase without a sound gets no playable, and GetPlayable then gives null for it.
        if (ResourceSound* resource = sound.sound.Get()) sound.playable.Set(resource->CreatePlayable());
    }
    // A restored phase is taken as it was: no sound, nothing sent to the HUD, which keeps its
    // own bar in the saved state.
    ReadSaved<PQVariableEnum<eHUD_PROGRESS_STATE>>(kCurrentState, m_CurrentState);
    // Both counters are set directly. Going through SetPhase would zero the phase time and, in
    // Main, replace it with the kept progress.
    ReadSaved<PQVariableDouble>(kCurrentPhaseTime, m_CurrentPhaseTime);
    ReadSaved<PQVariableDouble>(kContinueTime, m_ContinueTime);
}

void ObjectiveActionStayInVicinity::WriteVariables() {
    ObjectiveAction::WriteVariables();
    if (auto* position = FindVariable<PQVariableSetVector3>(kStayPosition)) position->SetValue(m_Position);
    // The boxes are raw pointers that nothing here clears when a box goes, so the registry is
    // asked before a pointer is handed on.
    auto liveBox = [](AIMarkerBox* box) { return ObjectRegistry::Instance().FindLiveAs<AIMarkerBox>(box); };
    PointAt(kActiveMarkerBox, liveBox(m_ActiveMarkerBox));
    PointAt(kPauseMarkerBox, liveBox(m_PauseMarkerBox));
    for (int phase = 0; phase < kPhaseCount; ++phase) PointAt(SoundName(phase).c_str(), m_Sounds[phase].sound.Get());
    PointAt(kStayEntity, GetEntity());
    WriteSaved<PQVariableEnum<eHUD_PROGRESS_STATE>>(kCurrentState, static_cast<eHUD_PROGRESS_STATE>(m_CurrentState));
    WriteSaved<PQVariableDouble>(kCurrentPhaseTime, m_CurrentPhaseTime);
    WriteSaved<PQVariableDouble>(kContinueTime, m_ContinueTime);
}

void ObjectiveActionStayInVicinity::ReleasePlayable(PhaseSound& phase) {
    // Take empties the slot, so a second release of the same phase finds nothing and returns. The
    // playable is stopped first and given back after that, since it must not be touched once it is
    // returned.
    AudioPlayable* playable = phase.playable.Take();
    if (!playable) return;
    AudioPlayableManager::Instance().Stop(playable);
    ResourceSound::GiveBack(playable);
}

// Null stands both for a phase without a sound and for a number outside the real phases, so
// callers need only one test.
AudioPlayable* ObjectiveActionStayInVicinity::GetPlayable(int phase) const {
    return IsRealPhase(phase) ? m_Sounds[phase].playable.Get() : nullptr;
}

// Can be null when there is neither an entity nor a player; callers have to allow for that.
WorldObject* ObjectiveActionStayInVicinity::GetSubject() const {
    if (AIEntity* entity = GetEntity()) return entity;
    return objectivehooks::FirstPlayerEntity();
}

// A live marker box replaces the sphere entirely and the radius is then ignored. If the box goes
// during play, the test falls back to the sphere around m_Position.
bool ObjectiveActionStayInVicinity::IsInArea(const AIMarkerBox* box, float radius) const {
    const WorldObject* subject = GetSubject();
    if (!subject) return false;
    if (const AIMarkerBox* live = ObjectRegistry::Instance().FindLiveAs<AIMarkerBox>(box))
        return live->GetWorldBox().Overlaps(subject->GetWorldBox());
    return IsInSphere(m_Position, radius, subject);
}

bool ObjectiveActionStayInVicinity::IsInActiveArea() const { return IsInArea(m_ActiveMarkerBox, m_ActiveArea); }

bool ObjectiveActionStayInVicinity::IsInPauseArea() const { return IsInArea(m_PauseMarkerBox, m_PauseArea); }

// The order matters: the old sound is looked up through m_CurrentState, so it is stopped before
// that changes, and the phase time is zeroed first because Main overwrites it at the end. Entering
// the phase that is already current restarts its sound and its clock.
void ObjectiveActionStayInVicinity::SetPhase(int phase) {
    m_CurrentPhaseTime = 0.0;
    if (AudioPlayable* leaving = GetPlayable(m_CurrentState)) AudioPlayableManager::Instance().Stop(leaving);
    m_CurrentState = phase;
    if (AudioPlayable* entering = GetPlayable(phase)) {
        if (AudioPlayable3DExtended* placed = entering->GetInterface3D()) placed->SetPosition(m_Position);
        // Indexing with phase is in range here, because GetPlayable gives a playable only for a
        // real phase.
        const uint32_t flags = play_flags::kPlayBeside | (m_Sounds[phase].repeat ? play_flags::kLoop : 0u);
        AudioPlayableManager::Instance().Play(entering, flags, nullptr, 0);
    }
    if (m_ShowBar) HUDManager::Instance().SetProgressState(phase);
    // Main resumes where it stopped: after 4 s inside the area and a pause, the phase time starts
    // again at 4, not 0.
    if (phase == HUD_PROGRESS_MAIN) m_CurrentPhaseTime = m_ContinueTime;
    // With the kept progress gone, the next Main starts from 0.
    if (phase == HUD_PROGRESS_RESET) m_ContinueTime = 0.0;
}

void ObjectiveActionStayInVicinity::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    // The repeat flag is not among the saved properties, so it is set even when the action was
    // already triggered, and before SetPhase can start the Main sound.
    m_Sounds[HUD_PROGRESS_MAIN].repeat = true;
    if (IsTriggered()) return;
    // Cleared before SetPhase, which would otherwise load the old progress if the current phase is
    // Main.
    m_ContinueTime = 0.0;
    SetPhase(m_CurrentState);
    SetTriggered(true);
}

// Makes at most one phase change per call, and a new phase is first examined on the next call.
// With the default times and the subject inside throughout, 2 s of Reset, 2 s of Init, 10 s of
// Main and 2 s of Finished complete the action after about 16 s.
bool ObjectiveActionStayInVicinity::Process() {
    m_CurrentPhaseTime += FrameStep();
    switch (m_CurrentState) {
        case HUD_PROGRESS_INITIALISE: {
            // Only the exact value selects the wait for the sound. Another negative time, such as
            // -2, fails the test below and ends the phase on its first step.
            if (m_InitialiseTime == kInitWhileSoundPlays) {
                // Without an Init sound there is nothing to wait for.
                if (AudioPlayable* init = GetPlayable(HUD_PROGRESS_INITIALISE); init && init->IsPlaying())
                    return true;
            } else if (m_CurrentPhaseTime < m_InitialiseTime) {
                return true;
            }
            SetPhase(HUD_PROGRESS_MAIN);
            return true;
        }
        case HUD_PROGRESS_MAIN:
            if (IsInActiveArea()) {
                // Progress is kept only on steps inside the area, so the step that notices the
                // subject has left adds nothing to it.
                m_ContinueTime = m_CurrentPhaseTime;
                // Tested before the division, so a required time of 0 finishes without dividing by
                // it. With 10 s required, 7.5 s puts the bar at 0.75.
                if (m_CurrentPhaseTime >= m_TimeRequired)
                    SetPhase(HUD_PROGRESS_FINISHED);
                else if (m_ShowBar)
                    HUDManager::Instance().SetProgressValue(static_cast<float>(m_CurrentPhaseTime / m_TimeRequired));
            } else {
                // With the default radii of 5 and 10, a subject between the two spheres pauses.
                // Beyond the outer one it resets if m_ResetOnAreaLeave is set and pauses
                // otherwise.
                SetPhase(m_ResetOnAreaLeave && !IsInPauseArea() ? HUD_PROGRESS_RESET : HUD_PROGRESS_PAUSED);
            }
            return true;
        case HUD_PROGRESS_PAUSED:
            // A pause has no time limit; the phase time runs on here but is not looked at.
            if (IsInActiveArea())
                SetPhase(HUD_PROGRESS_MAIN);
            else if (m_ResetOnAreaLeave && !IsInPauseArea())
                SetPhase(HUD_PROGRESS_RESET);
            return true;
        case HUD_PROGRESS_RESET:
            // Both conditions are needed: once the reset time is over, the phase still waits for
            // the subject to be inside.
            if (m_CurrentPhaseTime >= m_ResetTime && IsInActiveArea()) SetPhase(HUD_PROGRESS_INITIALISE);
            return true;
        case HUD_PROGRESS_FINISHED:
            if (m_CurrentPhaseTime < m_EndPhaseTime) return true;
            // The bar is cleared without SetPhase, so m_CurrentState stays at Finished.
            if (m_ShowBar) {
                HUDManager::Instance().SetProgressState(HUD_PROGRESS_OFF);
                HUDManager::Instance().SetProgressValue(-1.0f);
            }
            SetComplete(true);
            return false;
        default:
            return true;
    }
}

// ---- ObjectiveActionTimedStay ---------------------------------------------------------------

void ObjectiveActionTimedStay::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    AddBound<PQVariableDouble>(kTime, &m_Time);
    set->Add(new PQVariableEnum<eObjectiveState>(kStayFailState, m_FailState));
    set->Add(new PQVariableSetVector3(kStayPosition));
    AddBound<PQVariableFloat>(kSafeArea, &m_SafeArea);
    AddSavedMember<PQVariableDouble>(kStayTimeLeft, m_TimeLeft);
}

void ObjectiveActionTimedStay::ReadVariables() {
    ObjectiveAction::ReadVariables();
    if (!FindVariableSet()) return;
    // The fail state is copied by hand because it is not bound to its member, unlike the time and
    // the safe radius.
    ReadValue<PQVariableEnum<eObjectiveState>>(kStayFailState, m_FailState);
    if (auto* position = FindVariable<PQVariableSetVector3>(kStayPosition)) m_Position = position->GetValue();
    ReadSaved<PQVariableDouble>(kStayTimeLeft, m_TimeLeft);
}

void ObjectiveActionTimedStay::WriteVariables() {
    ObjectiveAction::WriteVariables();
    WriteValue<PQVariableEnum<eObjectiveState>>(kStayFailState, m_FailState);
    if (auto* position = FindVariable<PQVariableSetVector3>(kStayPosition)) position->SetValue(m_Position);
    WriteSaved<PQVariableDouble>(kStayTimeLeft, m_TimeLeft);
}

bool ObjectiveActionTimedStay::IsPlayerInSafeArea() const {
    return IsInSphere(m_Position, m_SafeArea, objectivehooks::FirstPlayerEntity());
}

void ObjectiveActionTimedStay::Trigger() {
    ObjectiveAction::Trigger();
    // A repeated trigger must not refill the time that is left.
    if (IsTriggered()) return;
    m_TimeLeft = m_Time;
    SetTriggered(true);
}

bool ObjectiveActionTimedStay::Process() {
    HUDManager::Instance().SetObjectiveTimer(m_TimeLeft);
    // Tested before the time is reduced, so arriving wins over running out: with 0.01 s left and a
    // step of 0.03 s, a player already inside still ends the action without failing the objective.
    if (IsPlayerInSafeArea()) return false;
    m_TimeLeft -= FrameStep();
    if (m_TimeLeft <= 0.0) SendCurrentObjectiveTo(FailPhase(m_FailState));
    return true;
}
