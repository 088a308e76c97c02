// AISquad's per-frame work: the walk along the waypoints, waiting for stragglers, following an
// entity, hot spots, the dropship exit.
#include <algorithm>
#include <cmath>

#include "ai/AIHotspot.h"
#include "ai/AIRules.h"
#include "ai/AITrigger.h"
#include "ai/AIWaypoint.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/WorldQueryManager.h"

namespace {

enum : int {
    kSquadMovementTuneManDownPersonal = 983,
    kSquadMovementTuneSpeed = 1011,
    kTuneWaitDistance = 1012,
    kTuneCheckInterval = 1013,
    kTuneFollowMaxDist = 1014,
};

// Where a squad that stands to look for hot spots searches, and how far.
constexpr float kAnyHotSpotRadius = 1000.0f;
// How far below a dropship the ground is looked for.
constexpr float kDropshipGroundRay = 20.0f;
constexpr double kDisembarkInterval = 1.5;
constexpr float kDropshipSideOffset = 2.63f;
constexpr float kDropshipForwardOffset = 1.4f;

using airules::Now;
using airules::Tuning;

double Step() {
    return GameTime::GetSessionStep();
}

}  // namespace

// MoveAlongPath calls this for each waypoint it passes as well as for the final step, so the
// bounds and context already match the new point when that waypoint's triggers fire.
void AISquad::SetPosition(const Vec3& position) {
    m_Position = position;
    UpdateBounds();
    UpdateContext();
    SetNetDirty();
}

void AISquad::SetRotation(float /*pitch*/, float heading, float /*roll*/) {
    m_Angle = heading;
}

// Only the newest history entry is compared, so a looping path may list a waypoint twice: with A,
// B in the history, going back to A gives A, B, A. Setting none leaves the history as it is.
void AISquad::SetWaypoint(Abstract* waypoint) {
    AIWaypoint* next = ObjectRegistry::Instance().FindLiveAs<AIWaypoint>(waypoint);
    m_NextWaypoint.Set(next);
    if (next && (m_History.empty() || m_History.back().waypoint.Get() != next)) AppendHistory(next);
}

void AISquad::SetPrevWaypoint(Abstract* waypoint) {
    m_PrevWaypoint.Set(ObjectRegistry::Instance().FindLiveAs<AIWaypoint>(waypoint));
}

void AISquad::ResetPathHistory() {
    RenumberMembers();
    m_History.clear();
    if (AIWaypoint* next = GetWaypoint()) AppendHistory(next);
}

// Dead waypoints are skipped here but keep their place in m_History, so an index into this result
// is not necessarily a member's path segment number.
std::vector<AIWaypoint*> AISquad::GetHistory() const {
    std::vector<AIWaypoint*> live;
    for (const HistoryEntry& entry : m_History)
        if (AIWaypoint* w = entry.waypoint.Get()) live.push_back(w);
    return live;
}

void AISquad::ChangeMode(eAISquadMode mode) {
    // The spots are released while m_Mode still names the old mode; after the assignment nothing
    // would tell that they were held.
    if (m_Mode == AISQUADMODE_GOTOHOTSPOTS_DONTUSE) ReleaseHotSpots();
    m_Mode = mode;
    // Entering the mode this way fills the list but gives no member a spot; AssignHotSpots does
    // that. A list that is already filled is kept and not searched for again.
    if (mode == AISQUADMODE_GOTOHOTSPOTS_DONTUSE && m_HotSpotList.empty()) {
        std::vector<HotSpotEntry*> found;
        WorldQueryManager::Instance().FindHotSpotsInSphere(found, AIHST_ANY, m_Position, kAnyHotSpotRadius);
        for (HotSpotEntry* entry : found)
            if (auto* spot = dynamic_cast<AIHotspot*>(entry)) m_HotSpotList.emplace_back(spot);
    }
}

void AISquad::Stop() {
    if (m_Mode == AISQUADMODE_STILL) return;
    if (m_Mode == AISQUADMODE_GOTOHOTSPOTS_DONTUSE) ReleaseHotSpots();
    m_Mode = AISQUADMODE_STILL;
}

void AISquad::AttachOnPath(AIEntity* entity, eAISquadMode mode) {
    if (entity) {
        m_FollowEntity.Set(ObjectRegistry::Instance().FindLiveAs<AIEntity>(entity));
        SetMode(mode);
        return;
    }
    // A detach applies to the mode it names: if the squad has since been given another mode, the
    // request is ignored and neither the followed entity nor the movement changes.
    if (mode != m_Mode) return;
    m_FollowEntity.Set(nullptr);
    Stop();
}

// ---- Hot spots -------------------------------------------------------------------------------------

void AISquad::ReleaseHotSpots() {
    for (auto& entry : m_MemberHotSpots) {
        // The spot's occupant is cleared before the link to it is dropped. Otherwise the spot
        // would still count as taken, and AssignHotSpots would pass over it for everyone.
        if (AIHotspot* spot = entry.Get()) spot->SetOccupant(nullptr);
        entry.Set(nullptr);
    }
    m_HotSpotList.clear();
}

bool AISquad::AssignHotSpots(eAIHotspotType type, float radius) {
    // Releasing first makes the squad's own spots free again for the new choice. It also means
    // that a failed search leaves the squad with no spots at all.
    ReleaseHotSpots();
    std::vector<HotSpotEntry*> found;
    WorldQueryManager::Instance().FindHotSpotsInSphere(found, type, m_Position, radius);
    for (HotSpotEntry* entry : found)
        if (auto* spot = dynamic_cast<AIHotspot*>(entry)) m_HotSpotList.emplace_back(spot);
    if (m_HotSpotList.empty()) return false;
    // Members choose in list order, each taking the nearest spot still free, so the total distance
    // is not minimised. If member 0 is 3 from A and 4 from B, it takes A, and member 1 gets B even
    // when it stands 1 from A. The index runs over the raw list so that it stays the member
    // number; dead members are skipped. The result is true once spots were found, even if none was
    // free.
    for (int i = 0; i < std::min(int(AIGroup::GetMembers().size()), int(kMaxMembers)); ++i) {
        AIHuman* member = GetMember(i);
        if (!member) continue;
        AIHotspot* nearest = nullptr;
        float best = 3.4028235e38f;
        for (const auto& kept : m_HotSpotList) {
            AIHotspot* spot = kept.Get();
            if (!spot || spot->GetOccupant()) continue;
            const float d = Vec3LengthSq(spot->GetPosition() - member->GetPosition());
            if (d < best) {
                best = d;
                nearest = spot;
            }
        }
        if (!nearest) continue;
        m_MemberHotSpots[size_t(i)].Set(nearest);
        nearest->SetOccupant(member);
    }
    return true;
}

void AISquad::GoToHotSpots(eAIHotspotType type, float radius) {
    if (AssignHotSpots(type, radius) && m_Mode != AISQUADMODE_GOTOHOTSPOTS_DONTUSE)
        m_Mode = AISQUADMODE_GOTOHOTSPOTS_DONTUSE;
}

void AISquad::OnMemberArrived(AIHuman* member) {
    if (m_Mode != AISQUADMODE_GOTOHOTSPOTS_DONTUSE || !member) return;
    if (AIHotspot* spot = GetMemberHotSpot(member->GetSquadMemberId())) spot->OnOccupantArrived();
}

int32_t AISquad::AdvanceMemberPathSegment(AIHuman* member) {
    if (!member) return 0;
    int32_t s = member->GetSquadPathSegment();
    const int32_t h = int32_t(m_History.size());
    if (h == 0) return s;
    s = std::max(s, 0);
    // The segment goes up once the member has passed point p towards q. With p at z 0, q at z 10
    // and the member at z 4, the vectors are -10 and -4, their product is 40, and s advances; at z
    // -2 the product is -20 and s stays. It stops at the newest entry, which has no following
    // point to give a direction.
    while (s < h - 1) {
        Vec3 p, q;
        if (!HistoryPoint(size_t(s), p) || !HistoryPoint(size_t(s) + 1, q)) break;
        const Vec3 pq = p - q;
        if (!(Vec3Dot(pq, p - member->GetPosition()) > 0.0f)) break;
        ++s;
    }
    member->SetSquadPathSegment(s);
    return s;
}

// ---- The walk --------------------------------------------------------------------------------------

void AISquad::MoveAlongPath(float distance) {
    AIWaypoint* next = GetWaypoint();
    if (!next) return;
    // A positive distance means the squad is walking again, so spots taken during a halt are given
    // up before anyone moves on.
    if (distance > 0.0f && m_bMembersAtTempHotspots) {
        ReleaseHotSpots();
        m_bMembersAtTempHotspots = false;
    }
    // A distance of zero is how a waiting squad arrives here, since CheckMembersCaughtUp returns
    // speed 0. The halt is used to take cover spots, and the flag keeps the search from being
    // repeated each frame once it has succeeded.
    if (distance <= 0.0f && m_SearchHotspotType != AIHST_NONE && !m_bMembersAtTempHotspots &&
        AssignHotSpots(m_SearchHotspotType, m_fSearchHotspotRadius))
        m_bMembersAtTempHotspots = true;

    Vec3 d = next->GetPosition() - m_Position;
    // One call passes each waypoint of the chain at most once, and never more than a bound: a
    // chain that loops over waypoints on one point would never use the distance up. The rest of
    // the distance is dropped.
    int passed = 0;
    if (distance > 0.0f) {
        // Each pass uses up one whole leg. With distance 5, a waypoint 3 ahead and the next one 10
        // beyond it, the first is passed, 2 remain, and the code after the loop walks those 2
        // towards the second. Exactly reaching a waypoint does not pass it; the next call with a
        // positive distance does.
        while (distance * distance > Vec3LengthSq(d)) {
            AIWaypoint* reached = GetWaypoint();
            if (!reached) break;
            if (++passed > kMaxWaypointsPerMove || (passed > 1 && reached == next)) {
                distance = 0.0f;
                break;
            }
            m_PrevWaypoint.Set(reached);
            AIWaypoint* following = reached->GetNextWaypoint();
            m_NextWaypoint.Set(following);
            if (following && (m_History.empty() || m_History.back().waypoint.Get() != following))
                AppendHistory(following);
            // At the end of the chain the squad stands on the last waypoint. The vector d is left
            // as the final leg, so the code below still turns the squad along it, while the zero
            // distance keeps it from moving further.
            if (!following) {
                Stop();
                SetPosition(reached->GetPosition());
                distance = 0.0f;
            } else {
                SetPosition(m_Position + d);
                distance -= Vec3Length(d);
                d = following->GetPosition() - m_Position;
            }
            // Triggers fire after the position and next waypoint are updated, so they see the
            // squad as already past this point. The first living member is looked up anew for each
            // trigger, as a trigger may change the membership; with no member left, the remaining
            // ones do not fire.
            for (AITrigger* trigger : reached->GetTriggers()) {
                AIHuman* first = GetMembers().empty() ? nullptr : GetMembers().front();
                if (!first) break;
                trigger->TryFire(first);
            }
            if (!(distance > 0.0f)) break;
        }
    }
    // A zero direction (the reference point on its waypoint) keeps the angle.
    if (Vec3LengthSq(d) <= 0.0f) return;
    const Vec3 dir = Vec3Normalize(d);
    SetPosition(m_Position + dir * distance);
    // Angle 0 faces +z and a direction of +x gives a quarter turn, matching the sin/cos forward
    // vector in the member checks. The angle is updated even for a distance of zero, so a waiting
    // squad faces its next waypoint.
    m_Angle = std::atan2(dir.x, dir.z);
}

float AISquad::CheckMembersCaughtUp(double now) {
    // Between checks the last speed is returned unchanged, including 0, so a squad that has begun
    // to wait keeps waiting until the next check is due. A count of 0 to wait for turns waiting
    // off.
    if (m_nMembers == 0 || m_MembersToWaitFor == 0 ||
        !(now - m_dLastCheckMemberDistanceTime > double(Tuning(kTuneCheckInterval))))
        return m_fSpeed;
    const float r = Tuning(kTuneWaitDistance);
    m_fSpeed = Tuning(kSquadMovementTuneSpeed);
    m_dLastCheckMemberDistanceTime = now;
    const int need = std::min(m_MembersToWaitFor, m_nMembers);
    int count = 0;
    const float s = std::sin(m_Angle), c = std::cos(m_Angle);
    for (AIHuman* member : GetMembers()) {
        // Starting from the member's own position matters because GetFormationSlot may leave its
        // outputs untouched; the member then has zero distance to its slot and counts as caught
        // up.
        Vec3 slot = member->GetPosition();
        float heading = 0.0f;
        GetFormationSlot(member, slot, heading, false, true);
        const Vec3 d = slot - member->GetPosition();
        const int n = member->GetSquadMemberId();
        const bool numbered = n >= 0 && n < kMaxMembers;
        // A negative product with the forward vector means the slot lies behind the member, so it
        // is ahead and counts however far away it is. Needing 3, one member ahead and two within
        // the wait distance let the squad walk; two in total set the speed to 0.
        if (d.x * s + d.z * c < 0.0f) {
            if (++count >= need) return m_fSpeed;
        } else if (Vec3LengthSq(d) < r * r) {
            ++count;
            if (numbered) m_bMemberNearSlot[size_t(n)] = true;
        } else if (numbered) {
            m_bMemberNearSlot[size_t(n)] = false;
        }
    }
    if (count < need) m_fSpeed = 0.0f;
    return m_fSpeed;
}

void AISquad::ProcessFollowOnPath(double now, double dt) {
    AIEntity* follow = GetFollowEntity();
    AIWaypoint* next = GetWaypoint();
    if (!follow || !next) {
        Stop();
        return;
    }
    const Vec3 f = follow->GetPosition() - m_Position;
    AIWaypoint* prev = GetPrevWaypoint();
    Vec3 dir = next->GetPosition() - (prev ? prev->GetPosition() : m_Position);
    if (Vec3LengthSq(dir) > 0.0f) dir = Vec3Normalize(dir);
    // This is how far the followed entity is ahead, measured along the current leg. At speed 3 and
    // a step of 0.1 the squad would move 0.3, but with the entity 0.2 ahead it moves 0.2. When the
    // entity is level or behind, the step stays 0.
    const float p = Vec3Dot(dir, f);
    float step = 0.0f;
    if (p > 0.0f) step = std::min(float(CheckMembersCaughtUp(now) * dt), p);
    MoveAlongPath(step);
    CatchUpCheck(now);
}

void AISquad::CatchUpCheck(double now) {
    const float maxDist = Tuning(kTuneFollowMaxDist);
    if (maxDist < 0.0f || !(now - m_dLastCheckMemberDistanceTime > double(Tuning(kTuneCheckInterval)))) return;
    m_dLastCheckMemberDistanceTime = now;
    float sum = 0.0f;
    const float s = std::sin(m_Angle), c = std::cos(m_Angle);
    const std::vector<AIHuman*> members = GetMembers();
    for (AIHuman* member : members) {
        Vec3 slot = member->GetPosition();
        float heading = 0.0f;
        GetFormationSlot(member, slot, heading, false, false);
        const Vec3 d = slot - member->GetPosition();
        // Distances are summed squared, with members ahead of their slots counting negative, so
        // the tuned limit is compared in squared units. One member 4 behind and one 2 ahead give
        // 16 - 4 = 12, an average of 6.
        sum += d.x * s + d.z * c < 0.0f ? -Vec3LengthSq(d) : Vec3LengthSq(d);
    }
    m_bNeedToCatchup = m_nMembers > 0 && maxDist < sum / float(m_nMembers);
}

void AISquad::Process() {
    if (m_Dummy) {
        SetActive(false);
        return;
    }
    const double now = Now();
    const double dt = Step();
    // A negative time means no call is pending. When the time runs out it is reset even if
    // PickCaller finds nobody, so the call is dropped and not tried again.
    if (m_dCeaseFireTime > 0.0) {
        m_dCeaseFireTime -= dt;
        if (m_dCeaseFireTime <= 0.0) {
            if (AIHuman* caller = PickCaller(-1)) caller->Say(SPEECHSET_GRUNT_CEASEFIRE);
            m_dCeaseFireTime = -1.0;
        }
    }
    switch (m_Mode) {
    case AISQUADMODE_STILL:
        m_bMembersAtTempHotspots = false;
        break;
    case AISQUADMODE_MOVING:
        if (!GetWaypoint())
            Stop();
        else
            MoveAlongPath(float(CheckMembersCaughtUp(now) * dt));
        break;
    case AISQUADMODE_FOLLOWONPATH:
        ProcessFollowOnPath(now, dt);
        break;
    case AISQUADMODE_DISEMBARK:
        if (!DisembarkStep(now)) return;
        break;
    default:
        break;
    }
    UpdateContext();
}

// ---- Dropships -------------------------------------------------------------------------------------

void AISquad::StowMembers(bool stow) {
    if (!stow) return;
    for (AIHuman* member : GetMembers()) member->Stow();
    SetActive(false);
}

void AISquad::StartDisembark(WorldObject* dropship, eAISquadFormation formation) {
    SetActive(true);
    // Without a living dropship the squad still disembarks, from the position and angle it already
    // has.
    if (!ObjectRegistry::Instance().FindLiveAs<WorldObject>(dropship)) dropship = nullptr;
    if (dropship) {
        Matrix44 m;
        dropship->GetTransform(m);
        const Vec3 at{m.m[3][0], m.m[3][1], m.m[3][2]};
        SetPosition(at);
        // Row 2 of the matrix is the forward axis and row 3 the position; the heading uses the
        // same x, z order as MoveAlongPath.
        SetRotation(0.0f, std::atan2(m.m[2][0], m.m[2][2]), 0.0f);
        int i = 0;
        for (AIHuman* member : GetMembers()) {
            // Sides alternate along the living members: the first, third and fifth get the
            // negative side offset, the others the positive one.
            const bool odd = (i++ % 2) != 0;
            member->SetAttachMatrixObject(dropship);
            member->SetDropshipSide(odd ? 1 : 0);
            member->SetAttachOffset({odd ? kDropshipSideOffset : -kDropshipSideOffset, 0.0f, kDropshipForwardOffset});
        }
        Collider collider;
        collider.m_Query.m_TypeMask = 1;
        collider.m_Query.Set(at, at - Vec3{0, kDropshipGroundRay, 0}, 0.0f, 1, 1, 1);
        // If the ray finds no ground, the reference point stays at the dropship's own position.
        if (WorldQueryManager::Instance().Collide(collider, dropship)) SetPosition(collider.m_Query.m_Contact);
    }
    SetFormation(formation);
    // The mode must be saved before it is overwritten. A second call during a disembark saves the
    // disembark mode itself, which DisembarkStep replaces with still so that the exit cannot
    // restart endlessly.
    m_ePrevMode = m_Mode;
    if (m_Mode != AISQUADMODE_DISEMBARK) {
        if (m_Mode == AISQUADMODE_GOTOHOTSPOTS_DONTUSE) ReleaseHotSpots();
        m_Mode = AISQUADMODE_DISEMBARK;
    }
    // The value -1 makes the first step ignore any exit time left from an earlier disembark, so
    // member 0 leaves at once.
    m_nNextToDisembark = -1;
}

bool AISquad::DisembarkStep(double now) {
    // With two members and a start at time 10, they leave at 10 and 11.5, and the old mode returns
    // at 13. A number whose member is dead still uses up its interval.
    if (now < m_dTime1 && m_nNextToDisembark >= 0) return false;
    m_dTime0 = m_dTime1;
    m_nNextToDisembark = std::max(m_nNextToDisembark, -1) + 1;
    if (m_nNextToDisembark >= m_nMembers) {
        SetMode(m_ePrevMode == AISQUADMODE_DISEMBARK ? AISQUADMODE_STILL : m_ePrevMode);
        return true;
    }
    m_dTime1 = now + kDisembarkInterval;
    if (AIHuman* member = GetMember(m_nNextToDisembark)) member->LeaveDropship();
    return true;
}
