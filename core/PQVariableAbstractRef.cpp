/*
 * Links a property to another object by name and keeps the registry in step with every change of
 * that link. An assignment first calls Forget, while the old state, target and position are still
 * held, then stores the new values and registers again: in the target's back references when
 * bound, among the pending references when only a name is known. The registry later turns a
 * waiting reference into a bound one through Bind and reports renames and deaths through the
 * OnTarget methods. Text output reads the kept name, so it outlives the target.
 */
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"

namespace {

const char* const kNullName = "_NULL_";
const char* const kLockedMessage = "Variable locked - cannot assign by validation\n";

}  // namespace

PQVariableAbstractRef::PQVariableAbstractRef() = default;

PQVariableAbstractRef::PQVariableAbstractRef(const std::string& name) : PQVariable(name) {}

PQVariableAbstractRef::PQVariableAbstractRef(const PQVariableAbstractRef& other)
    : PQVariable(other),
      m_State(other.m_State),
      m_Target(other.m_Target),
      m_KeptName(other.m_KeptName) {
    // The base copy brings the other's lock state along, so it is reset here.
    SetLockState(0);
    Register(&other);
}

PQVariableAbstractRef::~PQVariableAbstractRef() {
    Forget();
}

void PQVariableAbstractRef::Register(const PQVariableAbstractRef* hintSource) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    if (m_Target) {
        m_BackPosition = m_Target->AddReference(this);
    } else if (m_State == STATE_WAITING || m_State == STATE_ORPHANED) {
        // In the same state the source waits under the same kept name, so its position serves as a
        // hint for where to file this one.
        m_PendingPosition = hintSource && hintSource->m_State == m_State
                                ? registry.AddPendingReference(this, hintSource->m_PendingPosition)
                                : registry.AddPendingReference(this);
    }
}

void PQVariableAbstractRef::Forget() {
    if (m_State != STATE_EMPTY) ObjectRegistry::Instance().ForgetReference(this);
}

void PQVariableAbstractRef::Assign(const PQVariableAbstractRef& other) {
    // Without this test a waiting reference would drop its own entry and then offer that entry's
    // stale position as the hint.
    if (&other == this) return;
    Forget();
    SetNameUnchecked(other.GetName());
    m_Target = other.m_Target;
    m_KeptName = other.m_KeptName;
    m_State = other.m_State;
    Register(&other);
}

bool PQVariableAbstractRef::Set(Abstract* object, bool force) {
    if (object == m_Target) return true;
    return SetLive(ObjectRegistry::Instance().FindLive(object), force);
}

bool PQVariableAbstractRef::SetFound(Abstract* live, bool force) {
    if (live == m_Target) return true;
    return SetLive(live, force);
}

bool PQVariableAbstractRef::SetLive(Abstract* live, bool force) {
    // Thrown before Forget, so a refused assignment leaves the old link and its registration as
    // they were.
    if (!force && GetLockState() == kVariableValueLocked) throw std::string(kLockedMessage);
    Forget();
    m_State = STATE_EMPTY;
    m_Target = live;
    if (m_Target) {
        m_BackPosition = m_Target->AddReference(this);
        m_State = STATE_BOUND;
        m_KeptName = m_Target->GetName();
        return true;
    }
    m_KeptName = kNullName;
    return false;
}

bool PQVariableAbstractRef::SetKeepDeletedName(Abstract* object, bool force) {
    bool result = Set(object, force);
    int phase = ObjectRegistry::Instance().GetPhase();
    if ((phase == PHASE_QUICKSAVE_WRITE || phase == PHASE_QUICKSAVE_READ) && object &&
        m_KeptName.empty()) {
        m_KeptName = "_DELETED_OBJECT_";
    }
    return result;
}

Abstract* PQVariableAbstractRef::GetTarget() const {
    int phase = ObjectRegistry::Instance().GetPhase();
    if (phase != PHASE_QUICKSAVE_WRITE && phase != PHASE_QUICKSAVE_READ) return m_Target;
    if (m_Target) return m_Target;
    return m_KeptName.empty() ? nullptr : PendingMarker();
}

bool PQVariableAbstractRef::FromString(const std::string& text, bool force) {
    if (!force && GetLockState() == kVariableValueLocked) throw std::string(kLockedMessage);
    Forget();
    m_Target = nullptr;
    m_State = STATE_EMPTY;
    if (text == kNullName) {
        m_KeptName = kNullName;
        return false;
    }
    // The waiting state and the kept name are set before the registry is asked, so the reference
    // is ready to be filed if no living object answers.
    m_State = STATE_WAITING;
    m_KeptName = text;
    ObjectRegistry& registry = ObjectRegistry::Instance();
    // An untracked object may hold a name, but nothing tells its references when it dies: such
    // a name is waited for like one that nobody holds.
    if (Abstract* target = registry.FindLive(registry.FindByName(text))) {
        m_Target = target;
        m_BackPosition = target->AddReference(this);
        m_State = STATE_BOUND;
        return true;
    }
    m_PendingPosition = registry.AddPendingReference(this);
    // Waiting counts as success: the text was taken, though nobody holds that name yet.
    return true;
}

PQVariable* PQVariableAbstractRef::Clone() const {
    auto* copy = new PQVariableAbstractRef(GetName());
    copy->Assign(*this);
    copy->SetLockState(GetLockState());
    return copy;
}

void PQVariableAbstractRef::NotifyOwner() {
    if (m_Owner) m_Owner->ReadVariables();
}

// Does not call Forget, so leaving the pending references is up to the registry. The back
// reference is entered before Resolve, so a derived hook finds the reference fully bound.
void PQVariableAbstractRef::Bind(Abstract* object) {
    m_Target = object;
    m_State = STATE_BOUND;
    m_BackPosition = object->AddReference(this);
    Resolve();
}

void PQVariableAbstractRef::OnTargetRenamed() {
    if (m_Target) m_KeptName = m_Target->GetName();
}

void PQVariableAbstractRef::OnTargetDeleted() {
    // The kept name stays untouched, since the reference waits under it again. The target is
    // nulled before Clear, which must not reach the dying object.
    m_State = STATE_ORPHANED;
    m_Target = nullptr;
    m_PendingPosition = ObjectRegistry::Instance().AddPendingReference(this);
    Clear();
}
