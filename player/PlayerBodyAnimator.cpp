/*
 * Poses and places a remotely driven player from the last state the network wrote. The setters and
 * event methods only store values; Update then runs the frame in a fixed order: Extrapolate moves
 * the position on, ComputeWeights places the player and turns the state into move, pose, stance
 * and aim weights, and BuildBlend multiplies these into clip entries. The resulting blend set
 * poses the player, or the dead body once LayDown takes over. The clips come from one table shared
 * by the animators, which is counted by s_AnimatorCount and freed with the last of them.
 */
#include "player/PlayerBodyAnimator.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntityGeometry.h"
#include "ai/AIHotspot.h"
#include "game/objects/GameTime.h"
#include "models/ModelAnimated.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "models/animation/Animation.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeapon.h"
#include "resources/ResourcePtr.h"

using aigeometry::Row;

int PlayerBodyAnimator::s_AnimatorCount = 0;
int PlayerBodyAnimator::s_TableLookups = 0;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kQuarterPi = kPi / 4.0f;
// Maps a pitch of 0 to a quarter pi onto a weight of 0 to 1.
constexpr float kAimScale = 4.0f / kPi;
// Below this share of the run speed the body still stands.
constexpr float kStillBelow = 0.2f;
// The grenade aim blends in and out at this rate a second.
constexpr float kGrenadeBlendRate = 10.0f;
// At a blend rate of 10 a second a full grenade aim needs 0.1 s to fade, so a fade begun this
// early reaches 0 as the throw ends.
constexpr double kGrenadeFadeLead = 0.1;
// The death ends this much before its mean clip length, so that its last pose is a clip's own.
constexpr double kDeathEndLead = 0.001;
// How far below its dead body the laid-down player goes.
constexpr float kHiddenDepth = 100.0f;

// The order of the names in these four arrays is the column numbering: ColumnName indexes them
// with the parts of a column, and Column must compose the same parts.
const char* const kBlocks[] = {"Back", "Forwards", "Left", "Right", "Static", "Die"};
const char* const kPoses[] = {"Shoulder", "Standard"};
const char* const kStances[] = {"Stood", "Kneel"};
const char* const kAims[] = {"Gun_Down", "Gun_Mid", "Gun_Up", "Grenade"};
// The column block of each move weight (eMove order): Static, Forwards, Back, Left, Right, Die.
constexpr int kBlockOfMove[PlayerBodyAnimator::MOVE_COUNT] = {4, 1, 0, 2, 3, 5};

// The table every animator reads: one set per column, from the model that built it (held, so
// that the sets outlive no model).
struct SharedTable {
    // Plain pointers into the model below; they stay usable only while that reference is held, so
    // the two are set and cleared together.
    std::array<ResourceObjectAnimationSet*, PlayerBodyAnimator::kColumns> sets{};
    ResourcePtr<ResourceObjectModel> model;
    bool built = false;
};
SharedTable* s_Table = nullptr;

// The first clip of a column's set; none without a set or clip.
Animation* FirstClip(int column) {
    ResourceObjectAnimationSet* set = PlayerBodyAnimator::GetTableSet(column);
    ResourceObjectAnimation* clip = set ? set->GetAnimation(0) : nullptr;
    return clip ? &clip->GetPlayback() : nullptr;
}

}  // namespace

PlayerBodyAnimator::PlayerBodyAnimator(AIPlayer* player) : m_pPlayer(player) {
    if (player) {
        const Vec3 angles = player->GetAngles();
        m_Pitch = angles.x;
        m_Heading = angles.y;
        m_Position = player->GetPosition();
    }
    // Only the empty table is made here; its sets stay null, and FirstClip finds nothing, until
    // BuildAnimationTable has run with a model.
    if (!s_Table) s_Table = new SharedTable;
    ++s_AnimatorCount;
}

PlayerBodyAnimator::~PlayerBodyAnimator() {
    if (--s_AnimatorCount <= 0) {
        delete s_Table;
        s_Table = nullptr;
        s_AnimatorCount = 0;
    }
}

std::string PlayerBodyAnimator::ColumnName(int column) {
    if (column < 0 || column >= kColumns) return {};
    // Column 75 splits into block 4, pose 1, stance 0 and aim 3, which gives
    // "Static_Standard_Stood_Grenade".
    return std::string(kBlocks[column / 16]) + "_" + kPoses[(column / 8) % 2] + "_" + kStances[(column / 4) % 2] +
           "_" + kAims[column % 4];
}

int PlayerBodyAnimator::Column(int move, int pose, int stance, int aim) {
    // The move goes through kBlockOfMove because eMove and the blocks are ordered differently:
    // MOVE_STATIC is 0 but its block is 4, so Static, Standard, Stood, Grenade is 64 + 8 + 0 + 3 =
    // 75. The arguments are not checked and must be in range.
    return 16 * kBlockOfMove[move] + 8 * pose + 4 * stance + aim;
}

ResourceObjectAnimationSet* PlayerBodyAnimator::GetTableSet(int column) {
    if (!s_Table || column < 0 || column >= kColumns) return nullptr;
    return s_Table->sets[size_t(column)];
}

bool PlayerBodyAnimator::IsTableBuilt() {
    return s_Table && s_Table->built;
}

void PlayerBodyAnimator::BuildAnimationTable() {
    if (!s_Table) s_Table = new SharedTable;
    ResourcePtr<ResourceObjectModel> model(m_pPlayer ? m_pPlayer->GetModel() : nullptr);
    // This comes before the test for a built table, so a player without a model empties it for the
    // other animators too, and the next call with a model looks the names up again.
    if (!model.Get()) {
        if (m_pPlayer) m_pPlayer->SetRender(false);
        s_Table->sets.fill(nullptr);
        s_Table->model = ResourcePtr<ResourceObjectModel>();
        s_Table->built = false;
        m_StanceWeights = {1.0f, 0.0f};
        return;
    }
    // The first model to get here supplies the clips for everyone; later players' own models are
    // not searched.
    if (s_Table->built) return;
    for (int c = 0; c < kColumns; ++c) {
        s_Table->sets[size_t(c)] = model->FindAnimationSet(InternedName(ColumnName(c)));
        ++s_TableLookups;
    }
    s_Table->model = model;
    s_Table->built = true;
    m_StanceWeights = {1.0f, 0.0f};
}

// ---- What the network writes ----------------------------------------------------------------------

void PlayerBodyAnimator::SetNetPosition(const float at[3]) {
    // One bad component rejects the whole position, so the last good one stays and no mixture of
    // old and new is formed.
    if (!std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2])) return;
    m_Position = {at[0], at[1], at[2]};
}

void PlayerBodyAnimator::SetPitch(float pitch) {
    if (std::isfinite(pitch)) m_Pitch = pitch;
}

void PlayerBodyAnimator::SetVelocity(const float v[3]) {
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return;
    m_Velocity = {v[0], v[1], v[2]};
}

void PlayerBodyAnimator::GetVelocity(float out[3]) const {
    out[0] = m_Velocity.x;
    out[1] = m_Velocity.y;
    out[2] = m_Velocity.z;
}

void PlayerBodyAnimator::SetDucking(bool ducking) {
    m_bDucking = ducking;
    if (m_pPlayer) m_pPlayer->m_bDuckControl = ducking;
}

void PlayerBodyAnimator::ReceiveHeading(float heading) {
    if (!std::isfinite(heading)) return;
    // The rate is old heading minus new, which is why Extrapolate subtracts it to carry the turn
    // on: from 1.0 to 1.2 the rate is -0.2, and a step of 0.1 then gives 1.22. Wrapping the
    // difference keeps a turn across the end of the circle short.
    const float rate = AIHotspot::WrapAngle(m_Heading - heading);
    m_HeadingRate = rate;
    m_Heading = AIHotspot::WrapAngle(heading);
}

void PlayerBodyAnimator::Extrapolate(float step) {
    // In a frame marked fresh neither position nor heading is advanced, since they are already
    // current; the mark is used up below, so the next frame extrapolates again.
    if (!m_bFresh && std::isfinite(step)) {
        // A velocity the sender made huge would carry the body past any number: it stops there.
        const Vec3 next = m_Position + m_Velocity * step;
        if (std::isfinite(next.x) && std::isfinite(next.y) && std::isfinite(next.z)) m_Position = next;
        m_Heading = AIHotspot::WrapAngle(m_Heading - step * m_HeadingRate);
    }
    m_bFresh = false;
}

// ---- Events ---------------------------------------------------------------------------------------

void PlayerBodyAnimator::StartGrenadeThrow() {
    StartGrenadeThrow(GameTime::GetSessionGameTime());
}

void PlayerBodyAnimator::StartGrenadeThrow(double now) {
    const Animation* clip = FirstClip(kGrenadeColumn);
    m_bThrowingGrenade = true;
    m_GrenadeBlend = 0.0f;
    m_GrenadeStartTime = now;
    // Without the clip the end equals the start, and the next update at this time or later ends
    // the throw.
    m_GrenadeEndTime = now + (clip ? double(clip->GetLength()) : 0.0);
    m_GrenadeFadeTime = m_GrenadeEndTime - kGrenadeFadeLead;
}

void PlayerBodyAnimator::StartDeath() {
    StartDeath(GameTime::GetSessionGameTime());
}

void PlayerBodyAnimator::StartDeath(double now) {
    m_bDying = true;
    m_bDeathFirstFrame = true;
    m_DeathStartTime = now;
    // Stops the body where it is, as Extrapolate goes on running while it dies.
    m_Velocity = {0.0f, 0.0f, 0.0f};
    m_HeadingRate = 0.0f;
}

void PlayerBodyAnimator::Reset() {
    if (m_pPlayer) {
        m_pPlayer->ResetStartWeaponFlags();
        m_pPlayer->SetActive(true);
        m_pPlayer->SetRender(true);
    }
    m_bDying = false;
    m_bDeathFirstFrame = false;
    m_DuckBlend = 0.0f;
}

// ---- The frame ------------------------------------------------------------------------------------

void PlayerBodyAnimator::Update() {
    Update(GameTime::GetSessionGameTime(), float(GameTime::GetSessionStep()));
}

void PlayerBodyAnimator::Update(double now, float step) {
    if (!std::isfinite(step)) step = 0.0f;
    Extrapolate(step);
    // The weights must be ready before BuildBlend multiplies them, and BuildBlend must run before
    // the death test below, because the first blend of a death is what sets m_DeathEndTime.
    ComputeWeights(step, now);
    BuildBlend(now);
    if (!m_pPlayer) return;
    // m_bDying stays set until Reset, so LayDown runs again on each later update. ComputeWeights
    // has put the player back at m_Position by then, so the lowering in LayDown does not add up.
    if (m_bDying && now > m_DeathEndTime) {
        LayDown(now);
        return;
    }
    m_pPlayer->UpdateContext();
    if (RenModelInstance* instance = m_pPlayer->GetRenderInstance();
        instance && instance->GetModel() && m_BlendSet.GetEntryCount() > 0)
        m_BlendSet.Animate(*instance);
    // Comes after the animation, so that the weapon is placed by this frame's pose and not by the
    // last one.
    m_pPlayer->PlaceWeaponAtGunBone();
}

void PlayerBodyAnimator::ComputeWeights(float step, double now) {
    // The velocity along the body's axes as it stood before this frame's heading.
    float localX = 0.0f;
    float localZ = 0.0f;
    if (m_pPlayer) {
        // The matrix has to be read before SetRotation and SetPosition change the player below.
        const Matrix44& world = m_pPlayer->GetMatrix();
        const Vec3 right = Row(world, 0);
        const Vec3 forward = Row(world, 2);
        const float rr = Vec3Dot(right, right);
        const float ff = Vec3Dot(forward, forward);
        // Dividing by the squared length gives the speed in units of the axis, so a scaled body is
        // measured in its own size: with an axis of length 2 and a velocity of 6 along it, 12 / 4
        // = 3. An axis of zero length leaves 0.
        if (rr > 0.0f) localX = Vec3Dot(m_Velocity, right) / rr;
        if (ff > 0.0f) localZ = Vec3Dot(m_Velocity, forward) / ff;
        m_pPlayer->SetRotation(0.0f, m_Heading, 0.0f);
        m_pPlayer->SetPosition(m_Position);
    } else {
        localX = m_Velocity.x;
        localZ = m_Velocity.z;
    }

    m_MoveWeights.fill(0.0f);
    if (m_bDying) {
        m_MoveWeights[MOVE_DIE] = 1.0f;
    } else {
        // With a run speed of 5, moving forwards at 0.5 gives Forwards 0.1 and Static 0.9.
        // Forwards at 3 and right at 4 gives 0.6 and 0.8, no Static, and after the division by
        // their sum about 0.43 and 0.57.
        const float run = AIPlayer::Movement().runSpeed;
        const float r = run > 0.0f ? run : 1.0f;
        float s = 0.0f;
        if (localZ != 0.0f) {
            s = localZ > 0.0f ? (m_MoveWeights[MOVE_FORWARDS] = localZ / r) : (m_MoveWeights[MOVE_BACK] = -localZ / r);
        }
        if (localX != 0.0f) {
            s += localX > 0.0f ? (m_MoveWeights[MOVE_RIGHT] = localX / r) : (m_MoveWeights[MOVE_LEFT] = -localX / r);
        }
        if (s < kStillBelow) m_MoveWeights[MOVE_STATIC] = 1.0f - s;
    }
    float sum = 0.0f;
    for (float& w : m_MoveWeights) {
        // Each weight is capped before the sum is taken, so a speed above the run speed counts as
        // a full run and does not crowd out the other direction.
        w = std::min(w, 1.0f);
        sum += w;
    }
    if (sum > 0.0f)
        for (float& w : m_MoveWeights)
            if (w != 0.0f) w /= sum;

    // Launchers ride on the shoulder; any other weapon is held in front.
    if (const AIWeapon* weapon = m_pPlayer ? m_pPlayer->GetActiveWeapon() : nullptr) {
        // Exactly one pose gets weight 1, which halves the clips to blend. With no active weapon
        // the weights of the last frame stay.
        const eAIWeaponType type = weapon->GetWeaponType();
        const bool shoulder = type == AIWT_ROCKET_LAUNCHER || type == AIWT_MISSILE_LAUNCHER;
        m_PoseWeights = {shoulder ? 1.0f : 0.0f, shoulder ? 0.0f : 1.0f};
    }

    const float duckRate = AIPlayer::Movement().duckRate;
    if (m_bDucking) {
        // The player's own crouch value switches at once, while the blend that the body shows
        // moves at duckRate a second.
        if (m_pPlayer) m_pPlayer->m_DuckVal = 1.0f;
        if (m_DuckBlend < 1.0f) m_DuckBlend = std::min(1.0f, m_DuckBlend + step * duckRate);
    } else {
        if (m_DuckBlend > 0.0f) m_DuckBlend = std::max(0.0f, m_DuckBlend - step * duckRate);
        if (m_pPlayer) m_pPlayer->m_DuckVal = 0.0f;
    }
    m_StanceWeights = {1.0f - m_DuckBlend, m_DuckBlend};

    // A throw of 1 s rises to full blend in its first 0.1 s, holds, and fades from 0.9 s on. A
    // throw no longer than the fade lead starts past its fade time, so its blend stays 0.
    if (m_bThrowingGrenade) {
        if (now >= m_GrenadeEndTime) {
            m_bThrowingGrenade = false;
            m_GrenadeBlend = 0.0f;
        } else if (now < m_GrenadeFadeTime) {
            if (m_GrenadeBlend < 1.0f) m_GrenadeBlend = std::min(1.0f, m_GrenadeBlend + kGrenadeBlendRate * step);
        } else if (m_GrenadeBlend > 0.0f) {
            m_GrenadeBlend = std::max(0.0f, m_GrenadeBlend - kGrenadeBlendRate * step);
        }
    }
    m_AimWeights[AIM_GRENADE] = m_GrenadeBlend;

    const float p = m_Pitch;
    float down = 0.0f, mid = 0.0f, up = 0.0f;
    // A positive pitch lowers the gun: at an eighth of pi, down and mid are 0.5 each, and beyond a
    // quarter pi one extreme has it all.
    if (p > kQuarterPi) {
        down = 1.0f;
    } else if (p < -kQuarterPi) {
        up = 1.0f;
    } else if (p > 0.0f) {
        down = p * kAimScale;
        mid = 1.0f - p * kAimScale;
    } else {
        up = -p * kAimScale;
        mid = 1.0f + p * kAimScale;
    }
    if (m_GrenadeBlend > 0.0f) {
        // The gun aims share what the grenade leaves, so the four aims still sum to 1: at a blend
        // of 0.25, a down and mid of 0.5 each become 0.375.
        const float keep = 1.0f - m_GrenadeBlend;
        down *= keep;
        mid *= keep;
        up *= keep;
    }
    m_AimWeights[AIM_GUN_DOWN] = down;
    m_AimWeights[AIM_GUN_MID] = mid;
    m_AimWeights[AIM_GUN_UP] = up;
}

void PlayerBodyAnimator::BuildBlend(double t) {
    bool scaled = false;
    double elapsed = 0.0;
    double total = 0.0;
    // A death outranks a throw, but not in its first frame, when its end time is not known yet.
    if (m_bDying && !m_bDeathFirstFrame) {
        scaled = true;
        elapsed = t - m_DeathStartTime;
        total = m_DeathEndTime - m_DeathStartTime;
    } else if (m_bThrowingGrenade) {
        scaled = true;
        elapsed = t - m_GrenadeStartTime;
        total = m_GrenadeEndTime - m_GrenadeStartTime;
    }
    m_BlendSet.ClearEntries();
    double lengths = 0.0;
    int count = 0;
    for (int move = 0; move < MOVE_COUNT; ++move) {
        const float mw = m_MoveWeights[size_t(move)];
        if (mw == 0.0f) continue;
        for (int pose = 0; pose < 2; ++pose) {
            const float pw = m_PoseWeights[size_t(pose)];
            if (pw == 0.0f) continue;
            for (int stance = 0; stance < 2; ++stance) {
                const float sw = m_StanceWeights[size_t(stance)];
                if (sw == 0.0f) continue;
                for (int aim = 0; aim < AIM_COUNT; ++aim) {
                    // Each group of weights sums to 1, so the products do too when the model has
                    // every clip needed.
                    const float w = pw * sw * mw * m_AimWeights[size_t(aim)];
                    if (w == 0.0f) continue;
                    // A model that lacks the column's set adds nothing for it.
                    Animation* clip = FirstClip(Column(move, pose, stance, aim));
                    if (!clip) continue;
                    const double length = clip->GetLength();
                    double time = t;
                    // Stretches a clip over the event: one of 1 s in a 2 s event stands at 0.5 s
                    // after 1 s. The total caps the time once the event has run out, and a total
                    // of 0 would divide by zero.
                    if (scaled) time = total > 0.0 ? std::min(length * elapsed / total, total) : 0.0;
                    m_BlendSet.AddEntry(clip, float(time), w);
                    lengths += length;
                    ++count;
                }
            }
        }
    }
    if (m_bDeathFirstFrame) {
        // The death lasts the mean length of its weighted clips, counted from this frame; with
        // none it is over at once.
        m_bDeathFirstFrame = false;
        m_DeathStartTime = t;
        // A plain mean, with the blend weights left out: clips of 2 s and 3 s end the death 2.499
        // s from now.
        m_DeathEndTime = count > 0 ? t + lengths / count - kDeathEndLead : t;
    }
}

void PlayerBodyAnimator::LayDown(double now) {
    AIPlayer& owner = *m_pPlayer;
    // It stays in the frame's work, lying dead: put out of it from within its own frame, it would
    // leave the list only at the next event pass, and a revival in between left it out for good
    // (it never fell again).
    owner.SetMode(AIMODE_DEAD);
    owner.SetRender(false);
    owner.DeleteAllWeapons();
    // The body lies on the ground under where the player fell; the player goes below it.
    const Vec3 at = owner.GetPosition();
    // The player must still stand where it fell when this is called, so the lowering comes after
    // it; without a body the player stays there, hidden.
    ModelAnimated* body = owner.PlaceDeadBody(now);
    if (!body) return;
    owner.SetPosition(at - Vec3{0.0f, kHiddenDepth, 0.0f});
    // The dead body takes the blend built this frame, so it appears in the pose the death ended
    // in.
    if (RenModelInstance* instance = body->GetRenderInstance();
        instance && instance->GetModel() && m_BlendSet.GetEntryCount() > 0)
        m_BlendSet.Animate(*instance);
}
