/*
 * Turns a trigger wish into one hit-scan shot that pierces what stands before the first terrain,
 * and a second-fire wish into a step of a two-stage zoom. RunFireBranches starts both from the
 * unzoomed hand and AdvanceClassMode carries on from there; either may call Fire, which traces the
 * line, applies the damage, queues the blasts and then has the beam and impact drawn. Whoever
 * starts a zoom sets m_ModeEndZoom, and whoever finishes it copies that into m_ModeStartZoom. The
 * tuning, class data and impact anchors are shared by every railgun.
 */
#include "player/weapons/AIWeaponRailgun.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "models/animation/Animation.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "particles/systems/ParticleSystemShotgunMuzzleFlash.h"
#include "particles/systems/ParticleSystemSimple3D.h"
#include "particles/effects/ResourceObjectSFXRailGun.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "particles/resources/ResourceParticleSimple3D.h"
#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "ui/hud/HUDManager.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/EventColliderBlast.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIWeaponRailgun, 1);

namespace {

// These strings are the keys of saved values: after a rename, ReadVariables no longer finds the
// old entry and leaves the field as it was.
const char* const kAmmoSlugs = "AmmoSlugs";
const char* const kRailgunDesReload = "m_bDesReload";
const char* const kZoomStage = "m_ZoomStage";
const char* const kModeStartZoom = "m_ModeStartZoom";
const char* const kModeEndZoom = "m_ModeEndZoom";
// The least range GetMinRange gives for a fire mode other than 0 and 1, so large that no ordinary
// distance satisfies it.
constexpr float kRailgunNever = 1000000.0f;
constexpr uint32_t kRailgunPlayNowExclusive = 9;
// In the weapon's frame: where the sounds sit, where the barrel runs, where the flash hangs.
const Vec3 kRailgunSoundPoint{0.125f, -0.0875f, 0.85f};
const Vec3 kRailgunBarrelFrom{0.1f, 0.1f, 0.0f};
const Vec3 kRailgunBarrelTo{0.1f, 0.1f, 1.2f};
const Vec3 kFlashOnWeapon{0.0f, 0.1f, 1.25f};
const Vec3 kFlashOnComponent{0.125f, -0.1f, 1.25f};
// The muzzle star: its petals' scale and where it stands in front of the weapon.
constexpr float kPetalScale = 0.8f;
const Vec3 kStarPlace{0.2f, -0.05f, 1.25f};

// Allocated once and not freed, so a railgun destroyed late in the program's shutdown can still
// reach it to count itself out.
AIWeaponClassData& RailData() {
    static AIWeaponClassData* data = new AIWeaponClassData(
        "USERAILGUN", "PICKUPRAILGUN",
        {AIWAS_PICKUP, AIWAS_INHAND, AIWAS_FIRE1, AIWAS_FIRE2, AIWAS_MODE12, AIWAS_INHAND2, AIWAS_MODE21, AIWAS_RELOAD,
         AIWAS_OFFSCREEN1, AIWAS_OFFSCREEN2, AIWAS_OFFSCREEN3, AIWAS_PUTONBACK, AIWAS_TAKEOFFBACK, AIWAS_THROWAWAY});
    return *data;
}

// Holds default values until a railgun is constructed while no other exists; that constructor
// fills it from the tuning data.
RailgunTuning& WeaponRailgunTuning() {
    static RailgunTuning tuning;
    return tuning;
}

// Where the beam's and the muzzle star's looks sit in GetBeamLooks.
enum BeamLook { TWIRL, PROFILE, TWIRL_D, BEAM, PROFILE_D, MUZZLE_FLASH, MUZZLE_FLASH_2 };
using GenericRef = ResourcePtr<ResourceParticleGeneric>;

// The ring of impact anchors all railguns share, and the next one to use.
struct AnchorRing {
    // The impact effects are handed the address of an element, so the matrices must stay in place
    // while effects live: a fixed array, not a container that may move them.
    std::array<Matrix44, AIWeaponRailgun::kAnchorCount> anchors{};
    int next = 0;
};
AnchorRing& Ring() {
    static AnchorRing* ring = new AnchorRing;
    return *ring;
}

// Scales a 32-bit draw into the range from 0 up to, but not including, 1.
double RailgunDraw() { return double(RandomR250()) * (1.0 / 4294967296.0); }

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The row of a matrix.
Vec3 RailgunRowOf(const Matrix44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

}  // namespace

// x is a quarter of the petal scale either side, the outer pair as high as the scale.
std::array<Vec3, 4> AIWeaponRailgun::s_PetalCorners = {
    Vec3{0.25f * kPetalScale, kPetalScale, 0.0f}, Vec3{-0.25f * kPetalScale, kPetalScale, 0.0f},
    Vec3{0.25f * kPetalScale, 0.0f, 0.0f}, Vec3{-0.25f * kPetalScale, 0.0f, 0.0f}};

// The looks and impacts live for the program: the registrations name them before the first level.
const std::array<ResourcePtr<ResourceParticleSimple3D>, AIWeaponRailgun::kLookCount>& AIWeaponRailgun::GetBeamLooks() {
    static const auto* made = [] {
        auto* list = new std::array<ResourcePtr<ResourceParticleSimple3D>, kLookCount>;
        // The order must follow BeamLook, whose values index this list: the fourth name is BEAM,
        // index 3. A name inserted in one place alone would give the beam and the star each
        // other's looks.
        const char* const names[kLookCount] = {
            "Simple3DResource_RailGunTwirl",   "Simple3DResource_RailGunProfile",     "Simple3DResource_RailGunTwirl_d",
            "Simple3DResource_RailGunBeam",    "Simple3DResource_RailGunProfile_d",   "Simple3DResource_RailGunMuzzleFlash",
            "Simple3DResource_RailGunMuzzleFlash2"};
        for (size_t i = 0; i < list->size(); ++i) (*list)[i].SetByName(names[i]);
        return list;
    }();
    return *made;
}

const std::array<ResourcePtr<ResourceParticleGeneric>, AIWeaponRailgun::kImpactCount>& AIWeaponRailgun::GetImpactEffects() {
    static const auto* made = [] {
        auto* list = new std::array<GenericRef, kImpactCount>;
        (*list)[0].SetByName("ParticleGeneric_Resource_RailGun_Hit_1");
        (*list)[1].SetByName("ParticleGeneric_Resource_RailGun_Hit_2");
        return list;
    }();
    return *made;
}


// ---- Tuning ----------------------------------------------------------------------------------------------

RailgunTuning RailgunTuning::FromValues(const float* raw) {
    // The caller must supply 18 floats. An infinite value or one that is no number becomes 0 here,
    // so the limits below deal with finite values alone.
    float v[18];
    for (int i = 0; i < 18; ++i) v[i] = std::isfinite(raw[i]) ? raw[i] : 0.0f;
    auto time = [](float value) { return double(std::max(0.0f, value)); };
    RailgunTuning t;
    // The cap comes before the conversion because a float too large for an int32_t has no defined
    // result. The fraction is dropped: 12.9 gives 12 slugs, and a negative value gives none.
    t.maxSlugs = v[0] >= 0.0f ? int32_t(std::min(v[0], 1.0e6f)) : 0;
    // v[1] is the low-ammunition mark, read where it is used.
    t.range = v[2];
    t.spread = v[3];
    t.strength = v[4];
    t.blastStrength = v[5];
    t.hotSpot = v[6];
    t.falloff = v[7];
    // Fire walks the beam in steps of this size. A spacing of zero would put every blast on the
    // same spot until the blast limit stopped the loop, and a negative one would walk backwards.
    t.spacing = std::max(kLeastSpacing, v[8]);
    t.timeDelay = time(v[9]);
    t.stage1 = v[10];
    t.stage2 = v[11];
    for (int stage = 0; stage < 3; ++stage) {
        // The values come in pairs of time and angle, one pair for each zoom stage: stage 0 takes
        // v[12] and v[13], stage 2 takes v[16] and v[17].
        t.joltTime[size_t(stage)] = time(v[12 + 2 * stage]);
        t.joltAngle[size_t(stage)] = v[13 + 2 * stage] * kDegreesToRadians;
    }
    return t;
}

RailgunTuning RailgunTuning::Read() {
    float v[18];
    AIWeapon::ReadTuningValues(1244, 18, v);
    return FromValues(v);
}

const RailgunTuning& AIWeaponRailgun::GetTuning() { return WeaponRailgunTuning(); }

// ---- Construction ---------------------------------------------------------------------------------------

AIWeaponRailgun::AIWeaponRailgun() {
    SetFirstPersonModel(kFirstPersonModel);
    SetThirdPersonModel(kThirdPersonModel);
    if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    SetRender(true);
    // Must run before AddInstance, while the count can still be zero, and before m_Ammo is set
    // from the tuning. Guns made while another exists share the values already read, so a change
    // in the tuning data shows once the last gun is gone and a new one is made.
    if (RailData().instances == 0) WeaponRailgunTuning() = RailgunTuning::Read();
    RailData().AddInstance(GetFirstPersonModel());
    m_Ammo = WeaponRailgunTuning().maxSlugs;
    // Without the effects object the gun's sounds are simply not set here; PlayZoom checks for a
    // missing playable before it plays.
    if (ResourceObjectSFXRailGun* effects = ResourceObjectSFXRailGun::GetInstance()) {
        SetSound(SOUND_SHOT_PRIMARY, effects->GetSoundShotPrimary());
        SetSound(SOUND_EMPTY, effects->GetSoundEmpty());
        SetSound(SOUND_RELOAD, effects->GetSoundReload());
        m_ZoomInSound.Set(effects->GetSoundZoomIn());
        m_ZoomOutSound.Set(effects->GetSoundZoomOut());
    }
    RefreshSounds();
    m_ZoomInPlayable.Make(m_ZoomInSound.Get());
    m_ZoomOutPlayable.Make(m_ZoomOutSound.Get());
}

AIWeaponRailgun::~AIWeaponRailgun() {
    RailData().RemoveInstance();
    m_ZoomInPlayable.Release();
    m_ZoomOutPlayable.Release();
    // The flash is the weapon's own.
    if (ParticleSystemShotgunMuzzleFlash* flash = m_Flash.Get()) delete flash;
}

AIWeaponClassData& AIWeaponRailgun::GetClassData() const { return RailData(); }
AIWeaponClassData& AIWeaponRailgun::SharedClassData() { return RailData(); }
ParticleSystemShotgunMuzzleFlash* AIWeaponRailgun::GetFlash() const { return m_Flash.Get(); }

// ---- Class operations ---------------------------------------------------------------------------------------

float AIWeaponRailgun::GetMinRange(int fireMode) const { return fireMode == 0 || fireMode == 1 ? 1.0f : kRailgunNever; }
float AIWeaponRailgun::GetMaxRange(int) const { return WeaponRailgunTuning().range; }

void AIWeaponRailgun::UpdateHUD() {
    AIWeapon::UpdateHUD();
    if (IsPlayerHeld()) HUDManager::Instance().ShowWeaponName(GetHUDName().c_str());
}

void AIWeaponRailgun::RefillAmmo() {
    m_Ammo = WeaponRailgunTuning().maxSlugs;
    ClearDryClicks();
}

bool AIWeaponRailgun::IsObstructed() { return IsPathBlocked(kRailgunBarrelFrom, kRailgunBarrelTo); }

void AIWeaponRailgun::StartReload() {
    AIWeapon::StartReload();
    ExtendAnim(AIWAS_RELOAD);
    // Takes back the wish that AdvanceClassMode noted when it lowered the sight, so that it does
    // not outlast the reload it asked for.
    m_DesReload = false;
}

void AIWeaponRailgun::GetViewZoom(ViewZoomRecord& out, bool unzoomed) const {
    // Outside a zoom change the factor rests at m_ModeStartZoom, and 1 means no zoom. During a
    // change it moves in a straight line: from 1.0 to 0.5 over 0.4 seconds, it is 0.75 after 0.2
    // seconds. A change without any length counts as complete and gives the end value at once.
    float factor = m_ModeStartZoom;
    if (unzoomed) {
        factor = 1.0f;
    } else if (GetMode() == AIWEAPMODE_MODE12 || GetMode() == AIWEAPMODE_MODE21) {
        const double span = GetModeEndTime() - GetModeStartTime();
        const double gone =
            span > 0.0 ? std::clamp((GameTime::GetSessionGameTime() - GetModeStartTime()) / span, 0.0, 1.0) : 1.0;
        factor = float(m_ModeStartZoom + (m_ModeEndZoom - m_ModeStartZoom) * gone);
    }
    out.factor = factor;
    out.values[0] = 0.75f;
    out.values[1] = 0.75f;
    out.values[2] = 1.0f;
    out.values[3] = 1.0f;
    out.active = 1;
}

// ---- HUD and flash ------------------------------------------------------------------------------------------

void AIWeaponRailgun::AttachFlash() {
    // The flash may not exist yet when the HUD is set up, so it is made here on first use.
    if (!m_Flash.Get()) BuildCollidables();
    ParticleSystemShotgunMuzzleFlash* flash = m_Flash.Get();
    if (!flash) return;
    if (!IsPlayerHeld()) {
        flash->SetAttachment(&GetMatrix(), kFlashOnWeapon);
        return;
    }
    // The driver's component of the model (the instance's first matrix without one).
    std::vector<Matrix44>& matrices = GetRenderInstance()->GetMatrices();
    // Index 0 stands when there is no model or no render model to search. An index beyond the
    // matrices, as with an empty list, falls back to the weapon's own matrix below.
    size_t index = 0;
    if (ResourceObjectModel* model = GetFirstPersonModel())
        if (RenModel* render = model->GetRenderModel()) index = render->FindBone(kFlashComponent);
    flash->SetAttachment(index < matrices.size() ? &matrices[index] : &GetMatrix(), kFlashOnComponent);
}

void AIWeaponRailgun::CreateHUDSprites() {
    AttachFlash();
    // The counter and the icon in the atlas's row 164, the sight at (368, 128).
    CreatePanelHUDSprites({164, 704, 368, 128, 32});
}

// ---- Inherited ------------------------------------------------------------------------------------------------

void AIWeaponRailgun::UpdateBounds() {
    AIWeapon::UpdateBounds();
    PlaceSoundsAt(kRailgunSoundPoint);
    Vec3 at;
    TransformPoint(kRailgunSoundPoint, GetMatrix(), at);
    // The zoom sounds are fields of this class, apart from the weapon sounds placed above, so they
    // are moved separately to the same point in the world.
    m_ZoomInPlayable.MoveTo(at);
    m_ZoomOutPlayable.MoveTo(at);
}

void AIWeaponRailgun::BuildCollidables() {
    if (!GetModel())
        if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    // AttachFlash also calls this method, so a second call must keep the flash that exists;
    // otherwise the first one would lose its owner.
    if (m_Flash.Get()) return;
    auto* flash = new ParticleSystemShotgunMuzzleFlash;
    flash->SetResourceByName(kFlashResource);
    flash->SetPosition(GetPosition());
    m_Flash.Reset(flash);
}

void AIWeaponRailgun::DeclareVariables() {
    AIWeapon::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableTemplate<int32_t>(kAmmoSlugs, m_Ammo));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableBool(kRailgunDesReload, m_DesReload));
    group->Add(new PQVariableTemplate<int32_t>(kZoomStage, int32_t(m_ZoomStage)));
    group->Add(new PQVariableTemplate<float>(kModeStartZoom, m_ModeStartZoom));
    group->Add(new PQVariableTemplate<float>(kModeEndZoom, m_ModeEndZoom));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    // Set before WriteVariables runs, since that method reaches the group through this pointer.
    m_QuickSave = group;
    WriteVariables();
}

void AIWeaponRailgun::ReadVariables() {
    AIWeapon::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Clamped because the tuning may have changed since the save: 30 saved slugs under a maximum
    // of 20 load as 20, and a negative count loads as 0.
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(set, kAmmoSlugs)) m_Ammo = std::clamp(v->Get(), 0, WeaponRailgunTuning().maxSlugs);
    // The slug count is restored in every phase, but the reload wish and the zoom belong to a
    // quick save alone; in another phase they keep their present values.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    // A zoom factor must be finite and above zero. Anything else loads as 1, the unzoomed view.
    auto zoom = [](float value) { return std::isfinite(value) && value > 0.0f ? value : 1.0f; };
    if (auto* v = FindMember<PQVariableBool>(group, kRailgunDesReload)) m_DesReload = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kZoomStage)) m_ZoomStage = std::clamp(v->Get(), 0, 2);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kModeStartZoom)) m_ModeStartZoom = zoom(v->Get());
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kModeEndZoom)) m_ModeEndZoom = zoom(v->Get());
}

void AIWeaponRailgun::WriteVariables() {
    AIWeapon::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(set, kAmmoSlugs)) v->SetValue(m_Ammo);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // The group stays locked between writes, so it is opened just for these updates and locked
    // again after them.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kRailgunDesReload)) v->SetValue(m_DesReload);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(m_QuickSave, kZoomStage)) v->SetValue(int32_t(m_ZoomStage));
    if (auto* v = FindMember<PQVariableTemplate<float>>(m_QuickSave, kModeStartZoom)) v->SetValue(m_ModeStartZoom);
    if (auto* v = FindMember<PQVariableTemplate<float>>(m_QuickSave, kModeEndZoom)) v->SetValue(m_ModeEndZoom);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

// ---- The mode machine -----------------------------------------------------------------------------------------

void AIWeaponRailgun::PlayZoom(bool in) {
    ProjectileSound& sound = in ? m_ZoomInPlayable : m_ZoomOutPlayable;
    if (AudioPlayable* playable = sound.Get())
        AudioPlayableManager::Instance().Play(playable, kRailgunPlayNowExclusive | GetSoundFlags(), nullptr, GetSoundPriority());
}

bool AIWeaponRailgun::RunFireBranches(double now) {
    // The zoom is tested before the shot, so the second-fire wish is served without looking at
    // WantsFire1. True tells the caller that a new mode has begun, false that neither branch
    // applied.
    if (GetDesiredMode() == AIWEAPMODE_FIRE2) {
        SetModeDirect(AIWEAPMODE_MODE12);
        StartAnim(AIWAS_MODE12, now, true);
        // Only the end is set. m_ModeStartZoom still holds the factor at which the last change
        // finished, and the view glides from there.
        m_ModeEndZoom = WeaponRailgunTuning().stage1;
        PlayZoom(true);
        return true;
    }
    if (!WantsFire1()) return false;
    SetModeDirect(AIWEAPMODE_FIRE1);
    StartAnim(AIWAS_FIRE1, now, true);
    Fire(1.0f);
    if (AIWeaponHolder* holder = GetHolder(); holder && holder->IsLocalPlayerInMultiplayer()) SendPrimaryShot();
    return true;
}

// Chooses what follows the current mode. The second fire leads from the hand through MODE12 to
// INHAND2 at stage 1, once more through MODE12 to INHAND2 at stage 2, and then through MODE21 back
// to the unzoomed hand. A zoomed shot returns to INHAND2 with its stage kept. False leaves modes
// not listed here to the caller.
bool AIWeaponRailgun::AdvanceClassMode(double now) {
    switch (GetMode()) {
    case AIWEAPMODE_FIRE2:
        SetModeDirect(AIWEAPMODE_INHAND2);
        return true;
    case AIWEAPMODE_MODE12:
        SetModeDirect(AIWEAPMODE_INHAND2);
        // The end of the finished change becomes the resting factor. Without this copy GetViewZoom
        // would jump back to the old zoom as soon as the mode changes.
        m_ModeStartZoom = m_ModeEndZoom;
        m_ZoomStage = std::min(2, m_ZoomStage + 1);
        return true;
    case AIWEAPMODE_MODE21:
        SetModeDirect(AIWEAPMODE_INHAND);
        m_ModeStartZoom = m_ModeEndZoom;
        m_ZoomStage = 0;
        return true;
    case AIWEAPMODE_INHAND2: {
        const eAIWeapMode desired = GetDesiredMode();
        // Read before any mode is changed, because the answer is both tested here and kept in
        // m_DesReload while the sight comes down.
        const bool reload = IsReloadWished();
        // These wishes come before a shot, so a gun about to be stowed or reloaded lowers its
        // sight even if the trigger is held. At stage 2 there is no further zoom, and the second
        // fire also ends here.
        if (desired == AIWEAPMODE_NOOWNER || desired == AIWEAPMODE_STOWED || desired == AIWEAPMODE_OFFSCREEN2 ||
            desired == AIWEAPMODE_OBSTRUCTED_STOWED || (desired == AIWEAPMODE_FIRE2 && m_ZoomStage == 2) || reload) {
            // The sight comes down first; the hand then does what was asked.
            SetModeDirect(AIWEAPMODE_MODE21);
            StartAnim(AIWAS_MODE21, now, true);
            m_DesReload = reload;
            m_ModeEndZoom = 1.0f;
            PlayZoom(false);
        } else if (desired == AIWEAPMODE_FIRE2) {
            // The second stage: the zoomed idle's look for the first raise's length.
            SetModeDirect(AIWEAPMODE_MODE12);
            // Taken before StartAnim and put back by SetModeTimes, so the second stage begins
            // exactly where the last mode ended and not at this frame's time: an end at 10.0 with
            // a raise of 0.4 gives 10.0 to 10.4.
            const double start = GetModeEndTime();
            StartAnim(AIWAS_INHAND2, now, true);
            const AIWeaponClassData::AnimList& raise = RailData().anims[AIWAS_MODE12];
            // A missing raise animation gives a length of 0; GetViewZoom then shows the second
            // stage's factor immediately.
            const double length = !raise.empty() && raise.front() ? raise.front()->GetLength() : 0.0;
            SetModeTimes(start, start + length);
            m_ModeEndZoom = WeaponRailgunTuning().stage2;
            PlayZoom(true);
        } else if (WantsFire1()) {
            SetModeDirect(AIWEAPMODE_FIRE2);
            StartAnim(AIWAS_FIRE2, now, true);
            Fire(1.0f);
            if (AIWeaponHolder* holder = GetHolder(); holder && holder->IsLocalPlayerInMultiplayer()) SendSecondaryShot();
        } else {
            StartAnim(AIWAS_INHAND2, now, true);
            // A wish that no branch above serves, such as plain INHAND, is replaced by the zoomed
            // hand, so the sight stays up until one of the listed wishes comes.
            SetDesiredMode(AIWEAPMODE_INHAND2);
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- The shot ---------------------------------------------------------------------------------------------------

void AIWeaponRailgun::Fire(float damage) {
    const RailgunTuning& tuning = WeaponRailgunTuning();
    PlayWeaponSound(SOUND_SHOT_PRIMARY, nullptr);
    const double now = GameTime::GetSessionGameTime();
    AIWeaponHolder* holder = GetHolder();
    AIEntity* owner = GetOwner();
    // A soldier's railgun spends nothing; another machine's player spends and shakes on its own.
    if (IsPlayerHeld() && !(holder && holder->IsRemotePlayer())) {
        // The count stops at zero; the shot itself goes on, as Fire does not test for ammunition.
        // Whether a shot may start is decided before this call.
        if (m_Ammo > 0) --m_Ammo;
        // The kick of the camera has its own time and angle for each zoom stage; the clamp keeps
        // the index inside the three entries.
        const size_t stage = size_t(std::clamp(m_ZoomStage, 0, 2));
        CameraShakerRotate::Start(now, now + tuning.joltTime[stage], {tuning.joltAngle[stage], 0, 0}, Vec3{}, false,
                                  true, true, true);
    }
    Vec3 origin, direction;
    GetShotRay(origin, direction);
    Vec3 end = origin + direction * tuning.range;
    float spreadFactor = 1.0f;
    if (holder && holder->IsCrouching()) spreadFactor = TuningDataManager::Instance()->GetValue(kCrouchAccuracyValue);
    // The spread is a distance at the far end of the range, not an angle. A spread of 2 moves the
    // end point by at most 1 along each axis, and by half of that midway. Crouching scales it by
    // its own tuning value.
    const float d = tuning.spread * spreadFactor;
    const double u1 = RailgunDraw(), u2 = RailgunDraw(), u3 = RailgunDraw();
    end.x += d * float(0.5 - u3);
    end.y += d * float(0.5 - u2);
    end.z += d * float(0.5 - u1);
    // The first terrain on the line takes the beam and ends it.
    Collider solid;
    // This first pass meets terrain alone, because it must find where the beam stops before
    // anything on the way is damaged.
    solid.m_Query.m_TypeMask = COLTYPE_TERRAIN;
    solid.m_Query.Set(origin, end, 0.0f, 1.0f, 1.0f, 1.0f);
    if (WorldObject* hit = WorldQueryManager::Instance().Collide(solid, owner)) {
        DamageInfo struck(solid.m_Query.m_Contact, solid.m_Query.m_Normal, origin, owner, damage);
        struck.m_Intensity[DAMAGETYPE_PIERCEHARD] = tuning.strength;
        hit->ApplyDamage(struck);
        // The piercing pass, the blasts and the drawn beam all use this shortened end, so nothing
        // behind the struck terrain is reached by the beam.
        end = solid.m_Query.m_Contact;
    }
    // Everything else on the way takes it once (a copy's beam as little as its blasts).
    ColliderRailGunApply pierce(tuning.strength, owner, damage);
    pierce.m_LevelBias = 1;
    pierce.m_Query.Set(origin, end, 0.0f, 1.0f, 1.0f, 1.0f);
    WorldQueryManager::Instance().Collide(pierce, owner);
    // The shockwave: blasts from the fall-off distance on, each a delay after the last.
    m_LastBlasts = 0;
    const Vec3 span = end - origin;
    const float length = Vec3Length(span);
    // Origin and end may coincide, for instance with terrain right at the muzzle; there is then no
    // direction to divide out and no blast.
    if (length > 0.0f) {
        const Vec3 along = span * (1.0f / length);
        Vec3 at = origin + along * tuning.falloff;
        float left = length - tuning.falloff;
        double when = now;
        // With a length of 20, a fall-off of 4 and a spacing of 5, blasts stand at 4, 9, 14 and
        // 19, the first now and the others one, two and three delays later. A beam no longer than
        // the fall-off gets none, and kMostBlasts bounds a long beam with a small spacing.
        while (left > 0.0f && m_LastBlasts < kMostBlasts) {
            DamageInfo blast(at, {0, 1, 0}, at, owner, damage);
            blast.m_Intensity[DAMAGETYPE_BLAST] = tuning.blastStrength;
            new EventColliderBlast(blast, at, tuning.hotSpot, tuning.falloff, false, owner, when);
            ++m_LastBlasts;
            at = at + along * tuning.spacing;
            left -= tuning.spacing;
            when += tuning.timeDelay;
        }
    }
    SpawnBeamEffects(origin, end);
    ++m_Shots;
}

// ---- The shot's look ----------------------------------------------------------------------------------------------

void AIWeaponRailgun::SpawnBeamEffects(const Vec3& origin, const Vec3& end) {
    BuildBeam(origin, end);
    SpawnMuzzleStar(GetBeamLooks()[MUZZLE_FLASH]);
    SpawnMuzzleStar(GetBeamLooks()[MUZZLE_FLASH_2]);
    const Vec3 span = end - origin;
    const float length = Vec3Length(span);
    // A beam without length has no direction of its own, so the impact faces along the weapon's z
    // axis, the third row of its matrix.
    SpawnHitEffect(end, length > 0.0f ? span * (1.0f / length) : RailgunRowOf(GetMatrix(), 2));
}

void AIWeaponRailgun::BuildBeam(const Vec3& origin, const Vec3& end) {
    m_LastSegments = 0;
    const auto& looks = GetBeamLooks();
    AABoundingBox none;
    // This list, the drifts below it and the names unpacked from systems share one order and must
    // change together. The twirls drift along the beam at 5, the profiles at 6, and the beam
    // itself stands still.
    const BeamLook order[kBeamSystems] = {TWIRL, TWIRL_D, PROFILE, PROFILE_D, BEAM};
    const float drift[kBeamSystems] = {5.0f, 5.0f, 6.0f, 6.0f, 0.0f};
    std::array<ParticleSystemSimple3D*, kBeamSystems> systems{};
    const Vec3 span = end - origin;
    const float length = Vec3Length(span);
    const Vec3 n = length > 0.0f ? span * (1.0f / length) : Vec3{0, 0, 0};
    for (int i = 0; i < kBeamSystems; ++i) {
        systems[size_t(i)] = new ParticleSystemSimple3D(looks[order[i]], none, 0.0, {0, 0, 0}, 0.0f, 5.0,
                                                         order[i] == TWIRL_D ? 0.25 : 0.0, nullptr);
        systems[size_t(i)]->m_Velocity = n * drift[i];
    }
    // The five systems exist by now even for a beam without length; they merely get no quads.
    if (!(length > 0.0f)) return;
    // Across the beam, neither made unit again: a steep beam gets thin quads, a vertical one none.
    const Vec3 a{n.z, 0.0f, -n.x};
    const Vec3 b = Cross(a, n);
    auto [twirl, twirlD, profile, profileD, beam] = systems;
    Vec3 c = origin + n;
    // Segments are not cut to fit: a length of two and a half segments gives three full ones, and
    // they start one unit ahead of the origin. kMostSegments bounds the quads of a very long beam.
    for (float left = length; left > 0.0f && m_LastSegments < kMostSegments; left -= kSegmentLength) {
        const double s1 = RailgunDraw(), s2 = RailgunDraw(), s3 = RailgunDraw();
        // The shift of up to half a unit on each axis moves the twirls alone; the profile and the
        // beam must join from one segment to the next and use the exact points.
        const Vec3 j{0.5f * float(s3), 0.5f * float(s2), 0.5f * float(s1)};
        const Vec3 m = c + j;
        for (ParticleSystemSimple3D* across : {twirl, twirlD})
            across->Start(m + a * 3.0f + b * 3.0f, m - a * 3.0f + b * 3.0f, m + a * 3.0f - b * 3.0f,
                          m - a * 3.0f - b * 3.0f, -1, 0.0f);
        const Vec3 ahead = c + n * kSegmentLength;
        // Two strips crossing at right angles, each two units wide on a level beam, so the profile
        // can be seen from the side as well as from above. The profileD system gets just the
        // upright one.
        profile->Start(ahead - a, c - a, ahead + a, c + a, -1, 0.0f);
        profile->Start(ahead + b, c + b, ahead - b, c - b, -1, 0.0f);
        profileD->Start(ahead + b, c + b, ahead - b, c - b, -1, 0.0f);
        const Vec3 a1 = a * 0.1f, b1 = b * 0.1f;
        // Three sides of a square tube, 0.2 wide on a level beam: first the top, then the two
        // flanks. The side towards b, the underside, has no quad.
        beam->Start(ahead - a1 - b1, c - a1 - b1, ahead + a1 - b1, c + a1 - b1, -1, 0.0f);
        beam->Start(ahead - a1 + b1, c - a1 + b1, ahead - a1 - b1, c - a1 - b1, -1, 0.0f);
        beam->Start(ahead + a1 + b1, c + a1 + b1, ahead + a1 - b1, c + a1 - b1, -1, 0.0f);
        c = ahead;
        ++m_LastSegments;
    }
}

void AIWeaponRailgun::SpawnMuzzleStar(const ResourcePtr<ResourceParticleSimple3D>& resource) {
    // The count is a real number, and the loop rounds it up: a draw of 0.25 gives 6.5, so seven
    // petals about 0.97 radians apart. The step is still measured from the 6.5.
    const double count = 6.0 + 2.0 * RailgunDraw();
    const double step = 6.28 / count;
    double angle = RailgunDraw() * 6.28;
    AABoundingBox none;
    // The star lends the gun's matrix for its two seconds: the gun is its owner, so a gun
    // deleted meanwhile takes the slot with it.
    auto* star = new ParticleSystemSimple3D(resource, none, 0.0, {0, 0, 0}, 0.0f, 2.0, 0.0, this);
    star->SetAttachmentSlot(0, &GetMatrix());
    for (int i = 0; double(i) < count; ++i) {
        // With the scale of 0.8 a petal is between 0.64 and 1.04 high.
        const float h = kPetalScale * kPetalScale + float(RailgunDraw()) * kPetalScale * 0.5f;
        // Up to 20 degrees are added before each petal and stay in the angle, so the petals are
        // unevenly spaced and the star may turn past a full circle.
        angle += RailgunDraw() * 0.3488;
        const float cs = float(std::cos(angle)), sn = float(std::sin(angle));
        // A turn about z with the star's place as its translation, applied to each corner.
        auto place = [&](const Vec3& p) {
            return Vec3{p.x * cs - p.y * sn + kStarPlace.x, p.x * sn + p.y * cs + kStarPlace.y, p.z + kStarPlace.z};
        };
        const float value = float(RailgunDraw()) * 0.125f;
        std::array<Vec3, 4>& corners = s_PetalCorners;
        // The corner table is shared by all railguns. Its upper pair is given a new height before
        // each use, so nothing carries over from the last petal; the lower pair stays at y 0, the
        // centre round which the petals turn.
        corners[0].y = corners[1].y = h;
        star->Start(place(corners[0]), place(corners[1]), place(corners[2]), place(corners[3]), 0, value);
        angle += step;
    }
}

void AIWeaponRailgun::SpawnHitEffect(const Vec3& position, const Vec3& direction) {
    AnchorRing& ring = Ring();
    // A slot is written again after kAnchorCount further hits, from whichever gun. An effect still
    // attached to it would move to the new place, so the ring must be large enough to outlast the
    // effects in heavy fire.
    Matrix44& anchor = ring.anchors[size_t(ring.next)];
    anchor = Matrix44{};
    for (int i = 0; i < 4; ++i) anchor.m[i][i] = 1.0f;
    anchor.m[3][0] = position.x;
    anchor.m[3][1] = position.y;
    anchor.m[3][2] = position.z;
    // Two effects on the anchor for the life of their resources. The ring is shared by every
    // railgun and outlives them, so no gun is watched for it.
    const Vec3 at{0, 0, 0};
    for (const GenericRef& impact : GetImpactEffects()) {
        auto* effect = new ParticleSystemGeneric(impact, &at, &direction, &anchor, false, nullptr);
        effect->SetStorageClass(STORAGE_TRANSIENT);
    }
    // Advanced after both effects are made, because they share one anchor; after the last slot it
    // returns to 0.
    ring.next = (ring.next + 1) % kAnchorCount;
}

// An index outside the ring reads the nearest end: -1 gives slot 0.
const Matrix44& AIWeaponRailgun::GetAnchor(int index) { return Ring().anchors[size_t(std::clamp(index, 0, kAnchorCount - 1))]; }
int AIWeaponRailgun::GetNextAnchor() { return Ring().next; }
