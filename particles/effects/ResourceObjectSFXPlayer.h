// ResourceObjectSFXPlayer: the player's effect resource. It holds the player's event sounds, one
// per player sound kind, the three tints of the hit screen effect (shield, health and the green
// of a spit hit) and one sound per damage type. All of it sits in three nested sets:
// "SoundEffects" (keyed by the kinds' names), "HitEffectColours" ("Shield", "Health", "Green",
// each a 0xAARRGGBB colour in the text) and "DamageSoundEffects" ("SfxPierceSoft" ... "SfxSonic").
//
// The one made last is the current instance; destroying any instance leaves none current. The
// player reads the instance when it is set up and at each hit.
#pragma once

#include <array>
#include <cstdint>

#include "audio/ResourceSound.h"
#include "core/PQVariableTemplate.h"
#include "particles/effects/EffectResource.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class PQVariableAbstractRef;

// The player's sound kinds; the names are the members of "SoundEffects".
enum ePlayerSFXType : int32_t {
    PSFXT_INVENTORYPICKUP = 0,
    PSFXT_HOPPERATTACK,
    PSFXT_WARRIORATTACK,
    PSFXT_TIGERATTACK,
    PSFXT_TANKERFLAMEATTACK,
    PSFXT_HEALTHCRITICAL,
    PSFXT_WEAPONSWITCH,
    PSFXT_FOOTFALLLADDERL,
    PSFXT_FOOTFALLLADDERR,
    PSFXT_JUMPTAKEOFF,
    PSFXT_JUMPLAND,
    PSFXT_HITBLAST,
    PSFXT_HITBULLET,
    PSFXT_SHIELDATZERO,
    PSFXT_SHIELDREGENSTART___NOT_USED___,
    PSFXT_SHIELDREGENERATE,
    PSFXT_SHIELDREGENEND___NOT_USED___,
    PSFXT_NUM,
};

class ResourceObjectSFXPlayer : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXPlayer)
public:
    static constexpr int kSoundEffectCount = PSFXT_NUM;
    static constexpr int kDamageSoundCount = 11;
    enum HitColour : int32_t {
        HIT_SHIELD = 0,
        HIT_HEALTH = 1,
        HIT_GREEN = 2,
        HIT_COLOUR_COUNT = 3
    };

    ResourceObjectSFXPlayer();
    ~ResourceObjectSFXPlayer() override;

    // The three nested sets, their members kept so that reading and writing look nothing up.
    void DeclareVariables() override;
    // Each reference re-pointed by its text: a name of no sound, or of a resource that is not a
    // sound, reads as none. Colours are unpacked into floats (each byte / 255).
    void ReadVariables() override;
    // References store what they hold; colours are packed (each channel rounded, clamped).
    void WriteVariables() override;
    // Nothing to load: the sounds load when they are held.
    void Load() override {}
    void Unload() override {}

    static ResourceObjectSFXPlayer* GetInstance() {
        return EffectInstance<ResourceObjectSFXPlayer>::Get();
    }

    // The names of the members, in index order; empty outside the range.
    static const char* GetSoundEffectName(int index);
    static const char* GetDamageSoundName(int index);
    static const char* GetHitColourName(int index);

    // None for an empty entry or an index outside the table.
    ResourceSound* GetSoundEffect(int index) const;
    ResourceSound* GetDamageSound(int index) const;
    void SetSoundEffect(int index, ResourceSound* sound);
    void SetDamageSound(int index, ResourceSound* sound);

    // A tint as floats (red, green, blue, alpha); zero until read or set.
    const Vec4& GetHitColourFloats(int index) const { return m_HitColours[size_t(index)]; }
    void SetHitColourFloats(int index, const Vec4& colour) { m_HitColours[size_t(index)] = colour; }
    // A tint packed as 0xAARRGGBB: a channel of 1 or more is 255, of 0 or less 0, otherwise the
    // channel × 255 + 0.5 truncated.
    uint32_t GetShieldHitColour() const { return PackHitColour(HIT_SHIELD); }
    uint32_t GetHealthHitColour() const { return PackHitColour(HIT_HEALTH); }
    uint32_t GetGreenHitColour() const { return PackHitColour(HIT_GREEN); }
    uint32_t PackHitColour(int index) const;

private:
    // True while the kept members are those of the object's variable set.
    bool KeepsDeclaredSets() const;
    // Takes the members up by name from whatever sets the object's variable set holds.
    void TakeMembers();

    std::array<ResourcePtr<ResourceSound>, kSoundEffectCount> m_SoundEffects;
    std::array<Vec4, HIT_COLOUR_COUNT> m_HitColours{};
    std::array<ResourcePtr<ResourceSound>, kDamageSoundCount> m_DamageSounds;
    // Owned by the variable sets.
    std::array<PQVariableAbstractRef*, kSoundEffectCount> m_SoundEffectVariables{};
    std::array<PQVariableColour*, HIT_COLOUR_COUNT> m_HitColourVariables{};
    std::array<PQVariableAbstractRef*, kDamageSoundCount> m_DamageSoundVariables{};
    const PQVariableSet* m_SoundEffectsSet = nullptr;
    const PQVariableSet* m_HitColoursSet = nullptr;
    const PQVariableSet* m_DamageSoundsSet = nullptr;
};
