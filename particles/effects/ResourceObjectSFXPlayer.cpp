/*
 * Keeps the player's event sounds, hit tints and damage sounds in step with three nested variable
 * sets. Declaring builds the sets and keeps a pointer to each member, so reading and writing go
 * through those pointers by index. The sets own the members and can be replaced while this object
 * lives, so both passes check that the kept pointers still belong to the current sets. Reading
 * then picks up replacements by name, while writing declares the sets anew.
 */
#include "particles/effects/ResourceObjectSFXPlayer.h"

#include "core/PQVariableAbstractRef.h"
#include "particles/effects/EffectResource.h"

namespace {

const char* const kSoundEffects = "SoundEffects";
const char* const kHitEffectColours = "HitEffectColours";
const char* const kDamageSoundEffects = "DamageSoundEffects";

// Indexed by ePlayerSFXType, and also the member names in the text. The two unused kinds hold
// places 14 and 16; without the first, PSFXT_SHIELDREGENERATE, 15, would pick the wrong name.
const char* const kSoundEffectNames[ResourceObjectSFXPlayer::kSoundEffectCount] = {
    "PSFXT_INVENTORYPICKUP",
    "PSFXT_HOPPERATTACK",
    "PSFXT_WARRIORATTACK",
    "PSFXT_TIGERATTACK",
    "PSFXT_TANKERFLAMEATTACK",
    "PSFXT_HEALTHCRITICAL",
    "PSFXT_WEAPONSWITCH",
    "PSFXT_FOOTFALLLADDERL",
    "PSFXT_FOOTFALLLADDERR",
    "PSFXT_JUMPTAKEOFF",
    "PSFXT_JUMPLAND",
    "PSFXT_HITBLAST",
    "PSFXT_HITBULLET",
    "PSFXT_SHIELDATZERO",
    "PSFXT_SHIELDREGENSTART___NOT_USED___",
    "PSFXT_SHIELDREGENERATE",
    "PSFXT_SHIELDREGENEND___NOT_USED___",
};

// A damage sound's index is its place here, from 0 for "SfxPierceSoft" to 10 for "SfxSonic"; no
// enum in this class mirrors the order.
const char* const kDamageSoundNames[ResourceObjectSFXPlayer::kDamageSoundCount] = {
    "SfxPierceSoft", "SfxPierceHard",  "SfxSlash",  "SfxPunch", "SfxBlast", "SfxHeat",
    "SfxCorrosive",  "SfxElectricity", "SfxPsiOps", "SfxLight", "SfxSonic",
};

const char* const kHitColourNames[ResourceObjectSFXPlayer::HIT_COLOUR_COUNT] = {"Shield", "Health",
                                                                                "Green"};

const EffectResourceNames kPlayerNames = {"ResourceSFXPlayer", "Global_AIPlayer",
                                    "AIResourceObjectSFXPlayer"};

// The owner takes the new set over, so callers must not delete the returned pointer.
PQVariableSet* NestedSet(PQVariableSet* owner, const char* name) {
    auto* set = new PQVariableSet(name);
    owner->Add(set);
    return set;
}

}  // namespace

ResourceObjectSFXPlayer::ResourceObjectSFXPlayer() {
    m_bLoadsNothing = true;
    effect_resource::BecomeCurrent(this, m_KeyName, kPlayerNames);
}

ResourceObjectSFXPlayer::~ResourceObjectSFXPlayer() {
    EffectInstance<ResourceObjectSFXPlayer>::Drop();
    // i is tested before it is lowered, so the unsigned index runs from 10 down to 0 without
    // needing a negative bound.
    for (size_t i = m_DamageSounds.size(); i-- > 0;) m_DamageSounds[i].Release();
    for (size_t i = m_SoundEffects.size(); i-- > 0;) m_SoundEffects[i].Release();
}

const char* ResourceObjectSFXPlayer::GetSoundEffectName(int index) {
    return index >= 0 && index < kSoundEffectCount ? kSoundEffectNames[index] : "";
}

const char* ResourceObjectSFXPlayer::GetDamageSoundName(int index) {
    return index >= 0 && index < kDamageSoundCount ? kDamageSoundNames[index] : "";
}

const char* ResourceObjectSFXPlayer::GetHitColourName(int index) {
    return index >= 0 && index < HIT_COLOUR_COUNT ? kHitColourNames[index] : "";
}

// The range is checked on the signed index, since -1 cast to size_t would become a huge one.
ResourceSound* ResourceObjectSFXPlayer::GetSoundEffect(int index) const {
    return index >= 0 && index < kSoundEffectCount ? m_SoundEffects[size_t(index)].Get() : nullptr;
}

ResourceSound* ResourceObjectSFXPlayer::GetDamageSound(int index) const {
    return index >= 0 && index < kDamageSoundCount ? m_DamageSounds[size_t(index)].Get() : nullptr;
}

// Changes the held reference only. The variable takes it at the next WriteVariables, and a
// ReadVariables before that puts back the sound the variable names.
void ResourceObjectSFXPlayer::SetSoundEffect(int index, ResourceSound* sound) {
    if (index >= 0 && index < kSoundEffectCount) m_SoundEffects[size_t(index)].Set(sound);
}

void ResourceObjectSFXPlayer::SetDamageSound(int index, ResourceSound* sound) {
    if (index >= 0 && index < kDamageSoundCount) m_DamageSounds[size_t(index)].Set(sound);
}

// An index outside the table gives 0. A tint of (1, 0.5, 0, 1) gives 0xFFFF8000, as 0.5 × 255 +
// 0.5 truncates to 128, 0x80.
uint32_t ResourceObjectSFXPlayer::PackHitColour(int index) const {
    if (index < 0 || index >= HIT_COLOUR_COUNT) return 0;
    return effect_resource::FloatsToColour(m_HitColours[size_t(index)]);
}

bool ResourceObjectSFXPlayer::KeepsDeclaredSets() const {
    const PQVariableSet* set = FindVariableSet();
    // Without the second test, a variable set lacking all three groups would match three null
    // pointers and pass as kept.
    if (!set || !m_SoundEffectsSet) return false;
    // Compared, never followed: a freed set's pointer may be stale.
    return set->Find(kSoundEffects) == m_SoundEffectsSet &&
           set->Find(kHitEffectColours) == m_HitColoursSet &&
           set->Find(kDamageSoundEffects) == m_DamageSoundsSet;
}

// Overwrites every kept pointer, with null where a set or member is not found, so nothing from a
// freed set stays behind. The read and write loops skip null entries.
void ResourceObjectSFXPlayer::TakeMembers() {
    PQVariableSet* set = FindVariableSet();
    auto nested = [set](const char* name) {
        return set ? set->FindAs<PQVariableSet>(name) : nullptr;
    };
    m_SoundEffectsSet = nested(kSoundEffects);
    m_HitColoursSet = nested(kHitEffectColours);
    m_DamageSoundsSet = nested(kDamageSoundEffects);
    for (int i = 0; i < kSoundEffectCount; ++i)
        m_SoundEffectVariables[size_t(i)] =
            m_SoundEffectsSet
                ? m_SoundEffectsSet->FindAs<PQVariableAbstractRef>(kSoundEffectNames[i])
                : nullptr;
    for (int i = 0; i < HIT_COLOUR_COUNT; ++i)
        m_HitColourVariables[size_t(i)] =
            m_HitColoursSet ? m_HitColoursSet->FindAs<PQVariableColour>(kHitColourNames[i])
                            : nullptr;
    for (int i = 0; i < kDamageSoundCount; ++i)
        m_DamageSoundVariables[size_t(i)] =
            m_DamageSoundsSet
                ? m_DamageSoundsSet->FindAs<PQVariableAbstractRef>(kDamageSoundNames[i])
                : nullptr;
}

// Each member is kept as it is added, and the three set pointers are what KeepsDeclaredSets later
// compares.
void ResourceObjectSFXPlayer::DeclareVariables() {
    effect_resource::DeclareBase(*this);
    PQVariableSet* set = GetVariableSet();
    PQVariableSet* sounds = NestedSet(set, kSoundEffects);
    m_SoundEffectsSet = sounds;
    for (int i = 0; i < kSoundEffectCount; ++i) {
        m_SoundEffectVariables[size_t(i)] = new PQVariableAbstractRef(kSoundEffectNames[i]);
        sounds->Add(m_SoundEffectVariables[size_t(i)]);
    }
    // The tints of a new object are zero, so they are declared as 0x00000000.
    PQVariableSet* colours = NestedSet(set, kHitEffectColours);
    m_HitColoursSet = colours;
    for (int i = 0; i < HIT_COLOUR_COUNT; ++i) {
        // Declared as the field packs, so that a text leaving a colour out leaves the field.
        m_HitColourVariables[size_t(i)] = new PQVariableColour(
            kHitColourNames[i], PQColour(effect_resource::FloatsToColour(m_HitColours[size_t(i)])));
        colours->Add(m_HitColourVariables[size_t(i)]);
    }
    PQVariableSet* damage = NestedSet(set, kDamageSoundEffects);
    m_DamageSoundsSet = damage;
    for (int i = 0; i < kDamageSoundCount; ++i) {
        m_DamageSoundVariables[size_t(i)] = new PQVariableAbstractRef(kDamageSoundNames[i]);
        damage->Add(m_DamageSoundVariables[size_t(i)]);
    }
}

void ResourceObjectSFXPlayer::ReadVariables() {
    ResourceObject::ReadVariables();
    // The kept members belong to the set they were declared into; a set made since (freed after
    // a load, or built from a text without declaration) is taken up by name once.
    if (!KeepsDeclaredSets()) TakeMembers();
    // An entry without a variable is skipped and keeps the sound it had.
    for (int i = 0; i < kSoundEffectCount; ++i)
        if (PQVariableAbstractRef* v = m_SoundEffectVariables[size_t(i)])
            m_SoundEffects[size_t(i)].SetByName(v->GetKeptName());
    for (int i = 0; i < HIT_COLOUR_COUNT; ++i)
        if (PQVariableColour* v = m_HitColourVariables[size_t(i)])
            effect_resource::ReadColour(v, m_HitColours[size_t(i)]);
    for (int i = 0; i < kDamageSoundCount; ++i)
        if (PQVariableAbstractRef* v = m_DamageSoundVariables[size_t(i)])
            m_DamageSounds[size_t(i)].SetByName(v->GetKeptName());
    // Set even when no member was found.
    m_bPropertiesRead = true;
}

// After a read has taken members up by name the check passes and they are written as they are;
// otherwise the declaration fills the pointers the loops below need.
void ResourceObjectSFXPlayer::WriteVariables() {
    // Before any declaration, or after the declared set went, there is nothing to write through.
    if (!KeepsDeclaredSets()) DeclareVariables();
    ResourceObject::WriteVariables();
    for (int i = 0; i < kSoundEffectCount; ++i)
        if (PQVariableAbstractRef* v = m_SoundEffectVariables[size_t(i)])
            effect_resource::WriteReference(v, m_SoundEffects[size_t(i)]);
    for (int i = 0; i < HIT_COLOUR_COUNT; ++i)
        if (PQVariableColour* v = m_HitColourVariables[size_t(i)])
            effect_resource::WriteColour(v, m_HitColours[size_t(i)]);
    for (int i = 0; i < kDamageSoundCount; ++i)
        if (PQVariableAbstractRef* v = m_DamageSoundVariables[size_t(i)])
            effect_resource::WriteReference(v, m_DamageSounds[size_t(i)]);
}
