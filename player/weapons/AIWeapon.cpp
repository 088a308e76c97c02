#include "player/weapons/AIWeapon.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "game/objects/EventDeleteAbstract.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Geometry.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationRegistry.h"
#include "models/ResourceObjectAnimationSet.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "render/screen/ScreenSprite.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDManager.h"
#include "world/Collider.h"
#include "world/RagDoll.h"
#include "world/WorldQueryManager.h"

namespace {

const char* const kMode = "m_Mode";
const char* const kDesMode = "m_DesMode";
const char* const kTarget = "m_pTarget";
const char* const kAnim = "m_pAnim";
const char* const kModeStartTime = "m_ModeStartTime";
const char* const kModeEndTime = "m_ModeEndTime";
const char* const kBurstNum = "m_BurstNum";
constexpr int kLockedAgainstValidation = 2;
constexpr float kWeaponDensity = 0.25f;
constexpr uint32_t kPlayNowExclusive = 9;
constexpr uint32_t kPlayerHeldSoundFlags = 0x1000;
constexpr int32_t kPlayerHeldSoundPriority = 5;
constexpr int32_t kHeldSoundPriority = 1;
// The collision types a shot and a line of fire meet, and those an obstruction ray meets.
constexpr uint32_t kShotCollisionMask = 2;
constexpr uint32_t kObstructionCollisionMask = 8;
// The player's shots test the finest shapes.
constexpr int32_t kPlayerShotLevelBias = 10;
// Throwing away: the turn about z, the offset it moves by, and the throw's speed along the
// weapon's forward axis.
constexpr float kThrowTurn = 0.78534f;
const Vec3 kThrowOffset{0.1f, -0.5f, 0.0f};
const Vec3 kThrowVelocity{0.0f, 0.0f, 2.5f};
// The muzzle point of a shot without an aim matrix, in the weapon's frame.
const Vec3 kMuzzlePoint{0.0f, 0.1f, 0.75f};
// The name pulse of the counter sprite.
constexpr float kPulsePeriod = 0.125f;
constexpr float kPulseDuration = 100.0f;
constexpr float kNameFadeRate = 10.0f;
constexpr double kPickUpPromptSeconds = 4.0;

const char* const kAnimSetNames[AIWAS_NUM] = {"PickUp",     "InHand",     "Fire1",      "Fire2",     "Mode12",
                                              "InHand2",    "Mode21",     "Reload",     "OffScreen1", "OffScreen2",
                                              "OffScreen3", "PutOnBack",  "TakeOffBack", "ThrowAway"};

AIWeapon::AutoReloadSetting s_AutoReload = nullptr;
const HookDeclaration kAutoReloadHook("player/weapons/AIWeapon.h:SetAutoReloadSetting",
                                      [] { return s_AutoReload != nullptr; });

uint32_t s_ClicksBeforeReload = 2;

// Steeper than 30 degrees above or below the horizontal.
bool IsSteep(const Vec3& v) {
    return v.y * v.y > 0.25f * (v.x * v.x + v.y * v.y + v.z * v.z);
}

Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
using aigeometry::Row;

// a = 0.5 - u, u uniform in [0, 1): in (-0.5, 0.5].
float CentredDraw() {
    return 0.5f - float(double(RandomR250()) * (1.0 / 4294967296.0));
}

}  // namespace

const char* GetWeaponAnimSetName(eAIWeaponAnimSet set) {
    return set >= 0 && set < AIWAS_NUM ? kAnimSetNames[set] : "";
}

// ---- Class data ---------------------------------------------------------------------------------

void AIWeaponClassData::AddInstance(ResourceObjectModel* firstPersonModel) {
    if (instances++ == 0) {
        usePrompt = ResourcePtr<ResourceStringTable>(std::string(AIWeapon::kStringTableName));
        usePrompt.SetKey(InternedName(useKey));
        pickUpPrompt = ResourcePtr<ResourceStringTable>(std::string(AIWeapon::kStringTableName));
        pickUpPrompt.SetKey(InternedName(pickUpKey));
        setsBound = false;
        BindSets(firstPersonModel);
    }
}

void AIWeaponClassData::RemoveInstance() {
    if (instances > 0 && --instances == 0) {
        for (AnimList& list : anims) list.clear();
        setsBound = false;
    }
}

void AIWeaponClassData::BindSets(ResourceObjectModel* firstPersonModel) {
    if (setsBound || !firstPersonModel) return;
    bool found = false;
    for (eAIWeaponAnimSet set : playedSets) {
        AnimList& list = anims[set];
        list.clear();
        ResourceObjectAnimationSet* clips = firstPersonModel->FindAnimationSet(InternedName(kAnimSetNames[set]));
        if (!clips) continue;
        for (size_t i = 0; i < clips->GetAnimationCount(); ++i)
            if (ResourceObjectAnimation* clip = clips->GetAnimation(i)) list.push_back(&clip->GetPlayback());
        found = found || !list.empty();
    }
    setsBound = found;
}

AIWeaponClassData& AIWeapon::BaseClassData() {
    static AIWeaponClassData* data = new AIWeaponClassData("USEWEAPONBASE", "PICKUPWEAPONBASE", {});
    return *data;
}

AIWeaponClassData& AIWeapon::GetClassData() const { return BaseClassData(); }

// ---- Construction ---------------------------------------------------------------------------

AIWeapon::AIWeapon() {
    SetStorageClass(STORAGE_INSTANCE);
    SetActive(false);
    SetProcessGroup(2);
    SetDensity(kWeaponDensity);
    BaseClassData().AddInstance(nullptr);
    const float clicks = TuningDataManager::Instance()->GetValue(kClicksBeforeReloadValue);
    s_ClicksBeforeReload = clicks > 0.0f ? uint32_t(clicks) : 0u;
    RefreshSounds();
}

AIWeapon::~AIWeapon() {
    delete m_MuzzleFlash.Get();
    delete m_Tracer.Get();
    if (Abstract* spawner = m_Spawner.Get(); spawner && ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) {
        if (m_SpawnerTaken) m_SpawnerTaken(spawner, this);
    }
    m_Spawner.Reset(nullptr);
    for (ScreenSprite*& sprite : m_Sprites) {
        if (sprite && HUDManager::Instance().OwnsSprite(sprite)) HUDManager::Instance().DestroySprite(sprite);
        sprite = nullptr;
    }
    for (int i = 0; i < kSoundCount; ++i) {
        if (m_Playables[i] && m_PlayableMakers[i]) m_PlayableMakers[i]->DestroyPlayable(m_Playables[i]);
        m_Playables[i] = nullptr;
    }
    BaseClassData().RemoveInstance();
}

uint32_t AIWeapon::GetClicksBeforeReload() { return s_ClicksBeforeReload; }

void AIWeapon::SetAutoReloadSetting(AutoReloadSetting setting) { s_AutoReload = setting; }
AIWeapon::AutoReloadSetting AIWeapon::GetAutoReloadSetting() { return s_AutoReload; }

// ---- Prompts, view, ranges --------------------------------------------------------------------

ResourcePtr<ResourceStringTable> AIWeapon::GetUsePrompt() const { return GetClassData().usePrompt; }
ResourcePtr<ResourceStringTable> AIWeapon::GetPickUpPrompt() const { return GetClassData().pickUpPrompt; }

void AIWeapon::GetViewZoom(ViewZoomRecord& out, bool /*unzoomed*/) const {
    out = ViewZoomRecord{};
    out.factor = 1.0f;
    for (float& value : out.values) value = 1.0f;
    out.active = 0;
}

void AIWeapon::GetDirectionToTarget(Vec3& out, const Matrix44& frame, AIEntity* target, float lookAhead) const {
    out = {0.0f, 0.0f, 1.0f};
    if (!target) return;
    Vec3 p;
    InverseTransformPoint(target->GetTargetPoint(lookAhead), frame, p);
    const float length = Length(p);
    if (length >= 0.001f) out = Scale(p, 1.0f / length);
}

bool AIWeapon::IsInFiringMode() const {
    return m_Mode == AIWEAPMODE_INHAND || m_Mode == AIWEAPMODE_INHAND2 || m_Mode == AIWEAPMODE_FIRE1 ||
           m_Mode == AIWEAPMODE_FIRE2;
}

bool AIWeapon::IsReadyToFire(int fireMode) const { return IsInFiringMode() && GetAmmo(fireMode) > 0; }

bool AIWeapon::HasLineOfFire(int fireMode) {
    WorldObject* target = GetTarget();
    if (!target) return false;
    const Vec3 s = GetWorldBox().GetCentre();
    const Vec3 d = Row(GetMatrix(), 2);
    Vec3 e = Add(s, Scale(d, GetMaxRange(fireMode)));
    if (IsSteep(Sub(e, s))) {
        auto* entity = dynamic_cast<AIEntity*>(target);
        const Vec3 t = entity ? entity->GetTargetPoint(0.0f) : target->GetWorldBox().GetCentre();
        if (IsSteep(Sub(t, s))) e = target->GetWorldBox().GetCentre();
    }
    Collider collider;
    collider.m_Query.m_TypeMask = kShotCollisionMask;
    collider.m_Query.Set(s, e, 0.0f, 1.0f, 1.0f, 1.0f);
    return WorldQueryManager::Instance().Collide(collider, GetOwner()) == target;
}

// ---- HUD ----------------------------------------------------------------------------------------

void AIWeapon::UpdateHUD() {
    for (ScreenSprite* sprite : m_Sprites)
        if (sprite) sprite->SetShown(m_PlayerHeld);
}

void AIWeapon::ShowWeaponName(const std::wstring& name) {
    if (!m_PlayerHeld) return;
    HUDManager::Instance().ShowWeaponName(name.c_str());
    for (ScreenSprite* sprite : m_Sprites)
        if (sprite) sprite->FadeIn(kNameFadeRate, 0.0f, 1.0f);
}

void AIWeapon::HideWeaponName() {
    if (!m_PlayerHeld) return;
    HUDManager::Instance().ShowWeaponName(L"");
    for (ScreenSprite* sprite : m_Sprites)
        if (sprite) sprite->FadeOut(kNameFadeRate, 0.0f, 1.0f);
}

void AIWeapon::UpdateAmmoWarning() {
    ScreenSprite* counter = m_Sprites[0];
    if (!counter) return;
    if (ShouldPulseCounter()) {
        if (!(counter->flags & ScreenSprite::kFlashing)) counter->Flash(kPulsePeriod, kPulseDuration);
    } else {
        counter->flags &= ~ScreenSprite::kFlashing;
        counter->flags |= ScreenSprite::kVisiblePhase;
    }
}

std::wstring AIWeapon::GetHUDName() const {
    const char* key = GetHUDNameKey();
    return key ? GetHUDText(InternedName(key)) : std::wstring();
}

// ---- Bounds -------------------------------------------------------------------------------------

void AIWeapon::UpdateBounds() {
    if (m_PlayerHeld) {
        const Vec3 position = GetPosition();
        GetWorldBox().Set(position, position);
        SyncRenderBounds();
        return;
    }
    ModelDetailDynamic::UpdateBounds();
}

// ---- Properties and quick save ----------------------------------------------------------------

void AIWeapon::DeclareVariables() {
    ModelDetailDynamic::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    int32_t noAnim = -1;
    float zero = 0.0f;
    group->Add(new PQVariableEnum<eAIWeapMode>(kMode, m_Mode));
    group->Add(new PQVariableEnum<eAIWeapMode>(kDesMode, m_DesMode));
    group->Add(new PQVariableAbstractRef(kTarget));
    group->Add(new PQVariableTemplate<int32_t>(kAnim, noAnim));
    group->Add(new PQVariableTemplate<float>(kModeStartTime, zero));
    group->Add(new PQVariableTemplate<float>(kModeEndTime, zero));
    set->Add(group);
    group->SetLocked(kLockedAgainstValidation);
    m_QuickSave = group;
}

void AIWeapon::ReadVariables() {
    ModelDetailDynamic::ReadVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* set = FindVariableSet();
    PQVariableSet* group = set ? FindMember<PQVariableSet>(set, kQuickSaveGroup) : nullptr;
    if (!group) return;
    // A mode outside the table reads as lying in the world.
    auto readMode = [](PQVariableEnum<eAIWeapMode>* v) {
        const int index = v ? v->GetIndex() : 0;
        return index >= 0 && index <= AIWEAPMODE_OBSTRUCTED_TAKEOFFBACK ? eAIWeapMode(index) : AIWEAPMODE_NOOWNER;
    };
    m_Mode = readMode(FindMember<PQVariableEnum<eAIWeapMode>>(group, kMode));
    m_DesMode = readMode(FindMember<PQVariableEnum<eAIWeapMode>>(group, kDesMode));
    // A name still waiting for its object reads as no target (the reference hands out a marker).
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kTarget)) SetTarget(v->GetTargetAs<WorldObject>());
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kAnim)) {
        // An index the registry lacks reads as none.
        AnimationRegistry* registry = AnimationRegistry::Existing();
        m_pAnim = registry ? registry->Get(v->Get()) : nullptr;
    }
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kModeStartTime)) m_ModeStartTime = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kModeEndTime)) m_ModeEndTime = v->Get();
}

void AIWeapon::WriteVariables() {
    ModelDetailDynamic::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    PQVariableSet* group = m_QuickSave;
    group->SetLocked(0);
    if (auto* v = FindMember<PQVariableEnum<eAIWeapMode>>(group, kMode)) v->Set(m_Mode);
    if (auto* v = FindMember<PQVariableEnum<eAIWeapMode>>(group, kDesMode)) v->Set(m_DesMode);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kTarget)) v->Set(GetTarget());
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kAnim)) v->SetValue(m_pAnim ? m_pAnim->GetId() : -1);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kModeStartTime)) v->SetValue(float(m_ModeStartTime));
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kModeEndTime)) v->SetValue(float(m_ModeEndTime));
    group->SetLocked(kLockedAgainstValidation);
}

// ---- Holder ------------------------------------------------------------------------------------

void AIWeapon::SetMode(eAIWeapMode mode) {
    if (mode == m_Mode) return;
    SetActive(mode != AIWEAPMODE_NOOWNER && mode != AIWEAPMODE_STOWED);
    m_Mode = mode;
}

AIEntity* AIWeapon::GetOwner() const { return m_Owner.Get(); }

AIWeaponHolder* AIWeapon::GetHolder() const { return m_Owner.Get() ? m_Holder : nullptr; }

void AIWeapon::SetOwner(AIWeaponHolder* holder, bool playerHeld) {
    AIEntity* entity = holder ? holder->GetHolderEntity() : nullptr;
    m_Holder = entity ? holder : nullptr;
    m_Owner.Reset(entity);
    m_PlayerHeld = entity && playerHeld;
    if (!entity || !m_PlayerHeld) {
        SetTarget(nullptr);
        m_AimMatrix = nullptr;
    }
    // The player sees the first-person model, everyone else the third-person one.
    ResourceObjectModel* model = m_PlayerHeld ? m_FirstPersonModel.Get() : m_ThirdPersonModel.Get();
    if (model) {
        const Matrix44 matrix = GetMatrix();
        SetModel(model);
        GetMatrix() = matrix;
        OnMatrixChanged();
    }
    m_SoundPriority = m_PlayerHeld ? kPlayerHeldSoundPriority : kHeldSoundPriority;
    m_SoundFlags = m_PlayerHeld ? kPlayerHeldSoundFlags : 0u;
    if (Abstract* spawner = m_Spawner.Get(); spawner && ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) {
        if (m_SpawnerTaken) m_SpawnerTaken(spawner, this);
        m_Spawner.Reset(nullptr);
        m_SpawnerTaken = nullptr;
    }
    CreateHUDSprites();
}

void AIWeapon::SetSpawner(Abstract* spawner, std::function<void(Abstract*, AIWeapon*)> taken) {
    m_Spawner.Reset(spawner);
    m_SpawnerTaken = std::move(taken);
}

// ---- Sounds -------------------------------------------------------------------------------------

void AIWeapon::SetSound(int slot, ResourceSound* sound) {
    if (slot >= 0 && slot < kSoundCount) m_Sounds[slot].Set(sound);
}

ResourceSound* AIWeapon::GetSound(int slot) const {
    return slot >= 0 && slot < kSoundCount ? m_Sounds[slot].Get() : nullptr;
}

AudioPlayable* AIWeapon::GetPlayable(int slot) const {
    return slot >= 0 && slot < kSoundCount ? m_Playables[slot] : nullptr;
}

void AIWeapon::RefreshSounds() {
    for (int i = 0; i < kSoundCount; ++i) {
        if (m_Playables[i] && m_PlayableMakers[i]) m_PlayableMakers[i]->DestroyPlayable(m_Playables[i]);
        m_Playables[i] = nullptr;
        m_PlayableMakers[i] = nullptr;
        m_Playables3D[i] = nullptr;
        ResourceSound* sound = m_Sounds[i].Get();
        if (!sound) continue;
        m_Playables[i] = sound->CreatePlayable();
        if (!m_Playables[i]) continue;
        m_PlayableMakers[i] = sound;
        m_Playables3D[i] = dynamic_cast<AudioPlayable3DExtended*>(m_Playables[i]);
    }
}

void AIWeapon::PlayWeaponSound(int slot, WorldObject* source) {
    AudioPlayable* playable = GetPlayable(slot);
    if (!playable) return;
    AudioPlayableManager::Instance().Play(playable, kPlayNowExclusive | m_SoundFlags, source, m_SoundPriority);
}

void AIWeapon::CreateRifleHUDSprites(int iconFrameX, int sightFrameY) {
    CreatePanelHUDSprites({100, iconFrameX, 0, sightFrameY, 32});
}

float AIWeapon::GetSecondStanceZoom(float zoomFactor) const {
    const double now = GameTime::GetSessionGameTime();
    const double s = GetModeStartTime(), e = GetModeEndTime();
    // The part of the stage gone by, within [0, 1] (a stage of no length is over).
    const double span = e - s;
    const double gone = span > 0.0 ? std::clamp((now - s) / span, 0.0, 1.0) : 1.0;
    switch (GetMode()) {
    case AIWEAPMODE_FIRE2:
    case AIWEAPMODE_INHAND2:
        return zoomFactor;
    case AIWEAPMODE_MODE12:
        return float(1.0 + (zoomFactor - 1.0) * gone);
    case AIWEAPMODE_MODE21:
        return float(1.0 + (zoomFactor - 1.0) * (1.0 - gone));
    default:
        return 1.0f;
    }
}

void AIWeapon::CreatePanelHUDSprites(const HUDPanelFrames& frames) {
    if (!IsPlayerHeld()) return;
    HUDManager& hud = HUDManager::Instance();
    if (!GetHUDSprite(0)) {
        ScreenSprite* counter = hud.CreateSprite(false);
        counter->SetPosition(964.0f, 36.0f, 0.0f);
        counter->SetFrame(0, 512, frames.row, 96, 32);
        counter->AddFrame(608, frames.row, 96, 32);
        counter->width = 96.0f;
        counter->height = 32.0f;
        counter->SetShown(false);
        SetHUDSprite(0, counter);
    }
    if (!GetHUDSprite(1)) {
        ScreenSprite* icon = hud.CreateSprite(false);
        icon->SetPosition(895.0f, 40.0f, 0.0f);
        icon->SetFrame(0, frames.iconX, frames.row, 32, 32);
        icon->width = 32.0f;
        icon->height = 32.0f;
        icon->SetShown(false);
        SetHUDSprite(1, icon);
    }
    if (!GetHUDSprite(2)) {
        ScreenSprite* sight = hud.CreateSprite(false);
        sight->SetPosition(512.0f, 384.0f, 0.0f);
        sight->SetFrame(0, frames.sightX, frames.sightY, frames.sightSize, frames.sightSize);
        sight->width = float(frames.sightSize);
        sight->height = float(frames.sightSize);
        sight->flags |= ScreenSprite::kSecondHudFade;
        sight->SetShown(false);
        SetHUDSprite(2, sight);
    }
}

void AIWeapon::BuildBulletWeaponCollidables(const std::string& flashResource, const std::string& tracerResource) {
    if (!GetModel())
        if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    if (!m_MuzzleFlash.Get()) {
        auto* made = new ParticleSystemMuzzleFlash;
        made->SetResourceByName(flashResource);
        made->SetPosition(GetPosition());
        m_MuzzleFlash.Reset(made);
    }
    if (!m_Tracer.Get()) {
        auto* made = new ParticleSystemTracerFire;
        made->SetResourceByName(tracerResource);
        made->SetPosition(GetPosition());
        m_Tracer.Reset(made);
    }
}

void AIWeapon::PlaceSoundsAt(const Vec3& local) {
    Vec3 at;
    TransformPoint(local, GetMatrix(), at);
    for (int slot = 0; slot < kSoundCount; ++slot)
        if (AudioPlayable3DExtended* sound = GetPlayable3D(slot)) sound->SetPosition(at);
}

// ---- The classes' tuning --------------------------------------------------------------------------

void AIWeapon::ReadTuningValues(int first, int count, float* out) {
    TuningDataManager* manager = TuningDataManager::Instance();
    for (int i = 0; i < count; ++i) out[i] = manager->GetValue(first + i);
}

int32_t AIWeapon::DrawTuningAmmo(int minValue, int maxValue) {
    TuningDataManager* manager = TuningDataManager::Instance();
    const auto minimum = int32_t(manager->GetValue(minValue));
    const auto maximum = int32_t(manager->GetValue(maxValue));
    const double u = double(RandomR250()) * (1.0 / 4294967296.0);
    return minimum + int32_t(std::floor(u * double(maximum - minimum + 1)));
}

bool AIWeapon::IsAmmoBelowTuning(int value) const {
    return TuningDataManager::Instance()->GetValue(value) > float(GetAmmo(0));
}

// ---- The rifles' bullet fire ---------------------------------------------------------------------

BulletFireTuning MakeBulletFireTuning(const float* fire, const float* shake) {
    auto count = [](float value) { return std::isfinite(value) && value >= 1.0f ? int32_t(std::min(value, 1.0e9f)) : 1; };
    auto rate = [](float value) { return std::isfinite(value) && value >= 0.001f ? double(value) : 0.001; };
    auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
    constexpr float kDegreesToRadians = 0.017452f;
    BulletFireTuning t;
    t.burstNumber = count(fire[0]);
    t.burstPause = std::max(0.0f, finite(fire[1]));
    t.interval = 1.0 / rate(fire[2]);
    t.range = finite(fire[3]);
    t.spread = finite(fire[4]);
    t.spreadFirst = finite(fire[5]);
    t.strength = finite(fire[6]);
    t.shakeTime = std::max(0.0f, finite(shake[0]));
    t.shakeAngles = {finite(shake[1]) * kDegreesToRadians, finite(shake[2]) * kDegreesToRadians,
                     finite(shake[3]) * kDegreesToRadians};
    return t;
}

ParticleSystemMuzzleFlash* AIWeapon::GetMuzzleFlash() const { return m_MuzzleFlash.Get(); }
ParticleSystemTracerFire* AIWeapon::GetTracer() const { return m_Tracer.Get(); }

void AIWeapon::FireBullet(const BulletFireTuning& fire, SoundSlot shot, int32_t& magazine, const Vec3& muzzlePlayer,
                          const Vec3& muzzleWorld, float damageScale, bool tracer) {
    PlayWeaponSound(shot, this);
    const bool player = IsPlayerHeld();
    AIWeaponHolder* holder = GetHolder();
    if (player && !(holder && holder->IsRemotePlayer())) {
        if (magazine > 0) --magazine;
        const double now = GameTime::GetSessionGameTime();
        CameraShakerRotate::Start(now, now + fire.shakeTime, fire.shakeAngles, Vec3{}, true, false, false, true);
    }
    const Vec3& muzzle = player ? muzzlePlayer : muzzleWorld;
    if (ParticleSystemMuzzleFlash* flash = m_MuzzleFlash.Get()) flash->Start(GetMatrix(), muzzle, player);
    Vec3 origin, direction;
    GetShotRay(origin, direction);
    float spread = fire.spreadFirst;
    if (m_FiredSinceRest) {
        spread = fire.spread;
        if (holder && holder->IsCrouching()) spread *= TuningDataManager::Instance()->GetValue(kCrouchAccuracyValue);
    }
    Vec3 last;
    FireHitScan(last, origin, direction, fire.range, spread, 0.0f, fire.strength, 1, damageScale);
    if (ParticleSystemTracerFire* shown = tracer ? m_Tracer.Get() : nullptr) shown->Fire(origin, last, muzzle, GetMatrix());
    m_FiredSinceRest = true;
}

void AIWeapon::RunBurst(const BulletFireTuning& fire, int fireMode, double now, WorldObject* tailOffSource,
                        eAIWeaponAnimSet fireAnim, eAIWeaponAnimSet pauseAnim) {
    const bool secondary = fireMode == 1;
    ++m_BurstNum;
    m_Mode = secondary ? AIWEAPMODE_FIRE2 : AIWEAPMODE_FIRE1;
    if (m_BurstNum > fire.burstNumber) {
        // The burst is over: a pause in hand, with the tail-off when it takes time.
        StartAnim(pauseAnim, now, true);
        m_BurstNum = 0;
        m_ModeEndTime = m_ModeStartTime + fire.burstPause;
        if (fire.burstPause > 0.0) {
            PlayWeaponSound(secondary ? SOUND_TAILOFF_SECONDARY : SOUND_TAILOFF_PRIMARY, tailOffSource);
            m_FiredSinceRest = false;
        }
    } else {
        StartAnim(fireAnim, now, true);
        m_ModeEndTime = m_ModeStartTime + fire.interval;
        Shoot(fireMode, 1.0f);
    }
    AIWeaponHolder* holder = GetHolder();
    const bool firing = secondary ? m_SecondaryFiring : m_PrimaryFiring;
    if (firing || !holder || !holder->IsLocalPlayerInMultiplayer()) return;
    if (secondary) {
        SendSecondaryShot();
        SetSecondaryFiring(true, true);
    } else {
        SendPrimaryShot();
        SetPrimaryFiring(true, true);
    }
}

void AIWeapon::CatchUpRemoteShots(double now, int fireMode, double interval) {
    double next = m_ModeStartTime;
    for (int shots = 0; next < now; ++shots) {
        if (shots == kMaxRemoteShotsPerFrame) {
            next = now;
            break;
        }
        Shoot(fireMode, 0.0f);
        next += interval;
    }
    m_ModeStartTime = next;
}

PQVariableSet* AIWeapon::DeclareBurstQuickSave(const char* group) {
    auto* made = new PQVariableSet(group);
    int32_t zero = 0;
    made->Add(new PQVariableTemplate<int32_t>(kBurstNum, zero));
    GetVariableSet()->Add(made);
    made->SetLocked(kLockedAgainstValidation);
    m_BurstQuickSave = made;
    return made;
}

void AIWeapon::ReadBurstQuickSave(PQVariableSet* set, const char* group) {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    // A save is outside data: the count grows by one a shot, so one near the largest number
    // would overflow at the next shot. Any count past a burst's number only ends the burst.
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(FindMember<PQVariableSet>(set, group), kBurstNum))
        m_BurstNum = std::clamp(v->Get(), int32_t(0), kMaxSavedBurstNum);
}

void AIWeapon::WriteBurstQuickSave() {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_BurstQuickSave) return;
    m_BurstQuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(m_BurstQuickSave, kBurstNum)) v->SetValue(m_BurstNum);
    m_BurstQuickSave->SetLocked(kLockedAgainstValidation);
}

// ---- Multiplayer fire flags ---------------------------------------------------------------------

void AIWeapon::SendFireFlags(uint8_t flags) {
    AIEntity* owner = GetOwner();
    if (!owner) return;
    const auto type = uint8_t(GetWeaponType());
    if (MultiplayerClientGame::Get()) {
        if (MultiplayerNetObject* ghost = owner->GetNetGhost()) ghost->rpcPlayerFireToServer(flags, type);
    } else if (MultiplayerServerGame::Get()) {
        if (MultiplayerNetObject* object = owner->GetNetObject()) object->rpcPlayerFireToClient(flags, type);
    }
}

void AIWeapon::SetPrimaryFiring(bool on, bool send) {
    if (on == m_PrimaryFiring) return;
    m_PrimaryFiring = on;
    if (send) SendFireFlags(on ? FIRE_PRIMARY_STARTED : FIRE_PRIMARY_STOPPED);
}

void AIWeapon::SetSecondaryFiring(bool on, bool send) {
    if (on == m_SecondaryFiring) return;
    m_SecondaryFiring = on;
    if (send) SendFireFlags(on ? FIRE_SECONDARY_STARTED : FIRE_SECONDARY_STOPPED);
}

void AIWeapon::ApplyFireFlags(uint8_t flags) {
    if (flags & FIRE_PRIMARY_STARTED) m_PrimaryFiring = true;
    if (flags & FIRE_PRIMARY_STOPPED) m_PrimaryFiring = false;
    if (flags & FIRE_SECONDARY_STARTED) m_SecondaryFiring = true;
    if (flags & FIRE_SECONDARY_STOPPED) m_SecondaryFiring = false;
    if (flags & FIRE_PRIMARY_SHOT) RemoteFirePrimary();
    if (flags & FIRE_SECONDARY_SHOT) RemoteFireSecondary();
}

void AIWeapon::ReceivePlayerFire(AIWeaponHolder* holder, uint8_t flags, uint8_t weaponType, bool toServer) {
    if (!holder || weaponType >= AIWT_NUMCARRIEDWEAPS) return;
    AIWeapon* weapon = holder->GetWeaponOfType(eAIWeaponType(weaponType));
    if (!weapon) return;
    if (toServer) {
        weapon->ApplyFireFlags(flags);
        if (AIEntity* entity = holder->GetHolderEntity())
            if (MultiplayerNetObject* object = entity->GetNetObject()) object->rpcPlayerFireToClient(flags, weaponType);
    } else if (!holder->IsLocalPlayerInMultiplayer()) {
        weapon->ApplyFireFlags(flags);
    }
}

void AIWeapon::ReceivePlayerPickedUp(AIWeaponHolder* holder, int32_t index, int32_t kind, bool apply, bool toServer) {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!holder || kind != 0 || !game) return;
    auto* weapon = dynamic_cast<AIWeapon*>(game->GetUsableById(index));
    if (!weapon) return;
    if (toServer) {
        weapon->OnPickedUp(holder, true);
        if (AIEntity* entity = holder->GetHolderEntity())
            if (MultiplayerNetObject* object = entity->GetNetObject()) object->rpcPlayerPickedup_S2C(index, 0, true);
    } else {
        weapon->OnPickedUp(holder, apply);
    }
}

// ---- Pick-up and use ----------------------------------------------------------------------------

bool AIWeapon::IsUsable(AIEntity* user) {
    if (GetOwner() || !GetRenderInstance()->IsVisible() || !user || !user->IsA(AITYPEID_HUMAN)) return false;
    auto* holder = dynamic_cast<AIWeaponHolder*>(user);
    if (!holder) return false;
    const Vec3 d = Sub(GetPosition(), user->GetPosition());
    if (d.x * d.x + d.y * d.y + d.z * d.z >= kPickUpDistanceSq) return false;
    if (MultiplayerGame::GetRunning()) {
        if (MultiplayerClientGame* client = MultiplayerClientGame::Get()) {
            if (client->GetUsableById(m_NetIndex) == this)
                if (MultiplayerNetObject* ghost = user->GetNetGhost())
                    ghost->rpcPlayerPickedup_C2S(m_NetIndex, 0);
        } else if (MultiplayerServerGame* server = MultiplayerServerGame::Get()) {
            if (server->GetUsableById(m_NetIndex) == this) {
                OnPickedUp(holder, true);
                if (MultiplayerNetObject* object = user->GetNetObject())
                    object->rpcPlayerPickedup_S2C(m_NetIndex, 0, true);
            }
        }
        return false;
    }
    if (holder->HasWeaponOfType(GetWeaponType())) {
        TransferAmmoTo(holder);
    } else {
        holder->AddWeapon(this);
        HUDManager::Instance().SetUserInfoText(TextLine(GetPickUpPrompt(), 255.0f, 255.0f, 255.0f, 255.0f, kPickUpPromptSeconds));
    }
    return false;
}

void AIWeapon::Use(AIEntity* user) {
    if (!user || !user->IsA(AITYPEID_HUMAN)) return;
    if (auto* holder = dynamic_cast<AIWeaponHolder*>(user)) holder->SwitchToWeapon(this);
}

void AIWeapon::OnPickedUp(AIWeaponHolder* holder, bool apply) {
    // A weapon already owned, or no longer shown, was taken by someone else first.
    if (GetOwner() || !GetRenderInstance()->IsVisible()) return;
    if (apply && holder) {
        if (holder->HasWeaponOfType(GetWeaponType())) {
            ShareAmmoWith(holder);
        } else if (MultiplayerGame::GetRunning()) {
            holder->TakePendingWeapon(GetWeaponType());
            HUDManager::Instance().SetUserInfoText(TextLine(GetPickUpPrompt(), 255.0f, 255.0f, 255.0f, 255.0f, kPickUpPromptSeconds));
        }
    }
    if (MultiplayerServerGame* server = MultiplayerServerGame::Get()) server->ScheduleUsableRespawn(m_NetIndex, false);
    if (MultiplayerClientGame* client = MultiplayerClientGame::Get()) client->ScheduleUsableRespawn(m_NetIndex, false);
    SetRender(false);
}

void AIWeapon::GiveAmmoTo(AIWeaponHolder* holder, int32_t type, int32_t& count) {
    if (!holder) return;
    count -= holder->AddAmmo(type, count);
    if (count <= 0) new EventDeleteAbstract(this, 0.0);
}

// ---- Throw away and obstruction -------------------------------------------------------------------

void AIWeapon::ThrowAway() {
    Matrix44 m = GetMatrix();
    Vec3 velocity{0.0f, 0.0f, 0.0f};
    AIWeaponHolder* holder = GetHolder();
    if (m_PlayerHeld) {
        TransformVector(kThrowVelocity, m, velocity);
        // R x M: a turn about z with its own offset, in the weapon's frame.
        const float c = std::cos(kThrowTurn), s = std::sin(kThrowTurn);
        Matrix44 r;
        r.m[0][0] = c;
        r.m[0][1] = s;
        r.m[1][0] = -s;
        r.m[1][1] = c;
        r.m[3][0] = kThrowOffset.x;
        r.m[3][1] = kThrowOffset.y;
        r.m[3][2] = kThrowOffset.z;
        Matrix44 turned;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) sum += r.m[i][k] * m.m[k][j];
                turned.m[i][j] = sum;
            }
        m = turned;
        // The holder keeps what the magazine held; the weapon goes when all of it fits.
        if (holder) TransferAmmoTo(holder);
    }
    m_Mode = AIWEAPMODE_NOOWNER;
    SetOwner(nullptr, false);
    SetActive(false);
    GetMatrix() = m;
    OnMatrixChanged();
    if (!GetRagDoll()) StartRagDoll();
    if (RagDoll* ragDoll = GetRagDoll()) ragDoll->SetBoneVelocity(velocity);
}

namespace {

// The obstruction ray passes through the holder: a player's own body reaches past the eye the
// barrel starts at, and a long barrel would count it as a wall.
class ObstructionCollider : public Collider {
public:
    explicit ObstructionCollider(WorldObject* holder) : m_Holder(holder) {}
    void Visit(WorldObject* object) override {
        if (object != m_Holder) Collider::Visit(object);
    }

private:
    WorldObject* m_Holder;
};

}  // namespace

bool AIWeapon::IsPathBlocked(const Vec3& from, const Vec3& to) {
    Vec3 a, b;
    TransformPoint(from, GetMatrix(), a);
    TransformPoint(to, GetMatrix(), b);
    ObstructionCollider collider(GetOwner());
    collider.m_Query.m_TypeMask = kObstructionCollisionMask;
    collider.m_Query.Set(a, b, 0.0f, 1.0f, 1.0f, 1.0f);
    return WorldQueryManager::Instance().Collide(collider, this) != nullptr;
}

// ---- Reload and dry fire ----------------------------------------------------------------------------

void AIWeapon::StartReload() {
    m_ModeStartTime = m_ModeEndTime;
    m_Mode = AIWEAPMODE_RELOAD;
    m_DryClicks = 0;
    if (AudioPlayable* playable = GetPlayable(SOUND_RELOAD))
        AudioPlayableManager::Instance().Play(playable, kPlayNowExclusive, nullptr, 0);
}

void AIWeapon::UpdateDryFire(double now) {
    const bool wantsFire = m_DesMode == AIWEAPMODE_FIRE1 || m_DesMode == AIWEAPMODE_FIRE2;
    const bool inHand = m_Mode == AIWEAPMODE_INHAND || m_Mode == AIWEAPMODE_INHAND2;
    if (!wantsFire || !inHand || !(m_LastDryFireTime + kDryFireInterval < now)) return;
    if (AudioPlayable* playable = GetPlayable(SOUND_EMPTY))
        AudioPlayableManager::Instance().Play(playable, kPlayNowExclusive, nullptr, 0);
    m_LastDryFireTime = now;
    ++m_DryClicks;
}

bool AIWeapon::ShouldAutoReload() {
    if (s_AutoReload && s_AutoReload() && m_DryClicks >= s_ClicksBeforeReload) {
        m_DryClicks = 0;
        return true;
    }
    return false;
}

// ---- The standard mode cycle ------------------------------------------------------------------------

void AIWeapon::StartAnim(eAIWeaponAnimSet set, double now, bool chained, bool half) {
    AIWeaponClassData& data = GetClassData();
    data.BindSets(m_FirstPersonModel.Get());
    const AIWeaponClassData::AnimList& list = data.anims[set];
    m_ModeStartTime = chained ? m_ModeEndTime : now;
    if (list.empty()) {
        m_pAnim = nullptr;
        m_ModeEndTime = m_ModeStartTime;
        return;
    }
    const auto index = size_t(double(RandomR250()) * (1.0 / 4294967296.0) * double(list.size()));
    m_pAnim = list[index < list.size() ? index : list.size() - 1];
    const double length = m_pAnim ? m_pAnim->GetLength() : 0.0;
    m_ModeEndTime = m_ModeStartTime + (half ? 0.5 * length : length);
}

void AIWeapon::ExtendAnim(eAIWeaponAnimSet set) {
    AIWeaponClassData& data = GetClassData();
    data.BindSets(m_FirstPersonModel.Get());
    const AIWeaponClassData::AnimList& list = data.anims[set];
    if (list.empty()) {
        m_pAnim = nullptr;
        return;
    }
    const auto index = size_t(double(RandomR250()) * (1.0 / 4294967296.0) * double(list.size()));
    m_pAnim = list[index < list.size() ? index : list.size() - 1];
    if (m_pAnim) m_ModeEndTime += m_pAnim->GetLength();
}

void AIWeapon::ShowRender(bool shown) { GetRenderInstance()->SetVisible(shown); }

bool AIWeapon::AdvanceMode(double now) {
    if (AdvanceClassMode(now)) return true;
    switch (m_Mode) {
    case AIWEAPMODE_NOOWNER:
        m_Mode = AIWEAPMODE_PICKUP;
        StartAnim(AIWAS_PICKUP, now, false);
        ShowWeaponName(GetHUDName());
        return true;
    case AIWEAPMODE_PICKUP:
    case AIWEAPMODE_FIRE1:
    case AIWEAPMODE_FIRE2:
    case AIWEAPMODE_OFFSCREEN3:
    case AIWEAPMODE_TAKEOFFBACK:
        m_Mode = AIWEAPMODE_INHAND;
        return true;
    case AIWEAPMODE_INHAND: {
        if (m_DesMode == AIWEAPMODE_NOOWNER) {
            m_Mode = AIWEAPMODE_THROWAWAY;
            StartAnim(AIWAS_THROWAWAY, now, true);
        } else if (m_DesMode == AIWEAPMODE_STOWED) {
            m_Mode = AIWEAPMODE_PUTONBACK;
            StartAnim(AIWAS_PUTONBACK, now, true);
            HideWeaponName();
        } else if (m_DesMode == AIWEAPMODE_OBSTRUCTED_STOWED) {
            m_Mode = AIWEAPMODE_OBSTRUCTED_PUTONBACK;
            StartAnim(AIWAS_PUTONBACK, now, true);
        } else if (m_DesMode == AIWEAPMODE_OFFSCREEN2) {
            m_Mode = AIWEAPMODE_OFFSCREEN1;
            StartAnim(AIWAS_OFFSCREEN1, now, true, true);
        } else if (m_ReloadWish) {
            m_ReloadWish = false;
            StartReload();
        } else if (!RunFireBranches(now)) {
            m_Mode = AIWEAPMODE_INHAND;
            StartAnim(AIWAS_INHAND, now, true);
            m_DesMode = AIWEAPMODE_INHAND;
            m_BurstNum = 0;
            if (m_FiredSinceRest) {
                PlayWeaponSound(SOUND_TAILOFF_PRIMARY, nullptr);
                m_FiredSinceRest = false;
            }
        }
        return true;
    }
    case AIWEAPMODE_RELOAD:
        if (AIWeaponHolder* holder = GetHolder()) FinishReload(holder);
        m_Mode = AIWEAPMODE_INHAND;
        return true;
    case AIWEAPMODE_OFFSCREEN1:
        m_Mode = AIWEAPMODE_OFFSCREEN2;
        StartAnim(AIWAS_OFFSCREEN2, now, true);
        return true;
    case AIWEAPMODE_OFFSCREEN2:
        if (m_DesMode == AIWEAPMODE_OFFSCREEN2) {
            StartAnim(AIWAS_OFFSCREEN2, now, true);
        } else {
            m_Mode = AIWEAPMODE_OFFSCREEN3;
            StartAnim(AIWAS_OFFSCREEN3, now, true);
        }
        return true;
    case AIWEAPMODE_PUTONBACK:
        m_Mode = AIWEAPMODE_STOWED;
        SetActive(false);
        ShowRender(false);
        return false;
    case AIWEAPMODE_STOWED:
        m_Mode = AIWEAPMODE_TAKEOFFBACK;
        StartAnim(AIWAS_TAKEOFFBACK, now, false);
        ShowRender(true);
        ShowWeaponName(GetHUDName());
        return true;
    case AIWEAPMODE_THROWAWAY:
        HideWeaponName();
        ThrowAway();
        return false;
    case AIWEAPMODE_OBSTRUCTED_PUTONBACK:
        m_Mode = AIWEAPMODE_OBSTRUCTED_STOWED;
        ShowRender(false);
        return false;
    case AIWEAPMODE_OBSTRUCTED_STOWED:
        if (m_DesMode == AIWEAPMODE_OBSTRUCTED_STOWED) {
            m_ModeStartTime = now;
            m_ModeEndTime = now + kObstructedPoll;
        } else {
            m_Mode = AIWEAPMODE_TAKEOFFBACK;
            StartAnim(AIWAS_TAKEOFFBACK, now, false);
            ShowRender(true);
        }
        return true;
    default:
        // The second-stance modes belong to the weapons that have one; the others leave them at
        // once for the hand.
        m_Mode = AIWEAPMODE_INHAND;
        return true;
    }
}

bool AIWeapon::WantsReload() {
    if (!(m_DesMode == AIWEAPMODE_RELOAD || HasPendingReload() || ShouldAutoReload())) return false;
    AIWeaponHolder* holder = GetHolder();
    return m_Mode != AIWEAPMODE_RELOAD && holder && CanReload(holder);
}

bool AIWeapon::CanReload(AIWeaponHolder* holder) const {
    return GetAmmo(0) < GetMagazineMax() && holder->GetAmmo(GetAmmoType(0)) != 0;
}

void AIWeapon::FinishReload(AIWeaponHolder* holder) {
    const int32_t lacking = GetMagazineMax() - GetAmmo(0);
    if (lacking > 0) AddToMagazine(holder->TakeAmmo(GetAmmoType(0), lacking));
}

void AIWeapon::RunModeCycle() {
    AIWeaponHolder* holder = GetHolder();
    if (!holder) return;
    const double now = GameTime::GetSessionGameTime();
    if (holder->IsRemotePlayer()) {
        RunRemoteSimulation(now);
        return;
    }
    // The wishes of this frame; the loop reads the fire wishes again on each pass.
    m_ReloadWish = WantsReload();
    const bool fireWish = WantsFire1() || WantsFire2();
    switch (m_Mode) {
    case AIWEAPMODE_INHAND:
    case AIWEAPMODE_INHAND2:
        if (fireWish || m_ReloadWish || m_DesMode == AIWEAPMODE_OFFSCREEN2 || m_DesMode == AIWEAPMODE_STOWED ||
            m_DesMode == AIWEAPMODE_OBSTRUCTED_STOWED || m_DesMode == AIWEAPMODE_NOOWNER)
            m_ModeEndTime = now;
        break;
    case AIWEAPMODE_OFFSCREEN2:
        if (m_DesMode != AIWEAPMODE_OFFSCREEN2) m_ModeEndTime = now;
        break;
    case AIWEAPMODE_TAKEOFFBACK:
        if (m_DesMode == AIWEAPMODE_STOWED || m_DesMode == AIWEAPMODE_OBSTRUCTED_STOWED) {
            // The put-away that follows starts as far back as the take-off had gone, squared.
            const double d = m_ModeEndTime - m_ModeStartTime;
            const double c = d > 0.0 ? (m_ModeEndTime - now) / d : 0.0;
            m_ModeEndTime = now - c * c * d;
        }
        break;
    case AIWEAPMODE_PICKUP:
    case AIWEAPMODE_RELOAD:
        if (m_DesMode == AIWEAPMODE_STOWED || m_DesMode == AIWEAPMODE_OBSTRUCTED_STOWED ||
            m_DesMode == AIWEAPMODE_OFFSCREEN2) {
            m_ModeEndTime = now;
            if (m_Mode == AIWEAPMODE_RELOAD)
                if (AudioPlayable* reload = GetPlayable(SOUND_RELOAD); reload && reload->IsPlaying())
                    AudioPlayableManager::Instance().Stop(reload);
            m_Mode = AIWEAPMODE_INHAND;
        }
        break;
    default:
        break;
    }
    BeforeTransitions(now);
    for (int pass = 0; pass < kMaxTransitionsPerFrame && !(now < m_ModeEndTime); ++pass) {
        if (!AdvanceMode(now)) return;
    }
    AfterTransitions(now);
    if (IsActive() && m_PlayerHeld) ApplyPose(now);
    if (holder->IsLocalPlayerInMultiplayer()) {
        if (HasPrimaryAutoFire()) SetPrimaryFiring(m_Mode == AIWEAPMODE_FIRE1, true);
        if (HasSecondaryAutoFire()) SetSecondaryFiring(m_Mode == AIWEAPMODE_FIRE2, true);
    }
    if (m_PlayerHeld) {
        if (ScreenSprite* counter = m_Sprites[0]) counter->currentFrame = GetAmmo(0) == 0 ? 1 : 0;
        UpdateAmmoWarning();
    }
    UpdateDryFire(now);
}

void AIWeapon::ApplyPose(double now) {
    if (!m_pAnim) return;
    const double span = m_ModeEndTime - m_ModeStartTime;
    const double fraction = span > 0.0 ? (now - m_ModeStartTime) / span : 0.0;
    m_Pose.ClearEntries();
    m_Pose.AddEntry(m_pAnim, float(fraction * m_pAnim->GetLength()), 1.0f);
    RenModelInstance* instance = GetRenderInstance();
    instance->SetAnimator(&m_Pose);
}

// ---- Hit-scan fire -----------------------------------------------------------------------------------

void AIWeapon::GetShotRay(Vec3& origin, Vec3& direction) const {
    if (m_AimMatrix) {
        origin = Row(*m_AimMatrix, 3);
        direction = Row(*m_AimMatrix, 2);
        return;
    }
    TransformPoint(kMuzzlePoint, GetMatrix(), origin);
    direction = Row(GetMatrix(), 2);
}

Vec3& AIWeapon::FireHitScan(Vec3& lastPoint, const Vec3& origin, const Vec3& direction, float range, float spread,
                            float pierceSoft, float pierceHard, int32_t pellets, float damageScale) {
    Vec3 e = Add(origin, Scale(direction, range));
    Vec3 last = origin;
    Collider collider;
    collider.m_Query.m_TypeMask = kShotCollisionMask;
    if (m_PlayerHeld) collider.m_LevelBias = kPlayerShotLevelBias;
    WorldObject* target = m_PlayerHeld ? nullptr : GetTarget();
    AIEntity* owner = GetOwner();
    if (target && IsSteep(Sub(e, origin))) {
        auto* entity = dynamic_cast<AIEntity*>(target);
        const Vec3 t = entity ? entity->GetTargetPoint(0.0f) : target->GetWorldBox().GetCentre();
        const Vec3 toTarget = Sub(t, origin);
        const float distance = Length(toTarget);
        if (IsSteep(toTarget) && distance > 0.0f) e = Add(origin, Scale(toTarget, range / distance));
    }
    for (int32_t pellet = 0; pellet < pellets; ++pellet) {
        const float a1 = CentredDraw();
        const float a2 = CentredDraw();
        const float a3 = CentredDraw();
        const Vec3 p{e.x + a3 * spread, e.y + a2 * spread, e.z + a1 * spread};
        collider.m_Query.Set(origin, p, 0.0f, 1.0f, 1.0f, 1.0f);
        WorldObject* hit = nullptr;
        if (target) {
            if (target->TestCollider(collider)) {
                hit = target;
            } else {
                // A missed pellet strikes only what lies beyond the target's distance, the first
                // thing found coming back from the far end.
                const float k = range > 0.0f ? Length(Sub(target->GetWorldBox().GetCentre(), origin)) / range : 0.0f;
                const Vec3 q = Add(origin, Scale(Sub(p, origin), k));
                collider.m_Query.Set(p, q, 0.0f, 1.0f, 1.0f, 1.0f);
                hit = WorldQueryManager::Instance().Collide(collider, owner);
            }
        } else {
            hit = WorldQueryManager::Instance().Collide(collider, owner);
        }
        if (m_PlayerHeld) ++s_PlayerRoundsFired;
        if (hit) {
            if (m_PlayerHeld && dynamic_cast<AIEntity*>(hit)) ++s_PlayerRoundsHit;
            last = collider.m_Query.m_Contact;
            DamageInfo damage(last, collider.m_Query.m_Normal, origin, owner, damageScale);
            damage.m_Intensity[DAMAGETYPE_PIERCESOFT] = pierceSoft;
            damage.m_Intensity[DAMAGETYPE_PIERCEHARD] = pierceHard;
            hit->ApplyDamage(damage);
        } else {
            last = p;
        }
    }
    lastPoint = last;
    return lastPoint;
}
