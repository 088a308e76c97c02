// AIHuman's damage: what hurts and kills a soldier, and what is left of it.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/AIGroup.h"
#include "ai/AvoidanceVolume.h"
#include "ai/EntityCombatant.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AIHumanThinkTools.h"
#include "ai/humans/AISquad.h"
#include "ai/humans/HumanHooks.h"
#include "core/ObjectRegistry.h"
#include "models/ModelHooks.h"
#include "models/ResourceObjectAnimationSet.h"
#include "particles/systems/ParticleSystemBloodSpurt.h"
#include "render/models/RenModelInstance.h"
#include "resources/ResourceManager.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"
#include "world/RagDoll.h"
#include "world/WorldQueryManager.h"

using namespace humanthink;

// Turns the body into something that no longer takes part: out of its group, no target, no
// avoidance, inactive. ApplyDamage and Kill ignore it from then on because its mode is at least
// AIMODE_DYING.
void AIHuman::BecomeCorpse() {
    if (GetHealth() > 0.0f) SetHealth(0.0f);
    if (AIGroup* group = GetGroup()) {
        // The group is told first, since SetGroupAndMemberId clears the soldier's own link to it.
        group->RemoveIfMember(this);
        SetGroupAndMemberId(nullptr, -1);
    }
    GetCollisionInfo().SetFlags(COLTYPE_BULLET);
    UnregisterAsTarget();
    for (auto& volume : m_apAvoidance) volume.reset();
    AIEntity::SetMode(AIMODE_DEAD);
    SetActive(false);
    if (RenModelInstance* instance = GetRenderInstance()) {
        // The finest level is given up for level 1, and the lock then keeps whatever level the
        // body has. Locking first could hold it at level 0.
        if (instance->GetDetailLevel() == 0) instance->SetDetailLevel(1, true);
        instance->SetDetailLocked(true);
    }
}

// ---- Damage ------------------------------------------------------------------------------------

namespace {

// Slots of the dying and the hurt.
enum : int {
    // Positions in kHumanAnimationSlots, repeated here by hand. A change in that table's order
    // must be carried over, or a soldier would play the wrong death.
    kIdleBlinded = 4, kAlertBlinded = 12, kKneelBlinded = 18,
    kDieForwards = 41, kDieBackwards = 42, kDieLeft = 43, kDieRight = 44,
    kDieFireForwards = 45, kDieFireBackwards = 46, kDieFireLeft = 47, kDieFireRight = 48,
    kDieFlying = 49,
    kHurtBack = 51, kHurtFront = 52, kHurtLeft = 53, kHurtRight = 54,
    kHurtKneelBack = 55, kHurtKneelFront = 56, kHurtKneelLeft = 57, kHurtKneelRight = 58,
};

// Strength tuning of each intensity, in the order the damage is taken.
struct Kind {
    // An index into DamageInfo's m_Intensity, while strength below is the number of a tuning and
    // not its value.
    int intensity;
    int strength;
    bool spurt;
};
// Light has no row because it blinds instead of taking health; its strength number, offset 8, is
// used separately, which is why the last row jumps to 9. That row also sheds no blood.
constexpr Kind kKinds[] = {
    {DAMAGETYPE_BLAST, kStrengthFirst + 0, true},        {DAMAGETYPE_PIERCESOFT, kStrengthFirst + 1, true},
    {DAMAGETYPE_PIERCEHARD, kStrengthFirst + 2, true},   {DAMAGETYPE_SLASH, kStrengthFirst + 3, true},
    {DAMAGETYPE_PUNCH, kStrengthFirst + 4, true},        {DAMAGETYPE_HEAT, kStrengthFirst + 5, true},
    {DAMAGETYPE_CORROSIVE, kStrengthFirst + 6, true},    {DAMAGETYPE_ELECTRICITY, kStrengthFirst + 7, true},
    {10, kStrengthFirst + 9, false},
};
constexpr int kStrengthLight = kStrengthFirst + 8;
constexpr int kLaunchAttempts = 11;
constexpr int kMaxLaunchSteps = 100;
constexpr int kMaxBundles = 10;
const char* const kGrenadeBundlePickup = "AmmoPickupResource_HandGrenade_1";

// Far in the past, so the first blinded line is not held back by the shared interval.
double g_LastBlindedComment = -1.0e9;

bool DamageChance(int tuning) {
    // The tuning is a percentage: 25 becomes 0.25 and wins against a draw of 0.1 but not one of
    // 0.25.
    return double(Tune(tuning)) * 0.01 > Fraction();
}

// A ray from a to b against the mask, sparing the soldier: the contact and normal of a hit.
bool Ray(const Vec3& a, const Vec3& b, uint32_t mask, WorldObject* spared, Vec3& point, Vec3& normal) {
    Collider ray;
    ray.m_Query.m_TypeMask = mask;
    ray.m_Query.Set(a, b, 0.0f, 1.0f, 1.0f, 1.0f);
    // On a miss point and normal are left as they were, so callers may read them only after true.
    if (!WorldQueryManager::Instance().Collide(ray, spared)) return false;
    point = ray.m_Query.m_Contact;
    normal = ray.m_Query.m_Normal;
    return true;
}

// Up along the normal, forward kept as near the given one as the normal allows.
Matrix44 FrameOn(const Vec3& up, const Vec3& forwardHint, const Vec3& at) {
    Vec3 side = Vec3Cross(up, forwardHint);
    // When up and the hint are parallel their cross product vanishes and cannot be normalized. The
    // z axis is tried instead, and if up lies along z as well, x serves as side.
    if (Vec3LengthSq(side) < 1e-8f) side = Vec3Cross(up, Vec3{0, 0, 1});
    if (Vec3LengthSq(side) < 1e-8f) side = {1, 0, 0};
    side = Vec3Normalize(side);
    // Forward is rebuilt from side and up, which makes it perpendicular to both whatever the hint
    // was. With up (0,1,0) and hint (0,0,1), side is (1,0,0) and forward (0,0,1). Up goes in as
    // given, so it must have unit length.
    const Vec3 forward = Vec3Normalize(Vec3Cross(side, up));
    Matrix44 m = MatrixIdentity();
    const Vec3 rows[3] = {side, up, forward};
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
    }
    SetTranslation(m, at);
    return m;
}

}  // namespace

// Takes a hit through its stages: who did it, blinding by light, loss of health, then either death
// or the reaction of a survivor. The order matters, as early returns let friendly hits and hits on
// the dying end before health is touched.
void AIHuman::ApplyDamage(DamageInfo& info) {
    // Kept from before the hit, so that the speech test further down can tell whether a health
    // threshold was crossed.
    const float H0 = GetHealth();
    float S = 0.0f;
    // Light is left out of this sum and kept in L, because the two lead to different reactions.
    // Values that are not finite are skipped, as one of them would spoil the whole sum.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 10})
        if (std::isfinite(info.m_Intensity[i])) S += info.m_Intensity[i];
    const float L = std::isfinite(info.m_Intensity[DAMAGETYPE_LIGHT]) ? info.m_Intensity[DAMAGETYPE_LIGHT] : 0.0f;
    // The pointer in the damage may outlive its object, so it is looked up among the live ones
    // before use and becomes null if it is gone.
    AIEntity* aggressor = dynamic_cast<AIEntity*>(ObjectRegistry::Instance().FindLive(info.m_pAggressor));
    SetAggressor(aggressor);
    // The aggressor is recorded even when the hit has no further effect, since SetAggressor comes
    // before this test.
    if (GetMode() >= AIMODE_DYING || (GetHealth() > 0.0f && !IsActive())) return;
    const double now = Now();
    if (aggressor) {
        if (aggressor->IsA(AITYPEID_PLAYER) && m_Character.Get() && GetMode() < AIMODE_DYING &&
            now - m_dLastFriendlyFireTime > double(Tune(kSpeechFriendlyFireInterval))) {
            auto* player = dynamic_cast<AIHuman*>(aggressor);
            AIWeapon* weapon = player ? player->GetActiveWeapon() : nullptr;
            // Blast damage from a player holding a rail gun draws no complaint about friendly
            // fire.
            const bool railBlast =
                info.m_Intensity[DAMAGETYPE_BLAST] != 0.0f && weapon && weapon->GetWeaponType() == AIWT_RAILGUN;
            if (!railBlast && DamageChance(kSpeechFriendlyFire)) {
                m_dLastFriendlyFireTime = now;
                Say(SPEECHSET_GRUNT_FRIENDLYFIRE);
            }
        }
        // Hits by humans and dropships end here, before the light is handled, so they neither hurt
        // nor blind.
        if (aggressor->IsA(AITYPEID_HUMAN) || aggressor->IsA(AITYPEID_DROPSHIP)) return;
    }
    // A strength of zero or less turns blinding off, and the test also guards the division by it
    // below.
    if (L != 0.0f && Tune(kStrengthLight) > 0.0f) {
        if (m_Character.Get() && GetMode() < AIMODE_DYING &&
            now - g_LastBlindedComment > double(Tune(kSpeechBlindedInterval)) &&
            now - m_dLastBlindedTime > double(Tune(kSpeechBlindedPersonal))) {
            Say(SPEECHSET_GRUNT_BLINDED);
            g_LastBlindedComment = m_dLastBlindedTime = now;
        }
        // Keeps the longer of two blindings instead of adding them. Light of 6 against strength 2
        // gives 3, so a soldier with 4 left stays at 4.
        m_fBlindTime = std::max(m_fBlindTime, L / Tune(kStrengthLight));
        if (AIWeapon* weapon = GetActiveWeapon()) weapon->SetDesiredMode(AIWEAPMODE_INHAND);
    }
    if (S + L <= 0.0f) return;
    Matrix44 key;
    Evaluate(key, now);
    Matrix44 inverse;
    if (!MatrixInverse(inverse, nullptr, key)) inverse = MatrixIdentity();
    // The point of the hit in the soldier's own space, where the signs and sizes of x and z tell
    // the side it came from. Both the hurt and the death animations choose by it.
    const Vec3 P = Vec3TransformCoord({info.m_Pos.x, 0.0f, info.m_Pos.z}, inverse);
    m_dLastHurtTime = now;
    bool dead = false;
    for (const Kind& kind : kKinds) {
        const float intensity = info.m_Intensity[kind.intensity];
        // Written as a negated comparison so that NaN is skipped together with zero and negative
        // values.
        if (!(intensity > 0.0f) || !std::isfinite(intensity)) continue;
        if (kind.spurt) (new ParticleSystemBloodSpurt)->Start(info.m_Pos, info.m_Normal);
        // Each pass overwrites the result, which is enough because LoseHealth reports the total
        // health left and not this one kind of damage.
        dead = LoseHealth(intensity * info.m_fDamage, Tune(kind.strength));
    }
    if (dead) {
        const float blast = info.m_Intensity[DAMAGETYPE_BLAST], punch = info.m_Intensity[DAMAGETYPE_PUNCH];
        const float heat = info.m_Intensity[DAMAGETYPE_HEAT];
        RegisterEntityDeath(this, aggressor);
        // A squad handles the loss of its member itself. Only for a soldier without one is the
        // nearest living comrade looked up here, subject to the shared and the personal wait.
        if (AISquad* squad = GetSquad()) {
            squad->OnMemberDown(m_nSquadMemberID);
        } else if (now > GetNextManDownTime() &&
                   now - m_dLastManDownTime > double(Tune(kSpeechManDownPersonal)) &&
                   double(Tune(kSpeechManDown)) > Fraction()) {
            const float r = Tune(kSpeechManDownRadius);
            const Vec3 c = GetPosition();
            AABoundingBox box;
            // The search box reaches r to each side but only 2 up and down, which limits how far
            // above or below a caller may stand.
            box.Set(c - Vec3{r, 2.0f, r}, c + Vec3{r, 2.0f, r});
            std::vector<WorldObject*> near;
            WorldQueryManager::Instance().GenerateObjectList(near, box, AITYPEID_HUMAN);
            AIHuman* caller = nullptr;
            float best = 0.0f;
            for (WorldObject* object : near) {
                auto* other = dynamic_cast<AIHuman*>(object);
                // The dead soldier itself, the player and soldiers no longer alive cannot be the
                // caller.
                if (!other || other == this || other->IsA(AITYPEID_PLAYER) || !other->IsAlive()) continue;
                const float d2 = Vec3LengthSq(other->GetPosition() - c);
                if (!caller || d2 < best) {
                    caller = other;
                    best = d2;
                }
            }
            // Only the nearest comrade is considered; if he has no character, nobody speaks and
            // the waits are not moved.
            if (caller && caller->GetCharacter()) {
                caller->Say(SPEECHSET_GRUNT_MANDOWN);
                ScheduleManDown(now);
                m_dLastManDownTime = now;
            }
        }
        if (m_HumanSpecialMode == AIHSM_MANSTATICGUN) LeaveStaticGun();
        const eAIMode before = GetMode();
        if (before != AIMODE_DEAD && before != AIMODE_DYING) {
            AIEntity::SetMode(AIMODE_DYING);
            // Bypassing AIHuman::SetMode means the previous mode has to be recorded here, and only
            // if the base took the change.
            if (GetMode() == AIMODE_DYING) m_ePrevMode = before;
        }
        m_bShouldUsePelvisPos = false;
        if (m_Character.Get() && DamageChance(kSpeechDying)) Say(SPEECHSET_GRUNT_DIE);
        // The manner of death is chosen in fixed order: a strong blast, a strong punch, strong
        // heat, then the plain fall. A hit with both blast and heat over their limits therefore
        // launches or gibs and does not burn.
        if (blast > Tune(kBlastLaunchMin)) {
            GetCollisionInfo().SetFlags(COLTYPE_BULLET);
            if (m_bGibNotLaunch) {
                Gib(m_fGibForce, true);
            } else {
                LaunchBody(info.m_Origin, P, blast);
                // Set after LaunchBody has built m_FlightPath, so the flying mode starts with a
                // path to follow.
                m_HumanSpecialMode = AIHSM_FLYING;
            }
        } else if (punch > Tune(kPunchLaunchMin)) {
            GetCollisionInfo().SetFlags(COLTYPE_BULLET);
            LaunchBody(info.m_Origin, P, punch);
            m_HumanSpecialMode = AIHSM_FLYING;
        } else if (heat > Tune(kSetOnFireMin)) {
            // The psi-ops type has no burning deaths in the slot table, so it takes the plain ones
            // but still gets the fire particles.
            if (m_eHumanType == AIHUMAN_KELTAN_PSYOP)
                PlayDeathAnimation(P, kDieLeft, kDieRight, kDieForwards, kDieBackwards);
            else
                PlayDeathAnimation(P, kDieFireLeft, kDieFireRight, kDieFireForwards, kDieFireBackwards);
            UpdateAttachedParticles(1, 1.0f, 1.0f);
        } else {
            PlayDeathAnimation(P, kDieLeft, kDieRight, kDieForwards, kDieBackwards);
        }
        DropActiveWeapon();
        DropAmmoBundles();
        return;
    }
    // Survived.
    if (aggressor) {
        if (GetAlertState() == AIALERT_IGNORE) {
            // An ignoring soldier does not turn on its attacker; the attacker is only remembered,
            // and only if ignoring may be broken.
            if (m_bBreakIgnore) m_pBreakIgnoreTarget.Set(aggressor);
        } else if (!aggressor->IsA(AITYPEID_BUGFLYER) && !aggressor->IsA(AITYPEID_BUGSENTINEL) &&
                   aggressor != GetTarget()) {
            SetTarget(aggressor, true);
            if (aggressor->IsA(AITYPEID_BUGCLIFFMITE) && !m_bKneeling) {
                double p = Tune(kKneelChance) * 0.01;
                // The squad scales the chance: a tuning of 50 with a scale of 0.5 gives 0.25.
                // SetKneeling may still refuse after the roll is won.
                if (AISquad* squad = GetSquad()) p *= double(squad->GetKneelChanceScale(m_nSquadMemberID));
                if (p > Fraction()) SetKneeling(true);
            }
        }
    }
    if (S != 0.0f && m_Character.Get()) {
        const float crazy = Tune(kSpeechCombatCrazyHealth);
        // True only for the hit that crosses the limit. With a limit of 30, falling from 40 to 25
        // qualifies, but a later hit from 25 to 15 does not. If the roll fails, the wounded line
        // gets its chance.
        if (crazy < H0 && crazy >= GetHealth() && DamageChance(kSpeechCombatCrazy))
            Say(SPEECHSET_GRUNT_COMBATCRAZY);
        else if (DamageChance(kSpeechWounded))
            Say(SPEECHSET_GRUNT_WOUNDED);
    }
    // These states own the soldier's animation, so the hit has cost health and perhaps drawn a
    // line but must not interrupt them.
    if (m_HumanSpecialMode == AIHSM_MANSTATICGUN || m_HumanSpecialMode == AIHSM_PLAYANIM ||
        m_HumanSpecialMode == AIHSM_DROPSHIP || m_bAccuratePoints)
        return;
    const AIAnimationQueue& queue = *m_pAnimationQueue;
    auto holds = [&queue](int32_t pose) { return queue.HasPose(pose, 0) || queue.HasPose(pose, 1); };
    // Blinding goes before the hurt animations. Once a blind pose is in the queue, further light
    // does not restart it and the hit may go on to a hurt animation instead.
    if (L != 0.0f && !holds(STANDARD_POSE_IDLE_BLIND) && !holds(STANDARD_POSE_ALERT_BLIND) &&
        !holds(STANDARD_POSE_KNEELING_BLIND)) {
        if (m_bKneeling)
            PlayAnimSlotNow(kKneelBlinded, -1, 0.1f);
        else if (GetAlertState() == AIALERT_IDLE)
            PlayAnimSlotNow(kIdleBlinded, -1, 0.1f);
        else if (GetAlertState() != AIALERT_IGNORE)
            PlayAnimSlotNow(kAlertBlinded, -1, 0.1f);
        return;
    }
    // Keeps hurt animations from restarting one another, and otherwise lets only draws above 0.75
    // through.
    if (S == 0.0f || holds(STANDARD_POSE_HURT_STAND) || holds(STANDARD_POSE_HURT_KNEEL) || Fraction() <= 0.75) return;
    if (AIWeapon* weapon = GetActiveWeapon()) weapon->SetDesiredMode(AIWEAPMODE_INHAND);
    int slot;
    // The larger component decides the axis and its sign the side. For P = (-0.4, 0, 0.1), x is
    // larger and negative, so the hit came from the left; equal sizes go to front or back.
    if (std::fabs(P.z) < std::fabs(P.x))
        slot = P.x < 0.0f ? (m_bKneeling ? kHurtKneelLeft : kHurtLeft) : (m_bKneeling ? kHurtKneelRight : kHurtRight);
    else
        slot = P.z < 0.0f ? (m_bKneeling ? kHurtKneelBack : kHurtBack) : (m_bKneeling ? kHurtKneelFront : kHurtFront);
    PlayAnimSlotNow(slot, -1, 0.1f);
}

// Kills without a hit, so LoseHealth and its strengths play no part. A soldier with no
// vulnerability left is spared, as is one already dying or dead.
void AIHuman::Kill(bool setOnFire, bool gib, float gibForce) {
    if (GetMode() >= AIMODE_DYING || GetVulnerability() <= 0.0f) return;
    SetAggressor(nullptr);
    // Finish is false because weapon, bundles and BecomeCorpse follow below; the mode must first
    // pass through dying.
    if (gib) Gib(gibForce, false);
    if (setOnFire) UpdateAttachedParticles(1, 1.0f, 1.0f);
    if (m_HumanSpecialMode == AIHSM_MANSTATICGUN) LeaveStaticGun();
    SetHealth(0.0f);
    const eAIMode before = GetMode();
    if (before != AIMODE_DEAD && before != AIMODE_DYING) {
        AIEntity::SetMode(AIMODE_DYING);
        m_ePrevMode = before;
    }
    DropActiveWeapon();
    DropAmmoBundles();
    if (gib) {
        // A gibbed body is already a rag doll, so it gets no death animation.
        BecomeCorpse();
        return;
    }
    const Vec3 direction = Vec3Normalize({float(Fraction()), 0.0f, float(Fraction())});
    if (setOnFire)
        PlayDeathAnimation(direction, kDieFireLeft, kDieFireRight, kDieFireForwards, kDieFireBackwards);
    else
        PlayDeathAnimation(direction, kDieLeft, kDieRight, kDieForwards, kDieBackwards);
}

// Chooses the death from the side of the hit, then finds where the body can lie: it is tilted to
// the ground and moved away from walls that its final pose would reach into. The result is written
// to the matrix and to keys 1 and 2.
void AIHuman::PlayDeathAnimation(const Vec3& direction, int leftSlot, int rightSlot, int frontSlot, int backSlot) {
    int slot;
    if (std::fabs(direction.x) > std::fabs(direction.z))
        slot = direction.x < 0.0f ? rightSlot : leftSlot;
    else
        slot = direction.z < 0.0f ? frontSlot : backSlot;
    ResourceObjectAnimationSet* set = SlotSet(slot);
    const int count = set ? int(set->GetAnimationCount()) : 0;
    if (count <= 0) return;
    // The minimum catches a draw of 1.0, which would give an index one past the end. With 3
    // animations, a draw of 0.5 picks number 1.
    const int variant = std::min(count - 1, int(Fraction() * double(count)));
    AIAnimation* animation = AIAnimationQueue::PickVariant(set, variant);
    const double now = Now();
    Matrix44 key;
    Evaluate(key, now);
    const Vec3 at = Row(key, 3);
    // The body in its last pose, turned to no heading, measured.
    AABoundingBox posed;
    if (animation) {
        Matrix44 flat = MatrixIdentity();
        SetTranslation(flat, at);
        // The real matrix is put back after measuring, since the body is moved and posed here only
        // to read its bounds.
        const Matrix44 kept = GetMatrix();
        SetMatrix(flat);
        PoseAt(animation, animation->GetLength());
        GetWorldBounds(posed);
        SetMatrix(kept);
    }
    Matrix44 world = key;
    Vec3 ground, normal;
    // Looks for ground from one unit above the body to one below. With none there, or a normal
    // without length, the body keeps its present place and tilt.
    if (Ray(at + Vec3{0, 1, 0}, at - Vec3{0, 1, 0}, COLTYPE_TERRAIN | COLTYPE_AIWALK, this, ground, normal) &&
        Vec3LengthSq(normal) > 0.0f) {
        world = FrameOn(Vec3Normalize(normal), Row(key, 2), ground);
        Vec3 position = ground;
        if (posed.IsBounded()) {
            // Made relative to the body's position, so that the corners can be turned into the
            // frame of the slope.
            const Vec3 lo = posed.GetMin() - at, hi = posed.GetMax() - at;
            const Vec3 corners[4] = {{lo.x, 0, lo.z}, {hi.x, 0, lo.z}, {lo.x, 0, hi.z}, {hi.x, 0, hi.z}};
            std::vector<Vec3> met;
            for (const Vec3& c : corners) {
                const Vec3 end = ground + Vec3TransformNormal(c, world);
                Vec3 hit, n;
                if (!Ray(ground, end, COLTYPE_TERRAIN | COLTYPE_AIWALK, this, hit, n)) continue;
                bool seen = false;
                // The limit is the cosine of 15 degrees. Two corners that meet the same wall have
                // nearly equal normals, and pushing for both would move the body twice.
                for (const Vec3& m : met) seen = seen || Vec3Dot(m, n) > 0.9659258f;
                if (seen) continue;
                met.push_back(n);
                const float length = Vec3Length(end - ground);
                if (!(length > 0.0f)) continue;
                // The part of the corner's reach that lies beyond the wall, plus a margin of 0.1.
                // A corner 1.0 away whose ray hits at 0.7 moves the body back by 0.4 along that
                // direction.
                const float push = length - Vec3Length(hit - ground) + 0.1f;
                position = position - (end - ground) * (push / length);
            }
        }
        SetTranslation(world, position);
    }
    SetMatrix(world);
    // The variant must be the one measured above, as another one could end in a pose of a
    // different extent.
    PlayAnimSlotNow(slot, variant, 0.1f);
    SetKeyMatrix(1, world, false);
    SetKeyMatrix(2, world, false);
}

// Simulates the flight in advance as a list of keys, trying steeper directions until the body
// comes down on good ground. The first key goes to key 1 and the rest wait in m_FlightPath.
void AIHuman::LaunchBody(const Vec3& origin, const Vec3& /*direction*/, float strength) {
    const AABoundingBox& box = GetWorldBox();
    Vec3 d = (box.GetMin() + box.GetMax()) * 0.5f - origin;
    // The height is made positive and at least 0.5, so a body is thrown upward even by a blast
    // above it.
    d.y = std::max(std::fabs(d.y), 0.5f);
    d = Vec3Normalize(d);
    // A tenth of the way to straight up, added after each failed try. From (0.8, 0.6, 0) the next
    // direction is (0.72, 0.64, 0); ten such steps end at (0, 1, 0), so the eleventh and last try
    // goes vertically.
    const Vec3 tilt{d.x * 0.1f, (1.0f - d.y) * 0.1f, d.z * 0.1f};
    const float step = Tune(kBlastLaunchStep);
    const int steps = std::clamp(int(Tune(kBlastLaunchSteps)), 1, kMaxLaunchSteps);
    const float speed = Tune(kBlastLaunchScale) * (std::isfinite(strength) ? strength : 0.0f);
    for (int attempt = 0; attempt < kLaunchAttempts; ++attempt) {
        Vec3 velocity = d * speed;
        const Matrix44 orientation = FrameOn({0, 1, 0}, Vec3LengthSq(velocity) > 0.0f ? Vec3Normalize(velocity) : Vec3{0, 0, 1}, {0, 0, 0});
        // A failed attempt leaves its keys behind, so each try starts from an empty path.
        m_FlightPath.clear();
        Vec3 position = GetPosition();
        bool landed = false;
        for (int i = 0; i < steps && !landed; ++i) {
            const Vec3 next = position + velocity * step;
            Vec3 hit, normal;
            // Ground counts for landing only when it is less than 45 degrees from level, the limit
            // being the cosine of that angle.
            if (Ray(position, next, COLTYPE_TERRAIN, this, hit, normal) && normal.y > 0.70710677f) {
                bool good = true;
                // Four rays half a unit around the contact check that there is terrain on each
                // side, tilted no more than 30 degrees from the normal at the contact. This keeps
                // bodies from settling on edges.
                for (const Vec3& probe : {Vec3{0.5f, 0, 0}, Vec3{-0.5f, 0, 0}, Vec3{0, 0, 0.5f}, Vec3{0, 0, -0.5f}}) {
                    const Vec3 from = hit + probe + normal * 0.5f;
                    Vec3 h2, n2;
                    good = good && Ray(from, from - normal * 1.5f, COLTYPE_TERRAIN, this, h2, n2) &&
                           Vec3Dot(n2, normal) >= 0.8660254f;
                }
                const float t = speed > 0.0f ? Vec3Length(hit - position) / speed * step : step;
                m_FlightPath.push_back({FrameOn(normal, Row(orientation, 2), hit), t, i, false});
                landed = good;
            } else {
                Matrix44 m = orientation;
                SetTranslation(m, next);
                m_FlightPath.push_back({m, step, i, false});
            }
            position = next;
            // Gravity works after the step, so the first piece of the path is straight and the
            // later ones bend downward.
            velocity.y -= step * 15.0f;
        }
        // The final attempt is accepted even without a landing, so there is a path in every case.
        // Its last key is stored a second time with the last mark, which tells the end of the
        // flight apart from an ordinary key.
        if (landed || attempt == kLaunchAttempts - 1) {
            if (!m_FlightPath.empty()) {
                FlightKey last = m_FlightPath.back();
                last.last = true;
                m_FlightPath.push_back(last);
            }
            break;
        }
        d = Vec3{d.x - tilt.x, d.y + tilt.y, d.z - tilt.z};
    }
    const double now = Now();
    if (now > GetKeyTime(1)) {
        ShiftKeys();
    } else {
        Matrix44 at;
        Evaluate(at, now);
        SetKey(0, now, at, IsKeyMoving(1));
    }
    double end = now;
    if (ResourceObjectAnimationSet* set = SlotSet(kDieFlying))
        end = m_pAnimationQueue->PlayNowVariant(set, -1, SlotPose(kDieFlying), SlotFlags(kDieFlying), 0.1f, 0.0f,
                                                1.0f, double(m_FlightPath.size()) * double(step));
    SetKeyTime(1, end);
    if (!m_FlightPath.empty()) {
        // Copied before pop_front, which destroys the element in the queue.
        const FlightKey first = m_FlightPath.front();
        m_FlightPath.pop_front();
        SetKey(1, GetKeyTime(0) + double(first.time), first.matrix, false);
    }
    // Holds the time order of the keys when key 1 has been moved past key 2.
    if (GetKeyTime(2) < GetKeyTime(1)) SetKeyTime(2, GetKeyTime(1));
}

void AIHuman::Gib(float force, bool finish) {
    // Matrix and box are taken from the intact body. The matrix is put back after the model
    // change, and the box later places the blast and the blood.
    const Matrix44 kept = GetMatrix();
    const AABoundingBox box = GetWorldBox();
    if (ResourceObjectModel* dead = DeadBodyModel(); dead && dead != GetModel()) SetModel(dead);
    if (RenModelInstance* instance = GetRenderInstance()) instance->SetVisible(true);
    SetMatrix(kept);
    if (m_HumanSpecialMode == AIHSM_MANSTATICGUN) LeaveStaticGun();
    // The animation lets go only now: putting the place back updates the bounds, which would
    // hand the body its death animation again. Every part then starts the rag doll from its rest
    // transform on the body's matrix.
    if (RenModelInstance* instance = GetRenderInstance()) {
        instance->SetAnimator(nullptr);
        instance->MarkPartMatricesStale();
    }
    StartRagDoll();
    if (force > 0.0f && std::isfinite(force)) {
        if (RagDoll* ragDoll = GetRagDoll()) {
            // The blast starts in the middle of the old box, so the parts are driven outward from
            // the body's centre. It needs the rag doll, hence its place after StartRagDoll.
            DamageInfo blast((box.GetMin() + box.GetMax()) * 0.5f, {0, 1, 0}, (box.GetMin() + box.GetMax()) * 0.5f,
                             nullptr, 1.0f);
            blast.m_Intensity[DAMAGETYPE_BLAST] = force;
            ragDoll->ApplyBlast(blast);
        }
    }
    for (int k = 0; k < 2; ++k) {
        const Vec3 lo = box.GetMin(), hi = box.GetMax();
        // Each axis gets its own draw, which puts the spurt somewhere inside the old box.
        const Vec3 at{lo.x + float(Fraction()) * (hi.x - lo.x), lo.y + float(Fraction()) * (hi.y - lo.y),
                      lo.z + float(Fraction()) * (hi.z - lo.z)};
        const Vec3 dir{0.5f - float(Fraction()), 0.5f - float(Fraction()), 0.5f - float(Fraction())};
        (new ParticleSystemBloodSpurt)->Start(at, Vec3Normalize(dir));
    }
    // Callers with more to do pass false and must drop the weapon and call BecomeCorpse
    // themselves, as Kill does.
    if (finish) {
        DropActiveWeapon();
        BecomeCorpse();
    }
}

void AIHuman::DropAmmoBundles() {
    const float lo = Tune(kBundlesMin), hi = Tune(kBundlesMax);
    // Rounded down: limits of 1 and 4 with a draw of 0.5 give 2.5 and so 2 bundles. The upper
    // limit itself comes up only for a draw of 1, and the clamp bounds whatever the tunings say.
    const int count = std::clamp(int(std::floor(lo + (hi - lo) * float(Fraction()))), 0, kMaxBundles);
    const ModelHooks& hooks = GetModelHooks();
    // The model code supplies the creation function as a hook; where it is not set, nothing is
    // dropped.
    if (count == 0 || !hooks.createAmmoBundle) return;
    ResourceBasePtr pickup;
    pickup.SetByName(kGrenadeBundlePickup);
    ResourceObject* resource = pickup.GetResource();
    if (!resource) return;
    const AABoundingBox& box = GetWorldBox();
    const Vec3 centre = (box.GetMin() + box.GetMax()) * 0.5f;
    for (int i = 0; i < count; ++i) {
        ModelDetailDynamic* bundle = hooks.createAmmoBundle(resource);
        if (!bundle) continue;
        Matrix44 placed = MatrixIdentity();
        SetTranslation(placed, centre);
        bundle->SetMatrix(placed);
        // The bundle is placed before its rag doll starts, and the velocity comes last because it
        // is given to the rag doll.
        bundle->StartRagDoll();
        const float xz = Tune(kBundleSpeedXZ);
        if (RagDoll* ragDoll = bundle->GetRagDoll())
            ragDoll->SetBoneVelocity({float(Fraction()) * xz, Tune(kBundleSpeedY), float(Fraction()) * xz});
    }
}
