/*
 * Runs a two-barrelled mounted gun that searches, aims and fires by itself or for a soldier, or
 * follows a player's controls. Process picks the mode from the owner at each step. Both modes turn
 * a heading and a pitch into m_GunMatrix on top of m_RestMatrix, place and pose the model, fire at
 * most one shot a step and end with FollowUpShots. A shot flips m_BarrelNum, so code that runs
 * after it reads the barrel that fires next. The tuning and the clips are shared by the whole
 * class.
 */
#include "player/weapons/AIStaticGunDouble.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "ai/AIStates.h"
#include "audio/AudioPlayable.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "models/animation/Animation.h"
#include "models/ResourceObjectAnimationSet.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemAnimatedOABB.h"
#include "particles/systems/ParticleSystemShotgunMuzzleFlash.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "particles/effects/ResourceObjectSFXStaticGunDouble.h"
#include "platform/math/Math.h"
#include "player/weapons/ProjectileFrame.h"
#include "render/screen/ScreenSprite.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDManager.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIStaticGunDouble, 1);

using projectile_frame::Finite;

namespace {

const char* const kSwitchedOn = "SwitchedOn";
const char* const kGunParameters = "Gun_Parameters";
const char* const kRange = "Range";
const char* const kSpread = "Spread";
const char* const kAngleRangeHeading = "AngleRangeHeading";
const char* const kAngleRangePitch = "AngleRangePitch";
const char* const kAIParameters = "AI_Parameters";
const char* const kEngageRange = "EngageRange";
const char* const kHitRate = "HitRate";
const char* const kDestroyed = "Destroyed";
const char* const kBaseMatrix = "m_BaseMatrix";
const char* const kGunMatrix0 = "m_GunMatrix0";
// The order here is the index order of the value arrays in ReadVariables and WriteVariables, so a
// name moved or inserted has to move in both. Index 6, for example, is m_DesZoom and index 9 is
// m_Temperature.
const char* const kFloatMembers[] = {"m_GunHeading", "m_GunPitch",       "m_ViewHeading",    "m_ViewPitch",
                                     "m_ModeStartTime", "m_ModeEndTime", "m_DesZoom",        "m_Zoom",
                                     "m_TargetingTime", "m_Temperature", "m_OverHeatTime"};
const char* const kParked = "m_bParked";
const char* const kBarrelNum = "m_BarrelNum";
constexpr float kToRadians = StaticGunTuning::kDegreesToRadians;
constexpr float kToDegrees = 57.3f;
constexpr uint32_t kShotMask = 511;
constexpr float kFadeRate = 10.0f;
constexpr float kMeterPulseAbove = 0.75f;
constexpr float kPulsePeriod = 0.125f;
constexpr float kPulseDuration = 100.0f;
constexpr double kPromptSeconds = 0.1;
constexpr float kHeatTolerance = 1e-5f;
constexpr float kLongestLength = 100000.0f;
// The clips' set names, in AimClip order.
const char* const kAimSetNames[AIStaticGunDouble::AIM_COUNT] = {
    "FireDownLeft", "FireLeft", "FireUpLeft", "FireUp", "FireUpRight", "FireRight", "FireDownRight", "FireDown",
    "FireMiddle"};
const char* const kFirstPersonSet = "FireFirstPerson";
// Offsets in the gun's own frame, mirrored about its middle. Index 0 lies at x -0.15 and index 1
// at x 0.15, the same sides that the muzzle formula (2 * m_BarrelNum - 1) * 0.15 gives.
const Vec3 kFlashOffsets[2] = {{-0.15f, 0.2f, 0.9f}, {0.15f, 0.2f, 0.9f}};
const Vec3 kSmokeCentre{0.0f, 1.375f, 0.0f};
constexpr float kSmokeHalf = 0.125f;
constexpr float kSmokeRate = 25.0f;

// The record is allocated once and not deleted, so a gun destroyed late in the program's shutdown
// still finds it.
AIWeaponClassData& GunData() {
    static AIWeaponClassData* data = new AIWeaponClassData("USESTATICGUN", "", {});
    return *data;
}

StaticGunTuning& StaticGunDoubleTuning() {
    static StaticGunTuning tuning;
    return tuning;
}

// The clip pointers are borrowed from the models' animation sets and are not deleted here. The
// user count is the number of live guns and decides when the pointers are dropped.
struct Clips {
    std::array<Animation*, AIStaticGunDouble::AIM_COUNT> aim{};
    Animation* firstPerson = nullptr;
    int users = 0;
};

Clips& ClassClips() {
    static Clips clips;
    return clips;
}

bool StaticGunDoubleInPhase(int phase) { return ObjectRegistry::Instance().GetPhase() == phase; }


// The matrices here hold their axes in rows: row 1 is up, row 2 is forward and row 3 is the
// position. The aim, eye and muzzle sums rely on that layout.
Vec3 StaticGunDoubleRowOf(const Matrix44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

// Moves the value towards the goal by at most the step; false when the step cut the move.
bool TurnTowards(float& value, float goal, float step) {
    // From 0.2 towards 0.5 with a step of 0.1 the value becomes 0.3 and the result is false.
    // Within one step it lands exactly on the goal, so it cannot overshoot or jitter around it.
    // The automatic mode uses the result as its test for being on target.
    const float d = goal - value;
    if (std::fabs(d) <= step) {
        value = goal;
        return true;
    }
    value += d > 0.0f ? step : -step;
    return false;
}

// Takes the first clip of the named set. A missing model, an absent set and an empty set all give
// null, which the posing code accepts as no clip.
Animation* FindClip(ResourceObjectModel* model, const char* set) {
    if (!model) return nullptr;
    ResourceObjectAnimationSet* clips = model->FindAnimationSet(InternedName(set));
    if (!clips || clips->GetAnimationCount() == 0) return nullptr;
    ResourceObjectAnimation* clip = clips->GetAnimation(0);
    return clip ? &clip->GetPlayback() : nullptr;
}

// Scales a 32-bit draw by 2 to the power -32. The lowest result is 0; the very highest draws round
// up to exactly 1 when narrowed to float, so the upper end is not excluded.
float UnitDraw() { return float(double(RandomR250()) * (1.0 / 4294967296.0)); }

}  // namespace

// ---- Tuning -----------------------------------------------------------------------------------

StaticGunTuning StaticGunTuning::Read() {
    // Each value is read together with the fallback that stands in when the tuning holds no finite
    // number, so the later arithmetic starts from finite values.
    auto v = [](int id, float fallback) { return Finite(TuningDataManager::Value(id), fallback); };
    StaticGunTuning t;
    t.bulletStrength = v(1336, 10.0f);
    // A rate of nothing would make the interval endless: the rate is at least 0.001 a second.
    t.fireInterval = 1.0 / double(std::max(0.001f, v(1337, 10.0f)));
    // Turning rates are tuned in degrees and kept in radians, as the aim angles are.
    t.rateHeading = v(1338, 90.0f) * kToRadians;
    t.ratePitch = v(1339, 90.0f) * kToRadians;
    // The lag is a divisor in ProcessManned, so it is kept above zero.
    t.gunLag = std::max(0.001f, v(1340, 0.375f));
    t.firingDelta = v(1341, 0.01f);
    t.coolingRate = v(1342, 0.1f);
    t.overheatTime = std::max(0.0, double(v(1343, 1.0f)));
    t.zoomFactor = v(1344, 1.5f);
    t.zoomRate = v(1345, 2.0f);
    t.shakeTime = std::max(0.0, double(v(1346, 0.1f)));
    t.shakeAngles = {v(1347, 1.0f) * kToRadians, v(1348, 1.0f) * kToRadians, v(1349, 1.0f) * kToRadians};
    t.reTargetTime = std::max(0.0, double(v(1350, 1.0f)));
    t.autoRateHeading = v(1351, 22.5f) * kToRadians;
    t.autoRatePitch = v(1352, 22.5f) * kToRadians;
    return t;
}

// One tuning record serves every gun of the class, so SetTuning changes the guns already in play
// at their next step.
const StaticGunTuning& AIStaticGunDouble::GetTuning() { return StaticGunDoubleTuning(); }
void AIStaticGunDouble::SetTuning(const StaticGunTuning& tuning) { StaticGunDoubleTuning() = tuning; }
AIWeaponClassData& AIStaticGunDouble::SharedClassData() { return GunData(); }
AIWeaponClassData& AIStaticGunDouble::GetClassData() const { return GunData(); }

Animation* AIStaticGunDouble::GetAimClip(int clip) {
    return clip >= 0 && clip < AIM_COUNT ? ClassClips().aim[size_t(clip)] : nullptr;
}
Animation* AIStaticGunDouble::GetFirstPersonClip() { return ClassClips().firstPerson; }
void AIStaticGunDouble::SetClips(const std::array<Animation*, AIM_COUNT>& aim, Animation* firstPerson) {
    ClassClips().aim = aim;
    ClassClips().firstPerson = firstPerson;
}

void AIStaticGunDouble::BindClips() {
    // Only empty slots are filled, so clips given through SetClips survive, and a clip that was
    // not found for one gun is looked for again when the next one is built.
    Clips& clips = ClassClips();
    if (!clips.firstPerson) clips.firstPerson = FindClip(GetFirstPersonModel(), kFirstPersonSet);
    for (int i = 0; i < AIM_COUNT; ++i)
        if (!clips.aim[size_t(i)]) clips.aim[size_t(i)] = FindClip(GetThirdPersonModel(), kAimSetNames[i]);
}

// ---- Construction -------------------------------------------------------------------------------

AIStaticGunDouble::AIStaticGunDouble() {
    SetFirstPersonModel(kFirstPersonModel);
    SetThirdPersonModel(kThirdPersonModel);
    m_DeadModel.SetByName(kDeadModel);
    if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    // A gun whose model has no box still has one to be used from.
    const AABoundingBox& box = GetModelBox();
    // The test is written as a negated less-than so that a box with a NaN bound also gets the unit
    // box. IsUsable depends on the box, because it compares world boxes.
    if (!(box.GetMin().x < box.GetMax().x)) {
        AABoundingBox unit;
        unit.Set({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
        SetModelBox(unit);
    }
    GetRenderInstance()->SetVisible(true);
    // The tuning is read when the first gun appears, so this test has to come before AddInstance
    // raises the count. Once all guns are gone, the next one built reads it afresh.
    if (GunData().instances == 0) StaticGunDoubleTuning() = StaticGunTuning::Read();
    GunData().AddInstance(GetFirstPersonModel());
    ++ClassClips().users;
    BindClips();
    if (ResourceObjectSFXStaticGunDouble* effects = ResourceObjectSFXStaticGunDouble::GetInstance()) {
        SetSound(SOUND_SHOT_PRIMARY, effects->GetSoundShotPrimary());
        SetSound(SOUND_TAILOFF_PRIMARY, effects->GetSoundTailoffPrimary());
        RefreshSounds();
    }
    SetSwitchedOn(true);
    m_Parked = true;
}

AIStaticGunDouble::~AIStaticGunDouble() {
    // The flashes are attached to the address of m_GunMatrix and the tracer is handed it with each
    // shot, so they must not outlive the gun. Deleting a null pointer does nothing, so effects
    // that were not built need no test.
    delete m_Flashes[0].Get();
    delete m_Flashes[1].Get();
    delete m_Tracer.Get();
    if (m_TemperatureMeter) HUDManager::Instance().DestroyMeter(m_TemperatureMeter);
    m_TemperatureMeter = nullptr;
    m_DeadModel.Release();
    GunData().RemoveInstance();
    // The last gun lets the clips go.
    if (--ClassClips().users <= 0) ClassClips() = Clips{};
}

// ---- Class operations -----------------------------------------------------------------------------

void AIStaticGunDouble::GetViewZoom(ViewZoomRecord& out, bool /*unzoomed*/) const {
    // Reports the eased zoom and not the wanted one, so the view glides between the two ends along
    // with m_Zoom.
    out = ViewZoomRecord{};
    out.factor = m_Zoom;
    out.active = 0;
}

void AIStaticGunDouble::ShowWeaponName(const std::wstring& name) {
    // The temperature meter fades together with the name, and neither is touched unless a player
    // holds the gun.
    if (!IsPlayerHeld()) return;
    AIWeapon::ShowWeaponName(name);
    if (m_TemperatureMeter) m_TemperatureMeter->FadeIn(kFadeRate);
}

void AIStaticGunDouble::HideWeaponName() {
    if (!IsPlayerHeld()) return;
    AIWeapon::HideWeaponName();
    if (m_TemperatureMeter) m_TemperatureMeter->FadeOut(kFadeRate);
}

void AIStaticGunDouble::CreateHUDSprites() {
    HUDManager& hud = HUDManager::Instance();
    if (!IsPlayerHeld()) {
        if (m_TemperatureMeter) hud.DestroyMeter(m_TemperatureMeter);
        m_TemperatureMeter = nullptr;
        // The slot is cleared even when the HUD no longer owns the sprite; the ownership test only
        // keeps a sprite from being destroyed a second time.
        for (int i : {0, 2})
            if (ScreenSprite* sprite = GetHUDSprite(i)) {
                if (hud.OwnsSprite(sprite)) hud.DestroySprite(sprite);
                SetHUDSprite(i, nullptr);
            }
        // A soldier manning the gun in a saved state is posed again from the gun's aim.
        if (StaticGunDoubleInPhase(PHASE_QUICKSAVE_READ) && GetOwner() && !GetOwner()->IsA(AITYPEID_PLAYER)) {
            // ProcessAuto skips aiming and posing while the gun is parked, so the flag is lifted
            // for this one call and put back. The step of zero turns the gun by nothing, which
            // leaves the loaded angles as they are.
            const bool parked = m_Parked;
            m_Parked = false;
            ProcessAuto(GameTime::GetSessionGameTime(), 0.0f);
            m_Parked = parked;
        }
        return;
    }
    // The meter and the sprites below are made only where they are absent, so calling this again
    // while the player holds the gun adds no duplicates.
    if (!m_TemperatureMeter) {
        HUDBar* meter = hud.CreateMeter();
        meter->SetBackgroundFrame(346, 0, 134, 22);
        meter->SetBackgroundSize(134.0f, 22.0f);
        meter->SetBackgroundAnchor(48);
        meter->SetFillFrame(346, 24, 134, 12);
        meter->SetFillSize(126.0f, 6.0f);
        meter->SetFillAnchor(48);
        meter->SetFillOffset(5.0f, 5.0f);
        meter->SetFillColour(1.0f, 1.0f, 1.0f, 1.0f);
        meter->SetPosition(964.0f, 710.0f, 0.0f);
        meter->SetVisible(false);
        meter->SetFraction(0.0f);
        m_TemperatureMeter = meter;
    }
    struct SpriteSpec {
        float x, y;
        int32_t fx, fy, fw, fh;
        bool shown;
        bool sight;
    };
    const SpriteSpec specs[kSpriteCount] = {{964.0f, 36.0f, 256, 448, 96, 32, true, false},
                                            {895.0f, 40.0f, 832, 96, 32, 32, false, false},
                                            {512.0f, 384.0f, 160, 176, 48, 48, true, true}};
    for (int i = 0; i < kSpriteCount; ++i) {
        if (GetHUDSprite(i)) continue;
        const SpriteSpec& spec = specs[i];
        ScreenSprite* sprite = hud.CreateSprite(false);
        sprite->SetPosition(spec.x, spec.y, 0.0f);
        sprite->SetFrame(0, spec.fx, spec.fy, spec.fw, spec.fh);
        sprite->width = float(spec.fw);
        sprite->height = float(spec.fh);
        if (spec.sight) sprite->flags |= 0x4000;
        sprite->SetShown(spec.shown);
        SetHUDSprite(i, sprite);
    }
    // Comes last because showing the name also fades in the meter, which has to exist by then.
    ShowWeaponName(GetHUDName());
}

// ---- Inherited ----------------------------------------------------------------------------------------

void AIStaticGunDouble::UpdateBounds() {
    // The gun never leaves its placement: its box stays where the level put it.
    if (StaticGunDoubleInPhase(PHASE_RUNNING)) return;
    ModelDetailDynamic::UpdateBounds();
    PoseWith(GetAimClip(AIM_MIDDLE), 0.0f);
}

void AIStaticGunDouble::SetUpFromPlacement() {
    // Derives the fixed frames from the level's placement. The base matrix is the placement
    // itself, where the gun returns on release. The rest matrix is the zero-angle frame in which
    // headings and pitches are measured.
    const Matrix44& world = GetMatrix();
    m_BaseMatrix = world;
    m_RestMatrix = world;
    // The pivot is raised along the placement's own up axis and not along the world's, so a gun
    // mounted on a slope or a wall still turns about the right point.
    for (int c = 0; c < 3; ++c) m_RestMatrix.m[3][c] += world.m[1][c] * kPivotHeight;
    m_GunMatrix = m_RestMatrix;
    // The automatic mode keeps its own limits, capped at kAngleCap, while the manned mode uses the
    // full ranges. The search is set up after them because it takes both.
    m_AutoHeadingRange = std::min(m_HeadingRange, kAngleCap);
    m_AutoPitchRange = std::min(m_PitchRange, kAngleCap);
    m_Search.Setup(m_RestMatrix, m_GunMatrix, m_AutoPitchRange, m_AutoHeadingRange, m_EngageRange);
}

void AIStaticGunDouble::StartInPlay() { SetUpFromPlacement(); }

void AIStaticGunDouble::BuildCollidables() {
    if (!GetModel())
        if (ResourceObjectModel* world = m_Destroyed ? m_DeadModel.Get() : GetThirdPersonModel()) SetModel(world);
    ModelDetailDynamic::BuildCollidables();
    for (int b = 0; b < 2; ++b) {
        if (m_Flashes[size_t(b)].Get()) continue;
        // Each barrel's flash keeps the shotgun flash's own resource.
        auto* flash = new ParticleSystemShotgunMuzzleFlash;
        flash->SetPosition(GetPosition());
        // The flash is given the address of the matrix and not a copy, so m_GunMatrix has to stay
        // a member at a fixed address for as long as the flash exists.
        flash->SetAttachment(&m_GunMatrix, kFlashOffsets[b]);
        m_Flashes[size_t(b)].Reset(flash);
    }
    if (!m_Tracer.Get()) {
        auto* tracer = new ParticleSystemTracerFire;
        tracer->SetResourceByName(kTracerResource);
        tracer->SetPosition(GetPosition());
        m_Tracer.Reset(tracer);
    }
    // The frames stay as they are: after a saved state the world matrix is the aim, not the
    // placement.
    m_Search.Setup(m_RestMatrix, m_GunMatrix, m_AutoPitchRange, m_AutoHeadingRange, m_EngageRange);
}

void AIStaticGunDouble::ApplyDamage(DamageInfo& damage) { WorldObjectModel::ApplyDamage(damage); }

ParticleSystemShotgunMuzzleFlash* AIStaticGunDouble::GetMuzzleFlash(int barrel) const {
    return barrel == 0 || barrel == 1 ? m_Flashes[size_t(barrel)].Get() : nullptr;
}

ParticleSystemTracerFire* AIStaticGunDouble::GetTracer() const { return m_Tracer.Get(); }

// ---- Properties and quick save ------------------------------------------------------------------------

void AIStaticGunDouble::DeclareVariables() {
    AIWeapon::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableBool(kSwitchedOn, IsSwitchedOn()));
    auto* gun = new PQVariableSet(kGunParameters);
    gun->Add(new PQVariableFloat(kRange, m_Range));
    gun->Add(new PQVariableFloat(kSpread, m_Spread));
    gun->Add(new PQVariableFloat(kAngleRangeHeading, m_HeadingRange * kToDegrees));
    gun->Add(new PQVariableFloat(kAngleRangePitch, m_PitchRange * kToDegrees));
    set->Add(gun);
    auto* ai = new PQVariableSet(kAIParameters);
    ai->Add(new PQVariableFloat(kEngageRange, m_EngageRange));
    ai->Add(new PQVariableFloat(kHitRate, m_HitRate));
    set->Add(ai);
    set->Add(new PQVariableBool(kDestroyed, m_Destroyed));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableSetMatrix(kBaseMatrix));
    group->Add(new PQVariableSetMatrix(kGunMatrix0));
    for (const char* name : kFloatMembers) group->Add(new PQVariableFloat(name, 0.0f));
    group->Add(new PQVariableBool(kParked, m_Parked));
    group->Add(new PQVariableInt(kBarrelNum, m_BarrelNum));
    set->Add(group);
    // Locked here and unlocked only around the writes in WriteVariables.
    group->SetLocked(kVariableValueLocked);
}

PQVariableSet* AIStaticGunDouble::QuickSaveGroup() const {
    PQVariableSet* set = const_cast<AIStaticGunDouble*>(this)->FindVariableSet();
    return set ? FindMember<PQVariableSet>(set, kQuickSaveGroup) : nullptr;
}

void AIStaticGunDouble::ReadVariables() {
    // The ordinary properties are read in every phase. The aim, heat and timing state is restored
    // only while a quick save is read, and only if its group is present.
    AIWeapon::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableBool>(set, kSwitchedOn)) SetSwitchedOn(v->Get());
    // Lengths and chances of no number keep what the gun had; the angles are degrees.
    auto readFloat = [](PQVariableSet* group, const char* name, float& field, float scale) {
        if (auto* v = group ? FindMember<PQVariableFloat>(group, name) : nullptr)
            if (std::isfinite(v->Get())) field = v->Get() * scale;
    };
    PQVariableSet* gun = FindMember<PQVariableSet>(set, kGunParameters);
    readFloat(gun, kRange, m_Range, 1.0f);
    readFloat(gun, kSpread, m_Spread, 1.0f);
    readFloat(gun, kAngleRangeHeading, m_HeadingRange, kToRadians);
    readFloat(gun, kAngleRangePitch, m_PitchRange, kToRadians);
    PQVariableSet* ai = FindMember<PQVariableSet>(set, kAIParameters);
    readFloat(ai, kEngageRange, m_EngageRange, 1.0f);
    readFloat(ai, kHitRate, m_HitRate, 1.0f);
    // A negative limit would turn the clamps round; lengths past the world's size mean nothing.
    m_HeadingRange = std::max(0.0f, m_HeadingRange);
    m_PitchRange = std::max(0.0f, m_PitchRange);
    m_Range = std::clamp(m_Range, 0.0f, kLongestLength);
    m_EngageRange = std::clamp(m_EngageRange, 0.0f, kLongestLength);
    m_Spread = std::clamp(m_Spread, 0.0f, kLongestLength);
    if (auto* v = FindMember<PQVariableBool>(set, kDestroyed)) SetDestroyed(v->Get());
    // This holds for a gun fresh from the level. In a quick save the world matrix may be the
    // turned aim, so the saved base matrix replaces it below.
    m_BaseMatrix = GetMatrix();
    if (!StaticGunDoubleInPhase(PHASE_QUICKSAVE_READ)) return;
    PQVariableSet* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableSetMatrix>(group, kBaseMatrix)) m_BaseMatrix = v->GetValue();
    if (auto* v = FindMember<PQVariableSetMatrix>(group, kGunMatrix0)) m_RestMatrix = v->GetValue();
    float values[std::size(kFloatMembers)] = {};
    // A name missing from the group leaves its value at 0, and the clamps below turn that into a
    // usable state: a zoom of 0, for instance, becomes 1.
    for (size_t i = 0; i < std::size(kFloatMembers); ++i)
        if (auto* v = FindMember<PQVariableFloat>(group, kFloatMembers[i])) values[i] = Finite(v->Get(), 0.0f);
    m_GunHeading = values[0];
    m_GunPitch = values[1];
    m_ViewHeading = values[2];
    m_ViewPitch = values[3];
    SetModeTimes(values[4], values[5]);
    // A zoom outside its two ends reads as none.
    m_DesZoom = std::clamp(values[6], 1.0f, std::max(1.0f, StaticGunDoubleTuning().zoomFactor));
    m_Zoom = std::clamp(values[7], 1.0f, std::max(1.0f, StaticGunDoubleTuning().zoomFactor));
    m_TargetingTime = values[8];
    m_Temperature = std::clamp(values[9], 0.0f, 1.0f);
    m_OverHeatTime = std::max(0.0f, values[10]);
    if (auto* v = FindMember<PQVariableBool>(group, kParked)) m_Parked = v->Get();
    if (auto* v = FindMember<PQVariableInt>(group, kBarrelNum)) m_BarrelNum = v->Get() == 1 ? 1 : 0;
    // The gun matrix is not saved but rebuilt from the loaded angles, so it needs the rest matrix
    // and both angles in place first. The search follows, since it takes the gun matrix and the
    // limits.
    m_GunMatrix = MatrixRotationYawPitchRoll(m_GunHeading, -m_GunPitch, 0.0f) * m_RestMatrix;
    m_AutoHeadingRange = std::min(m_HeadingRange, kAngleCap);
    m_AutoPitchRange = std::min(m_PitchRange, kAngleCap);
    m_Search.Setup(m_RestMatrix, m_GunMatrix, m_AutoPitchRange, m_AutoHeadingRange, m_EngageRange);
}

void AIStaticGunDouble::WriteVariables() {
    AIWeapon::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableBool>(set, kSwitchedOn)) v->SetValue(IsSwitchedOn());
    auto writeFloat = [](PQVariableSet* group, const char* name, float value) {
        if (auto* v = group ? FindMember<PQVariableFloat>(group, name) : nullptr) v->SetValue(value);
    };
    PQVariableSet* gun = FindMember<PQVariableSet>(set, kGunParameters);
    writeFloat(gun, kRange, m_Range);
    writeFloat(gun, kSpread, m_Spread);
    writeFloat(gun, kAngleRangeHeading, m_HeadingRange * kToDegrees);
    writeFloat(gun, kAngleRangePitch, m_PitchRange * kToDegrees);
    PQVariableSet* ai = FindMember<PQVariableSet>(set, kAIParameters);
    writeFloat(ai, kEngageRange, m_EngageRange);
    writeFloat(ai, kHitRate, m_HitRate);
    if (auto* v = FindMember<PQVariableBool>(set, kDestroyed)) v->SetValue(m_Destroyed);
    if (!StaticGunDoubleInPhase(PHASE_QUICKSAVE_WRITE)) return;
    PQVariableSet* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    if (!group) return;
    // The lock is lifted for these writes and put back after the last one. The early returns stand
    // before this point, so none of them leaves the group unlocked.
    group->SetLocked(0);
    if (auto* v = FindMember<PQVariableSetMatrix>(group, kBaseMatrix)) v->SetValue(m_BaseMatrix);
    if (auto* v = FindMember<PQVariableSetMatrix>(group, kGunMatrix0)) v->SetValue(m_RestMatrix);
    // The entries have to stand in the order of kFloatMembers, because the loop pairs them with
    // the names by index alone.
    const float values[std::size(kFloatMembers)] = {
        m_GunHeading, m_GunPitch, m_ViewHeading,       m_ViewPitch,           float(GetModeStartTime()),
        float(GetModeEndTime()), m_DesZoom, m_Zoom, float(m_TargetingTime), m_Temperature,
        float(m_OverHeatTime)};
    for (size_t i = 0; i < std::size(kFloatMembers); ++i) writeFloat(group, kFloatMembers[i], values[i]);
    if (auto* v = FindMember<PQVariableBool>(group, kParked)) v->SetValue(m_Parked);
    if (auto* v = FindMember<PQVariableInt>(group, kBarrelNum)) v->SetValue(m_BarrelNum);
    group->SetLocked(kVariableValueLocked);
}

// ---- Use --------------------------------------------------------------------------------------------------

bool AIStaticGunDouble::IsUsable(AIEntity* user) {
    if (!IsSwitchedOn() || m_Destroyed || !user) return false;
    AIEntity* owner = GetOwner();
    if (!owner) {
        // A free gun can be used by anyone whose box touches its own. This question has a visible
        // effect: it also puts up the use icon and the prompt. The prompt is given a tenth of a
        // second, so it stays up only while the question keeps being asked.
        if (!GetWorldBox().Overlaps(user->GetWorldBox())) return false;
        HUDManager& hud = HUDManager::Instance();
        hud.SetUseIconVisible(true);
        hud.SetUserInfoText(TextLine(GetUsePrompt(), 255.0f, 255.0f, 255.0f, 255.0f, kPromptSeconds));
        return true;
    }
    // A manned gun answers only to the one who mans it, and only if that owner is human. No prompt
    // is shown in this case.
    return user == owner && user->IsA(AITYPEID_HUMAN);
}

void AIStaticGunDouble::OnSwitchedChanged() {
    // A gun switched on runs unmanned from here: whoever manned it before let go.
    if (IsSwitchedOn() && !GetOwner()) m_Manned = false;
    // Undoes the SetActive(false) with which a release or a switched-off step ended.
    if (IsSwitchedOn()) SetActive(true);
}

void AIStaticGunDouble::SetAim(float gunHeading, float gunPitch, float viewHeading, float viewPitch) {
    // Stores the angles as given, without clamping, and rebuilds m_GunMatrix. The model itself
    // does not move until PlaceAt is called.
    m_GunHeading = gunHeading;
    m_GunPitch = gunPitch;
    m_ViewHeading = viewHeading;
    m_ViewPitch = viewPitch;
    m_GunMatrix = MatrixRotationYawPitchRoll(m_GunHeading, -m_GunPitch, 0.0f) * m_RestMatrix;
}

// ---- The frame -----------------------------------------------------------------------------------------

void AIStaticGunDouble::Process() {
    const GameTime* clock = GameTime::GetSessionClock();
    if (!clock) return;
    Process(clock->GetGameTime(), float(clock->GetStep()));
}

void AIStaticGunDouble::Process(double now, float dt) {
    if (GetOwner()) {
        // Remembers that someone had the gun, so that the first step without an owner can tell a
        // gunner who vanished from a gun that was unmanned all along.
        m_Manned = true;
        if (IsPlayerHeld())
            ProcessManned(now, dt);
        else
            ProcessAuto(now, dt);
        return;
    }
    // The one who manned the gun is gone (deleted, not only dead, and without letting go): the
    // gun resets as a leave does, with no one to put down.
    if (m_Manned || IsPlayerHeld()) {
        ResetForLeave();
        Release();
        return;
    }
    ProcessAuto(now, dt);
}

void AIStaticGunDouble::PlaceAt(const Matrix44& matrix) {
    GetMatrix() = matrix;
    OnMatrixChanged();
}

void AIStaticGunDouble::PoseWith(Animation* clip, float time) {
    // The time is a fraction of the clip, so 0.5 means half way whatever its length. Without a
    // clip the animator is set to null, so the model is not left pointing at an empty pose.
    m_Pose.ClearEntries();
    if (clip) m_Pose.AddEntry(clip, time * clip->GetLength(), 1.0f);
    GetRenderInstance()->SetAnimator(m_Pose.GetEntryCount() > 0 ? &m_Pose : nullptr);
}

void AIStaticGunDouble::ComputeAimWeights(float heading, float pitch, float out[AIM_COUNT]) {
    const float k = kBlendScale;
    // Splits the aim into four one-sided amounts; at least one of each opposite pair is zero. A
    // corner gets the smaller of its two amounts and a side gets what is left. With U 0.3 and R
    // 0.5, up-right gets 0.3, right 0.2 and up 0.
    const float D = std::max(0.0f, -pitch) * k, U = std::max(0.0f, pitch) * k;
    const float L = std::max(0.0f, -heading) * k, R = std::max(0.0f, heading) * k;
    out[AIM_DOWN_LEFT] = std::min(D, L);
    out[AIM_LEFT] = std::max(0.0f, L - U - D);
    out[AIM_UP_LEFT] = std::min(U, L);
    out[AIM_UP] = std::max(0.0f, U - L - R);
    out[AIM_UP_RIGHT] = std::min(U, R);
    out[AIM_RIGHT] = std::max(0.0f, R - U - D);
    out[AIM_DOWN_RIGHT] = std::min(D, R);
    out[AIM_DOWN] = std::max(0.0f, D - L - R);
    float sum = 0.0f;
    for (int i = 0; i < AIM_MIDDLE; ++i) sum += out[i];
    // The middle takes the rest, so the nine weights add up to 1. In the example above the eight
    // outer ones sum to 0.5, which leaves 0.5 here.
    out[AIM_MIDDLE] = 1.0f - sum;
}

void AIStaticGunDouble::PoseAimBlend(float phase) {
    // Clips with a weight of zero or less get no entry in the pose. The weights and the phase are
    // kept in members, and the same values go to the holder, so the gunner's body moves in step
    // with the gun.
    ComputeAimWeights(m_GunHeading, m_GunPitch, m_Weights.data());
    m_Phase = phase;
    m_Pose.ClearEntries();
    for (int i = 0; i < AIM_COUNT; ++i)
        if (Animation* clip = GetAimClip(i); clip && m_Weights[size_t(i)] > 0.0f)
            m_Pose.AddEntry(clip, phase * clip->GetLength(), m_Weights[size_t(i)]);
    GetRenderInstance()->SetAnimator(m_Pose.GetEntryCount() > 0 ? &m_Pose : nullptr);
    if (AIWeaponHolder* holder = GetHolder()) holder->PoseAtMountedGun(m_Weights.data(), phase);
}

void AIStaticGunDouble::ResetForLeave() {
    // Puts heat, zoom, angles and mode back to those of an unused gun, but keeps the owner, whom
    // the callers may still need. Setting the desired mode also clears a pending request to leave,
    // which would otherwise throw out the next gunner at once.
    m_OverHeatTime = 0.0;
    SetModeDirect(AIWEAPMODE_NOOWNER);
    SetDesiredMode(AIWEAPMODE_INHAND);
    SetAim(0.0f, 0.0f, 0.0f, 0.0f);
    m_Zoom = m_DesZoom = 1.0f;
    m_Temperature = 0.0f;
    m_Parked = true;
    PlaceAt(m_RestMatrix);
    PoseWith(GetAimClip(AIM_MIDDLE), 0.0f);
}

void AIStaticGunDouble::PutPlayerBehind(AIEntity* owner) {
    if (!owner) return;
    // Worked out from the base matrix, so the player lands behind the mount wherever the barrels
    // were pointing. The player keeps the placement's orientation.
    Matrix44 at = m_BaseMatrix;
    for (int c = 0; c < 3; ++c) at.m[3][c] -= m_BaseMatrix.m[2][c] * kLeaveDistance;
    owner->SetMatrix(at);
    owner->SetPosition(StaticGunDoubleRowOf(at, 3));
    if (AIWeaponHolder* holder = GetHolder()) holder->SwitchToWeapon(nullptr);
}

void AIStaticGunDouble::Release() {
    // The flag is cleared along with the owner, or Process would take the next step without an
    // owner for a vanished gunner. The gun goes back to the base matrix, below the raised rest
    // frame in which ResetForLeave left it.
    m_Manned = false;
    SetOwner(nullptr, false);
    PlaceAt(m_BaseMatrix);
    PoseWith(GetAimClip(AIM_MIDDLE), 0.0f);
    SetActive(false);
}

// ---- The automatic mode -----------------------------------------------------------------------------------

void AIStaticGunDouble::ProcessAuto(double now, float dt) {
    const eAIWeapMode desired = GetDesiredMode();
    // The gun lets go when it is switched off, or when it is in use and asked to be put away. The
    // mode test keeps an idle gun with a leftover request running.
    if (!IsSwitchedOn() ||
        (GetMode() != AIWEAPMODE_NOOWNER && (desired == AIWEAPMODE_PUTONBACK || desired == AIWEAPMODE_THROWAWAY))) {
        SetModeDirect(AIWEAPMODE_NOOWNER);
        m_Manned = false;
        SetOwner(nullptr, false);
        PlaceAt(m_BaseMatrix);
        PoseWith(GetAimClip(AIM_MIDDLE), 0.0f);
        SetActive(false);
        return;
    }
    // A gunner who has just taken the gun finds it in the no-owner mode. An unmanned gun stays in
    // that mode until its first shot.
    if (GetMode() == AIWEAPMODE_NOOWNER && GetOwner()) SetModeDirect(AIWEAPMODE_INHAND);
    if (GetMode() == AIWEAPMODE_FIRE1) {
        // When a shot's interval runs out, its end time is left alone for this step, so the next
        // shot can start exactly there. In the other modes the end time follows the clock, so idle
        // time builds up no shots.
        if (GetModeEndTime() < now) SetModeDirect(AIWEAPMODE_INHAND);
    } else {
        SetModeTimes(GetModeStartTime(), now);
    }
    const StaticGunTuning& tuning = StaticGunDoubleTuning();
    // The search runs on a countdown and not at each step. Adding the period keeps the rhythm:
    // with a period of 1, a countdown of 0.01 and a step of 0.02 it falls to -0.01 and restarts at
    // 0.99. In between, the last target is kept.
    m_TargetingTime -= double(dt);
    if (m_TargetingTime < 0.0) {
        m_Search.Reset();
        WorldQueryManager::Instance().CollideAIEntities(m_Search, this);
        SetTarget(AIEntity::From(m_Search.m_Accepted));
        m_TargetingTime += tuning.reTargetTime;
        // A long stall does not leave a backlog of searches.
        if (m_TargetingTime < 0.0) m_TargetingTime = tuning.reTargetTime;
    }
    float h = 0.0f, p = 0.0f;
    auto* target = AIEntity::From(GetTarget());
    if (target) {
        Vec3 local;
        // The target is taken into the rest frame, where straight ahead is +z, so the two angles
        // can be compared directly with the gun's own. Without a target both stay 0 and the gun
        // swings back to the middle.
        InverseTransformPoint(target->GetTargetPoint(0.0f), m_RestMatrix, local);
        local = Vec3Normalize(local);
        h = std::atan2(local.x, local.z);
        p = std::atan2(local.y, local.z);
        m_Parked = false;
    }
    if (!m_Parked) {
        // The test is made before the clamp. With a limit of 0.5 and a target at 0.7 the gun still
        // turns to 0.5, but it does not count as on target and holds its fire.
        bool headingOn = h >= -m_AutoHeadingRange && h <= m_AutoHeadingRange;
        h = std::clamp(h, -m_AutoHeadingRange, m_AutoHeadingRange);
        bool pitchOn = p >= -m_AutoPitchRange && p <= m_AutoPitchRange;
        p = std::clamp(p, -m_AutoPitchRange, m_AutoPitchRange);
        if (!TurnTowards(m_GunHeading, h, tuning.autoRateHeading * dt)) headingOn = false;
        if (!TurnTowards(m_GunPitch, p, tuning.autoRatePitch * dt)) pitchOn = false;
        m_GunMatrix = MatrixRotationYawPitchRoll(m_GunHeading, -m_GunPitch, 0.0f) * m_RestMatrix;
        PlaceAt(m_GunMatrix);
        float t = 0.0f;
        if (GetMode() == AIWEAPMODE_FIRE1) {
            // FireAuto has already flipped the barrel when this is read. After a shot from barrel
            // 0 the number is 1 and the time runs from 0 to 0.5; after one from barrel 1 it runs
            // from 0.5 to 1. Each barrel thus has its own half of the clip.
            const double span = GetModeEndTime() - GetModeStartTime();
            const double part = span > 0.0 ? (now - GetModeStartTime()) / span : 0.0;
            t = float((part + 1.0 - double(m_BarrelNum)) * 0.5);
        }
        PoseAimBlend(t);
        // The next interval starts at the end of the last one and not at the current time, so the
        // rate of fire does not depend on the step. With an interval of 0.1 and an end at 5.00, a
        // step at 5.02 fires a shot that lasts until 5.10.
        if (headingOn && pitchOn && target && now >= GetModeEndTime()) {
            FireAuto();
            SetModeTimes(GetModeEndTime(), GetModeEndTime() + tuning.fireInterval);
            SetModeDirect(AIWEAPMODE_FIRE1);
        } else if (std::fabs(m_GunHeading) < kParkTolerance && std::fabs(m_GunPitch) < kParkTolerance) {
            // A parked gun skips aiming and posing until a target wakes it.
            m_Parked = true;
        }
    }
    FollowUpShots();
}

void AIStaticGunDouble::FireAuto() {
    const Vec3 F = StaticGunDoubleRowOf(m_GunMatrix, 2);
    const Vec3 T = StaticGunDoubleRowOf(m_GunMatrix, 3);
    // The line starts one unit ahead of the pivot.
    Vec3 S = T + F;
    Vec3 E = S + F * m_Range;
    // Each world axis is moved by at most half of m_Spread either way, at the far end of the line.
    // A spread of 4 shifts the end by up to 2, so the scatter at shorter distances is smaller in
    // proportion.
    E.z += (0.5f - UnitDraw()) * m_Spread;
    E.y += (0.5f - UnitDraw()) * m_Spread;
    E.x += (0.5f - UnitDraw()) * m_Spread;
    Collider collider;
    collider.m_Query.m_TypeMask = kShotMask;
    collider.m_Query.Set(S, E, 0.0f, 1.0f, 1.0f, 1.0f);
    AIEntity* owner = GetOwner();
    const float strength = StaticGunDoubleTuning().bulletStrength;
    // Reads the contact and the normal from the collider when called, so it has to follow the
    // successful test before the query is used again.
    auto damageAt = [&](WorldObject* hit, const Vec3& origin) {
        DamageInfo damage(collider.m_Query.m_Contact, collider.m_Query.m_Normal, origin, owner, 1.0f);
        damage.m_Intensity[DAMAGETYPE_PIERCEHARD] = strength;
        hit->ApplyDamage(damage);
    };
    WorldObject* target = GetTarget();
    Vec3 end = E;
    bool done = false;
    // A rate above 0.999 counts as certain and takes no draw. A rate of 0 cannot succeed, since
    // the draw is not below 0. Passing the draw is not yet a hit: a line that misses the target's
    // shapes falls through to the ordinary trace.
    if (target && (m_HitRate > 0.999f || UnitDraw() < m_HitRate)) {
        // A sure hit: whatever lies between, the target takes it when the line passes its shapes.
        if (target->TestCollider(collider)) {
            end = collider.m_Query.m_Contact;
            damageAt(target, S);
            done = true;
        }
    }
    if (!done) {
        if (target) {
            // The shot counts from the point of the line nearest the target, so what stands in
            // front of it is not hit by a miss.
            const Vec3 at = target->GetPosition();
            // The dot product is the target's distance along the barrel. For a target 20 ahead and
            // 1 to the side the start moves 20 forward, while the end stays where the spread put
            // it.
            S = S + F * Vec3Dot(at - S, F);
            collider.m_Query.Set(S, E, 0.0f, 1.0f, 1.0f, 1.0f);
        }
        if (WorldObject* hit = WorldQueryManager::Instance().Collide(collider, owner)) {
            end = collider.m_Query.m_Contact;
            damageAt(hit, S);
        }
    }
    // Has to be worked out before the flip below, as has the choice of the flash. Barrel 0 gives x
    // -0.15 and barrel 1 gives 0.15.
    const Vec3 muzzle{(2.0f * float(m_BarrelNum) - 1.0f) * 0.15f, 0.25f, 0.5f};
    if (ParticleSystemTracerFire* tracer = m_Tracer.Get()) tracer->Fire(S, end, muzzle, &m_GunMatrix);
    if (ParticleSystemShotgunMuzzleFlash* flash = GetMuzzleFlash(m_BarrelNum)) flash->Start(0);
    m_BarrelNum = 1 - m_BarrelNum;
    m_LastShotOrigin = S;
    if (AudioPlayable3DExtended* sound = GetPlayable3D(SOUND_SHOT_PRIMARY)) sound->SetPosition(S);
    PlayWeaponSound(SOUND_SHOT_PRIMARY, nullptr);
    m_ShotFired = true;
    ++m_Shots;
}

void AIStaticGunDouble::FollowUpShots() {
    // Runs at the end of each step in both modes and does nothing unless a shot was fired since
    // the last call, so the tail-off is started once for a shot.
    if (!m_ShotFired) return;
    // The barrel number has been flipped by now, so the sign is the reverse of the muzzle
    // formula's. After a shot from barrel 0 the number is 1 and x is -0.15, the side that fired.
    const Vec3 local{(1.0f - 2.0f * float(m_BarrelNum)) * 0.15f, 0.2f, 1.15f};
    Vec3 at;
    TransformPoint(local, m_GunMatrix, at);
    if (AudioPlayable3DExtended* sound = GetPlayable3D(SOUND_TAILOFF_PRIMARY)) sound->SetPosition(at);
    PlayWeaponSound(SOUND_TAILOFF_PRIMARY, nullptr);
    m_ShotFired = false;
}

// ---- The manned mode --------------------------------------------------------------------------------------

void AIStaticGunDouble::ProcessManned(double now, float dt) {
    AIEntity* owner = GetOwner();
    AIWeaponHolder* holder = GetHolder();
    if (!owner || !holder) return;
    // Switched off under its gunner, the gun lets go as a leave does: a gun that merely stopped
    // would hold the player's controls for ever.
    if (!IsSwitchedOn()) {
        // The order matters: the reset leaves the owner in place, the player is put behind the
        // mount, and the release clears the owner last.
        ResetForLeave();
        PutPlayerBehind(owner);
        Release();
        return;
    }
    const StaticGunTuning& tuning = StaticGunDoubleTuning();
    AIWeaponHolder::MountedControls input;
    holder->GetMountedControls(input);
    // Dividing by the zoom slows the turning as the view narrows: at 1.5 the same movement turns
    // the gun two thirds as far. The test keeps the divisor above zero.
    const float zoom = m_Zoom > 0.0f ? m_Zoom : 1.0f;
    m_ViewHeading += Finite(input.headingDelta, 0.0f) / zoom * tuning.rateHeading;
    m_ViewPitch += Finite(input.pitchDelta, 0.0f) / zoom * tuning.ratePitch;
    // Both headings are shifted by the same turn, so the gap between view and gun stays the same.
    // Shifting the view alone would send the lagging gun the long way round.
    if (m_ViewHeading < -kWrapLimit) {
        m_ViewHeading += kWrapTurn;
        m_GunHeading += kWrapTurn;
    } else if (m_ViewHeading > kWrapLimit) {
        m_ViewHeading -= kWrapTurn;
        m_GunHeading -= kWrapTurn;
    }
    m_ViewHeading = std::clamp(m_ViewHeading, -m_HeadingRange, m_HeadingRange);
    m_ViewPitch = std::clamp(m_ViewPitch, -m_PitchRange, m_PitchRange);

    Matrix44 view = MatrixRotationYawPitchRoll(m_ViewHeading, m_ViewPitch, 0.0f) * m_RestMatrix;
    const Vec3 eye = StaticGunDoubleRowOf(m_RestMatrix, 3) + StaticGunDoubleRowOf(view, 1) * 0.4f - StaticGunDoubleRowOf(view, 2) * 0.3f;
    MatrixSetTranslation(view, eye);
    holder->SetViewFromMatrix(view);

    // The gun closes a share of the gap to the view at each step. With a lag of 0.375 and a step
    // of 1/64 second the share is 0.125 / 0.375, a third. The cap of 1 stops a long step from
    // carrying the gun past the view.
    const float c = std::min(1.0f, std::sqrt(std::max(0.0f, dt)) / tuning.gunLag);
    m_GunHeading += (m_ViewHeading - m_GunHeading) * c;
    m_GunPitch += (m_ViewPitch - m_GunPitch) * c;
    m_GunMatrix = MatrixRotationYawPitchRoll(m_GunHeading, -m_GunPitch, 0.0f) * m_RestMatrix;
    PlaceAt(m_GunMatrix);

    // Tested before firing, so a step in which the player leaves fires no shot. An owner whose
    // mode is past AIMODE_IMMOBILE is let go in the same way as one who asks to leave.
    if (GetDesiredMode() == AIWEAPMODE_NOOWNER || owner->GetMode() > AIMODE_IMMOBILE || input.use ||
        input.nextWeapon || input.prevWeapon) {
        ResetForLeave();
        PutPlayerBehind(owner);
        Release();
        return;
    }

    // As in the automatic mode, the end time follows the clock only while no shot is running, so a
    // held trigger chains its intervals without gaps.
    if (GetMode() != AIWEAPMODE_FIRE1) SetModeTimes(GetModeStartTime(), now);
    if (GetModeEndTime() <= now) {
        SetModeDirect(AIWEAPMODE_INHAND);
        // A full gun does not fire, even with the trigger held. It first waits out the overheat
        // time and then cools, and the first cooled step lets a held trigger fire again. No
        // cooling takes place during a shot's interval.
        if (input.firePrimary && m_Temperature < 1.0f) {
            SetModeDirect(AIWEAPMODE_FIRE1);
            SetModeTimes(GetModeEndTime(), GetModeEndTime() + tuning.fireInterval);
            FireManned(now);
        } else if (m_OverHeatTime > 0.0) {
            m_OverHeatTime -= double(dt);
        } else {
            m_Temperature = std::max(0.0f, m_Temperature - dt * tuning.coolingRate);
        }
    }

    // The zoom changes direction only from one of its ends, so presses made while it is moving are
    // ignored. The margin of 0.001 absorbs float error at the ends.
    if (input.fireSecondary) {
        if (m_Zoom <= 1.001f)
            m_DesZoom = tuning.zoomFactor;
        else if (m_Zoom >= tuning.zoomFactor - 0.001f)
            m_DesZoom = 1.0f;
    }
    // With a factor of 1.5 and a rate of 2 a second, the way from 1 to 1.5 takes a quarter of a
    // second.
    TurnTowards(m_Zoom, m_DesZoom, tuning.zoomRate * std::max(0.0f, dt));

    float t = 0.0f;
    if (GetMode() == AIWEAPMODE_FIRE1) {
        const double span = GetModeEndTime() - GetModeStartTime();
        const double part = span > 0.0 ? (now - GetModeStartTime()) / span : 0.0;
        t = float((part + double(m_BarrelNum)) * 0.5);
    }
    PoseWith(GetFirstPersonClip(), t);

    holder->ClearMountedControls();
    if (m_TemperatureMeter) m_TemperatureMeter->SetFraction(m_Temperature);
    if (ScreenSprite* icon = GetHUDSprite(0)) {
        if (m_Temperature > kMeterPulseAbove) {
            icon->RotateTo(kPulsePeriod, kPulseDuration);
        } else {
            icon->StopRotate();
        }
    }
    FollowUpShots();
}

void AIStaticGunDouble::FireManned(double now) {
    const StaticGunTuning& tuning = StaticGunDoubleTuning();
    const Vec3 muzzle{(2.0f * float(m_BarrelNum) - 1.0f) * 0.15f, 0.2f, 1.15f};
    // ProcessManned has just placed the model on this step's aim, so the shot leaves from where
    // the gun is drawn and not from the lagging view's centre.
    m_GunMatrix = GetMatrix();
    const Vec3 F = StaticGunDoubleRowOf(m_GunMatrix, 2);
    if (ParticleSystemShotgunMuzzleFlash* flash = GetMuzzleFlash(m_BarrelNum)) flash->Start(0);
    Vec3 P;
    TransformPoint(muzzle, m_GunMatrix, P);
    Vec3 end;
    // Fills in the end point, which the tracer needs, so the trace has to run before the tracer is
    // fired.
    FireHitScan(end, P, F, m_Range, m_Spread, 0.0f, tuning.bulletStrength, 1, 1.0f);
    if (ParticleSystemTracerFire* tracer = m_Tracer.Get()) tracer->Fire(P, end, muzzle, &m_GunMatrix);
    m_BarrelNum = 1 - m_BarrelNum;
    // Heat rises by a fixed amount for each shot. At 0.01 a shot and ten shots a second a cold gun
    // is full after 100 shots, about ten seconds of steady fire.
    m_Temperature += tuning.firingDelta;
    // A hundred steps of 0.01 add up to a hair below 1 in floats: that counts as full.
    if (m_Temperature >= 1.0f - kHeatTolerance) {
        m_Temperature = 1.0f;
        m_OverHeatTime = tuning.overheatTime;
    }
    CameraShakerRotate::Start(now, now + tuning.shakeTime, tuning.shakeAngles, Vec3{}, true, false, false, true);
    m_LastShotOrigin = P;
    if (AudioPlayable3DExtended* sound = GetPlayable3D(SOUND_SHOT_PRIMARY)) sound->SetPosition(P);
    PlayWeaponSound(SOUND_SHOT_PRIMARY, nullptr);
    m_ShotFired = true;
    ++m_Shots;
}

// ---- Destroyed --------------------------------------------------------------------------------------------

void AIStaticGunDouble::SetDestroyed(bool destroyed) {
    m_Destroyed = destroyed;
    // A model swap keeps the placement.
    auto swapModel = [this](ResourceObjectModel* model) {
        // A model that could not be found leaves the present one in place.
        if (!model) return;
        const Matrix44 placed = GetMatrix();
        SetModel(model);
        GetMatrix() = placed;
    };
    if (!destroyed) {
        swapModel(GetThirdPersonModel());
    } else {
        // Only a gun destroyed in play throws out its gunner and starts to smoke. ReadVariables
        // also comes through here while a level or a saved state is read, and then only the model
        // is changed.
        if (StaticGunDoubleInPhase(PHASE_RUNNING)) {
            if (AIEntity* owner = GetOwner()) {
                ResetForLeave();
                if (IsPlayerHeld()) PutPlayerBehind(owner);
                Release();
            }
            auto* smoke = new ParticleSystemAnimatedOABB;
            smoke->SetType(ModelAttachedParticles::kSmoke);
            Vec3 centre;
            // The centre is taken through the base matrix and not the aim, so the smoke rises from
            // the mount whichever way the gun was turned. The box around it measures 0.25 on each
            // side.
            TransformPoint(kSmokeCentre, m_BaseMatrix, centre);
            const Vec3 half{kSmokeHalf, kSmokeHalf, kSmokeHalf};
            AABoundingBox box;
            box.Set(centre - half, centre + half);
            smoke->SetBox(box);
            smoke->SetRateFactor(kSmokeRate);
            smoke->SetActive(true);
        }
        swapModel(m_DeadModel.Get());
    }
    // These steps follow the swap in both directions, because the pose has to be set on the new
    // model and the matrix was written back directly, without its change being announced.
    GetRenderInstance()->SetVisible(true);
    PoseWith(GetAimClip(AIM_MIDDLE), 0.0f);
    OnMatrixChanged();
}
