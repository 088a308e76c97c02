/*
 * Runs an electric fence: two posts that can be switched, saved and shot down, and a fence that
 * repeatedly casts a ray between them and electrifies what it meets. A post turns a switch into a
 * pair of times, from which UpdateBounds derives the pose on each call. The fence runs its tests
 * while both posts are alive and switched on, and deactivates itself otherwise. Posts, the shared
 * clip and the arc effect are held as raw pointers and looked up in the ObjectRegistry before use,
 * because damage or a level change can end them.
 */
#include "player/weapons/AIElectricFence.h"

#include <cmath>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimation.h"
#include "models/animation/Animation.h"
#include "models/ResourceObjectAnimationSet.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/ResourceObjectSFXElectricFence.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"
#include "world/RagDoll.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIElectricFence, 1);
PQ_REGISTER_BUILDER(AIElectricFencePost, 1);

int32_t AIElectricFencePost::s_PostCount = 0;
ResourceObjectAnimationSet* AIElectricFencePost::s_pDefaultAnimationSet = nullptr;
ResourceObjectAnimation* AIElectricFencePost::s_pDefaultAnimation = nullptr;

namespace {

const char* const kOn = "On";
const char* const kHealth = "Health";
const char* const kVulnerability = "Vulnerability";
const char* const kIsActive = "GetIsActive";
const char* const kAnimTime0 = "m_AnimTime_0_";
const char* const kAnimTime1 = "m_AnimTime_1_";
const char* const kPost0 = "Post0";
const char* const kPost1 = "Post1";
const char* const kActive = "Active";
const char* const kCheckTime = "m_CheckTime";
const char* const kLastT = "m_LastT";
const char* const kElectricFence = "m_pElectricFence";
const char* const kResourceRef = "ResourceRef";
// The damage types a post can be hurt by: PIERCESOFT to PSIOPS (never LIGHT or the last slot).
constexpr int kLastHurtingType = DAMAGETYPE_PSIOPS;

float Tuning(int index) {
    const TuningDataManager* tuning = TuningDataManager::Instance();
    // With no tuning manager each value reads as 0: posts then take no health loss, since a
    // strength of 0 means immunity, and the fence falls back to one test a frame.
    return tuning ? tuning->GetValue(index) : 0.0f;
}

bool InPlay() {
    return ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING;
}

// The object a reference names, only when it is alive and of that class.
template <class T>
T* Named(const PQVariableAbstractRef* reference) {
    if (!reference) return nullptr;
    ObjectRegistry& registry = ObjectRegistry::Instance();
    // The bound target is tried first, then the name, which covers a reference that was given a
    // name but has no live target yet. An object of another class gives null in either case.
    if (T* bound = registry.FindLiveAs<T>(reference->GetTarget())) return bound;
    const std::string& name = reference->ToString();
    return name.empty() ? nullptr : registry.FindLiveAs<T>(registry.FindByName(name));
}

void Refer(PQVariableAbstractRef* reference, Abstract* object) {
    if (!reference) return;
    if (object)
        reference->Set(object, true);
    else
        reference->FromString("", true);
}

ResourceSound* EffectSound(int sound) {
    ResourceObjectSFXElectricFence* effects = ResourceObjectSFXElectricFence::GetInstance();
    return effects ? effects->GetSound(sound) : nullptr;
}

// A uniform fraction in [0, 1) of the next random draw.
double NextFraction() {
    // The divisor is 2 to the power 32: a draw of 2147483648 gives 0.5, and 4294967295 still stays
    // below 1.
    return double(RandomR250()) * (1.0 / 4294967296.0);
}

}  // namespace

// ---- AIElectricFencePost ------------------------------------------------------------------------

AIElectricFencePost::AIElectricFencePost() {
    SetStorageClass(2);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    SetModel(registry.FindLiveAs<ResourceObjectModel>(registry.FindByName(kDefaultModel)));
    GetRenderInstance()->SetVisible(true);
    SetActive(false);
    m_Sound.Set(EffectSound(ResourceObjectSFXElectricFence::SOUND_POST));
    MakeSoundPlayable();
    // The count is raised ahead of the model test, so it goes up even for a post without a model
    // and matches the decrement in the destructor. The post that takes it from 0 looks up the clip
    // that the others share.
    if (s_PostCount++ == 0 && GetModel()) {
        s_pDefaultAnimationSet = GetModel()->FindAnimationSet(InternedName(kDefaultSet));
        s_pDefaultAnimation = s_pDefaultAnimationSet && s_pDefaultAnimationSet->GetAnimationCount() > 0
                                  ? s_pDefaultAnimationSet->GetAnimation(0)
                                  : nullptr;
    }
}

AIElectricFencePost::~AIElectricFencePost() {
    m_Hum.Release();
    // The last post drops the shared pointers, so the next first post looks them up afresh.
    if (--s_PostCount == 0) {
        s_pDefaultAnimationSet = nullptr;
        s_pDefaultAnimation = nullptr;
    }
}

void AIElectricFencePost::MakeSoundPlayable() {
    m_Hum.Make(m_Sound.Get());
}

float AIElectricFencePost::GetSwitchLength() {
    const auto* clip = ObjectRegistry::Instance().FindLiveAs<ResourceObjectAnimation>(s_pDefaultAnimation);
    if (!clip) return 0.0f;
    // A loaded clip answers with its playback's length, an unloaded one with the length kept on
    // the resource. A negative, infinite or NaN length becomes 0 below, which callers treat as a
    // switch that takes no time.
    const float length = clip->IsLoaded() ? clip->GetPlayback().GetLength() : clip->GetLength();
    return std::isfinite(length) && length > 0.0f ? length : 0.0f;
}

void AIElectricFencePost::DeclareVariables() {
    ModelDetailDynamic::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // A level that names no model keeps the post's own.
    if (auto* reference = FindMember<PQVariableAbstractRef>(set, kResourceRef); reference && GetModel())
        reference->Set(GetModel(), true);
    set->Add(new PQVariableBool(kOn, IsSwitchedOn()));
    set->Add(new PQVariableFloat(kHealth, m_Health));
    set->Add(new PQVariableFloat(kVulnerability, m_Vulnerability));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableBool(kIsActive, IsActive()));
    group->Add(new PQVariableFloat(kAnimTime0, float(m_AnimTime[0])));
    group->Add(new PQVariableFloat(kAnimTime1, float(m_AnimTime[1])));
    set->Add(group);
    // The quicksave group is value-locked from here on; WriteVariables opens it around its own
    // updates and locks it again.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void AIElectricFencePost::ReadVariables() {
    ModelDetailDynamic::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableBool>(set, kOn)) {
        // The new state is stored before OnSwitchedChanged, which reads it to choose the
        // direction. Outside play that call returns at once, and the pose then follows the state
        // directly in UpdateBounds.
        StoreSwitchedOn(v->Get());
        OnSwitchedChanged();
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kHealth)) m_Health = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kVulnerability)) m_Vulnerability = v->Get();
    UpdateBounds();
    // The saved activity and switch times are restored in the quicksave phase alone, and last, so
    // that a switch caught halfway resumes from its saved times.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    if (auto* v = FindMember<PQVariableBool>(group, kIsActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableFloat>(group, kAnimTime0)) m_AnimTime[0] = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(group, kAnimTime1)) m_AnimTime[1] = v->Get();
}

void AIElectricFencePost::WriteVariables() {
    ModelDetailDynamic::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableBool>(set, kOn)) v->SetValue(IsSwitchedOn());
    if (auto* v = FindMember<PQVariableFloat>(set, kHealth)) v->SetValue(m_Health);
    if (auto* v = FindMember<PQVariableFloat>(set, kVulnerability)) v->SetValue(m_Vulnerability);
    // An ordinary write leaves the quicksave group as it was; its values matter just to a saved
    // game.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kIsActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kAnimTime0)) v->SetValue(float(m_AnimTime[0]));
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kAnimTime1)) v->SetValue(float(m_AnimTime[1]));
    m_QuickSave->SetLocked(kVariableValueLocked);
}

void AIElectricFencePost::UpdateBounds() {
    ModelDetailDynamic::UpdateBounds();
    const float length = GetSwitchLength();
    // Outside play, or with no switch to run, the factor is simply the end pose of the current
    // state.
    float t = IsSwitchedOn() ? 1.0f : 0.0f;
    if (InPlay()) {
        const double span = m_AnimTime[1] - m_AnimTime[0];
        // Without a switch length the switch has nothing to run: it is over at once.
        if (length > 0.0f && span != 0.0) {
            // One formula serves both directions because the times are swapped for switching off.
            // With a length of 2 s, switching on at 10 stores {10, 12}, so time 11 gives 0.5.
            // Switching off at 20 stores {22, 20}, so time 21 gives (21 - 22) / -2 = 0.5 and the
            // factor falls from 1 to 0.
            t = float((GameTime::GetSessionGameTime() - m_AnimTime[0]) / span);
            if (t < 0.0f) {
                // Going past either end clamps the factor and ends the switch, so the last pose
                // evaluated is exactly the off or the on pose.
                t = 0.0f;
                SetActive(false);
            } else if (t > 1.0f) {
                t = 1.0f;
                SetActive(false);
            }
        } else if (IsActive()) {
            // Without this, a post activated by a switch of no length would never be deactivated
            // here.
            SetActive(false);
        }
    }
    m_SwitchFactor = t;
    // The start of the "Default" animation is the off pose, its end the on pose.
    const auto* clip = ObjectRegistry::Instance().FindLiveAs<ResourceObjectAnimation>(s_pDefaultAnimation);
    // The factor scaled by the length is a time within the clip: 0.5 of a 2 s clip is evaluated at
    // 1 s. Until the clip is loaded the factor is still kept, but no pose is applied.
    if (GetModel() && clip && clip->IsLoaded() && length > 0.0f)
        clip->GetPlayback().Evaluate(*GetRenderInstance(), t * length);
}

void AIElectricFencePost::Process() {
    // The pose is computed from the game time rather than advanced by a step, so a long frame does
    // not throw the switch out of time.
    UpdateBounds();
}

void AIElectricFencePost::OnSwitchedChanged() {
    if (!InPlay()) return;
    const double now = GameTime::GetSessionGameTime();
    const double length = GetSwitchLength();
    // Always from the full pose of the other state, also when a switch was under way.
    if (IsSwitchedOn()) {
        // The first time stands for the off pose and the second for the on pose, whichever comes
        // earlier.
        m_AnimTime = {now, now + length};
        if (m_Hum.Get3D()) m_Hum.PlayAt(GetPosition(), kHumFlags);
    } else {
        m_AnimTime = {now + length, now};
        if (m_Hum.Get3D()) m_Hum.Stop();
    }
    // Activated after the times are set, so that processing carries the switch on until
    // UpdateBounds finds it finished. When the length is 0 both times are equal, and the next
    // UpdateBounds ends it.
    SetActive(true);
}

void AIElectricFencePost::ApplyDamage(DamageInfo& damage) {
    WorldObjectModel::ApplyDamage(damage);
    for (int i = 0; i < DamageInfo::kIntensityCount; ++i) {
        const float intensity = damage.m_Intensity[i];
        // Written as a negated comparison so that NaN is skipped along with 0 and negative
        // intensities.
        if (!(intensity > 0.0f) || i > kLastHurtingType) continue;
        // A strength of 0 or less makes the post immune to that type.
        const float strength = Tuning(kFirstStrength + i);
        // Health is tested again for each type, so once it has dropped below 0 the remaining types
        // of the same hit cannot repeat the switch-off.
        if (!(strength > 0.0f) || !(m_Health > 0.0f)) continue;
        // Damage 10 against strength 2, at intensity 0.5 and vulnerability 1, costs 10 / 2 * 0.5 *
        // 1 = 2.5 health. Each damage type in the hit subtracts its own share.
        m_Health -= damage.m_fDamage / strength * intensity * m_Vulnerability;
        if (m_Health < 0.0f) {
            StoreSwitchedOn(false);
            OnSwitchedChanged();
        }
    }
    // The rag doll receives the blast even when the post was immune or already out of health.
    if (RagDoll* ragDoll = GetRagDoll()) ragDoll->ApplyBlast(damage);
}

void AIElectricFencePost::SetPosition(const Vec3& position) {
    ModelDetailDynamic::SetPosition(position);
    // The hum is a separate sound object, so it has to be moved along with the post.
    m_Hum.MoveTo(position);
}

// ---- AIElectricFence ----------------------------------------------------------------------------

AIElectricFence::AIElectricFence() {
    SetStorageClass(2);
    // Starting at the current time keeps the first Process from working through a backlog counted
    // from time 0.
    m_CheckTime = GameTime::GetSessionGameTime();
    m_Sound.Set(EffectSound(ResourceObjectSFXElectricFence::SOUND_FENCE));
    MakeSoundPlayable();
}

AIElectricFence::~AIElectricFence() {
    m_Crack.Release();
}

void AIElectricFence::MakeSoundPlayable() {
    m_Crack.Make(m_Sound.Get());
}

void AIElectricFence::SetPosts(AIElectricFencePost* post0, AIElectricFencePost* post1) {
    m_pPost0 = post0;
    m_pPost1 = post1;
    UpdateContext();
}

AIElectricFencePost* AIElectricFence::GetPost(int post) const {
    // Index 0 selects the first post and any other value the second. The result is null once that
    // post is gone, so callers have to test it on each use.
    return ObjectRegistry::Instance().FindLiveAs<AIElectricFencePost>(post == 0 ? m_pPost0 : m_pPost1);
}

ParticleSystemElectricFence* AIElectricFence::GetArcEffect() const {
    return ObjectRegistry::Instance().FindLiveAs<ParticleSystemElectricFence>(m_pElectricFence);
}

bool AIElectricFence::GetPostOrigin(int post, Vec3& out) const {
    AIElectricFencePost* p = GetPost(post);
    // With no live post the output is left untouched, so it may be read only after a true result.
    if (!p) return false;
    TransformPoint({0, 0, 0}, p->GetMatrix(), out);
    return true;
}

float AIElectricFence::GetPostHeight() const {
    AIElectricFencePost* p = GetPost(0);
    // Measured on the world box of post 0 alone; 0 when that post is gone.
    return p ? p->GetWorldBox().GetMax().y - p->GetWorldBox().GetMin().y : 0.0f;
}

void AIElectricFence::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kPost0));
    set->Add(new PQVariableAbstractRef(kPost1));
    set->Add(new PQVariableBool(kActive, IsActive()));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableFloat(kCheckTime, float(m_CheckTime)));
    group->Add(new PQVariableFloat(kLastT, m_LastT));
    group->Add(new PQVariableAbstractRef(kElectricFence));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void AIElectricFence::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // A reference to anything but a post holds none.
    if (auto* reference = FindMember<PQVariableAbstractRef>(set, kPost0)) {
        // The context is refreshed after each post, so it can run while just one of the two is
        // set; UpdateBounds covers that case with a placeholder box.
        m_pPost0 = Named<AIElectricFencePost>(reference);
        UpdateContext();
    }
    if (auto* reference = FindMember<PQVariableAbstractRef>(set, kPost1)) {
        m_pPost1 = Named<AIElectricFencePost>(reference);
        UpdateContext();
    }
    if (auto* v = FindMember<PQVariableBool>(set, kActive)) SetActive(v->Get());
    // The saved check time is applied after SetActive because OnProcessActiveChanged stamps
    // m_CheckTime with the current time, and the saved value has to win.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    if (auto* v = FindMember<PQVariableFloat>(group, kCheckTime)) m_CheckTime = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(group, kLastT)) m_LastT = v->Get();
    if (auto* reference = FindMember<PQVariableAbstractRef>(group, kElectricFence))
        m_pElectricFence = Named<ParticleSystemElectricFence>(reference);
}

void AIElectricFence::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // GetPost filters out dead posts, so the reference is emptied rather than left naming an
    // object that no longer exists.
    Refer(FindMember<PQVariableAbstractRef>(set, kPost0), GetPost(0));
    Refer(FindMember<PQVariableAbstractRef>(set, kPost1), GetPost(1));
    if (auto* v = FindMember<PQVariableBool>(set, kActive)) v->SetValue(IsActive());
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kCheckTime)) v->SetValue(float(m_CheckTime));
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kLastT)) v->SetValue(m_LastT);
    Refer(FindMember<PQVariableAbstractRef>(m_QuickSave, kElectricFence), GetArcEffect());
    m_QuickSave->SetLocked(kVariableValueLocked);
}

void AIElectricFence::UpdateBounds() {
    AABoundingBox& box = GetWorldBox();
    AIElectricFencePost* post0 = GetPost(0);
    AIElectricFencePost* post1 = GetPost(1);
    if (post0 && post1) {
        const Vec3 a = post0->GetPosition();
        const Vec3 b = post1->GetPosition();
        // The posts may stand in any order, so minimum and maximum are taken per axis. Posts at
        // (0, 0, 0) and (4, 0, 2) give a box centred on (2, 0, 1). It spans the posts' positions,
        // not their height.
        box.Set({std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)},
                {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)});
        // During play the arc stays where its strike put it.
        if (ParticleSystemElectricFence* effect = GetArcEffect(); effect && !InPlay())
            effect->SetPosition(box.GetCentre());
    } else {
        // A unit box at the origin stands in until both posts are alive, so the box and
        // GetPosition always have defined values after this call.
        box.SetCentreSize({0, 0, 0}, {1, 1, 1});
    }
    m_Crack.MoveTo(box.GetCentre());
}

Vec3 AIElectricFence::GetPosition() const {
    const AABoundingBox& box = GetWorldBox();
    // The fence has no position of its own: this is the middle of the box that UpdateBounds last
    // set, so it lags behind a moved post until that runs again.
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

void AIElectricFence::OnProcessActiveChanged(bool active) {
    Processable::OnProcessActiveChanged(active);
    // Time spent inactive is never caught up.
    if (active) m_CheckTime = GameTime::GetSessionGameTime();
}

void AIElectricFence::Process() {
    // Looks both posts up again on each call, since the answer can change between two tests of the
    // same frame.
    auto postsReady = [this] {
        AIElectricFencePost* post0 = GetPost(0);
        AIElectricFencePost* post1 = GetPost(1);
        return post0 && post1 && post0->IsSwitchedOn() && post1->IsSwitchedOn();
    };
    if (!postsReady()) {
        SetActive(false);
        return;
    }
    const double now = GameTime::GetSessionGameTime();
    const double delay = Tuning(kTestDelay);
    // The negated comparison also catches a negative or NaN delay, with which the loop below could
    // not catch up with the current time.
    if (!(delay > 0.0)) {
        // A delay that never advances the check: one test a frame.
        if (now > m_CheckTime) RunTest();
        m_CheckTime = now;
        return;
    }
    // Catches up in fixed steps. With a delay of 0.5, a check time of 10 and the clock at 11.2,
    // tests run for 10, 10.5 and 11, if the cap allows three, and the check time ends at 11.5. The
    // rate therefore does not depend on the frame rate.
    for (int tests = 0; now > m_CheckTime; ++tests) {
        // After a very long frame the rest of the backlog is dropped, which bounds the work and
        // the damage of a single frame.
        if (tests == kMaxTestsPerFrame) {
            m_CheckTime = now;
            break;
        }
        RunTest();
        m_CheckTime += delay;
        // What a strike hurt may have taken a post with it.
        if (!postsReady()) {
            SetActive(false);
            return;
        }
    }
}

// Fires one ray between the posts at a random height and hurts what it meets. The result is the
// struck object while it still lives, and null for a miss, a missing post or an object that the
// damage ended.
WorldObject* AIElectricFence::RunTest() {
    AIElectricFencePost* post0 = GetPost(0);
    AIElectricFencePost* post1 = GetPost(1);
    if (!post0 || !post1) return nullptr;
    const float bottom = Tuning(kHeightBottom);
    const float top = Tuning(kHeightTop);
    const float force = Tuning(kElectricityForce);
    // With a bottom of 0.5 and a top of 2.5, a fraction of 0.25 gives a height of 1.0. The height
    // is in each post's own space, so the ray follows posts that are tilted or stand at different
    // levels.
    const float h = bottom + float(NextFraction()) * (top - bottom);
    Vec3 a, b;
    TransformPoint({0, h, 0}, post0->GetMatrix(), a);
    TransformPoint({0, h, 0}, post1->GetMatrix(), b);
    // The low bit of a second draw picks the end the ray starts from, so that neither side is
    // always struck first. Height is drawn before direction; changing the number or order of draws
    // shifts the later results of the generator.
    const bool fromPost0 = (RandomR250() & 1u) != 0;
    const Vec3& start = fromPost0 ? a : b;
    const Vec3& end = fromPost0 ? b : a;
    Collider collider;
    collider.m_Query.Set(start, end, 0.0f, 1.0f, 1.0f, 1.0f);
    collider.m_Query.m_TypeMask = COLTYPE_EFENCE;
    WorldObject* hit = WorldQueryManager::Instance().Collide(collider, fromPost0 ? post0 : post1);
    // Meeting a post means the way between them is clear, so it counts as a miss.
    if (!hit || hit == post0 || hit == post1) return nullptr;

    DamageInfo damage(collider.m_Query.m_Contact, collider.m_Query.m_Normal, start, nullptr, 1.0f);
    damage.m_Intensity[DAMAGETYPE_ELECTRICITY] = force;
    hit->ApplyDamage(damage);
    // The damage may have ended it.
    hit = ObjectRegistry::Instance().FindLiveAs<WorldObject>(hit);

    // The effect is made at the first strike and reused after that; if it has been destroyed
    // meanwhile, the lookup gives null and a new one is made.
    ParticleSystemElectricFence* effect = GetArcEffect();
    if (!effect) {
        effect = new ParticleSystemElectricFence(GetPosition(), *this);
        m_pElectricFence = effect;
    }
    // A strike while the arc still shows hurts but starts no arc and no crack.
    if (effect->Zap(*this, hit) && !m_Crack.IsPlaying()) m_Crack.Play(kCrackFlags);
    return hit;
}
