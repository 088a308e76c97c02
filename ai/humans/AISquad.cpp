/*
 * Keeps up to six soldiers together as a group, works out where each should stand, and stores the
 * result in named variables. A slot starts as a row of the formation table, is scaled and turned
 * by the squad's angle, and bends back along the waypoint history when it lies behind the squad. A
 * member's number ties everything together: it picks the table row and indexes the cached alerts,
 * near-slot flags and hot spots, so membership changes end in a renumbering. Alert changes and
 * deaths reported by members lead to squad speech and, after the last death, to the squad's death
 * actions. Variables are declared first, then read or written by the same names, with the
 * quick-save set used in its own phases.
 */
#include "ai/humans/AISquad.h"

#include <algorithm>
#include <cmath>

#include "ai/AIDiagnostic.h"
#include "ai/AIHotspot.h"
#include "ai/AIRules.h"
#include "ai/AIWaypoint.h"
#include "ai/humans/AIHuman.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(AISquad, 1);

namespace {

// Declaring, reading and writing look variables up by these strings. A lookup that finds nothing
// is skipped, so a changed string leaves the field at its present value when older data is read.
const char* const kPosition = "Position";
const char* const kAxes[3] = {"x", "y", "z"};
const char* const kAngle = "Angle";
const char* const kMode = "Squad_Mode";
const char* const kFormation = "Squad_Formation";
const char* const kSpacing = "Squad_Formation_Spacing";
const char* const kNextWaypoint = "Next_Waypoint";
const char* const kPrevWaypoint = "Prev_Waypoint";
const char* const kFollowEntity = "FollowEntity";
const char* const kGroupDeathAction = "GroupDeathAction";
const char* const kSquadActive = "Active";
const char* const kMembersToWaitFor = "MembersToWaitFor";
const char* const kSearchType = "SearchHotspotType";
const char* const kSearchRadius = "SearchHotspotRadius";
const char* const kTransients = "Transients";
const char* const kDummy = "Dummy";
const char* const kSquadQuickSave = "QUICKSAVE_AISquad";
const char* const kQsPrevMode = "m_ePrevMode";
const char* const kQsSpeed = "m_fSpeed";
const char* const kQsHotSpotList = "m_HotSpotList";
const char* const kQsMemberHotSpots = "m_MemberHotSpots";
const char* const kQsTime0 = "m_dTime0";
const char* const kQsTime1 = "m_dTime1";
const char* const kQsNextToDisembark = "m_nNextToDisembark";
const char* const kQsHistory = "m_pWayPointHistory";
const char* const kQsLastCheck = "m_dLastCheckMemberDistanceTime";
const char* const kQsNeedToCatchup = "m_bNeedToCatchup";
const char* const kQsAtTempHotspots = "m_bMembersAtTempHotspots";

// Indices into the same tuning table as humanthink's list: 965 and 983 are the entries named
// kSpeechManDown and kSpeechManDownPersonal there.
enum : int {
    kTuneOpenFire = 962,
    kTuneCeaseFire = 963,
    kTuneCeaseFireDelay = 964,
    kTuneManDown = 965,
    kSquadTuneManDownPersonal = 983,
    kTuneSpeed = 1011,
};

// A quarter turn in radians. At squad angle 0 a heading of +kQuarter looks along +x, so the
// dropship rows at x = 1 face +x and those at x = -1 face -x.
constexpr float kQuarter = 1.5707964f;

// x, y, z, heading offset, unused, kneel-chance scale.
const AISquad::FormationRow kFormationTable[AISquad::kFormations][AISquad::kMaxMembers] = {
    // arrowhead
    {{0, 0, 0, 0, 0, 1}, {-2, 0, -2, 0, 0, 1}, {2, 0, -2, 0, 0, 1}, {4, 0, -4, 0, 0, 1}, {-4, 0, -4, 0, 0, 1},
     {0, 0, -4, 0, 0, 1}},
    // diamond
    {{-1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {-1, 0, -2, 0, 0, 1}, {1, 0, -2, 0, 0, 1}, {-3, 0, -1, 0, 0, 1},
     {3, 0, -1, 0, 0, 1}},
    // single file
    {{0, 0, 0, 0, 0, 1}, {0, 0, -2, 0, 0, 1}, {0, 0, -4, 0, 0, 1}, {0, 0, -6, 0, 0, 1}, {0, 0, -8, 0, 0, 1},
     {0, 0, -10, 0, 0, 1}},
    // line
    {{-1, 0, 0, 0, 0, 1}, {-3, 0, 0, 0, 0, 1}, {-5, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {3, 0, 0, 0, 0, 1},
     {5, 0, 0, 0, 0, 1}},
    // on board a grunt dropship: facing out to either side
    {{-1, 0, 1.5f, -kQuarter, 0, 1}, {1, 0, 1.5f, kQuarter, 0, 1}, {-1, 0, 1.5f, -kQuarter, 0, 1},
     {1, 0, 1.5f, kQuarter, 0, 1}, {-1, 0, 1.5f, -kQuarter, 0, 1}, {1, 0, 1.5f, kQuarter, 0, 1}},
    // off a grunt dropship: two files beside it
    {{-6, 0, 4, 0, 0, 1}, {6, 0, 4, 0, 0, 1}, {-6, 0, 3, 0, 0, 1}, {6, 0, 3, 0, 0, 1}, {-6, 0, 2, 0, 0, 1},
     {6, 0, 2, 0, 0, 1}},
};

using airules::Chance;
using airules::Fraction;
using airules::kPercent;
using airules::Now;
using airules::Pick;
using airules::Tuning;

// The phase decides whether alert changes count, whether loaded members are put in place and
// whether the quick-save set is read or written.
int SquadPhase() {
    return ObjectRegistry::Instance().GetPhase();
}

// A null object is written out as "_NULL_", so that a target left from an earlier write does not
// stay in the variable.
void SetReference(PQVariableAbstractRef* reference, Abstract* object) {
    if (!reference) return;
    if (object)
        reference->Set(object, true);
    else
        reference->FromString("_NULL_", true);
}

// A null object still takes up an element. Lists whose index is a member number depend on this,
// since a skipped entry would shift the later ones onto the wrong members.
void AppendReference(PQVariableListAbstractRef* list, Abstract* object) {
    if (list) list->AppendFromString(std::string(), object ? object->GetName() : std::string("_NULL_"), true);
}

// Guards the fixed arrays indexed by member number; a soldier without a squad number, -1, fails
// here.
bool ValidMemberNumber(int n) {
    return n >= 0 && n < AISquad::kMaxMembers;
}

// The library's own calls use this and the other inline forms below: an exported function
// called from inside its library still goes through the library's table of entry points, and
// cannot be inlined there.
inline const AISquad::FormationRow& RowOf(eAISquadFormation formation, int member) {
    // Bad input gives a usable row, not a failure: an unknown formation counts as diamond and a
    // bad member number as slot 0, so formation -1 with member 9 gives {-1, 0, 0}.
    const int f = formation >= 0 && formation < AISquad::kFormations ? formation : AISQUADFORMATION_DIAMOND;
    const int m = ValidMemberNumber(member) ? member : 0;
    return kFormationTable[f][m];
}

}  // namespace

const AISquad::FormationRow& AISquad::GetFormationRow(eAISquadFormation formation, int member) {
    return RowOf(formation, member);
}

// The box is a placeholder, 4 by 2 by 4 around the origin, until UpdateBounds builds it from the
// squad's position and slots. A quick save may replace the tuned speed later.
AISquad::AISquad() {
    m_fSpeed = Tuning(kTuneSpeed);
    GetWorldBox().Reset();
    GetWorldBox().AddPoint({-2, 0, -2});
    GetWorldBox().AddPoint({2, 2, 2});
}

AISquad::~AISquad() {
    m_History.clear();
    m_HotSpotList.clear();
    m_GroupDeathActions.Clear();
}

// ---- Membership ----------------------------------------------------------------------------------

AIHuman* AISquad::GetMember(int index) const {
    // The index is the place in the group's own list. Null comes back for an index outside it and
    // also for an entry that is no longer a live soldier, so callers must test even indices below
    // the count.
    const std::vector<AIEntity*>& list = AIGroup::GetMembers();
    if (index < 0 || size_t(index) >= list.size()) return nullptr;
    return ObjectRegistry::Instance().FindLiveAs<AIHuman>(list[size_t(index)]);
}

// Entries that are no longer live soldiers are left out, so an index into this result need not be
// a member number. It is a separate vector, which stays intact if the group's list changes while a
// caller walks it.
std::vector<AIHuman*> AISquad::GetMembers() const {
    std::vector<AIHuman*> live;
    for (AIEntity* member : AIGroup::GetMembers())
        if (auto* human = ObjectRegistry::Instance().FindLiveAs<AIHuman>(member)) live.push_back(human);
    return live;
}

// Takes live soldiers that are not dead, and returns false for anything else, for one already in
// this squad and when the squad is full. On success the group list, the cached alert, the count
// and the soldier's own number are updated together.
bool AISquad::AddMember(AIEntity* entity) {
    auto* human = ObjectRegistry::Instance().FindLiveAs<AIHuman>(entity);
    if (!human || !human->IsA(AITYPEID_HUMAN) || human->GetMode() == AIMODE_DEAD) return false;
    // A soldier belongs to one group at a time. Another squad is left through its own
    // RemoveMember, so that it renumbers the members it keeps.
    if (AIGroup* group = human->GetGroup()) {
        if (group == this) return false;
        if (auto* other = dynamic_cast<AISquad*>(group))
            other->RemoveMember(human);
        else
            group->RemoveIfMember(human);  // another kind of group lets it go first
    }
    if (m_nMembers >= kMaxMembers) return false;
    AIGroup::AddMember(human);
    // The count before the increment is the new member's number: the first gets 0, the sixth 5.
    // The alert goes in under that same index.
    m_MemberAlert[size_t(m_nMembers)] = human->GetAlertState();
    const int32_t number = m_nMembers++;
    human->SetGroupAndMemberId(this, number);
    return true;
}

// A soldier from elsewhere, or null, is ignored. The cast picks the AIEntity overload, which does
// the bookkeeping once the soldier is detached; without it the call would resolve to this same
// function.
void AISquad::RemoveMember(AIHuman* human) {
    if (!human || !IsMember(human)) return;
    if (DetachMember(human)) RemoveMember(static_cast<AIEntity*>(human));
}

// Expects the entity to be off the group's list already, because both the new count and the test
// for an empty squad are taken from that list.
void AISquad::RemoveMember(AIEntity* entity) {
    m_nMembers = std::max(0, m_nMembers - 1);
    RenumberMembers();
    if (!AIGroup::GetMembers().empty() || m_bGroupDeathRun || !entity) return;
    // The last member went through a death: the squad's death actions run once, with it as
    // their triggerer. An entity deleted while alive (or inside its own destruction, no longer
    // a soldier) sets nothing off.
    AIHuman* dead = ObjectRegistry::Instance().FindLiveAs<AIHuman>(entity);
    if (!dead || dead->GetMode() < AIMODE_DYING) return;
    // Set before the actions run, so an action that leads back here cannot start them a second
    // time.
    m_bGroupDeathRun = true;
    m_GroupDeathActions.RunAll(dead);
}

// Closes the gap a leaver makes. When number 1 of four leaves, 2 and 3 become 1 and 2 and take
// over those slots. The alert cache is refilled straight from the soldiers, without going through
// OnMemberAlertChanged, so renumbering sets off no speech.
void AISquad::RenumberMembers() {
    const std::vector<AIEntity*>& list = AIGroup::GetMembers();
    m_nMembers = int32_t(std::min<size_t>(list.size(), kMaxMembers));
    for (size_t i = 0; i < list.size(); ++i) {
        AIHuman* human = ObjectRegistry::Instance().FindLiveAs<AIHuman>(list[i]);
        if (!human) continue;
        // The entity's own member id follows, so that a save read back keeps the numbers.
        human->SetGroupAndMemberId(this, int32_t(i));
        // The alert array has room for kMaxMembers, so list entries beyond that get a number but
        // no cached alert.
        if (i < kMaxMembers) m_MemberAlert[i] = human->GetAlertState();
    }
}

// ---- Slots ---------------------------------------------------------------------------------------

inline Vec3 AISquad::Rotated(const Vec3& offset) const {
    // Turns an offset about the vertical axis; y passes through. At a quarter turn the offset (0,
    // 0, -2), two behind, becomes (-2, 0, 0), which is behind a squad facing +x.
    const float c = std::cos(m_Angle), s = std::sin(m_Angle);
    return {offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c};
}

// The offset is both input and output: it comes back turned into world directions, so passing the
// same variable again would turn it twice.
inline void AISquad::Place(Vec3& offset, Vec3& position) const {
    offset = Rotated(offset);
    position = m_Position + offset;
}

void AISquad::LocalToWorld(Vec3& offset, Vec3& position) const {
    Place(offset, position);
}

// Tries the sources in order: the path point if asked for, the member's hot spot, the history
// entry of its path segment, then the plain slot. Position and heading stay untouched for a null
// member or one the squad doesn't know, so callers must set them beforehand.
void AISquad::GetFormationSlot(AIHuman* member, Vec3& position, float& heading, bool followPath,
                               bool ignoreHistory) const {
    if (!member) return;
    if (followPath) {
        GetPathPoint(member, position, heading);
        return;
    }
    // A soldier on the list without a number yet is placed by its position there. Such a soldier
    // skips the history step below and gets the plain slot.
    int n = member->GetSquadMemberId();
    bool listed = true;
    if (n < 0) {
        listed = false;
        const std::vector<AIEntity*>& list = AIGroup::GetMembers();
        const auto it = std::find(list.begin(), list.end(), static_cast<AIEntity*>(member));
        if (it == list.end()) return;
        n = int(it - list.begin());
    }
    if (!ValidMemberNumber(n)) return;
    // The modes first: outside the hot-spot modes the member's hot spot is not read at all.
    if (m_Mode == AISQUADMODE_GOTOHOTSPOTS_DONTUSE || (m_bMembersAtTempHotspots && m_bMemberNearSlot[size_t(n)])) {
        // A hot spot that has gone away gives null here, and the member falls back to its place in
        // the formation.
        if (AIHotspot* spot = m_MemberHotSpots[size_t(n)].Get()) {
            position = spot->GetPosition();
            heading = spot->GetAngle();
            return;
        }
    }
    // A segment from a save outside the history is no place on it.
    const int32_t segment = member->GetSquadPathSegment();
    // The size is made signed before 3 is taken off, so a short history gives a negative limit
    // that no segment passes, where an unsigned one would wrap to a huge value. With five entries,
    // segments 0 to 2 pass and read entries 1 to 3.
    if (listed && !ignoreHistory && segment >= 0 && segment <= int32_t(m_History.size()) - 3) {
        const FormationRow& row = RowOf(m_Formation, n);
        Vec3 point;
        // If the entry gives no point, the plain slot below is used. The offset and heading follow
        // the squad's present angle, not the direction of that stretch of path.
        if (HistoryPoint(size_t(segment) + 1, point)) {
            position = point + Rotated({row.x, row.y, row.z});
            heading = m_Angle + row.heading;
            return;
        }
    }
    SlotPosition(n, position, heading);
}

// Inlined into every caller, GetFormationSlot too (the compiler would call it there): it is most
// of the slot every member asks for each frame.
[[gnu::always_inline]] inline void AISquad::SlotPosition(int n, Vec3& position, float& heading) const {
    // Works out a slot from the number alone, without looking at the member, its hot spot or its
    // path segment. A bad number gives slot 0 through RowOf, so both outputs are set for any
    // input.
    const FormationRow& row = RowOf(m_Formation, n);
    Vec3 off{row.x, row.y, row.z};
    // Spacing stretches the marching formations but not the dropship ones, whose offsets have to
    // match the ship. With a spacing of 1.5, arrowhead slot 1 moves from (-2, 0, -2) to (-3, 0,
    // -3), while a dropship slot at (-6, 0, 4) stays there.
    if (m_Formation != AISQUADFORMATION_GRUNTDROPSHIP_ON && m_Formation != AISQUADFORMATION_GRUNTDROPSHIP_OFF)
        off = off * m_fSpacing;
    heading = m_Angle + row.heading;
    // A slot level with the reference point or ahead of it never bends: no history read.
    if (off.z >= 0.0f) {
        Place(off, position);
        return;
    }
    const size_t h = m_History.size();
    // The stretch from the previous entry to the newest, a to b walking back.
    Vec3 a, b;
    // The size test must come first, as h - 2 would wrap round on a history of fewer than two
    // entries.
    if (h < 2 || !HistoryPoint(h - 1, a) || !HistoryPoint(h - 2, b)) {
        Place(off, position);
        return;
    }
    // Points forward, from the older entry b to the newer a, so walking back means subtracting it.
    Vec3 seg = a - b;
    // The length of the stretch in hand: each root is taken once, for the test, the walk and the
    // direction alike.
    float length = Vec3Length(seg);
    if (Vec3Dot(m_Position - b, seg) * length > -off.z) {
        Place(off, position);
        return;
    }
    // The distance still to go back from a. With 6 to cover and stretches of 4 and then 5, the
    // first is used up and leaves 2; a moves to the older point, and the second stretch is longer
    // than 2, so the walk stops with the slot on it.
    float remaining = -off.z;
    // The counter is signed because the history may hold just two entries: k then starts at -1 and
    // the loop is skipped, where an unsigned counter would run on from a huge value.
    for (ptrdiff_t k = ptrdiff_t(h) - 3; k >= 0; --k) {
        if (k != ptrdiff_t(h) - 3) {  // the first stretch is the one measured above
            seg = a - b;
            length = Vec3Length(seg);
        }
        if (length > remaining) break;
        remaining -= length;
        a = b;
        if (!HistoryPoint(size_t(k), b)) break;
    }
    // Tested before the direction is used, since a zero direction would drop both the distance
    // back and the sideways offset and put the members on one point.
    if (Vec3LengthSq(seg) <= 0.0f) {
        // Waypoints on one point give no direction: the plain slot.
        Place(off, position);
        return;
    }
    const Vec3 dir = length > 0.0f ? seg * (1.0f / length) : Vec3{};
    // The right of the direction, as the formation's x runs on a straight path.
    const Vec3 right{dir.z, 0.0f, -dir.x};
    // The slot lies back along the path and then out to its side. For a path along +x the right is
    // (0, 0, -1), the same way Rotated sends +x at a quarter turn. The heading remains the squad's
    // angle plus the row's own, even on a bent path.
    position = a - dir * remaining + right * off.x;
}

void AISquad::GetSlotPosition(int n, Vec3& position, float& heading) const {
    SlotPosition(n, position, heading);
}

// Gives a member a place on the stretch of history it is walking, from its segment entry s to the
// next. Null leaves the outputs alone; a segment outside the history, or an entry without a point,
// falls back to the formation slot.
void AISquad::GetPathPoint(AIHuman* member, Vec3& position, float& heading) const {
    if (!member) return;
    const int32_t s = member->GetSquadPathSegment();
    const size_t h = m_History.size();
    Vec3 a, b;
    if (s < 0 || size_t(s) >= h || !HistoryPoint(size_t(s), a)) {
        SlotPosition(member->GetSquadMemberId(), position, heading);
        return;
    }
    heading = m_Angle;
    position = a;
    // On the newest entry there is no next one to walk towards, so that entry's own point is the
    // answer. Two entries on one point end the same way below, because they give no direction.
    if (size_t(s) + 1 >= h || !HistoryPoint(size_t(s) + 1, b)) return;
    const Vec3 seg = b - a;
    if (Vec3LengthSq(seg) <= 0.0f) return;
    const float d = Vec3Dot(member->GetPosition() - a, seg);
    position = a + Vec3Normalize(seg) * d;
}

// Moves the members straight to their formation places, with no walking. History is ignored, so
// they gather round the squad's present position and not around path entries they had reached
// earlier.
void AISquad::PlaceMembersAtSlots() {
    for (AIHuman* member : GetMembers()) {
        // Starts from the present position because GetFormationSlot may leave its outputs
        // untouched; the member then stays where it is.
        Vec3 p = member->GetPosition();
        float h = 0.0f;
        GetFormationSlot(member, p, h, false, true);
        member->SetHeading(h);
        member->SetPosition(p);
        // Dummies are moved with the rest but get no collision and do not enter play. For the
        // others both steps come after the move.
        if (member->IsDummy()) continue;
        member->BuildCollidables();
        member->StartInPlay();
    }
}

// The box covers the squad's position and its slots, not where the soldiers really stand, so a
// straggler or a member at a hot spot can be outside it.
void AISquad::UpdateBounds() {
    AABoundingBox& box = GetWorldBox();
    box.Reset();
    box.AddPoint(m_Position);
    for (int i = 0; i < std::min(m_nMembers, int32_t(kMaxMembers)); ++i) {
        Vec3 p;
        float h = 0.0f;
        SlotPosition(i, p, h);
        box.AddPoint(p);
    }
}

// The scale is 1 in all rows of the table, so at present no formation changes the kneel chance.
float AISquad::GetKneelChanceScale(int memberNumber) const {
    return RowOf(m_Formation, memberNumber).kneelScale;
}

// The position is an index in the group's list, and one outside it, such as -1, leaves nobody out.
// The comparison is numeric, so it relies on alert values rising with alarm.
eAIAlert AISquad::GetHighestAlertOfOthers(int position) const {
    eAIAlert highest = AIALERT_IDLE;
    const std::vector<AIEntity*>& list = AIGroup::GetMembers();
    for (size_t i = 0; i < list.size(); ++i) {
        if (int(i) == position) continue;
        AIHuman* human = GetMember(int(i));
        // Members told to ignore things must not raise the others. If nobody is left to count, the
        // result is AIALERT_IDLE.
        if (!human || human->GetAlertState() == AIALERT_IGNORE) continue;
        highest = std::max(highest, human->GetAlertState());
    }
    return highest;
}

// Measures from the given point to the members' targets, not to the members. Squared distances are
// enough for comparing. On a tie the earlier member's target is kept, and null means nobody has
// one.
AIEntity* AISquad::GetNearestMemberTarget(const Vec3& point) const {
    AIEntity* nearest = nullptr;
    float best = 3.4028235e38f;
    for (AIHuman* member : GetMembers()) {
        AIEntity* target = member->GetTarget();
        if (!target) continue;
        const float d = Vec3LengthSq(target->GetPosition() - point);
        if (d < best) {
            best = d;
            nearest = target;
        }
    }
    return nearest;
}

bool AISquad::IsMemberNearSlot(int memberNumber) const {
    return ValidMemberNumber(memberNumber) && m_bMemberNearSlot[size_t(memberNumber)];
}

// Gives the alert last stored for this number, without asking the soldier; a bad number reads as
// idle.
eAIAlert AISquad::GetCachedAlert(int memberNumber) const {
    return ValidMemberNumber(memberNumber) ? eAIAlert(m_MemberAlert[size_t(memberNumber)]) : AIALERT_IDLE;
}

AIHotspot* AISquad::GetMemberHotSpot(int memberNumber) const {
    return ValidMemberNumber(memberNumber) ? m_MemberHotSpots[size_t(memberNumber)].Get() : nullptr;
}

// ---- Speech --------------------------------------------------------------------------------------

AIHuman* AISquad::PickCaller(int exceptNumber) const {
    // Finds who may shout that a man is down: anyone alive with a character, other than the fallen
    // one, whose own last shout is longer ago than the interval. With an interval of 10, a member
    // who called at 95 is passed over at 100 and may call again after 105.
    const double now = Now();
    const double interval = Tuning(kSquadTuneManDownPersonal);
    std::vector<AIHuman*> candidates;
    for (AIHuman* member : GetMembers())
        if (member->GetSquadMemberId() != exceptNumber && member->GetCharacter() && member->IsAlive() &&
            now - member->GetLastManDownTime() > interval)
            candidates.push_back(member);
    // The empty case is settled first, so Pick is never asked to choose among none.
    return candidates.empty() ? nullptr : candidates[Pick(candidates.size())];
}

// Needs the fallen member still in the count: in a squad of two the count is then 2 and the
// survivor may call, whereas a count of 1 ends here. The next allowed time is static, shared by
// soldiers of all squads.
void AISquad::OnMemberDown(int memberNumber) {
    if (m_nMembers <= 1 || !(Now() > AIHuman::GetNextManDownTime())) return;
    // The chance is compared unscaled: any value of 1 or more always calls.
    if (!(Chance(kTuneManDown) > Fraction())) return;
    AIHuman* caller = PickCaller(memberNumber);
    if (!caller) return;
    caller->Say(SPEECHSET_GRUNT_MANDOWN);
    // Two clocks are moved on: the shared one holds back calls from other squads too, and the
    // personal one keeps the same voice from being picked again soon.
    AIHuman::ScheduleManDown(Now());
    caller->SetLastManDownTime(Now());
}

// Reacts to the squad as a whole starting or ending its attack, not to a single soldier's change.
// If two members attack and one calms down, the squad is still attacking and nothing is said.
// Outside the running phase even the cache is left alone.
void AISquad::OnMemberAlertChanged(int memberNumber, eAIAlert alert) {
    if (SquadPhase() != PHASE_RUNNING) return;
    auto anyAttacking = [this] {
        for (int i = 0; i < std::min(m_nMembers, int32_t(kMaxMembers)); ++i)
            if (m_MemberAlert[size_t(i)] == AIALERT_ATTACK) return true;
        return false;
    };
    // The cache is asked before and after the new alert is stored; storing it first would make
    // both answers the same and hide the change.
    const bool wasAttacking = anyAttacking();
    if (ValidMemberNumber(memberNumber)) m_MemberAlert[size_t(memberNumber)] = alert;
    const bool nowAttacking = anyAttacking();
    if (wasAttacking == nowAttacking) return;
    if (wasAttacking) {
        // A cease-fire already pending is given the full delay again without another roll. No line
        // is spoken here; the tuned delay is just put into m_dCeaseFireTime.
        if (m_dCeaseFireTime > 0.0 || Chance(kTuneCeaseFire) * kPercent > Fraction())
            m_dCeaseFireTime = Tuning(kTuneCeaseFireDelay);
        return;
    }
    if (Chance(kTuneOpenFire) * kPercent > Fraction()) {
        AIHuman* member = GetMember(memberNumber);
        // The member whose change started the attack is the one to speak. A bad number gives null
        // from GetMember and no line.
        if (member && member->GetCharacter() && member->IsAlive()) member->Say(SPEECHSET_GRUNT_OPENFIRE);
    }
    // The squad is attacking again, so a pending cease-fire is dropped, whether or not the
    // open-fire line was spoken.
    m_dCeaseFireTime = -1.0;
}

// A named soldier is tried first, and if fit to speak his result is final, even when Say returns
// false. Otherwise anyIfNotHim decides between giving up and asking another member. With no
// soldier named, a random member speaks whatever that flag says.
bool AISquad::SaySpeechBank(int32_t category, AIHuman* human, bool anyIfNotHim) {
    if (human) {
        // A dying member may still speak.
        if (IsMember(human) && human->GetMode() <= AIMODE_DYING && human->GetCharacter())
            return human->Say(category);
        if (!anyIfNotHim) return false;
    }
    // The random choice is stricter than the named one: members here must be alive.
    std::vector<AIHuman*> candidates;
    for (AIHuman* member : GetMembers())
        if (member->GetCharacter() && member->IsAlive()) candidates.push_back(member);
    if (candidates.empty()) return false;
    return candidates[Pick(candidates.size())]->Say(category);
}

// ---- Copies and dummies --------------------------------------------------------------------------

AISquad* AISquad::Clone() {
    // Carries over the mode, formation, waypoints and copies of the members; other fields are not
    // copied here. The caller receives a new squad, and the members are copies too, so the
    // original keeps its own.
    auto* squad = new AISquad;
    squad->SetMode(m_Mode);
    squad->m_Formation = m_Formation;
    squad->SetWaypoint(GetWaypoint());
    squad->m_PrevWaypoint = m_PrevWaypoint;
    for (AIHuman* member : GetMembers()) {
        AIEntity* copy = member->Clone();
        if (!copy) continue;
        // The original may be a dummy with inactive members, so the copies are switched on one by
        // one; SetDummy(false) does not activate members.
        copy->SetActive(true);
        copy->SetDummyEntity(false);
        // AddMember refuses a dead soldier, for example. Such a copy belongs to no squad and would
        // be lost if it were not deleted here.
        if (!squad->AddMember(copy)) delete copy;
    }
    squad->SetDummy(false);
    return squad;
}

// A dummy squad is kept but inactive. Asking for the present state changes nothing, so the
// activity and storage settings below are touched only on a real change.
void AISquad::SetDummy(bool dummy) {
    if (dummy == m_Dummy) return;
    m_Dummy = dummy;
    SetActive(!dummy);
    for (AIHuman* member : GetMembers()) {
        member->SetDummyEntity(dummy);
        // This works one way: becoming a dummy switches the members off, but ceasing to be one
        // leaves their activity as it was.
        if (dummy) member->SetActive(false);
    }
    // While building, the declared variable is brought into line at once, so a later ReadVariables
    // does not put the old state back.
    if (SquadPhase() == PHASE_BUILDING)
        if (auto* v = FindMember<PQVariableBool>(FindMember<PQVariableSet>(FindVariableSet(), kTransients), kDummy))
            v->SetValue(dummy);
    SetStorageClass(dummy ? STORAGE_STATIC_KEPT : STORAGE_INSTANCE);
}

// ---- Properties ----------------------------------------------------------------------------------

void AISquad::DeclareVariables() {
    // The base class declares first, and the squad adds to the same set. A name added here needs
    // its counterpart in ReadVariables and WriteVariables, or the value will not travel.
    AIGroup::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareMemberList(*set);
    auto* position = new PQVariableSet(kPosition);
    position->Add(new PQVariableFloat(kAxes[0], m_Position.x));
    position->Add(new PQVariableFloat(kAxes[1], m_Position.y));
    position->Add(new PQVariableFloat(kAxes[2], m_Position.z));
    set->Add(position);
    set->Add(new PQVariableFloat(kAngle, m_Angle));
    set->Add(new PQVariableEnum<eAISquadMode>(kMode, m_Mode));
    set->Add(new PQVariableEnum<eAISquadFormation>(kFormation, m_Formation));
    set->Add(new PQVariableFloat(kSpacing, m_fSpacing));
    set->Add(new PQVariableAbstractRef(kNextWaypoint));
    set->Add(new PQVariableAbstractRef(kPrevWaypoint));
    auto* follow = new PQVariableAbstractRef(kFollowEntity);
    // The follow entity is entered at once if there is one. The two waypoint references are
    // declared empty and get their targets in WriteVariables.
    if (AIEntity* entity = GetFollowEntity()) follow->Set(entity, true);
    set->Add(follow);
    AIActionRefList::Declare(*set, kGroupDeathAction);
    set->Add(new PQVariableBool(kSquadActive, IsActive()));
    set->Add(new PQVariableInt(kMembersToWaitFor, m_MembersToWaitFor));
    set->Add(new PQVariableEnum<eAIHotspotType>(kSearchType, m_SearchHotspotType));
    set->Add(new PQVariableFloat(kSearchRadius, m_fSearchHotspotRadius));
    auto* transients = new PQVariableSet(kTransients);
    transients->Add(new PQVariableBool(kDummy, m_Dummy));
    set->Add(transients);
    auto* quick = new PQVariableSet(kSquadQuickSave);
    quick->Add(new PQVariableEnum<eAISquadMode>(kQsPrevMode, m_ePrevMode));
    quick->Add(new PQVariableFloat(kQsSpeed, m_fSpeed));
    quick->Add(new PQVariableListAbstractRef(kQsHotSpotList));
    quick->Add(new PQVariableListAbstractRef(kQsMemberHotSpots));
    quick->Add(new PQVariableDouble(kQsTime0, m_dTime0));
    quick->Add(new PQVariableDouble(kQsTime1, m_dTime1));
    quick->Add(new PQVariableInt(kQsNextToDisembark, m_nNextToDisembark));
    quick->Add(new PQVariableListAbstractRef(kQsHistory));
    quick->Add(new PQVariableDouble(kQsLastCheck, m_dLastCheckMemberDistanceTime));
    quick->Add(new PQVariableBool(kQsNeedToCatchup, m_bNeedToCatchup));
    quick->Add(new PQVariableBool(kQsAtTempHotspots, m_bMembersAtTempHotspots));
    set->Add(quick);
    // Locked once the set is complete; WriteQuickSave lifts the lock while it fills in the values.
    quick->SetLocked(kVariableValueLocked);
}

// A variable that isn't found leaves its field as it was. The order matters: position, angle,
// formation and spacing have to be known before the member list, because placing members uses
// them.
void AISquad::ReadVariables() {
    AIGroup::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* position = FindMember<PQVariableSet>(set, kPosition))
        for (int i = 0; i < 3; ++i)
            if (auto* v = FindMember<PQVariableFloat>(position, kAxes[i])) (i == 0 ? m_Position.x : i == 1 ? m_Position.y : m_Position.z) = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kAngle)) m_Angle = v->Get();
    if (auto* v = FindMember<PQVariableEnum<eAISquadMode>>(set, kMode)) {
        const int mode = v->GetIndex();
        // An index outside the enumeration is dropped and the present mode kept, so later
        // comparisons don't meet an unknown value.
        if (mode >= AISQUADMODE_STILL && mode <= AISQUADMODE_DISEMBARK) m_Mode = eAISquadMode(mode);
    }
    if (auto* v = FindMember<PQVariableEnum<eAISquadFormation>>(set, kFormation)) {
        const int formation = v->GetIndex();
        if (formation >= 0 && formation < kFormations)
            m_Formation = eAISquadFormation(formation);
        else
            ReportAIDiagnostic("AISquad " + GetName() + ": formation " + v->ToString() + " refused");
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kSpacing)) m_fSpacing = v->Get();
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kNextWaypoint)) SetWaypoint(v->GetTargetAs<AIWaypoint>());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kPrevWaypoint)) SetPrevWaypoint(v->GetTargetAs<AIWaypoint>());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kFollowEntity)) m_FollowEntity.Set(v->GetTargetAs<AIEntity>());

    // Placing is for package loading alone; in other phases the members keep the positions they
    // have.
    const bool placing = SquadPhase() == PHASE_PACKAGE;
    if (ReadMemberList(set, size_t(kMaxMembers), [this, placing](AIEntity* entity) {
            auto* human = dynamic_cast<AIHuman*>(entity);
            // Exactly (0, 0, 0) is taken to mean that the soldier was given no place of its own.
            // One that has a position, or is already in a group, is left where it is.
            if (!placing || !human || human->GetGroup() || human->GetPosition() != Vec3{0, 0, 0}) return;
            Vec3 p{0, 0, 0};
            float h = 0.0f;
            GetFormationSlot(human, p, h, false, false);
            human->SetHeading(h);
            human->SetPosition(p);
        }))
        ReportAIDiagnostic("AISquad " + GetName() + ": more than six members, the first six kept");
    if (auto* v = FindMember<PQVariableBool>(set, kSquadActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableInt>(set, kMembersToWaitFor)) m_MembersToWaitFor = v->Get();
    // Comes after the member list, so that the change reaches the members, and after Active,
    // because SetDummy sets the squad's activity itself when the state changes.
    if (auto* v = FindMember<PQVariableBool>(FindMember<PQVariableSet>(set, kTransients), kDummy)) SetDummy(v->Get());
    // The count is taken afresh from the list just read, so the two agree before anything loops
    // over slots.
    m_nMembers = int32_t(AIGroup::GetMembers().size());
    m_GroupDeathActions.Read(*set, kGroupDeathAction);
    if (auto* v = FindMember<PQVariableFloat>(set, kSearchRadius)) m_fSearchHotspotRadius = v->Get();
    if (auto* v = FindMember<PQVariableEnum<eAIHotspotType>>(set, kSearchType)) {
        const int type = v->GetIndex();
        if (type >= AIHST_NONE && type <= AIHST_KELTANATTACK) m_SearchHotspotType = eAIHotspotType(type);
    }
    if (SquadPhase() == PHASE_QUICKSAVE_READ) ReadQuickSave(FindMember<PQVariableSet>(set, kSquadQuickSave));
    UpdateContext();
}

// Restores the state that matters in mid-game. It runs after the ordinary variables, when the
// members are already in the squad.
void AISquad::ReadQuickSave(PQVariableSet* quick) {
    if (!quick) return;
    if (auto* v = FindMember<PQVariableEnum<eAISquadMode>>(quick, kQsPrevMode)) {
        const int mode = v->GetIndex();
        if (mode >= AISQUADMODE_STILL && mode <= AISQUADMODE_DISEMBARK) m_ePrevMode = eAISquadMode(mode);
    }
    if (auto* v = FindMember<PQVariableFloat>(quick, kQsSpeed)) m_fSpeed = v->Get();
    // Hot spots held so far are let go before the saved ones are taken, so the lists do not mix
    // old and new.
    ReleaseHotSpots();
    if (auto* list = FindMember<PQVariableListAbstractRef>(quick, kQsHotSpotList))
        for (const PQVariableAbstractRef& element : list->GetElements())
            if (auto* spot = element.GetTargetAs<AIHotspot>()) m_HotSpotList.emplace_back(spot);
    if (auto* list = FindMember<PQVariableListAbstractRef>(quick, kQsMemberHotSpots)) {
        const auto& elements = list->GetElements();
        if (elements.size() > size_t(kMaxMembers))
            ReportAIDiagnostic("AISquad " + GetName() + ": more than six member hot spots, the first six kept");
        // The element index is the member number. An element without a target sets that member's
        // hot spot to null and keeps the others in line.
        for (size_t i = 0; i < std::min(elements.size(), size_t(kMaxMembers)); ++i)
            m_MemberHotSpots[i].Set(elements[i].GetTargetAs<AIHotspot>());
    }
    if (auto* v = FindMember<PQVariableDouble>(quick, kQsTime0)) m_dTime0 = v->Get();
    if (auto* v = FindMember<PQVariableDouble>(quick, kQsTime1)) m_dTime1 = v->Get();
    if (auto* v = FindMember<PQVariableInt>(quick, kQsNextToDisembark)) {
        // -1 (none left yet) up to the member count; anything else starts the exit afresh.
        const int32_t next = v->Get();
        // For example, 2 is kept as it stands, while -5 or 40 becomes -1.
        m_nNextToDisembark = next >= -1 && next <= kMaxMembers ? next : -1;
    }
    if (auto* list = FindMember<PQVariableListAbstractRef>(quick, kQsHistory)) {
        // Rebuilt from oldest to newest in the saved order, since SlotPosition takes the last
        // entry as the newest.
        m_History.clear();
        for (const PQVariableAbstractRef& element : list->GetElements())
            if (auto* waypoint = element.GetTargetAs<AIWaypoint>()) AppendHistory(waypoint);
    }
    if (auto* v = FindMember<PQVariableDouble>(quick, kQsLastCheck)) m_dLastCheckMemberDistanceTime = v->Get();
    if (auto* v = FindMember<PQVariableBool>(quick, kQsNeedToCatchup)) m_bNeedToCatchup = v->Get();
    if (auto* v = FindMember<PQVariableBool>(quick, kQsAtTempHotspots)) m_bMembersAtTempHotspots = v->Get();
}

// The counterpart of ReadVariables: fields go into the variables declared earlier, and a missing
// one is skipped. SetReference also clears the references that no longer have a target.
void AISquad::WriteVariables() {
    AIGroup::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* position = FindMember<PQVariableSet>(set, kPosition)) {
        const float axes[3] = {m_Position.x, m_Position.y, m_Position.z};
        for (int i = 0; i < 3; ++i)
            if (auto* v = FindMember<PQVariableFloat>(position, kAxes[i])) v->SetValue(axes[i]);
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kAngle)) v->SetValue(m_Angle);
    if (auto* v = FindMember<PQVariableEnum<eAISquadMode>>(set, kMode)) v->Set(m_Mode);
    if (auto* v = FindMember<PQVariableEnum<eAISquadFormation>>(set, kFormation)) v->Set(m_Formation);
    if (auto* v = FindMember<PQVariableFloat>(set, kSpacing)) v->SetValue(m_fSpacing);
    SetReference(FindMember<PQVariableAbstractRef>(set, kNextWaypoint), GetWaypoint());
    SetReference(FindMember<PQVariableAbstractRef>(set, kPrevWaypoint), GetPrevWaypoint());
    SetReference(FindMember<PQVariableAbstractRef>(set, kFollowEntity), GetFollowEntity());
    if (auto* v = FindMember<PQVariableBool>(set, kSquadActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableInt>(set, kMembersToWaitFor)) v->SetValue(m_MembersToWaitFor);
    if (auto* v = FindMember<PQVariableBool>(FindMember<PQVariableSet>(set, kTransients), kDummy)) v->SetValue(m_Dummy);
    WriteMemberList(set);
    if (auto* v = FindMember<PQVariableEnum<eAIHotspotType>>(set, kSearchType)) v->Set(m_SearchHotspotType);
    if (auto* v = FindMember<PQVariableFloat>(set, kSearchRadius)) v->SetValue(m_fSearchHotspotRadius);
    if (SquadPhase() == PHASE_QUICKSAVE_WRITE) WriteQuickSave(FindMember<PQVariableSet>(set, kSquadQuickSave));
}

void AISquad::WriteQuickSave(PQVariableSet* quick) {
    if (!quick) return;
    // The set is locked between saves. The one early return comes before this line, so the lock is
    // put back whenever it has been lifted.
    quick->SetLocked(0);
    if (auto* v = FindMember<PQVariableEnum<eAISquadMode>>(quick, kQsPrevMode)) v->Set(m_ePrevMode);
    if (auto* v = FindMember<PQVariableFloat>(quick, kQsSpeed)) v->SetValue(m_fSpeed);
    if (auto* list = FindMember<PQVariableListAbstractRef>(quick, kQsHotSpotList)) {
        // The variables outlive a save, so without clearing, the entries of the previous one would
        // stay in front of the new.
        list->Clear();
        for (const auto& spot : m_HotSpotList)
            if (AIHotspot* live = spot.Get()) AppendReference(list, live);
    }
    if (auto* list = FindMember<PQVariableListAbstractRef>(quick, kQsMemberHotSpots)) {
        list->Clear();
        // Unlike the squad's list above, empty entries are written as well. If only member 2 has a
        // hot spot, two "_NULL_" elements come before it, and reading gives it back to member 2.
        for (const auto& spot : m_MemberHotSpots) AppendReference(list, spot.Get());
    }
    if (auto* v = FindMember<PQVariableDouble>(quick, kQsTime0)) v->SetValue(m_dTime0);
    if (auto* v = FindMember<PQVariableDouble>(quick, kQsTime1)) v->SetValue(m_dTime1);
    if (auto* v = FindMember<PQVariableInt>(quick, kQsNextToDisembark)) v->SetValue(m_nNextToDisembark);
    if (auto* list = FindMember<PQVariableListAbstractRef>(quick, kQsHistory)) {
        list->Clear();
        // Waypoints that are gone are left out, and the rest keep their order from oldest to
        // newest for AppendHistory on reading.
        for (const HistoryEntry& entry : m_History)
            if (AIWaypoint* live = entry.waypoint.Get()) AppendReference(list, live);
    }
    if (auto* v = FindMember<PQVariableDouble>(quick, kQsLastCheck)) v->SetValue(m_dLastCheckMemberDistanceTime);
    if (auto* v = FindMember<PQVariableBool>(quick, kQsNeedToCatchup)) v->SetValue(m_bNeedToCatchup);
    if (auto* v = FindMember<PQVariableBool>(quick, kQsAtTempHotspots)) v->SetValue(m_bMembersAtTempHotspots);
    quick->SetLocked(kVariableValueLocked);
}
