// The weapon's life outside its modes and its shots: class data, construction, prompts and
// ranges, the HUD, properties and quick save, the holder, sounds, tuning, the multiplayer fire
// flags, pick-up and use, throwing away. The mode cycle is in AIWeaponModes.cpp, the shots in
// AIWeaponFiring.cpp.
#include "player/weapons/AIWeapon.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "core/PQVariableLock.h"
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
#include "player/weapons/AIWeaponParts.h"
#include "render/screen/ScreenSprite.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDManager.h"
#include "world/Collider.h"
#include "world/RagDoll.h"
#include "world/WorldQueryManager.h"

namespace {

// DeclareVariables adds the quick-save members under these names, and ReadVariables and
// WriteVariables find them by the same names. A lookup that fails is skipped silently, so the
// three must keep using these constants.
const char* const kWeaponMode = "m_Mode";
const char* const kDesMode = "m_DesMode";
const char* const kWeaponTarget = "m_pTarget";
const char* const kWeaponAnim = "m_pAnim";
const char* const kWeaponModeStartTime = "m_ModeStartTime";
const char* const kWeaponModeEndTime = "m_ModeEndTime";
constexpr float kWeaponDensity = 0.25f;
constexpr uint32_t kPlayerHeldSoundFlags = 0x1000;
constexpr int32_t kPlayerHeldSoundPriority = 5;
constexpr int32_t kHeldSoundPriority = 1;
// The collision types an obstruction ray meets.
constexpr uint32_t kObstructionCollisionMask = 8;
// Throwing away: the turn about z, the offset it moves by, and the throw's speed along the
// weapon's forward axis.
constexpr float kThrowTurn = 0.78534f;
const Vec3 kThrowOffset{0.1f, -0.5f, 0.0f};
const Vec3 kThrowVelocity{0.0f, 0.0f, 2.5f};
// The name pulse of the counter sprite.
constexpr float kWeaponPulsePeriod = 0.125f;
constexpr float kWeaponPulseDuration = 100.0f;
constexpr float kNameFadeRate = 10.0f;
constexpr double kPickUpPromptSeconds = 4.0;

// Indexed by enumerator value, so the order must follow eAIWeaponAnimSet. An enumerator added
// before AIWAS_NUM without a name here would leave a null entry, which BindSets and
// GetWeaponAnimSetName would pass on.
const char* const kAnimSetNames[AIWAS_NUM] = {"PickUp",     "InHand",     "Fire1",      "Fire2",     "Mode12",
                                              "InHand2",    "Mode21",     "Reload",     "OffScreen1", "OffScreen2",
                                              "OffScreen3", "PutOnBack",  "TakeOffBack", "ThrowAway"};

// Null until SetAutoReloadSetting stores a function. The hook declaration below reports the hook
// as filled by testing this same pointer.
AIWeapon::AutoReloadSetting s_AutoReload = nullptr;
const HookDeclaration kAutoReloadHook("player/weapons/AIWeapon.h:SetAutoReloadSetting",
                                      [] { return s_AutoReload != nullptr; },
    &CountPointerHook<[]() -> auto& { return s_AutoReload; }>);

// One value shared by all weapons. The constructor overwrites it from the tuning data, so the 2
// holds only until the first weapon is made.
uint32_t s_ClicksBeforeReload = 2;

using aigeometry::Row;
using namespace aiweapon_parts;

}  // namespace

const char* GetWeaponAnimSetName(eAIWeaponAnimSet set) {
    // A set outside the table gives an empty string instead of null, so the result can be used as
    // text without a test.
    return set >= 0 && set < AIWAS_NUM ? kAnimSetNames[set] : "";
}

// ---- Class data ---------------------------------------------------------------------------------

void AIWeaponClassData::AddInstance(ResourceObjectModel* firstPersonModel) {
    // Only the first living instance loads the prompts and binds the clips; later ones just raise
    // the count, and their model is not looked at here. If the first comes with a null model, the
    // sets stay unbound until BindSets is called with one.
    if (instances++ == 0) {
        usePrompt = ResourcePtr<ResourceStringTable>(std::string(AIWeapon::kStringTableName));
        usePrompt.SetKey(InternedName(useKey));
        pickUpPrompt = ResourcePtr<ResourceStringTable>(std::string(AIWeapon::kStringTableName));
        pickUpPrompt.SetKey(InternedName(pickUpKey));
        // Must be cleared before the call below, since BindSets returns at once when the flag is
        // set.
        setsBound = false;
        BindSets(firstPersonModel);
    }
}

void AIWeaponClassData::RemoveInstance() {
    // The test for a positive count keeps an unmatched call from driving it below zero. The last
    // instance empties the lists because they hold plain pointers to playbacks inside the model's
    // clips; the prompts stay until the next first instance replaces them.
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
        // Emptied first, so that a second attempt after a failed one does not add the same clips
        // twice.
        list.clear();
        ResourceObjectAnimationSet* clips = firstPersonModel->FindAnimationSet(InternedName(kAnimSetNames[set]));
        // A model without this set leaves its list empty, which is how a caller can tell that
        // there is nothing to play.
        if (!clips) continue;
        for (size_t i = 0; i < clips->GetAnimationCount(); ++i)
            if (ResourceObjectAnimation* clip = clips->GetAnimation(i)) list.push_back(&clip->GetPlayback());
        found = found || !list.empty();
    }
    // Bound only when at least one clip was found. A model with none of the sets leaves the flag
    // clear, so a later call with another model tries again.
    setsBound = found;
}

AIWeaponClassData& AIWeapon::BaseClassData() {
    // Held through a pointer and not deleted, so the record still exists for a weapon destroyed
    // during program shutdown, when static objects may already be gone.
    static AIWeaponClassData* data = new AIWeaponClassData("USEWEAPONBASE", "PICKUPWEAPONBASE", {});
    return *data;
}

// A class that does not override this shares the base record, and with it the base prompts and
// clip lists.
AIWeaponClassData& AIWeapon::GetClassData() const { return BaseClassData(); }

// ---- Construction ---------------------------------------------------------------------------

AIWeapon::AIWeapon() {
    SetStorageClass(STORAGE_INSTANCE);
    SetActive(false);
    SetProcessGroup(2);
    SetDensity(kWeaponDensity);
    // Each weapon is counted in the base record, whatever its class: while this constructor runs,
    // the virtual GetClassData would reach only the base version anyway. The destructor takes the
    // same count back.
    BaseClassData().AddInstance(nullptr);
    const float clicks = TuningDataManager::Instance()->GetValue(kClicksBeforeReloadValue);
    // The fraction is dropped, so 2.9 gives 2. Zero and negative values give 0, because converting
    // a negative float to an unsigned integer is undefined.
    s_ClicksBeforeReload = clicks > 0.0f ? uint32_t(clicks) : 0u;
    RefreshSounds();
}

AIWeapon::~AIWeapon() {
    // The effects made by BuildBulletWeaponCollidables belong to the weapon. They are kept as live
    // pointers, so one already deleted elsewhere reads as null and delete does nothing.
    delete m_MuzzleFlash.Get();
    delete m_Tracer.Get();
    // A spawner still set here has not been told by SetOwner, which drops it after telling it.
    // Outside the running phase, such as while the level is taken down, it is not called.
    if (Abstract* spawner = m_Spawner.Get(); spawner && ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) {
        if (m_SpawnerTaken) m_SpawnerTaken(spawner, this);
    }
    m_Spawner.Reset(nullptr);
    for (ScreenSprite*& sprite : m_Sprites) {
        // The sprites are plain pointers, so the HUD manager is asked first whether it still owns
        // each one; one it has already dropped must not be destroyed again.
        if (sprite && HUDManager::Instance().OwnsSprite(sprite)) HUDManager::Instance().DestroySprite(sprite);
        sprite = nullptr;
    }
    for (int i = 0; i < kSoundCount; ++i) {
        // A playable goes back to the sound that made it. The slot's current sound may be a
        // different one, since SetSound can replace it without rebuilding the playable.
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
    // Straight ahead in the frame's own space, kept when there is no target or it lies closer than
    // 0.001, where dividing by the length would give a meaningless direction.
    out = {0.0f, 0.0f, 1.0f};
    if (!target) return;
    Vec3 p;
    InverseTransformPoint(target->GetTargetPoint(lookAhead), frame, p);
    const float length = Length(p);
    // A target at (3, 0, 4) in the frame has length 5 and gives (0.6, 0, 0.8).
    if (length >= 0.001f) out = Scale(p, 1.0f / length);
}

bool AIWeapon::IsInFiringMode() const {
    // Both stances count, at rest and while firing. Reloading, changing stance and the pick-up and
    // stow stages do not, so IsReadyToFire is false during them even with ammunition left.
    return m_Mode == AIWEAPMODE_INHAND || m_Mode == AIWEAPMODE_INHAND2 || m_Mode == AIWEAPMODE_FIRE1 ||
           m_Mode == AIWEAPMODE_FIRE2;
}

bool AIWeapon::IsReadyToFire(int fireMode) const { return IsInFiringMode() && GetAmmo(fireMode) > 0; }

bool AIWeapon::HasLineOfFire(int fireMode) {
    WorldObject* target = GetTarget();
    if (!target) return false;
    // The ray starts at the centre of the weapon's box and runs along its forward axis for the
    // full range of the fire mode, so the result depends on where the weapon points and not just
    // on where the target is.
    const Vec3 s = GetWorldBox().GetCentre();
    const Vec3 d = Row(GetMatrix(), 2);
    Vec3 e = Add(s, Scale(d, GetMaxRange(fireMode)));
    // When both the aimed ray and the line to the target pass IsSteep, the ray is sent to the
    // target's box centre instead, and the exact aim no longer decides. An entity is tested by its
    // target point, but the ray still ends at its box centre.
    if (IsSteep(Sub(e, s))) {
        auto* entity = AIEntity::From(target);
        const Vec3 t = entity ? entity->GetTargetPoint(0.0f) : target->GetWorldBox().GetCentre();
        if (IsSteep(Sub(t, s))) e = target->GetWorldBox().GetCentre();
    }
    Collider collider;
    collider.m_Query.m_TypeMask = kShotCollisionMask;
    collider.m_Query.Set(s, e, 0.0f, 1.0f, 1.0f, 1.0f);
    // Only the target itself as the result counts; another object in the way, or no hit within
    // range, gives false.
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
    // Slot 0 is the ammunition counter, as CreatePanelHUDSprites fills it. It is empty for a
    // weapon the player has not held, and then there is nothing to pulse.
    ScreenSprite* counter = m_Sprites[0];
    if (!counter) return;
    if (ShouldPulseCounter()) {
        counter->RotateTo(kWeaponPulsePeriod, kWeaponPulseDuration);
    } else {
        counter->StopRotate();
    }
}

std::wstring AIWeapon::GetHUDName() const {
    const char* key = GetHUDNameKey();
    // A class without a name key gets an empty name, not a missing-text lookup.
    return key ? GetHUDText(InternedName(key)) : std::wstring();
}

// ---- Bounds -------------------------------------------------------------------------------------

void AIWeapon::UpdateBounds() {
    // In the player's hands the box shrinks to a single point at the weapon's position, so the
    // first-person model's size does not count. The render bounds are synchronised here because
    // the base update, skipped by the return, is not there to do it.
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
    // The same -1 that WriteVariables stores for no animation, so a group that was declared but
    // not filled reads back as none.
    int32_t noAnim = -1;
    float zero = 0.0f;
    group->Add(new PQVariableEnum<eAIWeapMode>(kWeaponMode, m_Mode));
    group->Add(new PQVariableEnum<eAIWeapMode>(kDesMode, m_DesMode));
    group->Add(new PQVariableAbstractRef(kWeaponTarget));
    group->Add(new PQVariableTemplate<int32_t>(kWeaponAnim, noAnim));
    group->Add(new PQVariableTemplate<float>(kWeaponModeStartTime, zero));
    group->Add(new PQVariableTemplate<float>(kWeaponModeEndTime, zero));
    set->Add(group);
    // Locked once all members are in. WriteVariables lifts the lock around its own changes and
    // sets it again.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void AIWeapon::ReadVariables() {
    ModelDetailDynamic::ReadVariables();
    // Only a quick load restores these values; on an ordinary level load the weapon keeps the
    // mode, target and times it already has.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* set = FindVariableSet();
    PQVariableSet* group = set ? FindMember<PQVariableSet>(set, kQuickSaveGroup) : nullptr;
    if (!group) return;
    // A mode outside the table reads as lying in the world.
    auto readMode = [](PQVariableEnum<eAIWeapMode>* v) {
        // A missing member counts as index 0. The upper bound in the next line relies on
        // AIWEAPMODE_OBSTRUCTED_TAKEOFFBACK being the last mode: one added after it would be read
        // as lying in the world.
        const int index = v ? v->GetIndex() : 0;
        return index >= 0 && index <= AIWEAPMODE_OBSTRUCTED_TAKEOFFBACK ? eAIWeapMode(index) : AIWEAPMODE_NOOWNER;
    };
    // Assigned directly and not through SetMode, so restoring the mode does not touch the active
    // state.
    m_Mode = readMode(FindMember<PQVariableEnum<eAIWeapMode>>(group, kWeaponMode));
    m_DesMode = readMode(FindMember<PQVariableEnum<eAIWeapMode>>(group, kDesMode));
    // A name still waiting for its object reads as no target (the reference hands out a marker).
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kWeaponTarget)) SetTarget(v->GetTargetAs<WorldObject>());
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kWeaponAnim)) {
        // An index the registry lacks reads as none.
        AnimationRegistry* registry = AnimationRegistry::Existing();
        m_pAnim = registry ? registry->Get(v->Get()) : nullptr;
    }
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kWeaponModeStartTime)) m_ModeStartTime = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kWeaponModeEndTime)) m_ModeEndTime = v->Get();
}

void AIWeapon::WriteVariables() {
    ModelDetailDynamic::WriteVariables();
    // Outside a quick save the group is left alone. The pointer is null when the properties were
    // not declared, and then there is nothing to fill.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    PQVariableSet* group = m_QuickSave;
    group->SetLocked(0);
    if (auto* v = FindMember<PQVariableEnum<eAIWeapMode>>(group, kWeaponMode)) v->Set(m_Mode);
    if (auto* v = FindMember<PQVariableEnum<eAIWeapMode>>(group, kDesMode)) v->Set(m_DesMode);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kWeaponTarget)) v->Set(GetTarget());
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kWeaponAnim)) v->SetValue(m_pAnim ? m_pAnim->GetId() : -1);
    // The members hold floats, so the times come back with float precision.
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kWeaponModeStartTime)) v->SetValue(float(m_ModeStartTime));
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kWeaponModeEndTime)) v->SetValue(float(m_ModeEndTime));
    group->SetLocked(kVariableValueLocked);
}

// ---- Holder ------------------------------------------------------------------------------------

void AIWeapon::SetMode(eAIWeapMode mode) {
    // Setting the current mode again does nothing, so it does not correct an active state changed
    // elsewhere. A new mode makes the weapon active unless it lies in the world or is stowed; the
    // wanted mode and the stage times are left to the caller.
    if (mode == m_Mode) return;
    SetActive(mode != AIWEAPMODE_NOOWNER && mode != AIWEAPMODE_STOWED);
    m_Mode = mode;
}

AIEntity* AIWeapon::GetOwner() const { return m_Owner.Get(); }

// m_Holder is a plain pointer. It is handed out only while the live owner pointer still finds its
// entity, so a holder whose entity was deleted reads as none.
AIWeaponHolder* AIWeapon::GetHolder() const { return m_Owner.Get() ? m_Holder : nullptr; }

void AIWeapon::SetOwner(AIWeaponHolder* holder, bool playerHeld) {
    AIEntity* entity = holder ? holder->GetHolderEntity() : nullptr;
    // A holder without an entity counts as no holder. Owner, holder and the player flag are set
    // together, so the flag can be true only with an owner.
    m_Holder = entity ? holder : nullptr;
    m_Owner.Reset(entity);
    m_PlayerHeld = entity && playerHeld;
    // An owner other than the player clears the target and the aim matrix as well, so neither
    // survives a change from the player's hands to an AI's.
    if (!entity || !m_PlayerHeld) {
        SetTarget(nullptr);
        m_AimMatrix = nullptr;
    }
    // The player sees the first-person model, everyone else the third-person one.
    ResourceObjectModel* model = m_PlayerHeld ? m_FirstPersonModel.Get() : m_ThirdPersonModel.Get();
    if (model) {
        // The matrix is carried across the change of model so the weapon stays where it was.
        // Without a model for the new holder the current one is kept.
        const Matrix44 matrix = GetMatrix();
        SetModel(model);
        GetMatrix() = matrix;
        OnMatrixChanged();
    }
    m_SoundPriority = m_PlayerHeld ? kPlayerHeldSoundPriority : kHeldSoundPriority;
    m_SoundFlags = m_PlayerHeld ? kPlayerHeldSoundFlags : 0u;
    // The spawner is told on the first change of owner while the game runs, then forgotten, so it
    // hears of this weapon once. In other phases it is kept for a later call or the destructor.
    if (Abstract* spawner = m_Spawner.Get(); spawner && ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) {
        if (m_SpawnerTaken) m_SpawnerTaken(spawner, this);
        m_Spawner.Reset(nullptr);
        m_SpawnerTaken = nullptr;
    }
    // Comes last because sprite creation tests the player flag set above.
    CreateHUDSprites();
}

void AIWeapon::SetSpawner(Abstract* spawner, std::function<void(Abstract*, AIWeapon*)> taken) {
    m_Spawner.Reset(spawner);
    m_SpawnerTaken = std::move(taken);
}

// ---- Sounds -------------------------------------------------------------------------------------

void AIWeapon::SetSound(int slot, ResourceSound* sound) {
    // Only the sound is replaced. The slot goes on playing its old playable until RefreshSounds
    // builds a new one.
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
        // The old playable must go back to its maker before the maker is overwritten. All three
        // arrays are then cleared, so a slot whose sound is missing or fails to make a playable is
        // silent and holds no old pointer.
        if (m_Playables[i] && m_PlayableMakers[i]) m_PlayableMakers[i]->DestroyPlayable(m_Playables[i]);
        m_Playables[i] = nullptr;
        m_PlayableMakers[i] = nullptr;
        m_Playables3D[i] = nullptr;
        ResourceSound* sound = m_Sounds[i].Get();
        if (!sound) continue;
        m_Playables[i] = sound->CreatePlayable();
        if (!m_Playables[i]) continue;
        m_PlayableMakers[i] = sound;
        // A second view of the same playable, null when it has no position, so it is not destroyed
        // separately. PlaceSoundsAt skips the null ones.
        m_Playables3D[i] = dynamic_cast<AudioPlayable3DExtended*>(m_Playables[i]);
    }
}

void AIWeapon::PlayWeaponSound(int slot, WorldObject* source) {
    AudioPlayable* playable = GetPlayable(slot);
    if (!playable) return;
    // The flags and priority are the ones SetOwner last chose, so the same slot plays at priority
    // 5 for the player and 1 otherwise.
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
    // The second stance has the full factor both at rest and while firing, so a shot does not
    // change the zoom.
    case AIWEAPMODE_INHAND2:
        return zoomFactor;
    case AIWEAPMODE_MODE12:
        // Rises evenly from 1 to the factor. With factor 3 and a stage from 10 to 12, at 10.5 a
        // quarter is gone and the result is 1 + 2 x 0.25 = 1.5.
        return float(1.0 + (zoomFactor - 1.0) * gone);
    case AIWEAPMODE_MODE21:
        // The same line run backwards: the same numbers give 1 + 2 x 0.75 = 2.5, ending at 1 where
        // the first stance begins.
        return float(1.0 + (zoomFactor - 1.0) * (1.0 - gone));
    default:
        return 1.0f;
    }
}

void AIWeapon::CreatePanelHUDSprites(const HUDPanelFrames& frames) {
    // SetOwner asks for the sprites at each change of owner. Only the player gets any, and a
    // filled slot is left as it is, so picking the weapon up again makes no duplicates.
    if (!IsPlayerHeld()) return;
    HUDManager& hud = HUDManager::Instance();
    if (!GetHUDSprite(0)) {
        ScreenSprite* counter = hud.CreateSprite(false);
        counter->SetPosition(964.0f, 36.0f, 0.0f);
        // The two frames lie side by side in the same row: the first starts at 512 and is 96 wide,
        // so the second starts at 608.
        counter->SetFrame(0, 512, frames.row, 96, 32);
        counter->AddFrame(608, frames.row, 96, 32);
        counter->width = 96.0f;
        counter->height = 32.0f;
        // Like the other two sprites, made hidden; UpdateHUD shows it while the player holds the
        // weapon.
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
    // Made only when none is alive, so repeated calls reuse the effect and one deleted meanwhile
    // is replaced.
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
    // Reads consecutive values from first to first + count - 1, so the tuning entries must be
    // adjacent and out must have room for count floats.
    for (int i = 0; i < count; ++i) out[i] = manager->GetValue(first + i);
}

int32_t AIWeapon::DrawTuningAmmo(int minValue, int maxValue) {
    TuningDataManager* manager = TuningDataManager::Instance();
    const auto minimum = int32_t(manager->GetValue(minValue));
    const auto maximum = int32_t(manager->GetValue(maxValue));
    // The factor is 2 to the power -32, so a 32-bit draw gives a value from 0 up to but not
    // including 1, and the maximum can be reached but not passed.
    const double u = double(RandomR250()) * (1.0 / 4294967296.0);
    // Both ends are included. With 10 and 15 there are six results: 0.5 gives 10 + 3 = 13 and 0.99
    // gives 10 + 5 = 15.
    return minimum + int32_t(std::floor(u * double(maximum - minimum + 1)));
}

bool AIWeapon::IsAmmoBelowTuning(int value) const {
    // Strictly below: ammunition equal to the tuning value does not count.
    return TuningDataManager::Instance()->GetValue(value) > float(GetAmmo(0));
}

// ---- Multiplayer fire flags ---------------------------------------------------------------------

void AIWeapon::SendFireFlags(uint8_t flags) {
    AIEntity* owner = GetOwner();
    if (!owner) return;
    const auto type = uint8_t(GetWeaponType());
    // A client reports to the server through the owner's ghost, and the server tells the clients
    // through its net object. In a single-player game neither exists and nothing is sent.
    if (MultiplayerClientGame::Get()) {
        if (MultiplayerNetObject* ghost = owner->GetNetGhost()) ghost->rpcPlayerFireToServer(flags, type);
    } else if (MultiplayerServerGame::Get()) {
        if (MultiplayerNetObject* object = owner->GetNetObject()) object->rpcPlayerFireToClient(flags, type);
    }
}

void AIWeapon::SetPrimaryFiring(bool on, bool send) {
    // Only a change is stored and sent, so calling this repeatedly while the trigger is held sends
    // one message at the start and one at the end.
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
    // Written straight to the fields and not through the setters, so received flags are not sent
    // out again. If started and stopped arrive together, stopped wins; shots come last and are
    // fired whatever the state is by then.
    if (flags & FIRE_PRIMARY_STARTED) m_PrimaryFiring = true;
    if (flags & FIRE_PRIMARY_STOPPED) m_PrimaryFiring = false;
    if (flags & FIRE_SECONDARY_STARTED) m_SecondaryFiring = true;
    if (flags & FIRE_SECONDARY_STOPPED) m_SecondaryFiring = false;
    if (flags & FIRE_PRIMARY_SHOT) RemoteFirePrimary();
    if (flags & FIRE_SECONDARY_SHOT) RemoteFireSecondary();
}

void AIWeapon::ReceivePlayerFire(AIWeaponHolder* holder, uint8_t flags, uint8_t weaponType, bool toServer) {
    // The type arrives as a plain number, so it must lie in the carried range before it is cast
    // and looked up.
    if (!holder || weaponType >= AIWT_NUMCARRIEDWEAPS) return;
    AIWeapon* weapon = holder->GetWeaponOfType(eAIWeaponType(weaponType));
    if (!weapon) return;
    if (toServer) {
        // The server applies the flags to its own copy first, then passes them on unchanged to the
        // clients.
        weapon->ApplyFireFlags(flags);
        if (AIEntity* entity = holder->GetHolderEntity())
            if (MultiplayerNetObject* object = entity->GetNetObject()) object->rpcPlayerFireToClient(flags, weaponType);
    } else if (!holder->IsLocalPlayerInMultiplayer()) {
        // The local player's own weapon already changed its state when it sent the flags, so their
        // return from the server is ignored.
        weapon->ApplyFireFlags(flags);
    }
}

void AIWeapon::ReceivePlayerPickedUp(AIWeaponHolder* holder, int32_t index, int32_t kind, bool apply, bool toServer) {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!holder || kind != 0 || !game) return;
    // The cast gives null when the index finds no weapon or an object of another kind, and the
    // message is dropped.
    auto* weapon = dynamic_cast<AIWeapon*>(game->GetWeaponById(index));
    if (!weapon) return;
    if (toServer) {
        // The server takes the weapon before announcing it. A client follows the apply value it
        // was sent, and may only hide the weapon.
        weapon->OnPickedUp(holder, true);
        if (AIEntity* entity = holder->GetHolderEntity())
            if (MultiplayerNetObject* object = entity->GetNetObject()) object->rpcPlayerPickedup_S2C(index, 0, true);
    } else {
        weapon->OnPickedUp(holder, apply);
    }
}

// ---- Pick-up and use ----------------------------------------------------------------------------

bool AIWeapon::IsUsable(AIEntity* user) {
    // For a weapon lying in the world this test does the picking up itself: a human near enough
    // takes it during the call. It returns false on every path, so the weapon is not offered for
    // use afterwards. Calling it just to ask has effects.
    if (GetOwner() || !GetRenderInstance()->IsVisible() || !user || !user->IsA(AITYPEID_HUMAN)) return false;
    auto* holder = dynamic_cast<AIWeaponHolder*>(user);
    if (!holder) return false;
    const Vec3 d = Sub(GetPosition(), user->GetPosition());
    // Squared distances are compared, which avoids a root. A user exactly at the limit is too far
    // away.
    if (d.x * d.x + d.y * d.y + d.z * d.z >= kPickUpDistanceSq) return false;
    if (MultiplayerGame::GetRunning()) {
        if (MultiplayerClientGame* client = MultiplayerClientGame::Get()) {
            // A client only asks the server and changes nothing itself. The lookup ensures that
            // the index really stands for this weapon in the running game, on the server as well.
            if (client->GetWeaponById(m_NetIndex) == this)
                if (MultiplayerNetObject* ghost = user->GetNetGhost())
                    ghost->rpcPlayerPickedup_C2S(m_NetIndex, 0);
        } else if (MultiplayerServerGame* server = MultiplayerServerGame::Get()) {
            if (server->GetWeaponById(m_NetIndex) == this) {
                OnPickedUp(holder, true);
                if (MultiplayerNetObject* object = user->GetNetObject())
                    object->rpcPlayerPickedup_S2C(m_NetIndex, 0, true);
            }
        }
        return false;
    }
    // A holder who already has this type takes only the ammunition and sees no prompt; otherwise
    // the weapon itself joins his set.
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
        // In multiplayer the holder receives a weapon by type, not this object, which stays in the
        // world hidden and ready to come back.
        if (holder->HasWeaponOfType(GetWeaponType())) {
            ShareAmmoWith(holder);
        } else if (MultiplayerGame::GetRunning()) {
            holder->TakePendingWeapon(GetWeaponType());
            HUDManager::Instance().SetUserInfoText(TextLine(GetPickUpPrompt(), 255.0f, 255.0f, 255.0f, 255.0f, kPickUpPromptSeconds));
        }
    }
    // The respawn and the hiding happen even when apply is false, so every machine that hears of
    // the pick-up sees the weapon disappear.
    if (MultiplayerServerGame* server = MultiplayerServerGame::Get()) server->ScheduleWeaponRespawn(m_NetIndex, false);
    if (MultiplayerClientGame* client = MultiplayerClientGame::Get()) client->ScheduleWeaponRespawn(m_NetIndex, false);
    // Hiding also closes the weapon to a second pick-up, since the visibility test above fails
    // until it is shown again.
    SetRender(false);
}

void AIWeapon::GiveAmmoTo(AIWeaponHolder* holder, int32_t type, int32_t& count) {
    if (!holder) return;
    // count is reduced by what the holder accepted. From 30 with 12 accepted, 18 remain and the
    // weapon stays; at zero it is removed.
    count -= holder->AddAmmo(type, count);
    // The removal goes through an event and not a direct delete, because the caller may still be
    // working with this object.
    if (count <= 0) new EventDeleteAbstract(this, 0.0);
}

// ---- Throw away and obstruction -------------------------------------------------------------------

void AIWeapon::ThrowAway() {
    // Matrix and holder are both taken before SetOwner, which forgets the holder and may change
    // the model.
    Matrix44 m = GetMatrix();
    Vec3 velocity{0.0f, 0.0f, 0.0f};
    AIWeaponHolder* holder = GetHolder();
    if (m_PlayerHeld) {
        // Uses the matrix before the turn below, so the weapon flies where it was pointing and not
        // along its turned axis.
        TransformVector(kThrowVelocity, m, velocity);
        // R x M: a turn about z with its own offset, in the weapon's frame.
        const float c = std::cos(kThrowTurn), s = std::sin(kThrowTurn);
        Matrix44 r;
        // The turn of 0.78534 radians is about 45 degrees, so c and s are both close to 0.7071.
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
                // Translation sits in row 3, so the left factor acts first: the turn and offset
                // apply in the weapon's own frame, and the weapon's matrix then carries the result
                // into the world.
                for (int k = 0; k < 4; ++k) sum += r.m[i][k] * m.m[k][j];
                turned.m[i][j] = sum;
            }
        m = turned;
        // The holder keeps what the magazine held; the weapon goes when all of it fits.
        if (holder) TransferAmmoTo(holder);
    }
    // Set directly, ahead of SetOwner, with SetActive called separately afterwards to match what
    // SetMode would do for this mode.
    m_Mode = AIWEAPMODE_NOOWNER;
    SetOwner(nullptr, false);
    SetActive(false);
    GetMatrix() = m;
    OnMatrixChanged();
    if (!GetRagDoll()) StartRagDoll();
    // Asked for again because starting the rag doll may not have produced one. A weapon not held
    // by the player gets zero velocity and drops where it is.
    if (RagDoll* ragDoll = GetRagDoll()) ragDoll->SetBoneVelocity(velocity);
}

namespace {

// The obstruction ray passes through the holder: a player's own body reaches past the eye the
// barrel starts at, and a long barrel would count it as a wall.
class ObstructionCollider : public Collider {
public:
    explicit ObstructionCollider(WorldObject* holder) : m_Holder(holder) {}
    void Visit(WorldObject* object) override {
        // The holder does not reach the base collider, so it can neither be the hit nor hide a
        // wall behind it. With a null holder nothing is left out.
        if (object != m_Holder) Collider::Visit(object);
    }

private:
    WorldObject* m_Holder;
};

}  // namespace

bool AIWeapon::IsPathBlocked(const Vec3& from, const Vec3& to) {
    Vec3 a, b;
    // Both points are given in the weapon's frame and turned into world points here, so a caller
    // can describe the barrel once for all positions.
    TransformPoint(from, GetMatrix(), a);
    TransformPoint(to, GetMatrix(), b);
    ObstructionCollider collider(GetOwner());
    collider.m_Query.m_TypeMask = kObstructionCollisionMask;
    collider.m_Query.Set(a, b, 0.0f, 1.0f, 1.0f, 1.0f);
    // Unlike HasLineOfFire, which wants one particular object, a hit on anything the mask and
    // collider let through means blocked.
    return WorldQueryManager::Instance().Collide(collider, this) != nullptr;
}
