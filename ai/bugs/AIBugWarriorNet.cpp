// The warriors in a network game: their keys and animation requests from the host to the
// players in range, and their damage, which the host alone decides.
#include <algorithm>
#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIAnimation.h"
#include "ai/AIRules.h"
#include "ai/AIWaypoint.h"
#include "ai/bugs/AIBugWarriorBase.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "platform/math/Math.h"
#include "models/ResourceObjectAnimation.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"

namespace {

ResourceObjectAnimationSet* WalkSet() {
    return dynamic_cast<ResourceObjectAnimationSet*>(
        ObjectRegistry::Instance().FindByName(AIBugWarriorBase::kWalkSetName));
}

}  // namespace

AIBugWarriorBase::AIBugWarriorBase() {
    m_StateMatrix.SetOwner(this);
}

void AIBugWarriorBase::Process() {
    if (!m_KindLooked) {
        m_KindLooked = true;
        if (!GetModel()) {
            WearModel(dynamic_cast<ResourceObjectModel*>(ObjectRegistry::Instance().FindByName(kModelName)));
            // Struck by the body it now wears.
            if (GetModel()) BuildCollidables();
        }
        // The walk loaded now, on a copy too, so that its animation is in the network game's
        // table before the host names it. Only a clip read from its compiled file enters the
        // table; one the level built from its source (its first load, which writes the compiled
        // file) is loaded again, from that file.
        const MultiplayerGame* game = MultiplayerGame::GetRunning();
        // GatherNetAnims sends this name hash and ApplyNetAnims looks it up, so a copy could not
        // play a clip missing from the table. Outside a network game, only clips not yet loaded
        // are loaded.
        if (ResourceObjectAnimationSet* set = WalkSet())
            for (size_t i = 0; i < set->GetAnimationCount(); ++i)
                if (ResourceObjectAnimation* clip = set->GetAnimation(i);
                    clip && (!clip->IsLoaded() || (game && !game->FindAnimation(clip->GetPlayback().GetNameHash()))))
                    clip->Load();
    }
    const double now = airules::Now();
    // A copy leaves before Walk and SyncNet: were it to walk as well, its own steps would fight
    // the host's keys.
    if (GetNetGhost()) {
        // A copy moves by the host's keys and plays its requests.
        m_StateMatrix.ApplyAtGameTime();
        GetAnimationBlendSet().Advance(now);
        return;
    }
    const bool moved = Walk(now, float(GameTime::GetSessionStep()));
    GetAnimationBlendSet().Advance(now);
    if (!MultiplayerServerGame::Get()) return;
    // The keys hold where the warrior stands now, moving while it walks.
    for (int i = 0; i < AIFourStateMatrix::kKeyCount; ++i) m_StateMatrix.SetKey(i, now, GetMatrix(), moved);
    SyncNet();
}

void AIBugWarriorBase::BuildCollidables() {
    if (!GetModel()) return;
    CollisionInfo& collision = GetCollisionInfo();
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        collision.SetCollidable(level, COLLIDABLE_POLYGON, 0.6f);
    collision.SetAutoRanges();
    collision.SetFlags(kCollisionFlags);
}

// Returns true only when the warrior was moved this frame. The test !(step > 0) also turns away a
// NaN step.
bool AIBugWarriorBase::Walk(double now, float step) {
    if (!IsActive() || GetMode() >= AIMODE_DYING || !(step > 0.0f)) return false;
    AIWaypoint* next = GetNextWaypoint();
    if (!next) return false;
    const Vec3 at = GetPosition();
    const Vec3 target = next->GetPosition();
    const float dx = target.x - at.x, dz = target.z - at.z;
    // Measured on the ground plane only: a waypoint 10 units straight above is 0 away, so height
    // cannot keep the warrior from reaching it.
    const float distance = std::sqrt(dx * dx + dz * dz);
    // An infinite or NaN distance would pass the reach test, and the divisions below could then
    // put NaN into the matrix.
    if (!std::isfinite(distance)) return false;
    // Arrival spends the frame on taking the next waypoint, without a move. After a last waypoint
    // that next one is null, and the check above ends the walk.
    if (distance <= kWaypointReach) {
        SetNextWaypoint(next->GetNextWaypoint());
        return false;
    }
    // The cap keeps the last step from overshooting: with 2 units left and a stride of 3, it moves
    // 2.
    const float move = std::min(distance, kWalkSpeed * step);
    // With dx first, the turn is measured from +z: a target along +x gives a quarter turn. The
    // matrix is built anew, so the position is written back below, at the old height.
    Matrix44 m = MatrixRotationY(std::atan2(dx, dz));
    m.m[3][0] = at.x + dx / distance * move;
    m.m[3][1] = GetMatrix().m[3][1];
    m.m[3][2] = at.z + dz / distance * move;
    SetMatrix(m);
    // The walk again once the last request has run out.
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    const std::vector<AIAnimationRequest>& history = blends.GetHistory();
    // Only the last request is asked. A 1.2 second clip queued at 10 ends at 11.2, and the first
    // walking frame from then on queues another.
    if (history.empty() || history.back().endTime <= now) {
        float length = 0.0f;
        if (AIAnimation* walk = PickVariant(WalkSet(), VARIANT_FIRST, length); walk && length > 0.0f)
            blends.QueueAnimation(walk, now, now + double(length), 0.0f, 1.0f, 1.0f, 1.0f);
    }
    return true;
}

// A player outside key range is skipped before the animation test, so anims is a subset of keys.
// With players 1 and 3 in key range and only 3 in animation range, keys is 10 and anims is 8.
void AIBugWarriorBase::SelectNetPlayers(uint32_t& keys, uint32_t& anims) const {
    keys = anims = 0;
    const MultiplayerServerGame* game = MultiplayerServerGame::Get();
    if (!game) return;
    const Vec3 at = GetPosition();
    const float point[3] = {at.x, at.y, at.z};
    const float keyLimit = kNetKeyRange * kNetKeyRange;
    const float animLimit = kNetAnimRange * kNetAnimRange;
    // Bit i names player id i: bit 0 matches nobody and player 32 has no bit.
    for (int32_t id = 0; id < 32; ++id) {
        float squared = 0.0f;
        if (!game->IsPlayerInRange(id, point, keyLimit, &squared)) continue;
        keys |= 1u << id;
        if (squared < animLimit) anims |= 1u << id;
    }
}

void AIBugWarriorBase::SyncNet() {
    uint32_t keys = 0, anims = 0;
    SelectNetPlayers(keys, anims);
    if (keys) m_StateMatrix.SyncStates(keys);
    MultiplayerNetObject* net = GetNetObject();
    // Leaving before GatherNetAnims keeps m_SentRequests where it is, so requests made with nobody
    // in range still count as unsent when a player comes near.
    if (!anims || !net) return;
    WarriorAnimRecord record;
    GatherNetAnims(record);
    net->SendWarriorAnims(record, anims);
}

// m_SentRequests counts the history entries already dealt with, which makes it the index of the
// first new one.
void AIBugWarriorBase::GatherNetAnims(WarriorAnimRecord& out) {
    out.entries.clear();
    const std::vector<AIAnimationRequest>& history = GetAnimationBlendSet().GetHistory();
    // A cleared set starts its history again.
    if (m_SentRequests > history.size()) m_SentRequests = 0;
    // Only the newest kMostChannels requests can go. If that were 4, with 10 in the history and 3
    // sent, first would be max(3, 10 - 4) = 6. The min stops the unsigned subtraction from
    // wrapping.
    const size_t first = std::max(m_SentRequests, history.size() -
                                                      std::min(history.size(), WarriorAnimRecord::kMostChannels));
    const double now = airules::Now();
    for (size_t i = first; i < history.size(); ++i) {
        const AIAnimationRequest& request = history[i];
        if (!request.resource) continue;
        WarriorAnimRecord::Entry entry;
        // Times go as ages, since the machines' clocks need not agree. At 100, a request from 99.5
        // to 101 is sent as 0.5 and -1; a copy whose clock reads 40 makes that 39.5 to 41.
        const float values[6] = {float(now - request.startTime), float(now - request.endTime),
                                 request.animationStart,     request.animationEnd,
                                 request.weightStart,        request.weightEnd};
        std::copy(values, values + 6, entry.values);
        entry.small = request.transition ? 1 : 0;
        entry.value = request.resource->GetPlayback().GetNameHash();
        out.entries.push_back(entry);
    }
    // Requests passed over, too old or without a resource, count as sent too, so they are not
    // tried again.
    m_SentRequests = history.size();
}

void AIBugWarriorBase::ApplyNetAnims(const WarriorAnimRecord& record) {
    const MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return;
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    const double now = airules::Now();
    const size_t count = std::min(record.entries.size(), WarriorAnimRecord::kMostChannels);
    for (size_t c = 0; c < count; ++c) {
        const WarriorAnimRecord::Entry& e = record.entries[c];
        const bool transition = (e.small & 1) != 0;
        if (c == 1 && !transition) blends.Clear();
        auto* animation = dynamic_cast<AIAnimation*>(game->FindAnimation(e.value));
        // An animation this machine does not know ends the record: entries already queued stay,
        // and the later ones are dropped with it.
        if (!animation) break;
        const double t0 = now - double(e.values[0]);
        const double t1 = now - double(e.values[1]);
        if (transition)
            blends.QueueTransition(animation, t0, t1, e.values[2], e.values[3], e.values[4], e.values[5]);
        else
            blends.QueueAnimation(animation, t0, t1, e.values[2], e.values[3], e.values[4], e.values[5]);
    }
}

DamageInfo AIBugWarriorBase::DamageFromRecord(const NetDamageRecord& record) {
    const Vec3 position(record.position[0], record.position[1], record.position[2]);
    const Vec3 normal(record.normal[0], record.normal[1], record.normal[2]);
    const Vec3 origin(record.origin[0], record.origin[1], record.origin[2]);
    // The record carries no aggressor, so the rebuilt damage has none; the shooter travels beside
    // it as a player id.
    DamageInfo damage(position, normal, origin, nullptr, 1.0f);
    for (size_t i = 0; i < NetDamageRecord::kIntensities; ++i) damage.m_Intensity[i] = record.intensity[i];
    damage.m_fDamage = record.damage;
    return damage;
}

NetDamageRecord AIBugWarriorBase::RecordFromDamage(const DamageInfo& damage) {
    NetDamageRecord record;
    const Vec3* vectors[3] = {&damage.m_Pos, &damage.m_Normal, &damage.m_Origin};
    float* into[3] = {record.position, record.normal, record.origin};
    for (int v = 0; v < 3; ++v) {
        into[v][0] = vectors[v]->x;
        into[v][1] = vectors[v]->y;
        into[v][2] = vectors[v]->z;
    }
    for (size_t i = 0; i < NetDamageRecord::kIntensities; ++i) record.intensity[i] = damage.m_Intensity[i];
    record.damage = damage.m_fDamage;
    return record;
}

void AIBugWarriorBase::ApplyDamageTypes(const DamageInfo& damage, int32_t /*material*/) {
    // A copy's health is the host's: it only shows the hit, and dies when the host says so.
    if (GetNetGhost()) {
        // The host's health must already be stored by now, as no damage is subtracted here. The
        // mode test lets the death happen once.
        if (GetHealth() <= 0.0f && GetMode() < AIMODE_DYING) {
            SetMode(AIMODE_DYING);
            DecideDeath();
        }
        return;
    }
    for (int type = 0; type < DamageInfo::kIntensityCount; ++type) {
        // Each type costs health on its own. If kHitStrength were 100, an intensity of 50 with a
        // damage of 1 would cost 0.5. Zero, negative, NaN and infinite losses are skipped.
        const float loss = damage.m_Intensity[type] * damage.m_fDamage / kHitStrength;
        if (loss > 0.0f && std::isfinite(loss)) LoseHealthOrDie(loss, 1.0f);
    }
}

void AIBugWarriorBase::ApplyDamage(DamageInfo& damage) {
    if (!IsActive() && GetHealth() > 0.0f) return;
    // The pointer in the damage may outlive its object, so it is looked up among the live ones
    // before use.
    auto* aggressor = ObjectRegistry::Instance().FindLiveAs<AIEntity>(damage.m_pAggressor);
    SetAggressor(aggressor);
    MultiplayerNetObject* ghost = GetNetGhost();
    MultiplayerNetObject* net = GetNetObject();
    if (!ghost && !net) {
        ApplyDamageTypes(damage, -1);
        return;
    }
    // Each machine reports only its own player's hits: a replayed shot of another player here
    // does nothing.
    if (!aggressor || !IsLocalPlayerEntity(aggressor, false)) return;
    const NetDamageRecord record = RecordFromDamage(damage);
    if (ghost) {
        const MultiplayerNetObject* shooter = aggressor->GetNetGhost();
        // The hit is only reported: this branch leaves the copy's own health as it is. A shooter
        // without a net ghost is sent as 0.
        ghost->rpcAIBugWarriorBase_ApplyDamage2Server(record, -1, m_NetPose, shooter ? shooter->GetPlayerId() : 0);
        return;
    }
    const MultiplayerNetObject* shooter = aggressor->GetNetObject();
    const int32_t shooterId = shooter ? shooter->GetPlayerId() : 1;
    // Taken before the damage, so that only the hit that kills is credited, not later ones on the
    // body.
    const bool wasAlive = GetMode() < AIMODE_DYING;
    ApplyDamageTypes(damage, -1);
    if (wasAlive && GetMode() == AIMODE_DEAD)
        if (MultiplayerServerGame* game = MultiplayerServerGame::Get()) game->CreditBugKill(shooterId, net);
    // Sent after the damage is applied, so GetHealth is already the health left.
    net->rpcAIBugWarriorBase_ApplyDamage2Client(record, GetHealth(), -1, m_NetPose, shooterId);
}

// ApplyDamage credits a kill only if the mode is AIMODE_DEAD once the damage is done, so a death
// left at AIMODE_DYING would earn the shooter nothing.
void AIBugWarriorBase::DecideDeath() {
    SetMode(AIMODE_DEAD);
}

void AIBugWarriorBase::OnNetSetStates(const FourStateNetRecord& record) {
    if (GetNetGhost()) m_StateMatrix.SetNetState(record);
}

bool AIBugWarriorBase::OnNetGetWarriorState(WarriorNetState& out) const {
    out.health = GetHealth();
    out.mode = GetMode();
    out.detailLevel = m_NetPose;
    const ResourceObjectModel* model = GetModel();
    out.detailLevels = model ? std::max<int32_t>(1, int32_t(model->GetDetailModels().size())) : 1;
    out.materialCount = model ? int32_t(model->GetRenderMaterials().size()) : 0;
    return true;
}

void AIBugWarriorBase::OnNetApplyDamageTypes(const NetDamageRecord& damage, int32_t material) {
    ApplyDamageTypes(DamageFromRecord(damage), material);
}

void AIBugWarriorBase::OnNetSetHealth(float health) {
    SetHealthValue(health);
}
