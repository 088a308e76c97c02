/*
 * Runs the first-person hand grenade as a sequence of modes, from bringing it on screen through
 * the countdown to the throw or to taking it off screen. Process does the work on every call: it
 * changes mode through Enter, poses the current animation through Pose and sets the brightness and
 * scroll of two glow shaders. It clears the two input flags at its end, so they have to be set
 * again before the next call. Throw launches an AIMissileHandGrenade with the fuse that is left,
 * and Finish hides and deactivates the object. Tuning and animation lists are shared by all
 * instances; the state of a running sequence goes through the quick save.
 */
#include "player/weapons/AIHandGrenadeFirstPerson.h"

#include <array>
#include <cmath>
#include <vector>

#include "ai/AIEntity.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationRegistry.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/ResourceObjectSFXHandGrenade.h"
#include "platform/math/Math.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIWeaponHolder.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/ResourceShader.h"

PQ_REGISTER_BUILDER(AIHandGrenadeFirstPerson);

namespace {

constexpr int kProcessGroup = 2;
// Indexed by mode, so the order must follow the MODE_ values. BindSets looks up the model's
// animation sets by these names, starting at 1.
const char* const kSetNames[AIHandGrenadeFirstPerson::MODE_COUNT] = {
    "", "OnScreen", "CountDown", "HoldPrimed", "Deactivated", "OffScreen", "PreThrow", "Throw"};
// These names are the keys of the quick-save group. Declaring, reading and writing all find a
// member by them, so a renamed key no longer matches the value in an existing save.
const char* const kOwner = "m_pOwner";
const char* const kMode = "m_Mode";
const char* const kAnim = "m_pAnim";
const char* const kModeStartTime = "m_ModeStartTime";
const char* const kModeEndTime = "m_ModeEndTime";
const char* const kCountDownTime = "m_CountDownTime";
const char* const kGrenade = "m_bGrenade";
const char* const kDeactivate = "m_bDeactivate";
const char* const kMouthTime = "m_MouthTime";
// Where the grenade leaves the hand, in the view's frame.
const Vec3 kThrowPoint{-0.25f, 0.0f, 0.0f};

// State shared by all instances. The user count decides when tuning is read (first user) and when
// the animation lists are dropped (last user). The animations are plain pointers into the model's
// clips and are not owned here.
struct ClassData {
    int32_t users = 0;
    bool setsBound = false;
    AIHandGrenadeFirstPerson::Tuning tuning;
    std::array<std::vector<Animation*>, AIHandGrenadeFirstPerson::MODE_COUNT> anims;
};

// Made on first use and never deleted, so a grenade destroyed late at program exit still finds it.
ClassData& Data() {
    static ClassData* data = new ClassData;
    return *data;
}

// The effect resource's values, or their defaults while none is made.
struct Effects {
    float activateTime = 0.5f;
    float flashFrequency = 5.0f;
    float off = 0.25f, activate = 1.0f, on = 0.75f, flash0 = 0.5f, flash1 = 1.0f;
    const ResourceObjectSFXHandGrenade* resource = nullptr;
    float MouthLevel(float time) const { return resource ? resource->GetMouthOffset(time) : 0.0f; }
};

Effects ReadEffects() {
    Effects e;
    if (const ResourceObjectSFXHandGrenade* r = ResourceObjectSFXHandGrenade::GetInstance()) {
        e.activateTime = r->m_ActivateTime;
        e.flashFrequency = r->m_FlashFrequency;
        e.off = r->m_BrightnessOff;
        e.activate = r->m_BrightnessActivate;
        e.on = r->m_BrightnessOn;
        e.flash0 = r->m_BrightnessFlash0;
        e.flash1 = r->m_BrightnessFlash1;
        e.resource = r;
    }
    return e;
}

// Fills the shared lists once, from the first model that has any clip under the mode names. If
// nothing is found, setsBound stays false and the next Enter tries again. Once bound, later calls
// return early, even for an instance with another model.
void BindSets(ResourceObjectModel* model) {
    ClassData& data = Data();
    if (data.setsBound || !model) return;
    bool found = false;
    for (int mode = 1; mode < AIHandGrenadeFirstPerson::MODE_COUNT; ++mode) {
        auto& list = data.anims[size_t(mode)];
        list.clear();
        ResourceObjectAnimationSet* clips = model->FindAnimationSet(InternedName(kSetNames[mode]));
        if (!clips) continue;
        for (size_t i = 0; i < clips->GetAnimationCount(); ++i)
            if (ResourceObjectAnimation* clip = clips->GetAnimation(i)) list.push_back(&clip->GetPlayback());
        found = found || !list.empty();
    }
    data.setsBound = found;
}

void SetGlow(RenShaderGlow* glow, float brightness, float offset) {
    if (!glow) return;
    glow->m_EmissiveFactor = brightness;
    glow->m_ScrollU = offset;
}

}  // namespace

const char* AIHandGrenadeFirstPerson::GetModeSetName(int mode) {
    return mode >= 0 && mode < MODE_COUNT ? kSetNames[mode] : "";
}

const AIHandGrenadeFirstPerson::Tuning& AIHandGrenadeFirstPerson::GetTuning() { return Data().tuning; }

// Replaces the variants of one mode for every instance. It also marks the sets as bound, because
// BindSets would otherwise clear the list again at the next Enter.
void AIHandGrenadeFirstPerson::SetModeAnimations(int mode, std::vector<Animation*> variants) {
    if (mode <= MODE_NONE || mode >= MODE_COUNT) return;
    Data().anims[size_t(mode)] = std::move(variants);
    Data().setsBound = true;
}

// ---- Construction -------------------------------------------------------------------------------

AIHandGrenadeFirstPerson::AIHandGrenadeFirstPerson() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kProcessGroup);
    ResourcePtr<ResourceObjectModel> model;
    model.SetByName(kModelName);
    // The model has to be set before BindGlows runs below, since that searches the model's
    // materials.
    if (ResourceObjectModel* found = model.Get()) SetModel(found);
    GetRenderInstance()->SetVisible(false);
    ClassData& data = Data();
    // Only the first user reads the tuning. Changed values therefore take effect only after all
    // instances are gone and a new one is made.
    if (data.users++ == 0) {
        TuningDataManager* manager = TuningDataManager::Instance();
        data.tuning.countdownTime = manager->GetValue(1321);
        data.tuning.stayPrimedTime = manager->GetValue(1322);
        data.tuning.launchVelUp = manager->GetValue(1323);
        data.tuning.launchVelFore = manager->GetValue(1324);
    }
    // Paired with RemoveClassUser in the destructor; the counts must stay balanced.
    AIMissileHandGrenade::AddClassUser();
    SetActive(false);
    m_CountDownTime = data.tuning.countdownTime;
    BindGlows();
    if (const ResourceObjectSFXHandGrenade* effects = ResourceObjectSFXHandGrenade::GetInstance())
        m_InHandSound.Make(effects->GetSoundInHand());
}

AIHandGrenadeFirstPerson::~AIHandGrenadeFirstPerson() {
    m_InHandSound.Release();
    AIMissileHandGrenade::RemoveClassUser();
    ClassData& data = Data();
    if (data.users > 0 && --data.users == 0) {
        for (auto& list : data.anims) list.clear();
        data.setsBound = false;
    }
}

// Tells the two glows apart by material order alone: the first glow shader found is the digit, the
// last of the others the mouth. With a single glow material the mouth stays null, which SetGlows
// and SetGlow accept.
void AIHandGrenadeFirstPerson::BindGlows() {
    RenShaderGlow* digit = nullptr;
    RenShaderGlow* mouth = nullptr;
    if (ResourceObjectModel* model = GetModel()) {
        for (const auto& [name, material] : model->GetRenderMaterials()) {
            ResourceShader* resource = material.Get();
            auto* glow = resource ? dynamic_cast<RenShaderGlow*>(resource->GetShader()) : nullptr;
            if (!glow) continue;
            if (!digit)
                digit = glow;
            else
                mouth = glow;
        }
    }
    SetGlows(digit, mouth);
}

void AIHandGrenadeFirstPerson::SetGlows(RenShaderGlow* digit, RenShaderGlow* mouth) {
    m_DigitGlow = digit;
    m_MouthGlow = mouth;
    const Effects effects = ReadEffects();
    for (RenShaderGlow* glow : {digit, mouth}) {
        if (!glow) continue;
        glow->m_EmissiveFactor = effects.off;
        glow->m_GlowFactor = 0.5f;  // the strip's alpha
        glow->m_UScale = 1.0f;
        glow->m_ScrollU = 0.0f;
    }
}

// Keeps both the holder, needed for its ammo, and its entity. Throw touches the plain holder
// pointer only while m_Owner still yields an entity, so the two must be set together.
void AIHandGrenadeFirstPerson::SetOwner(AIWeaponHolder* owner) {
    m_Holder = owner;
    m_Owner.Reset(owner ? owner->GetHolderEntity() : nullptr);
}

AIEntity* AIHandGrenadeFirstPerson::GetOwner() const { return m_Owner.Get(); }

// ---- The sequence ---------------------------------------------------------------------------------

void AIHandGrenadeFirstPerson::Enter(int32_t mode, double at) {
    m_Mode = mode;
    BindSets(GetModel());
    const auto& list = Data().anims[size_t(mode)];
    m_pAnim = nullptr;
    if (!list.empty()) {
        // Scales the random number to 0 up to the list size and truncates: with three variants, a
        // draw of 2147483648 gives 0.5 * 3 = 1.5, so index 1. The check on the next line keeps a
        // result equal to the size inside the list.
        const auto index = size_t(double(RandomR250()) * (1.0 / 4294967296.0) * double(list.size()));
        m_pAnim = list[index < list.size() ? index : list.size() - 1];
    }
    m_ModeStartTime = at;
    m_ModeEndTime = at + (m_pAnim ? double(m_pAnim->GetLength()) : 0.0);
}

void AIHandGrenadeFirstPerson::Pose(double time) {
    if (!m_pAnim) return;
    m_Pose.ClearEntries();
    m_Pose.AddEntry(m_pAnim, float(time), 1.0f);
    GetRenderInstance()->SetAnimator(&m_Pose);
}

void AIHandGrenadeFirstPerson::Finish(bool stopSound) {
    m_Mode = MODE_NONE;
    GetRenderInstance()->SetVisible(false);
    SetActive(false);
    if (stopSound) m_InHandSound.Stop();
}

// The mode blocks are separate ifs, ordered so that every change leads to a later block. A mode
// entered here is thus handled in the same call, and several short modes can pass in one frame.
// Moving a block above one that leads to it would delay it by a call.
void AIHandGrenadeFirstPerson::Process() {
    const double now = GameTime::GetSessionGameTime();
    const double dt = GameTime::GetSessionStep();
    const Tuning& tuning = Data().tuning;
    const Effects effects = ReadEffects();
    // Modes other than the countdown and the primed hold set neither value, so they show the off
    // brightness and the first digit.
    float brightness = effects.off;
    int digit = 0;
    m_MouthTime += float(dt);

    if (m_Mode == MODE_NONE) {
        GetRenderInstance()->SetVisible(true);
        if (m_bGrenade) {
            Enter(MODE_ONSCREEN, now);
            m_MouthTime = 0.0f;
        } else {
            // The button was already up when the grenade came: thrown at once, whole fuse.
            Enter(MODE_THROW, now);
            // Must be set before Throw, which hands this value to the missile as its fuse.
            m_CountDownTime = tuning.countdownTime;
            Throw();
        }
    }
    if (m_Mode == MODE_ONSCREEN) {
        if (now < m_ModeEndTime) {
            Pose(now - m_ModeStartTime);
        } else {
            Enter(MODE_COUNTDOWN, m_ModeEndTime);
            // Enter set the end from the animation's length; the fuse decides here instead.
            m_ModeEndTime = m_ModeStartTime + tuning.countdownTime;
            m_CountDownTime = tuning.countdownTime;
            // Placed at its holder: a placed sound left where it was made would be heard at
            // the world's origin, if at all.
            if (const AIEntity* owner = GetOwner()) m_InHandSound.MoveTo(owner->GetPosition());
            m_InHandSound.Play(ProjectileSound::kPlayFlags);
        }
    }
    if (m_Mode == MODE_COUNTDOWN || m_Mode == MODE_HOLDPRIMED)
        if (const AIEntity* owner = GetOwner()) m_InHandSound.MoveTo(owner->GetPosition());
    if (m_Mode == MODE_COUNTDOWN) {
        // Releasing the button is tested before the time limit, so a release in the very frame the
        // countdown runs out still leads to a throw. The primed hold tests its limit first, so
        // there a late release is lost.
        if (m_bDeactivate) {
            Enter(MODE_DEACTIVATED, now);
        } else if (!m_bGrenade) {
            Enter(MODE_PRETHROW, now);
        } else if (now > m_ModeEndTime) {
            Enter(MODE_HOLDPRIMED, m_ModeEndTime);
            m_ModeEndTime = m_ModeStartTime + tuning.stayPrimedTime;
            m_CountDownTime = 0.0;
        } else {
            // The countdown's animation is stretched over the fuse.
            const double span = m_ModeEndTime - m_ModeStartTime;
            const double length = m_pAnim ? double(m_pAnim->GetLength()) : 0.0;
            // With a 2 second animation and a 4 second fuse, 1 second in poses the animation at
            // 0.5.
            Pose(span > 0.0 ? (now - m_ModeStartTime) / span * length : 0.0);
            m_CountDownTime = m_ModeEndTime - now;
            const double e = now - m_ModeStartTime;
            const double t = effects.activateTime;
            // The brightness climbs from off to activate in the first half of the activation time,
            // then falls to on in the second. With the default effects (0.5 seconds), 0.125
            // seconds in gives g = 0.5 and 0.625; 0.375 seconds in gives 0.875.
            if (e < t / 2.0) {
                const float g = float(2.0 * e / t);
                brightness = (1.0f - g) * effects.off + g * effects.activate;
            } else if (e < t) {
                const float g = float(2.0 * (t - e) / t);
                brightness = (1.0f - g) * effects.on + g * effects.activate;
            } else {
                brightness = effects.on;
                const double burn = tuning.countdownTime - t;
                // Splits the fuse left after activation into four equal steps. With a 4.5 second
                // countdown and 0.5 seconds of activation, 2.5 seconds in gives 4 * 2 / 4 = 2,
                // which scrolls the strip by 0.4 at the end of Process.
                digit = burn > 0.0 ? int(4.0 * (e - t) / burn) : 4;
            }
        }
    }
    if (m_Mode == MODE_HOLDPRIMED) {
        if (m_bDeactivate) {
            Enter(MODE_OFFSCREEN, now);
        } else if (now > m_ModeEndTime) {
            Enter(MODE_DEACTIVATED, m_ModeEndTime);
        } else if (!m_bGrenade) {
            Enter(MODE_PRETHROW, now);
        } else {
            Pose(m_ModeEndTime - m_ModeStartTime);
            // A sine wave between 0 and 1; 6.283 is about two pi, so the frequency counts flashes
            // per second of game time.
            const float f = 0.5f - 0.5f * std::sin(float(now) * effects.flashFrequency * 6.283f);
            brightness = (1.0f - f) * effects.flash0 + f * effects.flash1;
            digit = 4;
        }
    }
    if (m_Mode == MODE_DEACTIVATED) Enter(MODE_OFFSCREEN, now);
    if (m_Mode == MODE_OFFSCREEN) {
        if (now < m_ModeEndTime)
            Pose(now - m_ModeStartTime);
        else
            Finish(true);
    }
    if (m_Mode == MODE_PRETHROW) {
        if (now < m_ModeEndTime) {
            Pose(now - m_ModeStartTime);
            // The fuse keeps burning during the wind-up. The call that enters this mode already
            // subtracts its step, as the countdown did not update the value in that call.
            m_CountDownTime -= dt;
        } else {
            Enter(MODE_THROW, m_ModeEndTime);
            Throw();
        }
    }
    if (m_Mode == MODE_THROW) {
        if (now < m_ModeEndTime)
            Pose(now - m_ModeStartTime);
        else
            Finish(false);
    }

    m_bGrenade = false;
    m_bDeactivate = false;
    SetGlow(m_DigitGlow, brightness, 0.2f * float(digit));
    SetGlow(m_MouthGlow, brightness, effects.MouthLevel(m_MouthTime));
}

// Relies on the object's matrix being the current view and on m_CountDownTime being up to date.
// The velocity is turned into the world by the matrix without its translation.
void AIHandGrenadeFirstPerson::Throw() {
    const Matrix44& view = GetMatrix();
    Vec3 point;
    TransformPoint(kThrowPoint, view, point);
    const Tuning& tuning = Data().tuning;
    // The upward part is scaled by how upright the view is.
    const Vec3 local{0.0f, tuning.launchVelUp * view.m[1][1], tuning.launchVelFore};
    const Vec3 velocity = Vec3TransformNormal(local, view);
    auto* grenade = new AIMissileHandGrenade;
    // A throw from the primed hold starts its wind-up at zero and goes below it, so the fuse is
    // brought back to zero before launch.
    if (m_CountDownTime < 0.0) m_CountDownTime = 0.0;
    grenade->Launch(m_Owner.Get(), point, velocity, m_CountDownTime);
    m_LastThrown.Reset(grenade);
    if (m_Owner.Get() && m_Holder) m_Holder->TakeAmmo(AIAT_HANDGRENADE, 1);
    if (m_InHandSound.IsPlaying()) m_InHandSound.Stop();
}

// ---- Quick save ------------------------------------------------------------------------------------

void AIHandGrenadeFirstPerson::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableAbstractRef(kOwner));
    group->Add(new PQVariableInt(kMode, m_Mode));
    group->Add(new PQVariableInt(kAnim, -1));
    group->Add(new PQVariableFloat(kModeStartTime, float(m_ModeStartTime)));
    group->Add(new PQVariableFloat(kModeEndTime, float(m_ModeEndTime)));
    group->Add(new PQVariableFloat(kCountDownTime, float(m_CountDownTime)));
    group->Add(new PQVariableBool(kGrenade, m_bGrenade));
    group->Add(new PQVariableBool(kDeactivate, m_bDeactivate));
    group->Add(new PQVariableFloat(kMouthTime, m_MouthTime));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void AIHandGrenadeFirstPerson::ReadVariables() {
    WorldObjectModel::ReadVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kOwner)) {
        // The owner comes back as the holder it is.
        auto* holder = dynamic_cast<AIWeaponHolder*>(v->GetTargetAs<AIEntity>());
        SetOwner(holder);
    }
    if (auto* v = FindMember<PQVariableInt>(group, kMode)) {
        // A mode outside the table reads as none.
        const int32_t mode = v->Get();
        m_Mode = mode >= MODE_NONE && mode < MODE_COUNT ? mode : MODE_NONE;
    }
    if (auto* v = FindMember<PQVariableInt>(group, kAnim)) {
        AnimationRegistry* registry = AnimationRegistry::Existing();
        m_pAnim = registry ? registry->Get(v->Get()) : nullptr;
    }
    // A missing or non-finite value leaves the member as it is, so a damaged time cannot reach the
    // comparisons in Process.
    auto readTime = [](PQVariableFloat* v, double& out) {
        if (v && std::isfinite(v->Get())) out = v->Get();
    };
    readTime(FindMember<PQVariableFloat>(group, kModeStartTime), m_ModeStartTime);
    readTime(FindMember<PQVariableFloat>(group, kModeEndTime), m_ModeEndTime);
    readTime(FindMember<PQVariableFloat>(group, kCountDownTime), m_CountDownTime);
    if (auto* v = FindMember<PQVariableBool>(group, kGrenade)) m_bGrenade = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kDeactivate)) m_bDeactivate = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(group, kMouthTime); v && std::isfinite(v->Get())) m_MouthTime = v->Get();
}

void AIHandGrenadeFirstPerson::WriteVariables() {
    WorldObjectModel::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // The group is unlocked only for these writes and locked again at the end. The times are
    // narrowed to float: around 100000 seconds they are kept to steps of about 0.008.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kOwner)) v->SetKeepDeletedName(m_Owner.Get(), true);
    if (auto* v = FindMember<PQVariableInt>(m_QuickSave, kMode)) v->SetValue(m_Mode);
    if (auto* v = FindMember<PQVariableInt>(m_QuickSave, kAnim)) v->SetValue(m_pAnim ? m_pAnim->GetId() : -1);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kModeStartTime)) v->SetValue(float(m_ModeStartTime));
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kModeEndTime)) v->SetValue(float(m_ModeEndTime));
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kCountDownTime)) v->SetValue(float(m_CountDownTime));
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kGrenade)) v->SetValue(m_bGrenade);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kDeactivate)) v->SetValue(m_bDeactivate);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kMouthTime)) v->SetValue(m_MouthTime);
    m_QuickSave->SetLocked(kVariableValueLocked);
}
