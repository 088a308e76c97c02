/*
 * Turns a wish to fire into a muzzle flash, a report, a fan of random pellet rays and one cone
 * blast, and keeps the magazine those shots draw on. RunFireBranches picks the mode and starts its
 * animation, then FirePrimary or FireSecondary runs the effects, FireBlast does the world queries
 * and SpendAndJolt takes the shells. The weapons of the class share one converted tuning, which
 * the constructor reads while the class counts no instance; until then it holds the defaults of
 * its struct. The shell count is the only ammunition state: shots left, low ammunition and reloads
 * are worked out from it.
 */
#include "player/weapons/AIWeaponShotgun.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemShotgunMuzzleFlash.h"
#include "particles/effects/ResourceObjectSFXShotgun.h"
#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "render/screen/ScreenSprite.h"
#include "ui/hud/HUDManager.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIWeaponShotgun, 1);

namespace {

// The raw values form one run of ids, so a value's place in the array is its id minus this one:
// 1241 - 1220 + 1 makes 22 entries. The two ids that bound a random magazine, 1242 and 1243, lie
// outside the run and are drawn separately by SetRandomAmmo.
constexpr int kShotgunFirstValue = 1220;
constexpr int kShotgunValueCount = 1241 - 1220 + 1;
// Declaring, reading and writing all find the shell count by this name, so the three stay in step
// only through this constant.
const char* const kAmmoShells = "AmmoShells";
// Where the sounds sit and the barrel runs, in the weapon's frame.
const Vec3 kShotgunSoundPoint{0.125f, -0.0875f, 0.85f};
// IsObstructed tests this segment: one unit along the weapon's own forward axis, set slightly off
// that axis to follow the barrel.
const Vec3 kShotgunBarrelFrom{0.13f, -0.1f, 0.0f};
const Vec3 kShotgunBarrelTo{0.13f, -0.1f, 1.0f};
// Where the pellets leave without an aim matrix.
const Vec3 kShotgunMuzzlePoint{0.0f, 0.1f, 1.0f};
// The flash on the first-person barrel component, and on the weapon itself.
const Vec3 kShotgunFlashOnComponent{-0.5f, 0.0f, 0.0f};
const Vec3 kShotgunFlashOnWeapon{0.0f, 0.1f, 1.0f};
// The pellets strike what a bullet strikes.
constexpr uint32_t kPelletCollisionMask = 2;
// Answers both range questions for a fire mode other than 0 and 1, so that no ordinary distance
// reaches its minimum.
constexpr float kShotgunNever = 1000000.0f;
// These are the flash's own variant numbers, not fire modes: the secondary shot is fire mode 1 but
// starts variant 2.
enum FlashVariant : int32_t { FLASH_PRIMARY = 0, FLASH_SECONDARY = 2 };

// Made on the first call and not deleted here, so the data is still there for a weapon destroyed
// late in the program's exit.
AIWeaponClassData& ShotgunData() {
    static AIWeaponClassData* data = new AIWeaponClassData(
        "USESHOTGUN", "PICKUPSHOTGUN",
        {AIWAS_PICKUP, AIWAS_INHAND, AIWAS_FIRE1, AIWAS_FIRE2, AIWAS_RELOAD, AIWAS_OFFSCREEN1, AIWAS_OFFSCREEN2,
         AIWAS_OFFSCREEN3, AIWAS_PUTONBACK, AIWAS_TAKEOFFBACK, AIWAS_THROWAWAY});
    return *data;
}

ShotgunTuning& WeaponShotgunTuning() {
    static ShotgunTuning tuning;
    return tuning;
}

// u x 2^-32 - 0.5: in [-0.5, 0.5).
float ShotgunCentredDraw() {
    // A draw of 0 gives -0.5 and one of 2147483648 gives 0, so pellets scatter to both sides of
    // the aim.
    return float(double(RandomR250()) * (1.0 / 4294967296.0)) - 0.5f;
}

using aigeometry::Row;

}  // namespace

// ---- Tuning -----------------------------------------------------------------------------------

ShotgunTuning ShotgunTuning::FromValues(const float* v) {
    // Takes the id itself, so at(1222) reads v[2]. Nothing checks the bounds: only ids 1220 to
    // 1241 may be asked for.
    auto at = [v](int id) { return v[id - kShotgunFirstValue]; };
    // A NaN or an infinity reads as 0, which keeps it out of the ray ends, the damage and the jolt
    // times worked out later.
    auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
    // GetAmmo divides by the shells a shot takes: fewer than one reads as one.
    auto atLeastOne = [](float value) { return std::isfinite(value) && value >= 1.0f ? int32_t(std::min(value, 1.0e9f)) : 1; };
    ShotgunTuning t;
    const float maximum = at(1220);
    // The bound of 1.0e9 comes before the cast because converting a float too large for int32_t is
    // undefined. Fractions are cut off, so 16.9 gives 16, and a maximum that is negative or not
    // finite gives 0; ReadVariables relies on it never being negative.
    t.maxShells = std::isfinite(maximum) && maximum > 0.0f ? int32_t(std::min(maximum, 1.0e9f)) : 0;
    // Primary ids 1222 to 1231, secondary 1232 to 1241: the same ten values each.
    for (int f = 0; f < 2; ++f) {
        // For the secondary fire base + 9 is 1241, the last value of the array; an eleventh value
        // per mode would need both the bases and the value count changed.
        const int base = f == 0 ? 1222 : 1232;
        Fire& fire = t.fire[f];
        fire.numberShells = atLeastOne(at(base));
        const float rays = finite(at(base + 1));
        // Clamped while still a float, so the cast cannot overflow: 300 gives 256 pellets, and -3
        // gives 0, a shot that has only its blast.
        fire.numberRayTests = int32_t(std::clamp(rays, 0.0f, float(kMaxRayTests)));
        fire.rayTestRange = finite(at(base + 2));
        fire.rayTestSpread = finite(at(base + 3));
        fire.rayTestStrength = finite(at(base + 4));
        fire.blastRange = finite(at(base + 5));
        fire.blastAngle = finite(at(base + 6)) * kDegreesToRadians;
        fire.blastStrength = finite(at(base + 7));
        // Never negative, so the camera jolt cannot end before it starts.
        fire.joltTime = std::max(0.0f, finite(at(base + 8)));
        fire.joltAngle = finite(at(base + 9)) * kDegreesToRadians;
    }
    return t;
}

ShotgunTuning ShotgunTuning::Read() {
    float values[kShotgunValueCount];
    AIWeapon::ReadTuningValues(kShotgunFirstValue, kShotgunValueCount, values);
    return FromValues(values);
}

const ShotgunTuning& AIWeaponShotgun::GetTuning() { return WeaponShotgunTuning(); }

// ---- Construction -------------------------------------------------------------------------------

AIWeaponShotgun::AIWeaponShotgun() {
    SetFirstPersonModel(kFirstPersonModel);
    SetThirdPersonModel(kThirdPersonModel);
    // Checked before AddInstance, while this weapon is not yet counted, and before the magazine is
    // filled from the tuning. A later weapon uses the values already converted.
    if (ShotgunData().instances == 0) WeaponShotgunTuning() = ShotgunTuning::Read();
    ShotgunData().AddInstance(GetFirstPersonModel());
    m_Shells = WeaponShotgunTuning().maxShells;
    // Without an effect resource the four sound slots are simply left as the base class set them
    // up.
    if (ResourceObjectSFXShotgun* effects = ResourceObjectSFXShotgun::GetInstance()) {
        SetSound(SOUND_SHOT_PRIMARY, effects->GetSoundShotPrimary());
        SetSound(SOUND_SHOT_SECONDARY, effects->GetSoundShotSecondary());
        SetSound(SOUND_EMPTY, effects->GetSoundEmpty());
        SetSound(SOUND_RELOAD, effects->GetSoundReload());
    }
    RefreshSounds();
    if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    SetRender(true);
}

AIWeaponShotgun::~AIWeaponShotgun() {
    // The weapon made the flash in BuildCollidables and owns it. The live pointer gives null if
    // the flash has already gone, and deleting null does nothing.
    delete m_Flash.Get();
    ShotgunData().RemoveInstance();
}

AIWeaponClassData& AIWeaponShotgun::GetClassData() const { return ShotgunData(); }
AIWeaponClassData& AIWeaponShotgun::ClassData() { return ShotgunData(); }

ParticleSystemShotgunMuzzleFlash* AIWeaponShotgun::GetFlash() const { return m_Flash.Get(); }

// ---- Class operations -----------------------------------------------------------------------------

bool AIWeaponShotgun::ShareAmmoWith(AIWeaponHolder* holder) {
    // The count given is not taken off m_Shells, and the answer is true even without a holder.
    if (holder) holder->AddAmmo(AIAT_SHOTGUN, m_Shells);
    return true;
}

void AIWeaponShotgun::AttachFlash() {
    // BuildCollidables makes only what is missing, so calling it from here cannot replace a flash
    // that exists.
    if (!m_Flash.Get()) BuildCollidables();
    ParticleSystemShotgunMuzzleFlash* flash = m_Flash.Get();
    if (!flash) return;
    if (!IsPlayerHeld()) {
        flash->SetAttachment(&GetMatrix(), kShotgunFlashOnWeapon);
        return;
    }
    // The barrel's component of the first-person model, found by name (the instance's first
    // matrix, the weapon's own, when the model has none of that name).
    std::vector<Matrix44>& matrices = GetRenderInstance()->GetMatrices();
    size_t index = 0;
    if (ResourceObjectModel* model = GetFirstPersonModel())
        if (RenModel* render = model->GetRenderModel()) index = render->FindBone(kFlashComponent);
    // An index beyond the instance's matrices falls back to the weapon's own matrix but keeps the
    // component's offset. The flash is handed the address of a vector element, which stays valid
    // only while that vector is not reallocated.
    if (index < matrices.size())
        flash->SetAttachment(&matrices[index], kShotgunFlashOnComponent);
    else
        flash->SetAttachment(&GetMatrix(), kShotgunFlashOnComponent);
}

// The flash is attached for any holder, the sprites are made for the player alone. Each slot is
// filled only when empty, so the method can be called again without making a second set, and each
// sprite starts hidden.
void AIWeaponShotgun::CreateHUDSprites() {
    AttachFlash();
    if (!IsPlayerHeld()) return;
    HUDManager& hud = HUDManager::Instance();
    if (!GetHUDSprite(0)) {
        ScreenSprite* counter = hud.CreateSprite(false);
        counter->SetPosition(964.0f, 36.0f, 0.0f);
        counter->SetFrame(0, 512, 68, 96, 32);
        // The second frame begins where the first one ends on the texture: 512 + 96 = 608.
        counter->AddFrame(608, 68, 96, 32);
        counter->width = 96.0f;
        counter->height = 32.0f;
        counter->SetShown(false);
        SetHUDSprite(0, counter);
    }
    if (!GetHUDSprite(1)) {
        ScreenSprite* icon = hud.CreateSprite(false);
        icon->SetPosition(895.0f, 40.0f, 0.0f);
        icon->SetFrame(0, 704, 68, 32, 32);
        icon->width = 32.0f;
        icon->height = 32.0f;
        icon->SetShown(false);
        SetHUDSprite(1, icon);
    }
    if (!GetHUDSprite(2)) {
        ScreenSprite* sight = hud.CreateSprite(false);
        sight->SetPosition(512.0f, 384.0f, 0.0f);
        sight->SetFrame(0, 32, 0, 64, 64);
        sight->width = 64.0f;
        sight->height = 64.0f;
        sight->flags |= ScreenSprite::kSecondHudFade;
        sight->SetShown(false);
        SetHUDSprite(2, sight);
    }
}

bool AIWeaponShotgun::IsLowAmmo() const { return IsAmmoBelowTuning(kLowAmmoValue); }

float AIWeaponShotgun::GetMinRange(int fireMode) const { return fireMode == 0 || fireMode == 1 ? 1.0f : kShotgunNever; }

// The mode is checked before it is used as an index, since the tuning holds just two entries.
float AIWeaponShotgun::GetMaxRange(int fireMode) const {
    return fireMode == 0 || fireMode == 1 ? WeaponShotgunTuning().fire[fireMode].rayTestRange : kShotgunNever;
}

int32_t AIWeaponShotgun::GetAmmo(int fireMode) const {
    // Whole shots only: at four shells a shot, 16 shells are 4 shots, 7 are 1 and 3 are none.
    // FromValues keeps the divisor at 1 or more.
    return fireMode == 0 || fireMode == 1 ? m_Shells / WeaponShotgunTuning().fire[fireMode].numberShells : 0;
}

void AIWeaponShotgun::SetRandomAmmo() { m_Shells = DrawTuningAmmo(kMinShellsValue, kMaxShellsValue); }

void AIWeaponShotgun::UpdateHUD() {
    AIWeapon::UpdateHUD();
    if (IsPlayerHeld()) HUDManager::Instance().ShowWeaponName(GetHUDName().c_str());
}

void AIWeaponShotgun::RefillAmmo() {
    // Filled before the base call, so whatever the base does already sees a full magazine.
    m_Shells = WeaponShotgunTuning().maxShells;
    AIWeapon::RefillAmmo();
}

bool AIWeaponShotgun::IsObstructed() { return IsPathBlocked(kShotgunBarrelFrom, kShotgunBarrelTo); }

void AIWeaponShotgun::StartReload() {
    AIWeapon::StartReload();
    ExtendAnim(AIWAS_RELOAD);
}

// ---- Inherited ----------------------------------------------------------------------------------------

void AIWeaponShotgun::UpdateBounds() {
    AIWeapon::UpdateBounds();
    PlaceSoundsAt(kShotgunSoundPoint);
}

void AIWeaponShotgun::BuildCollidables() {
    // Both halves act only on what is missing, so repeated calls are harmless; AttachFlash depends
    // on that.
    if (!GetModel())
        if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    if (m_Flash.Get()) return;
    auto* made = new ParticleSystemShotgunMuzzleFlash;
    made->SetResourceByName(kFlashResource);
    // A starting place only: AttachFlash later ties the flash to a matrix.
    made->SetPosition(GetPosition());
    m_Flash.Reset(made);
}

void AIWeaponShotgun::DeclareVariables() {
    AIWeapon::DeclareVariables();
    GetVariableSet()->Add(new PQVariableTemplate<int32_t>(kAmmoShells, m_Shells));
    // Must follow the Add, because WriteVariables looks the variable up in the set by its name.
    WriteVariables();
}

void AIWeaponShotgun::ReadVariables() {
    AIWeapon::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // With a maximum of 16, a stored 40 becomes 16 and a stored -2 becomes 0. Without the variable
    // the current count stays.
    if (auto* shells = set->FindAs<PQVariableTemplate<int32_t>>(kAmmoShells))
        m_Shells = std::clamp(shells->Get(), 0, WeaponShotgunTuning().maxShells);
}

void AIWeaponShotgun::WriteVariables() {
    AIWeapon::WriteVariables();
    if (auto* shells = GetVariableSet()->FindAs<PQVariableTemplate<int32_t>>(kAmmoShells)) shells->SetValue(m_Shells);
}

// ---- Firing -----------------------------------------------------------------------------------------

bool AIWeaponShotgun::WantsFire1() const {
    // Too few shells make the wish false, so RunFireBranches starts neither the animation nor the
    // shot.
    return GetDesiredMode() == AIWEAPMODE_FIRE1 && m_Shells >= WeaponShotgunTuning().fire[0].numberShells;
}

bool AIWeaponShotgun::WantsFire2() const {
    return GetDesiredMode() == AIWEAPMODE_FIRE2 && m_Shells >= WeaponShotgunTuning().fire[1].numberShells;
}

bool AIWeaponShotgun::CanReload(AIWeaponHolder* holder) const {
    // Reads the holder without a check, so the caller must pass one. A full magazine or a holder
    // without shells rules the reload out.
    return m_Shells < WeaponShotgunTuning().maxShells && holder->GetAmmo(AIAT_SHOTGUN) != 0;
}

void AIWeaponShotgun::FinishReload(AIWeaponHolder* holder) {
    const int32_t lacking = WeaponShotgunTuning().maxShells - m_Shells;
    // Adds what the holder returns, not what was asked for: lacking 6 with 4 handed over, the
    // magazine gains 4. The test matters because SetShells can put the count above the maximum,
    // and a negative amount must not be asked for.
    if (lacking > 0) m_Shells += holder->TakeAmmo(AIAT_SHOTGUN, lacking);
}

bool AIWeaponShotgun::RunFireBranches(double now) {
    // Each shot lasts its animation and sends its one-shot flag; there is no automatic fire.
    const bool secondary = WantsFire2();
    // Returning false leaves the mode and the animation untouched. When both wishes could be
    // tested, the secondary one is looked at first.
    if (!secondary && !WantsFire1()) return false;
    SetModeDirect(secondary ? AIWEAPMODE_FIRE2 : AIWEAPMODE_FIRE1);
    StartAnim(secondary ? AIWAS_FIRE2 : AIWAS_FIRE1, now, true);
    if (secondary)
        FireSecondary(1.0f);
    else
        FirePrimary(1.0f);
    AIWeaponHolder* holder = GetHolder();
    // Sent after the local shot. The receiving side plays it through RemoteFirePrimary or
    // RemoteFireSecondary, with a damage scale of 0.
    if (holder && holder->IsLocalPlayerInMultiplayer()) {
        if (secondary)
            SendSecondaryShot();
        else
            SendPrimaryShot();
    }
    return true;
}

void AIWeaponShotgun::SpendAndJolt(int fireMode) {
    AIWeaponHolder* holder = GetHolder();
    // Another machine's player spends and jolts on its own machine.
    if (!IsPlayerHeld() || (holder && holder->IsRemotePlayer())) return;
    // The mode indexes the two tuning entries directly, so it must be 0 or 1. Soldiers have
    // returned above: their shots cost no shells.
    const ShotgunTuning::Fire& fire = WeaponShotgunTuning().fire[fireMode];
    // Held at 0 because FirePrimary and FireSecondary are public and do not check the count
    // themselves.
    m_Shells = std::max(0, m_Shells - fire.numberShells);
    const double now = GameTime::GetSessionGameTime();
    CameraShakerRotate::Start(now, now + fire.joltTime, Vec3{fire.joltAngle, 0.0f, 0.0f}, Vec3{}, false, true, true,
                              true);
}

void AIWeaponShotgun::FirePrimary(float damageScale) {
    AttachFlash();
    if (ParticleSystemShotgunMuzzleFlash* flash = m_Flash.Get()) flash->Start(FLASH_PRIMARY);
    PlayWeaponSound(SOUND_SHOT_PRIMARY, this);
    FireBlast(0, damageScale);
    SpendAndJolt(0);
}

void AIWeaponShotgun::FireSecondary(float damageScale) {
    AttachFlash();
    if (ParticleSystemShotgunMuzzleFlash* flash = m_Flash.Get()) flash->Start(FLASH_SECONDARY);
    PlayWeaponSound(SOUND_SHOT_SECONDARY, this);
    // FireBlast does not look at the shell count, so spending the shells first does not weaken the
    // shot.
    SpendAndJolt(1);
    FireBlast(1, damageScale);
}

void AIWeaponShotgun::FireBlast(int fireMode, float damageScale) {
    // Any mode other than 1 fires as the primary, so the index is always valid.
    const ShotgunTuning::Fire& fire = WeaponShotgunTuning().fire[fireMode == 1 ? 1 : 0];
    Vec3 origin, direction;
    if (const Matrix44* aim = GetAimMatrix()) {
        origin = Row(*aim, 3);
        direction = Row(*aim, 2);
    } else {
        TransformPoint(kShotgunMuzzlePoint, GetMatrix(), origin);
        direction = Row(GetMatrix(), 2);
    }
    AIEntity* owner = GetOwner();
    const float range = fire.rayTestRange;
    const float spread = fire.rayTestSpread;
    // The middle of the scatter lies at full range along the aim. With a range of 40 and a spread
    // of 10, each pellet ends within 5 units of it on each world axis.
    const Vec3 centre = origin + direction * range;
    Collider collider;
    collider.m_Query.m_TypeMask = kPelletCollisionMask;
    // Every pellet ends inside the cube of the spread round the aim's centre, so the pellets'
    // rays are one run over the box from the muzzle to that cube (widened for the rounding of
    // the draws): a crowd's zone list is walked once for the shot, not once for each pellet. A
    // pellet's damage that kills, spawns or moves anything drops what the run gathered.
    std::optional<WorldObjectContext::QueryRun> run;
    if (fire.numberRayTests > 1) {
        const float half = 0.5f * std::fabs(spread);
        // Float rounding grows with the size of the coordinates, so the margin does too: with a
        // half spread of 5 and a largest coordinate of 1000 it is 0.001 x 1006, about 1 unit.
        const float pad = 1e-3f * (1.0f + half + std::max({std::fabs(origin.x), std::fabs(origin.y), std::fabs(origin.z),
                                                            std::fabs(centre.x), std::fabs(centre.y), std::fabs(centre.z)}));
        const Vec3 corner{half + pad, half + pad, half + pad};
        AABoundingBox reach;
        reach.Reset();
        reach.AddPoint(origin - Vec3{pad, pad, pad});
        reach.AddPoint(origin + Vec3{pad, pad, pad});
        reach.AddPoint(centre - corner);
        reach.AddPoint(centre + corner);
        // If the box is not bounded no run is opened, and each pellet makes its query on its own.
        if (reach.IsBounded()) run.emplace(reach);
    }
    for (int32_t pellet = 0; pellet < fire.numberRayTests; ++pellet) {
        // Three separate statements fix the order of the draws, which fixes the pattern for a
        // given random sequence: the first offsets z, the second y and the third x.
        const float a1 = ShotgunCentredDraw();
        const float a2 = ShotgunCentredDraw();
        const float a3 = ShotgunCentredDraw();
        const Vec3 end{centre.x + a3 * spread, centre.y + a2 * spread, centre.z + a1 * spread};
        collider.m_Query.Set(origin, end, 0.0f, 1.0f, 1.0f, 1.0f);
        WorldObject* hit = WorldQueryManager::Instance().Collide(collider, owner);
        if (!hit) continue;
        const Vec3 at = collider.m_Query.m_Contact;
        // The fall-off ends at nothing: a pellet in a corner of the scatter, beyond the range,
        // would otherwise strike with negative damage and heal what it hits.
        const float falloff = range > 0.0f ? std::max(0.0f, 1.0f - Vec3Length(at - origin) / range) : 0.0f;
        DamageInfo damage(at, collider.m_Query.m_Normal, origin, owner, damageScale);
        // With a range of 40 and a strength of 10, a hit 10 units away gives 0.75 x 10 = 7.5, and
        // one at 42 units gives 0.
        damage.m_Intensity[DAMAGETYPE_PIERCESOFT] = falloff * fire.rayTestStrength;
        hit->ApplyDamage(damage);
    }
    // The run's box was built for the pellets alone; the cone has its own range and angle, so the
    // run must end before the blast is queried.
    run.reset();
    // A remote copy's shot shows the pellets only; the blast is the firing machine's.
    if (!(damageScale > 0.0f)) return;
    ColliderShotgunBlast blast;
    // The cone starts from the same origin and direction as the pellets. The damage scale only
    // decides whether there is a blast and is not passed on: at 0.5 it would still strike with the
    // full blastStrength.
    blast.Setup(owner, origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, fire.blastRange,
                fire.blastAngle, fire.blastStrength);
    WorldQueryManager::Instance().Collide(blast, owner);
}
