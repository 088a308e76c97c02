#include "particles/effects/ResourceObjectSFXPlayer.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "render/shaders/ResourceShaderPhong.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXPlayer);

namespace {

const char* const kSoundEffects = "SoundEffects";
const char* const kHitEffectColours = "HitEffectColours";
const char* const kDamageSoundEffects = "DamageSoundEffects";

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

const char* const kDamageSoundNames[ResourceObjectSFXPlayer::kDamageSoundCount] = {
    "SfxPierceSoft", "SfxPierceHard", "SfxSlash",   "SfxPunch", "SfxBlast", "SfxHeat",
    "SfxCorrosive",  "SfxElectricity", "SfxPsiOps", "SfxLight", "SfxSonic",
};

const char* const kHitColourNames[ResourceObjectSFXPlayer::HIT_COLOUR_COUNT] = {"Shield", "Health", "Green"};

ResourceObjectSFXPlayer* s_Current = nullptr;

PQVariableSet* NestedSet(PQVariableSet* owner, const char* name) {
    auto* set = new PQVariableSet(name);
    owner->Add(set);
    return set;
}

}  // namespace

ResourceObjectSFXPlayer::ResourceObjectSFXPlayer() {
    // The first instance stays the one every player reads.
    if (s_Current) return;
    s_Current = this;
    m_KeyName = InternedName("ResourceSFXPlayer");
    SetPackageByName("Global_AIPlayer");
    SetName("AIResourceObjectSFXPlayer");
}

ResourceObjectSFXPlayer::~ResourceObjectSFXPlayer() {
    if (s_Current == this) s_Current = nullptr;
    for (auto& sound : m_DamageSounds) sound.Clear();
    for (auto& sound : m_SoundEffects) sound.Clear();
}

ResourceObjectSFXPlayer* ResourceObjectSFXPlayer::GetInstance() {
    return s_Current;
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

ResourceSound* ResourceObjectSFXPlayer::GetSoundEffect(int index) const {
    return index >= 0 && index < kSoundEffectCount ? m_SoundEffects[size_t(index)].Get() : nullptr;
}

ResourceSound* ResourceObjectSFXPlayer::GetDamageSound(int index) const {
    return index >= 0 && index < kDamageSoundCount ? m_DamageSounds[size_t(index)].Get() : nullptr;
}

void ResourceObjectSFXPlayer::SetSoundEffect(int index, ResourceSound* sound) {
    if (index >= 0 && index < kSoundEffectCount) m_SoundEffects[size_t(index)].Set(sound);
}

void ResourceObjectSFXPlayer::SetDamageSound(int index, ResourceSound* sound) {
    if (index >= 0 && index < kDamageSoundCount) m_DamageSounds[size_t(index)].Set(sound);
}

uint32_t ResourceObjectSFXPlayer::PackHitColour(int index) const {
    if (index < 0 || index >= HIT_COLOUR_COUNT) return 0;
    return uint32_t(ResourceShaderPhong::FloatsToColour(m_HitColours[size_t(index)]));
}

void ResourceObjectSFXPlayer::DeclareVariables() {
    ResourceObject::DeclareVariables();
    // A script that names no package leaves the object in the one its constructor chose.
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    PQVariableSet* sounds = NestedSet(set, kSoundEffects);
    for (int i = 0; i < kSoundEffectCount; ++i) {
        m_SoundEffectVariables[size_t(i)] = new PQVariableAbstractRef(kSoundEffectNames[i]);
        sounds->Add(m_SoundEffectVariables[size_t(i)]);
    }
    PQVariableSet* colours = NestedSet(set, kHitEffectColours);
    for (int i = 0; i < HIT_COLOUR_COUNT; ++i) {
        m_HitColourVariables[size_t(i)] = new PQVariableColour(kHitColourNames[i], PQColour{0});
        colours->Add(m_HitColourVariables[size_t(i)]);
    }
    PQVariableSet* damage = NestedSet(set, kDamageSoundEffects);
    for (int i = 0; i < kDamageSoundCount; ++i) {
        m_DamageSoundVariables[size_t(i)] = new PQVariableAbstractRef(kDamageSoundNames[i]);
        damage->Add(m_DamageSoundVariables[size_t(i)]);
    }
}

void ResourceObjectSFXPlayer::ReadVariables() {
    ResourceObject::ReadVariables();
    for (int i = 0; i < kSoundEffectCount; ++i)
        if (PQVariableAbstractRef* v = m_SoundEffectVariables[size_t(i)]) m_SoundEffects[size_t(i)].SetByName(v->ToString());
    for (int i = 0; i < HIT_COLOUR_COUNT; ++i)
        if (PQVariableColour* v = m_HitColourVariables[size_t(i)])
            m_HitColours[size_t(i)] = ResourceShaderPhong::ColourToFloats(v->Get());
    for (int i = 0; i < kDamageSoundCount; ++i)
        if (PQVariableAbstractRef* v = m_DamageSoundVariables[size_t(i)]) m_DamageSounds[size_t(i)].SetByName(v->ToString());
    m_bPropertiesRead = true;
}

void ResourceObjectSFXPlayer::WriteVariables() {
    ResourceObject::WriteVariables();
    for (int i = 0; i < kSoundEffectCount; ++i)
        if (PQVariableAbstractRef* v = m_SoundEffectVariables[size_t(i)]) v->Set(m_SoundEffects[size_t(i)].Get(), true);
    for (int i = 0; i < HIT_COLOUR_COUNT; ++i)
        if (PQVariableColour* v = m_HitColourVariables[size_t(i)])
            v->SetValue(ResourceShaderPhong::FloatsToColour(m_HitColours[size_t(i)]));
    for (int i = 0; i < kDamageSoundCount; ++i)
        if (PQVariableAbstractRef* v = m_DamageSoundVariables[size_t(i)]) v->Set(m_DamageSounds[size_t(i)].Get(), true);
}
