/*
 * Runs a rifle whose bullets refill with time and whose secondary trigger throws grenades from a
 * reloadable stock. Each frame Process first lets UpdateHeat vent and refill, then runs the mode
 * cycle, whose hooks start a run of shots, continue it and release the grenade halfway through its
 * animation. The bullet count drives nearly everything: heat is the missing share of the magazine,
 * and the puffs, the vent sounds and the meter follow from it. FirePrimary marks the weapon as
 * needing to vent, and UpdateHeat acts on that mark once the firing stops. Tuning is shared by the
 * class and has to be read before a weapon fills its magazine.
 */
#include "player/weapons/AIWeaponMoritiaMk4.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "audio/AudioPlayable.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemMoritiaMk4HitFlash.h"
#include "particles/systems/ParticleSystemMoritiaMk4Vent.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk4.h"
#include "particles/resources/ResourceParticleMoritiaMk4Vent.h"
#include "platform/math/Math.h"
#include "player/weapons/AIMissileMoritiaMk4Grenade.h"
#include "render/models/RenModel.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(AIWeaponMoritiaMk4, 1);

namespace {

// Declaring, reading and writing find each variable by these names, so a changed name also cuts
// the weapon off from values saved under the old one.
const char* const kAmmoGrenade = "AmmoGrenade";
const char* const kMoritiaMk4AmmoBullet = "m_AmmoBullet";
const char* const kLastLoadTime = "m_LastLoadTime";
const char* const kNeedToVent = "m_bNeedToVent";
// Returned as both the nearest and the farthest range of fire modes other than 0, so no ordinary
// distance reaches the start of the span.
constexpr float kMoritiaMk4Never = 1000000.0f;
// In the weapon's frame: where the sounds sit, where the barrel runs, where the player's and a
// soldier's flashes stand, where the grenade leaves.
const Vec3 kMoritiaMk4SoundPoint{0.125f, -0.0875f, 0.85f};
const Vec3 kMoritiaMk4BarrelFrom{0.13f, -0.1f, 0.0f};
const Vec3 kMoritiaMk4BarrelTo{0.13f, -0.1f, 0.625f};
const Vec3 kFlashPlayer{0.125f, -0.1f, 0.625f};
const Vec3 kFlashWorld{0.0f, 0.1f, 0.4f};
const Vec3 kMoritiaMk4LauncherMouth{0.1f, -0.15f, 0.65f};
// Where the five vents sit on the first-person model's body.
const Vec3 kVentOffsets[AIWeaponMoritiaMk4::kVentCount] = {
    {0.31f, 0.135f, -0.17f}, {-0.04f, 0.07f, -0.17f}, {-0.04f, 0.07f, -0.17f},
    {-0.01f, 0.06f, -0.17f}, {-0.01f, 0.06f, -0.17f}};

AIWeaponClassData& Mk4Data() {
    // Made on first use and never deleted, so it outlives the weapons that add and remove
    // themselves as instances.
    static AIWeaponClassData* data = new AIWeaponClassData(
        "USEMORITIAMK4", "PICKUPMORITIAMK4",
        {AIWAS_PICKUP, AIWAS_INHAND, AIWAS_FIRE1, AIWAS_FIRE2, AIWAS_RELOAD, AIWAS_OFFSCREEN1, AIWAS_OFFSCREEN2,
         AIWAS_OFFSCREEN3, AIWAS_PUTONBACK, AIWAS_TAKEOFFBACK, AIWAS_THROWAWAY});
    return *data;
}

Mk4Tuning& MoritiaMk4Tuning() {
    static Mk4Tuning tuning;
    return tuning;
}

}  // namespace

// The vents' looks live for the program: the registrations name them before the first level, so a
// weapon made later finds them bound.
const std::array<ResourcePtr<ResourceParticleMoritiaMk4Vent>, AIWeaponMoritiaMk4::kVentCount>&
AIWeaponMoritiaMk4::GetVentResources() {
    // The lambda runs once, on the first call. The order of the names matters: entry i is the look
    // of vent i, which also takes entry i of kVentOffsets.
    static const auto* made = [] {
        auto* list = new std::array<ResourcePtr<ResourceParticleMoritiaMk4Vent>, kVentCount>;
        const char* const names[] = {"MoritiaMk4Vent_Resource", "MoritiaMk4Vent_Resource2", "MoritiaMk4Vent_Resource3",
                                     "MoritiaMk4Vent_Resource4", "MoritiaMk4Vent_Resource5"};
        for (size_t i = 0; i < list->size(); ++i) (*list)[i].SetByName(names[i]);
        return list;
    }();
    return *made;
}

// ---- Tuning --------------------------------------------------------------------------------------------

Mk4Tuning Mk4Tuning::Read() {
    // v[k] holds the value of id 1096 + k, so the 19 entries run from 1096 to 1114 and v[13], for
    // instance, is id 1109.
    float v[19];
    AIWeapon::ReadTuningValues(1096, 19, v);
    // A NaN or an infinity becomes 0 before any conversion, since turning such a float into an
    // integer is undefined. The lower limits below then apply to it as to any other value.
    for (float& value : v)
        if (!std::isfinite(value)) value = 0.0f;
    // Limits first, then drops the fraction: with a least of 1, 0.4 gives 1 and 29.7 gives 29.
    auto count = [](float value, int32_t least, int32_t most) {
        return value >= float(least) ? int32_t(std::min(value, float(most))) : least;
    };
    auto time = [](float value) { return double(std::max(0.0f, value)); };
    Mk4Tuning t;
    t.maxBullets = count(v[0], 1, kMostBullets);
    t.maxGrenades = count(v[2], 0, kMostBullets);
    t.minBurst = count(v[3], 1, kMostBullets);
    // The value is a rate in shots per second, so 10 becomes an interval of 0.1 s. The floor of
    // 0.001 prevents a division by zero and caps the interval at 1000 s.
    t.interval = 1.0 / std::max(0.001, double(v[4]));
    t.minReloadTime = time(v[5]);
    t.maxReloadTime = time(v[6]);
    t.range = v[7];
    t.spread = v[8];
    t.spreadFirst = v[9];
    t.strength = v[10];
    t.launchVelY = v[11];
    t.launchVelZ = v[12];
    t.shakeTime = time(v[13]);
    t.shakeAngles = Vec3{v[14], v[15], v[16]} * kDegreesToRadians;
    t.joltTime = time(v[17]);
    t.joltAngle = v[18] * kDegreesToRadians;
    return t;
}

const Mk4Tuning& AIWeaponMoritiaMk4::GetTuning() { return MoritiaMk4Tuning(); }

// ---- Construction ----------------------------------------------------------------------------------------

AIWeaponMoritiaMk4::AIWeaponMoritiaMk4() {
    SetFirstPersonModel(kFirstPersonModel);
    SetThirdPersonModel(kThirdPersonModel);
    if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    SetRender(true);
    // Tested before AddInstance, while the count still leaves this weapon out. The magazines below
    // are filled from the tuning, so the reading has to come before them too.
    if (Mk4Data().instances == 0) MoritiaMk4Tuning() = Mk4Tuning::Read();
    Mk4Data().AddInstance(GetFirstPersonModel());
    // Paired with RemoveClassUser in the destructor; the two calls must stay balanced.
    AIMissileMoritiaMk4Grenade::AddClassUser();
    m_Bullets = MoritiaMk4Tuning().maxBullets;
    m_Grenades = MoritiaMk4Tuning().maxGrenades;
    // Without the effect resource the sounds are simply not set here; the weapon is still built.
    if (ResourceObjectSFXMoritiaMk4* effects = ResourceObjectSFXMoritiaMk4::GetInstance()) {
        using E = ResourceObjectSFXMoritiaMk4;
        SetSound(SOUND_SHOT_PRIMARY, effects->GetSound(E::SOUND_SHOT_PRIMARY));
        SetSound(SOUND_TAILOFF_PRIMARY, effects->GetSound(E::SOUND_TAILOFF_PRIMARY));
        SetSound(SOUND_SHOT_SECONDARY, effects->GetSound(E::SOUND_SHOT_SECONDARY));
        SetSound(SOUND_EMPTY, effects->GetSound(E::SOUND_EMPTY));
        SetSound(SOUND_RELOAD, effects->GetSound(E::SOUND_RELOAD));
        m_VentSoundResource.Set(effects->GetSound(E::SOUND_VENT));
        m_ShortVentSoundResource.Set(effects->GetSound(E::SOUND_VENT_SHORT));
    }
    RefreshSounds();
    MakeVentSounds();
}

AIWeaponMoritiaMk4::~AIWeaponMoritiaMk4() {
    // The meter was made by the HUD manager and goes back to it, unlike the vents, which are
    // deleted directly.
    if (m_HeatMeter) HUDManager::Instance().DestroyMeter(m_HeatMeter);
    m_HeatMeter = nullptr;
    // The vents are the weapon's own.
    for (auto& vent : m_Vents)
        if (ParticleSystemMoritiaMk4Vent* made = vent.Get()) delete made;
    m_VentSound.Release();
    m_ShortVentSound.Release();
    AIMissileMoritiaMk4Grenade::RemoveClassUser();
    Mk4Data().RemoveInstance();
}

AIWeaponClassData& AIWeaponMoritiaMk4::GetClassData() const { return Mk4Data(); }
AIWeaponClassData& AIWeaponMoritiaMk4::SharedClassData() { return Mk4Data(); }

// Makes both playables from the resources chosen in the constructor. It runs again from
// BuildCollidables, and so also after a quick save is read.
void AIWeaponMoritiaMk4::MakeVentSounds() {
    m_VentSound.Make(m_VentSoundResource.Get());
    m_ShortVentSound.Make(m_ShortVentSoundResource.Get());
}

// Null for an index out of range as well as for a vent not made yet, so callers test the result.
ParticleSystemMoritiaMk4Vent* AIWeaponMoritiaMk4::GetVent(int index) const {
    return index >= 0 && index < kVentCount ? m_Vents[size_t(index)].Get() : nullptr;
}

// Heat is worked out from the bullets and never stored: a full magazine gives 0, an empty one 1,
// and 25 of 100 gives 0.75. The lower limit of 1 keeps the divisor from being zero.
float AIWeaponMoritiaMk4::GetHeat() const {
    return 1.0f - float(m_Bullets) / float(std::max(1, MoritiaMk4Tuning().maxBullets));
}

// ---- Class operations ---------------------------------------------------------------------------------------

void AIWeaponMoritiaMk4::TransferAmmoTo(AIWeaponHolder* holder) { GiveAmmoTo(holder, AIAT_GRENADE, m_Grenades); }

bool AIWeaponMoritiaMk4::ShouldPulseCounter() const { return m_HeatMeter && GetHeat() > kPulseHeat; }

float AIWeaponMoritiaMk4::GetMinRange(int fireMode) const { return fireMode == 0 ? 1.0f : kMoritiaMk4Never; }

// A soldier never chooses the grenade.
float AIWeaponMoritiaMk4::GetMaxRange(int fireMode) const { return fireMode == 0 ? MoritiaMk4Tuning().range : kMoritiaMk4Never; }

// Bullets come back by themselves, so fire mode 0 answers -1 instead of a count; code that needs
// the real number must use m_Bullets.
int32_t AIWeaponMoritiaMk4::GetAmmo(int fireMode) const {
    return fireMode == 0 ? -1 : fireMode == 1 ? m_Grenades : 0;
}

// The primary can be ready even while the grenade animation runs, as long as a bullet is left.
// Other fire modes keep the base's test.
bool AIWeaponMoritiaMk4::IsReadyToFire(int fireMode) const {
    if (fireMode != 0) return AIWeapon::IsReadyToFire(fireMode);
    const eAIWeapMode mode = GetMode();
    const bool inHand = mode == AIWEAPMODE_INHAND || mode == AIWEAPMODE_INHAND2 || mode == AIWEAPMODE_FIRE1 ||
                        mode == AIWEAPMODE_FIRE2;
    return inHand && m_Bullets > 0;
}

int32_t AIWeaponMoritiaMk4::GetAmmoType(int fireMode) const {
    return fireMode == 0 ? AIAT_BULLET : fireMode == 1 ? AIAT_GRENADE : AIAT_NONE;
}

// Only the grenades are drawn; the bullets keep their count.
void AIWeaponMoritiaMk4::SetRandomAmmo() { m_Grenades = DrawTuningAmmo(1122, 1123); }

void AIWeaponMoritiaMk4::UpdateHUD() {
    AIWeapon::UpdateHUD();
    if (IsPlayerHeld()) HUDManager::Instance().ShowWeaponName(GetHUDName().c_str());
    if (m_HeatMeter) m_HeatMeter->SetVisible(IsPlayerHeld());
}

void AIWeaponMoritiaMk4::ShowWeaponName(const std::wstring& name) {
    if (!IsPlayerHeld()) return;
    AIWeapon::ShowWeaponName(name);
    if (m_HeatMeter) m_HeatMeter->FadeIn(kMeterFadeRate);
}

void AIWeaponMoritiaMk4::HideWeaponName() {
    if (!IsPlayerHeld()) return;
    AIWeapon::HideWeaponName();
    if (m_HeatMeter) m_HeatMeter->FadeOut(kMeterFadeRate);
}

// Fires with a damage scale of 0, where the local trigger passes 1. While the primary is flagged
// as firing nothing is done here, because RunRemoteSimulation produces those shots and this one
// would be extra.
void AIWeaponMoritiaMk4::RemoteFirePrimary() {
    if (!IsPrimaryFiring()) FirePrimary(0.0f);
}

// A full magazine also means heat 0, so the meter drops at the next Process.
void AIWeaponMoritiaMk4::RefillAmmo() {
    m_Bullets = MoritiaMk4Tuning().maxBullets;
    m_Grenades = MoritiaMk4Tuning().maxGrenades;
    ClearDryClicks();
}

bool AIWeaponMoritiaMk4::IsObstructed() { return IsPathBlocked(kMoritiaMk4BarrelFrom, kMoritiaMk4BarrelTo); }

void AIWeaponMoritiaMk4::StartReload() {
    AIWeapon::StartReload();
    ExtendAnim(AIWAS_RELOAD);
}

// Only the grenade trigger can click dry. An empty bullet magazine stays silent and refills once
// the trigger is let go.
void AIWeaponMoritiaMk4::UpdateDryFire(double now) {
    if (GetDesiredMode() == AIWEAPMODE_FIRE2) AIWeapon::UpdateDryFire(now);
}

// Reloading concerns grenades alone, so missing bullets never ask for one. The holder must not be
// null, and a negative ammunition count passes the test as well as a positive one.
bool AIWeaponMoritiaMk4::CanReload(AIWeaponHolder* holder) const {
    return m_Grenades < MoritiaMk4Tuning().maxGrenades && holder->GetAmmo(AIAT_GRENADE) != 0;
}

// Adds what TakeAmmo hands over, which may be less than asked: with 2 of 5 loaded it asks for 3,
// and if 1 comes back the weapon holds 3. The lower limit keeps the request from going negative.
void AIWeaponMoritiaMk4::FinishReload(AIWeaponHolder* holder) {
    m_Grenades += holder->TakeAmmo(AIAT_GRENADE, std::max(0, MoritiaMk4Tuning().maxGrenades - m_Grenades));
}

// ---- HUD and effects ---------------------------------------------------------------------------------------

void AIWeaponMoritiaMk4::CreateHUDSprites() {
    if (!IsPlayerHeld()) return;
    // Must come before the loop below: a new vent starts out attached to the weapon's matrix, and
    // the loop then moves it to the body's component.
    MakeMissingEffects();
    // The vents hang on the body's component of the first-person model (the instance's first
    // matrix when the model has none of that name).
    std::vector<Matrix44>& matrices = GetRenderInstance()->GetMatrices();
    size_t index = 0;
    if (ResourceObjectModel* model = GetFirstPersonModel())
        if (RenModel* render = model->GetRenderModel()) index = render->FindBone(kVentComponent);
    // Points into the render instance's own matrix vector, so it stays valid only while that
    // vector is not resized. An index beyond the end, as with an empty vector, falls back to the
    // weapon's matrix.
    const Matrix44* attachment = index < matrices.size() ? &matrices[index] : &GetMatrix();
    for (int i = 0; i < kVentCount; ++i)
        if (ParticleSystemMoritiaMk4Vent* vent = GetVent(i)) vent->SetAttachment(attachment, kVentOffsets[i]);
    HUDManager& hud = HUDManager::Instance();
    // Made once and reused by later calls. It starts hidden and empty; UpdateHUD shows it and
    // Process sets its fill.
    if (!m_HeatMeter) {
        m_HeatMeter = hud.CreateMeter();
        m_HeatMeter->SetBackgroundFrame(346, 0, 134, 22);
        m_HeatMeter->SetBackgroundSize(134.0f, 22.0f);
        m_HeatMeter->SetBackgroundAnchor(48);
        m_HeatMeter->SetFillFrame(346, 24, 134, 12);
        m_HeatMeter->SetFillSize(126.0f, 6.0f);
        m_HeatMeter->SetFillAnchor(48);
        m_HeatMeter->SetFillOffset(5.0f, 5.0f);
        m_HeatMeter->SetFillColour(1.0f, 1.0f, 1.0f, 1.0f);
        m_HeatMeter->SetPosition(964.0f, 710.0f, 0.0f);
        m_HeatMeter->SetVisible(false);
        m_HeatMeter->SetFraction(0.0f);
    }
    // The counter and the side icon in the atlas's row 36, the small sight at its corner.
    CreatePanelHUDSprites({36, 704, 0, 0, 32});
}

// Can be called at any time and as often as needed, since vents already present are skipped.
// Firing and venting call it first, so they work even if BuildCollidables has not run.
void AIWeaponMoritiaMk4::MakeMissingEffects() {
    BuildBulletWeaponCollidables(kMuzzleFlashResource, kTracerResource);
    const auto& resources = GetVentResources();
    for (int i = 0; i < kVentCount; ++i) {
        if (m_Vents[size_t(i)].Get()) continue;
        auto* vent = new ParticleSystemMoritiaMk4Vent(resources[size_t(i)]);
        vent->SetAttachment(&GetMatrix(), kVentOffsets[i]);
        m_Vents[size_t(i)].Reset(vent);
    }
}

// ---- Inherited ---------------------------------------------------------------------------------------------

void AIWeaponMoritiaMk4::UpdateBounds() {
    AIWeapon::UpdateBounds();
    PlaceSoundsAt(kMoritiaMk4SoundPoint);
    // The vent sounds are separate from the numbered weapon sounds, so they have to be moved on
    // their own.
    Vec3 at;
    TransformPoint(kMoritiaMk4SoundPoint, GetMatrix(), at);
    m_VentSound.MoveTo(at);
    m_ShortVentSound.MoveTo(at);
}

void AIWeaponMoritiaMk4::BuildCollidables() {
    MakeMissingEffects();
    // The volume is set on the playable itself, so it has to be set again whenever that playable
    // is remade.
    if (AudioPlayable* launch = GetPlayable(SOUND_SHOT_SECONDARY)) launch->SetVolume(kGrenadeVolume);
    MakeVentSounds();
}

void AIWeaponMoritiaMk4::DeclareVariables() {
    AIWeapon::DeclareVariables();
    GetVariableSet()->Add(new PQVariableTemplate<int32_t>(kAmmoGrenade, m_Grenades));
    // The grenades go in the ordinary set, while bullets, load time and vent mark go only in the
    // quick-save group.
    PQVariableSet* group = DeclareBurstQuickSave(kQuickSaveGroup);
    group->Add(new PQVariableTemplate<int32_t>(kMoritiaMk4AmmoBullet, m_Bullets));
    group->Add(new PQVariableTemplate<float>(kLastLoadTime, float(m_LastLoadTime)));
    group->Add(new PQVariableBool(kNeedToVent, m_NeedToVent));
    // Kept before WriteVariables runs, because that method skips the group's values while this
    // pointer is null.
    m_QuickSave = group;
    WriteVariables();
}

void AIWeaponMoritiaMk4::ReadVariables() {
    AIWeapon::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(set, kAmmoGrenade))
        m_Grenades = std::clamp(v->Get(), 0, MoritiaMk4Tuning().maxGrenades);
    // Outside a quick-save read only the grenades are restored; the bullets keep the count they
    // had.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    ReadBurstQuickSave(set, kQuickSaveGroup);
    PQVariableSet* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kMoritiaMk4AmmoBullet))
        m_Bullets = std::clamp(v->Get(), 0, MoritiaMk4Tuning().maxBullets);
    // A NaN or positive infinity here would make every due time in UpdateHeat unreachable and stop
    // the refill until the next shot. With 0 the delays count from the start of the session clock
    // instead.
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kLastLoadTime))
        m_LastLoadTime = std::isfinite(v->Get()) ? double(v->Get()) : 0.0;
    if (auto* v = FindMember<PQVariableBool>(group, kNeedToVent)) m_NeedToVent = v->Get();
    BuildCollidables();
}

void AIWeaponMoritiaMk4::WriteVariables() {
    AIWeapon::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(set, kAmmoGrenade)) v->SetValue(m_Grenades);
    WriteBurstQuickSave();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // The group is opened for the three writes and locked again below, so no return may be placed
    // in between.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(m_QuickSave, kMoritiaMk4AmmoBullet)) v->SetValue(m_Bullets);
    if (auto* v = FindMember<PQVariableTemplate<float>>(m_QuickSave, kLastLoadTime)) v->SetValue(float(m_LastLoadTime));
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kNeedToVent)) v->SetValue(m_NeedToVent);
    m_QuickSave->SetLocked(2);
}

// ---- The frame ---------------------------------------------------------------------------------------------

void AIWeaponMoritiaMk4::Process() {
    // With no holder nothing runs, not even the refill. The time is not lost: load times are
    // absolute, so the first frame with a holder loads the bullets that have fallen due.
    AIWeaponHolder* holder = GetHolder();
    if (!holder) return;
    // Comes before the mode cycle so that a bullet refilled in this frame can already be fired in
    // it. A remote player's copy is left out, as its shots spend no bullets here.
    if (!holder->IsRemotePlayer()) UpdateHeat(GameTime::GetSessionGameTime());
    RunModeCycle();
    if (holder->IsRemotePlayer()) return;
    if (m_HeatMeter) m_HeatMeter->SetFraction(GetHeat());
}

// Either holds the refill back and puffs while firing, or vents once and refills while not.
void AIWeaponMoritiaMk4::UpdateHeat(double now) {
    const Mk4Tuning& tuning = MoritiaMk4Tuning();
    const float heat = GetHeat();
    const eAIWeapMode mode = GetMode();
    // A held trigger counts as firing even with an empty magazine, so the refill waits for its
    // release. A stowed weapon refills whatever the desired mode is.
    const bool firing = (mode == AIWEAPMODE_FIRE1 || GetDesiredMode() == AIWEAPMODE_FIRE1) &&
                        mode != AIWEAPMODE_STOWED && mode != AIWEAPMODE_OBSTRUCTED_STOWED;
    if (firing) {
        // The magazine does not refill while the trigger is held.
        m_LastLoadTime = now;
        // A puff from vents 3 and 4 comes each time heat has climbed more than one step above the
        // last puff. With a floor of 0.5 and a step of 0.1, the first comes at, say, 0.61 and the
        // next once heat passes 0.71.
        if (heat > kPuffFloor) {
            if (m_PuffLevel + kPuffStep < heat) {
                MakeMissingEffects();
                for (int i = 3; i < kVentCount; ++i)
                    if (ParticleSystemMoritiaMk4Vent* vent = GetVent(i)) vent->Start(float(kPuffTime));
                m_PuffLevel = heat;
            }
            // If heat fell since the last puff, the level follows it down; otherwise a new run
            // would have to climb past the old peak before it puffed.
            if (heat < m_PuffLevel) m_PuffLevel = heat;
        } else {
            m_PuffLevel = kPuffFloor;
        }
        return;
    }
    // Happens once after a run, through vents 0 to 2. Squaring the heat keeps short runs faint:
    // 0.9 gives 0.81, but 0.3 only 0.09.
    if (m_NeedToVent) {
        MakeMissingEffects();
        for (int i = 0; i < 3; ++i)
            if (ParticleSystemMoritiaMk4Vent* vent = GetVent(i)) vent->Start(heat * heat);
        m_NeedToVent = false;
        const int32_t half = tuning.maxBullets / 2;
        const uint32_t flags = ProjectileSound::kPlayFlags | GetSoundFlags();
        // With a magazine of 100, fewer than 50 bullets left play the full vent sound and 51 to 79
        // the short one; from 80 up there is none.
        if (m_Bullets < half) {
            m_VentSound.Play(flags);
            ++m_VentSoundCount[0];
        } else if (m_Bullets > half && float(m_Bullets) < 0.8f * float(tuning.maxBullets)) {
            m_ShortVentSound.Play(flags);
            ++m_VentSoundCount[1];
        }
    }
    // A bullet at a time, each after its own delay: slow while the magazine is low.
    while (m_Bullets < tuning.maxBullets) {
        // The delay blends from the longest when empty to the shortest when nearly full. With 25
        // of 100 loaded and delays of 0.5 s and 0.1 s, the next bullet takes 0.75 * 0.5 + 0.25 *
        // 0.1 = 0.4 s.
        const double f = double(m_Bullets) / double(tuning.maxBullets);
        const double t = m_LastLoadTime + (1.0 - f) * tuning.maxReloadTime + f * tuning.minReloadTime;
        if (!(now > t)) break;
        ++m_Bullets;
        // Set to the moment the bullet was due, not to now, so leftover time counts toward the
        // next one and a long frame loads as many as it should.
        m_LastLoadTime = t;
    }
}

bool AIWeaponMoritiaMk4::WantsFire1() const { return GetDesiredMode() == AIWEAPMODE_FIRE1 && m_Bullets > 0; }

bool AIWeaponMoritiaMk4::WantsFire2() const { return GetDesiredMode() == AIWEAPMODE_FIRE2 && m_Grenades > 0; }

bool AIWeaponMoritiaMk4::RunFireBranches(double now) {
    AIWeaponHolder* holder = GetHolder();
    const bool localInNetwork = holder && holder->IsLocalPlayerInMultiplayer();
    if (WantsFire2()) {
        SetModeDirect(AIWEAPMODE_FIRE2);
        // Only the animation starts here; the grenade leaves later, from AfterTransitions.
        StartAnim(AIWAS_FIRE2, now, true);
        if (!IsSecondaryFiring() && localInNetwork) SetSecondaryFiring(true, true);
        return true;
    }
    if (!WantsFire1()) return false;
    SetModeDirect(AIWEAPMODE_FIRE1);
    StartAnim(AIWAS_FIRE1, now, true);
    // Must follow StartAnim, which sets the mode's times from the animation. Ending the mode after
    // one shot interval brings AdvanceClassMode in for each further round.
    SetModeTimes(GetModeStartTime(), GetModeStartTime() + MoritiaMk4Tuning().interval);
    // The first round is fired just below and AdvanceClassMode counts down before it decides, so a
    // burst of 3 gives three rounds: one here, then one each at 2 and 1. With only 2 bullets left
    // the burst is 2.
    SetBurstNum(std::min(MoritiaMk4Tuning().minBurst, m_Bullets));
    FirePrimary(1.0f);
    if (!IsPrimaryFiring() && localInNetwork) {
        SendPrimaryShot();
        SetPrimaryFiring(true, true);
    }
    return true;
}

// Other modes return false and are left to the caller.
bool AIWeaponMoritiaMk4::AdvanceClassMode(double) {
    if (GetMode() != AIWEAPMODE_FIRE1) return false;
    // A run fires at least its burst (fewer only when the bullets run out) and goes on while the
    // trigger is held.
    SetBurstNum(GetBurstNum() - 1);
    if ((GetBurstNum() > 0 || GetDesiredMode() == AIWEAPMODE_FIRE1) && m_Bullets > 0) {
        // The next interval starts where the last one ended rather than at the current time, so
        // the rate of fire does not depend on the frame rate.
        SetModeTimes(GetModeEndTime(), GetModeEndTime() + MoritiaMk4Tuning().interval);
        FirePrimary(1.0f);
    } else {
        SetModeDirect(AIWEAPMODE_INHAND);
    }
    return true;
}

void AIWeaponMoritiaMk4::AfterTransitions(double now) {
    if (!IsActive() || GetMode() != AIWEAPMODE_FIRE2) return;
    // Once, in the frame that reaches or passes the middle of the throw (a frame that ends
    // exactly on the middle counts: the next one starts there and would not).
    const double middle = (GetModeStartTime() + GetModeEndTime()) * 0.5;
    // With the middle at 10.00 and steps of 0.03, the frame at 10.01 fires because it began at
    // 9.98; the one at 10.04 began at 10.01 and does not. The mode must still be FIRE2 in that
    // frame, or no grenade leaves.
    if (now >= middle && now - GameTime::GetSessionStep() < middle) FireGrenade();
}

// While the remote trigger is up the start time is kept at now, so no backlog of shots builds up
// for the catch-up to fire when it goes down.
void AIWeaponMoritiaMk4::RunRemoteSimulation(double now) {
    if (IsPrimaryFiring())
        CatchUpRemoteShots(now, 0, MoritiaMk4Tuning().interval);
    else
        SetModeTimes(now, GetModeEndTime());
}

// ---- Fire --------------------------------------------------------------------------------------------------

void AIWeaponMoritiaMk4::FirePrimary(float damageScale) {
    MakeMissingEffects();
    const Mk4Tuning& tuning = MoritiaMk4Tuning();
    Vec3 origin, direction;
    // Row 3 of the matrix is the position and row 2 the forward direction. Without an aim matrix
    // the shot follows the weapon itself.
    if (const Matrix44* aim = GetAimMatrix()) {
        origin = aigeometry::Row(*aim, 3);
        direction = aigeometry::Row(*aim, 2);
    } else {
        origin = aigeometry::Row(GetMatrix(), 3);
        direction = aigeometry::Row(GetMatrix(), 2);
    }
    const bool player = IsPlayerHeld();
    AIWeaponHolder* holder = GetHolder();
    // Another machine's player spends and shakes on its own machine.
    if (player && !(holder && holder->IsRemotePlayer())) {
        // A soldier's shots never reach this, so his magazine does not run down and his weapon
        // does not heat.
        if (m_Bullets > 0) --m_Bullets;
        const double now = GameTime::GetSessionGameTime();
        CameraShakerRotate::Start(now, now + tuning.shakeTime, tuning.shakeAngles, Vec3{}, true, false, false, true);
    }
    const Vec3& flashAt = player ? kFlashPlayer : kFlashWorld;
    PlayWeaponSound(SOUND_SHOT_PRIMARY, nullptr);
    // The first round after a rest has its own spread, which crouching does not change. The fired
    // mark is set only at the end of this method, so this round still sees the state before it.
    float spread = tuning.spreadFirst;
    if (GetFiredSinceRest()) {
        spread = tuning.spread;
        if (holder && holder->IsCrouching()) spread *= TuningDataManager::Instance()->GetValue(kCrouchAccuracyValue);
    }
    // Filled by FireHitScan with the end of the shot; both the hit spark and the tracer are placed
    // from it.
    Vec3 last;
    FireHitScan(last, origin, direction, tuning.range, spread, tuning.strength, 0.0f, 1, damageScale);
    // A round that strikes a creature sparks on its hide, a little short of the point so that
    // the spark is not buried in the body that was struck.
    if (auto* struck = AIEntity::From(GetLastShotHit()); struck && struck->IsA(AITYPEID_BUG))
        (new ParticleSystemMoritiaMk4HitFlash)->Start(last - direction * kHitFlashPullBack, kHitFlashSize);
    // Leaves the venting to UpdateHeat, which acts on it in the first frame without firing.
    m_NeedToVent = true;
    if (ParticleSystemMuzzleFlash* flash = GetMuzzleFlash()) flash->Start(&GetMatrix(), flashAt, player);
    Vec3 muzzle;
    TransformPoint(flashAt, GetMatrix(), muzzle);
    if (ParticleSystemTracerFire* tracer = GetTracer()) tracer->Fire(muzzle, last, flashAt, &GetMatrix());
    SetFiredSinceRest(true);
}

void AIWeaponMoritiaMk4::FireGrenade() {
    const Mk4Tuning& tuning = MoritiaMk4Tuning();
    AIWeaponHolder* holder = GetHolder();
    // A soldier throws without spending.
    if (IsPlayerHeld() && !(holder && holder->IsRemotePlayer())) {
        if (m_Grenades > 0) --m_Grenades;
        const double now = GameTime::GetSessionGameTime();
        CameraShakerRotate::Start(now, now + tuning.joltTime, {tuning.joltAngle, 0, 0}, Vec3{}, false, true, true, true);
    }
    // The velocity is only turned by the matrix, while the launch point below is also moved by it;
    // using the point transform here would add the weapon's position to the speed.
    const Vec3 velocity = Vec3TransformNormal({0.0f, tuning.launchVelY, tuning.launchVelZ}, GetMatrix());
    Vec3 at;
    TransformPoint(kMoritiaMk4LauncherMouth, GetMatrix(), at);
    // The weapon keeps no pointer to the grenade after launching it, so nothing here may rely on
    // it later.
    auto* grenade = new AIMissileMoritiaMk4Grenade;
    grenade->Launch(at, velocity, GetOwner());
    PlayWeaponSound(SOUND_SHOT_SECONDARY, nullptr);
    ++m_Throws;
}
