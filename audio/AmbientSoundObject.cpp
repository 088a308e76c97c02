/*
 * Plays a placed sound from the per-frame pass. StartSound works out the play flags and, with a
 * delay, the check interval; later frames reuse both to play the same playable again, so a delay
 * or atmospheric setting changed meanwhile is not heard until the next StartSound. ProcessFrame
 * and Process share the time of the last check and must compare it in the same way.
 */
#include "audio/AmbientSoundObject.h"

#include <cmath>

#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(AmbientSoundObject);

namespace {

const char* const kPlaySound = "Play Sound";
const char* const kStartImmediately = "Start Immediately";
const char* const kPosition = "Position";
const char* const kLoopDelayLength = "Loop Delay Length";
const char* const kAtmosphericName = "Atmospheric";

}  // namespace

AmbientSoundObject::AmbientSoundObject() = default;

AmbientSoundObject::~AmbientSoundObject() {
    ResourceSound::GiveBack(m_Playable.Take());
    m_Active = false;
}

void AmbientSoundObject::SetLoopDelayLength(double seconds) {
    // Infinity becomes 0 as well: as a check interval it could never be exceeded, so the sound
    // would play once and not come back.
    m_LoopDelayLength = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
}

// ---- Properties -----------------------------------------------------------------------------

void AmbientSoundObject::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kPlaySound));
    set->Add(new PQVariableBool(kStartImmediately));
    set->Add(new PQVariableSetVector3(kPosition));
    set->Add(new PQVariableDouble(kLoopDelayLength));
    set->Add(new PQVariableBool(kAtmosphericName));
}

void AmbientSoundObject::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Without a variable set the members keep the values they had.
    if (!set) return;
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kPlaySound)) m_Sound.SetByName(v->ToString());
    if (auto* v = set->FindAs<PQVariableBool>(kStartImmediately)) m_StartImmediately = v->Get();
    if (auto* v = set->FindAs<PQVariableSetVector3>(kPosition)) SetPosition(v->GetValue());
    if (auto* v = set->FindAs<PQVariableDouble>(kLoopDelayLength)) SetLoopDelayLength(v->Get());
    if (auto* v = set->FindAs<PQVariableBool>(kAtmosphericName)) m_Atmospheric = v->Get();
}

void AmbientSoundObject::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kPlaySound)) {
        ResourceSound* sound = m_Sound.Get();
        // When the sound does not resolve, the name kept by the reference is written instead, so
        // saving does not lose it. With neither name the variable is left as it was.
        const std::string name = sound ? sound->GetName() : m_Sound.GetKeptName();
        if (!name.empty()) v->FromString(name, true);
    }
    if (auto* v = set->FindAs<PQVariableBool>(kStartImmediately)) v->SetValue(m_StartImmediately);
    if (auto* v = set->FindAs<PQVariableSetVector3>(kPosition)) v->SetValue(GetPosition());
    if (auto* v = set->FindAs<PQVariableDouble>(kLoopDelayLength)) v->SetValue(m_LoopDelayLength);
    if (auto* v = set->FindAs<PQVariableBool>(kAtmosphericName)) v->SetValue(m_Atmospheric);
}

void AmbientSoundObject::UpdateBounds() {
    const Vec3& lo = m_LocalBox.GetMin();
    const Vec3& hi = m_LocalBox.GetMax();
    AABoundingBox box;
    box.Reset();
    // Bits 0, 1 and 2 of the corner number choose the high or low x, y and z: corner 5 (binary
    // 101) is high x, low y, high z. All eight are transformed because a rotation can make any of
    // them the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 point{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                         corner & 4 ? hi.z : lo.z};
        box.AddPoint(Vec3TransformCoord(point, m_OwnMatrix));
    }
    GetWorldBox() = box;
}

// ---- Playing --------------------------------------------------------------------------------

void AmbientSoundObject::StartSound() {
    ResourceSound* sound = m_Sound.Get();
    if (!sound) return;
    // A playable still held is played again rather than replaced, so repeated starts do not pile
    // up playables.
    if (!m_Playable.Get()) m_Playable.Set(sound->CreatePlayable());
    if (m_LoopDelayLength != 0.0) {
        m_PlayFlags = play_flags::kPlayBeside;
        m_CheckInterval = m_LoopDelayLength;
    } else {
        m_PlayFlags = play_flags::kPlayBeside | play_flags::kLoop;
    }
    if (m_Atmospheric) m_PlayFlags |= play_flags::kAtmospheric;
    AudioPlayableManager::Instance().Play(m_Playable.Get(), m_PlayFlags, this, kPlayPriority);
    m_Active = true;
    // Checks count from this start: with a delay of 3 the first one comes more than 3 seconds from
    // now.
    m_LastCheck = Now();
}

void AmbientSoundObject::StopSound() {
    if (m_Sound.Get()) ResourceSound::GiveBack(m_Playable.Take());
    // With this off, checks still come due in Process but start nothing.
    m_Active = false;
}

void AmbientSoundObject::ProcessFrame() {
    // The first frame must get through whatever the clock says: at game time 0.2, with the last
    // check at 0 and an interval of 0.5, the time test alone would hold back the immediate start.
    if (!m_FirstFrame && Now() - m_LastCheck <= m_CheckInterval) {
        // Process would do nothing; what follows it in the pass is kept.
        PostProcess();
        return;
    }
    Processable::ProcessFrame();
}

void AmbientSoundObject::Process() {
    if (m_FirstFrame) {
        if (m_StartImmediately) StartSound();
        m_FirstFrame = false;
        return;
    }
    const double now = Now();
    // An interval of 0.5 after a check at 10.0 is not yet due at 10.5 but is at 10.6; the next is
    // then counted from 10.6, not from 10.5.
    if (now - m_LastCheck <= m_CheckInterval) return;
    m_LastCheck = now;
    AudioPlayable* playable = m_Playable.Get();
    // A sound still playing is left until the next check. With a delay of 3 and a sound of 5
    // seconds, the check just after 3 finds it playing and the one just after 6 plays it again.
    if (playable && m_Active && playable->GetStatus() == 0)
        AudioPlayableManager::Instance().Play(playable, m_PlayFlags, this, kPlayPriority);
}
