/*
 * Maps the tuning of a burning-liquid spray between nested variable sets and its fields, and
 * resolves its damage values when they are asked for. Liquid and flame share one struct, so two
 * small helpers declare the members common to both. Numbers, switches and colours are bound,
 * whereas the two particle types are read and written separately. Negative damage values stay
 * negative in the fields and are replaced only by the getters.
 */
#include "particles/resources/ResourceParticleFireflySpray.h"

#include "packages/tuning/TuningDataManager.h"

namespace {

// A negative value stands for the tuning value of that index.
float OrTuning(float value, int index) {
    // Just the sign counts: -1 and -0.5 both select the tuning value, while 0 is a real setting
    // and is returned as 0.
    if (!(value < 0.0f)) return value;
    // Asked anew at each call and not stored, so a getter may return another number once the
    // tuning changes.
    return float(TuningDataManager::Instance()->GetValue(index));
}

}  // namespace

ResourceParticleFireflySpray::ResourceParticleFireflySpray() : ParticleResource("FireflySpray_Resource") {}

void ResourceParticleFireflySpray::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // Each call also declares a particle type in the set it is given. Liquid and flame use the
    // same member names, and only their separate sets keep them apart.
    const auto rectangle = [](PQVariableSet* own, Kind& kind) {
        DeclareType(own);
        Float(own, "Min_U", &kind.minU);
        Float(own, "Max_U", &kind.maxU);
        Float(own, "Min_V", &kind.minV);
        Float(own, "Max_V", &kind.maxV);
    };
    // Kept apart from the rectangle so that the launch and motion members can be declared between
    // the two.
    const auto look = [](PQVariableSet* own, Kind& kind) {
        Float(own, "StartSize", &kind.startSize);
        Float(own, "EndSize", &kind.endSize);
        Colour(own, "StartColour", &kind.startColour);
        Colour(own, "EndColour", &kind.endColour);
    };
    PQVariableSet* liquid = Nested(set, "Liquid");
    rectangle(liquid, m_Liquid);
    Float(liquid, "LaunchRate", &m_Liquid.launchRate);
    // Launch speed and its randomness belong to the liquid alone, so they are fields of the
    // resource and not of Kind.
    Float(liquid, "LaunchVel", &m_LaunchVel);
    Float(liquid, "LaunchRand", &m_LaunchRand);
    Float(liquid, "Life", &m_Liquid.life);
    Float(liquid, "Gravity", &m_Liquid.gravity);
    Float(liquid, "Drag", &m_Liquid.drag);
    look(liquid, m_Liquid);
    PQVariableSet* flame = Nested(set, "Flame");
    rectangle(flame, m_Flame);
    Float(flame, "LaunchRate", &m_Flame.launchRate);
    Float(flame, "Life", &m_Flame.life);
    Float(flame, "Gravity", &m_Flame.gravity);
    Float(flame, "Drag", &m_Flame.drag);
    look(flame, m_Flame);
    PQVariableSet* floor = Nested(set, "Floor");
    Float(floor, "TimeFactor", &m_TimeFactor);
    Float(floor, "Spread", &m_Spread);
    PQVariableSet* damage = Nested(set, "Damage");
    // The damage members are bound to the raw fields, so a -1 is written back as -1 and goes on
    // following the tuning value.
    Float(damage, "DamageDelay", &m_DamageDelay);
    Float(damage, "StrengthBlast", &m_StrengthBlast);
    Float(damage, "StrengthHeat", &m_StrengthHeat);
    Float(damage, "StrengthCorrosive", &m_StrengthCorrosive);
    Float(damage, "Hotspot", &m_Hotspot);
    Float(damage, "Falloff", &m_Falloff);
    PQVariableSet* distortion = Nested(set, "Distortion");
    Bool(distortion, "DistortionOn", &m_DistortionOn);
    Colour(distortion, "DistortionStartColour", &m_DistortionStartColour);
    Float(distortion, "DistortionLifeScale", &m_DistortionLifeScale);
    // The "m_" is part of this member's name and of the next one's; data must spell it that way to
    // reach the fields.
    Float(distortion, "m_DistortionSizeScale", &m_DistortionSizeScale);
    Float(distortion, "m_DistortionKickupPcent", &m_DistortionKickupPcent);
}

void ResourceParticleFireflySpray::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    // The lookup starts from the nested set, as the type members do not exist in the outer one.
    ReadType(Member(set, "Liquid"), m_LiquidType);
    ReadType(Member(set, "Flame"), m_FlameType);
    MarkRead();
}

void ResourceParticleFireflySpray::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(Member(set, "Liquid"), m_LiquidType);
    WriteType(Member(set, "Flame"), m_FlameType);
}

float ResourceParticleFireflySpray::GetDamageDelay() const { return OrTuning(m_DamageDelay, kTuningDelay); }
// The three strengths share one tuning index but are resolved separately. With blast at 0 and heat
// at -1, blast returns 0 while heat returns tuning value 561.
float ResourceParticleFireflySpray::GetStrengthBlast() const { return OrTuning(m_StrengthBlast, kTuningStrength); }
float ResourceParticleFireflySpray::GetStrengthHeat() const { return OrTuning(m_StrengthHeat, kTuningStrength); }
float ResourceParticleFireflySpray::GetStrengthCorrosive() const {
    return OrTuning(m_StrengthCorrosive, kTuningStrength);
}
float ResourceParticleFireflySpray::GetHotspot() const { return OrTuning(m_Hotspot, kTuningHotspot); }
float ResourceParticleFireflySpray::GetFalloff() const { return OrTuning(m_Falloff, kTuningFalloff); }
