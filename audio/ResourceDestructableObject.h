// ResourceDestructableObject: the data of a destructable model: the models it shows whole and
// dead and the pieces it throws, the sound it makes as it goes, its strength against each damage
// type, how it burns and how its pieces fly. A destructable model names one in its property
// "DestructableObjectResource" and applies the damage rule here.
#pragma once

#include <array>
#include <string>

#include "audio/ResourceSound.h"
#include "resources/ResourceClassPtr.h"
#include "world/DamageInfo.h"

class ResourceDestructableObject : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceDestructableObject)
public:
    static constexpr int kStrengthCount = DamageInfo::kIntensityCount;
    // The damage types the damage rule sums: pierce-soft to electricity.
    static constexpr int kDamagingTypes = 8;

    // Every strength -1 (immune), no models or sound, in no package of its own.
    ResourceDestructableObject();

    // "ModelWhole", "ModelDead", "ModelPieces", "SoundDeath", the set "DamageStrength" (nine
    // types, "DAMAGETYPE_PIERCESOFT" to "DAMAGETYPE_PSIOPS"), "Dynamic",
    // "SetOnFireAtHealthPercent", "SelfDamageWhenOnFire" and the set "PiecesMovement".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    std::string GetKeyName() const override { return "DestructableObjectResource"; }
    void Load() override {}
    void Unload() override {}

    // The health a hit takes: over the first eight damage types, intensity x the hit's damage /
    // strength, for each type whose strength is above 0 (0 or less: immune to that type).
    float ComputeDamage(const DamageInfo& info) const;

    ResourceObject* GetModelWhole() const { return m_ModelWhole.Get(); }
    ResourceObject* GetModelDead() const { return m_ModelDead.Get(); }
    ResourceObject* GetModelPieces() const { return m_ModelPieces.Get(); }
    ResourceSound* GetSoundDeath() const { return m_SoundDeath.Get(); }

    std::array<float, kStrengthCount> m_Strengths;
    bool m_Dynamic = false;
    bool m_SetOnFireAtHealthPercent = false;
    // Health per second a burning object takes from itself; none unless the data gives it.
    float m_SelfDamageWhenOnFire = 0.0f;
    float m_PieceDensity = 0.25f;
    float m_BlastStrength = 10.0f;
    float m_BlastExplodeRadius = 3.0f;
    bool m_BlastExplode = false;
    bool m_FlamingBits = false;

private:
    ResourceClassPtr m_ModelWhole{"ResourceObjectModel"};
    ResourceClassPtr m_ModelDead{"ResourceObjectModel"};
    ResourceClassPtr m_ModelPieces{"ResourceObjectModel"};
    ResourcePtr<ResourceSound> m_SoundDeath;
};
