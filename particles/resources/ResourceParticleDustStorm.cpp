/*
 * Declares, reads and writes the tuning of a dust storm and its rain through a named variable set.
 * Plain numbers and switches are bound to their fields and move with Store and Fetch, while
 * colours, vectors and the particle type are copied by hand. A reading first fills the fields,
 * then derives the two scattering densities from half distance and Mie share. After that it
 * converts older density members and may copy the atmosphere's scattering. When either of those
 * changed the fields, the reading ends by writing them back to the set, so that set and fields
 * agree.
 */
#include "particles/resources/ResourceParticleDustStorm.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"
#include "render/scene/RenAtmosphere.h"


namespace {

using bound_variables::Bound;
using bound_variables::BoundBool;
using bound_variables::BoundFloat;
using bound_variables::Vector;

const char* const kDustStormParticleType = "ParticleType";
const char* const kDustStormTexCoord = "TexCoord";
const char* const kWind = "Wind";
const char* const kKickupVelocity = "KickupVelocity";
// The text is the key under which the switch is declared and looked up, so data naming it matches
// only with this exact spelling.
const char* const kGrab = "Grap from Atmosphere";
const char* const kRainData = "Rain Data";
const char* const kRainVel = "RainVel";
const char* const kRainKickupSize = "RainKickupSize";
const char* const kOldRayleighDensity = "RayLeigh Density";
const char* const kOldMieDensity = "Mie Density";

// A channel of 0..1 as a byte: 255 from 1 up, 0 from 0 down, else rounded.
uint32_t DustStormChannelByte(float channel) {
    if (channel >= 1.0f) return 255;
    // Written as a negated test so that a NaN also gives 0; converting a NaN to an integer would
    // be undefined.
    if (!(channel > 0.0f)) return 0;
    return uint32_t(channel * 255.0f + 0.5f);
}

uint32_t PackColour(const Vec4& colour) {
    return DustStormChannelByte(colour.w) << 24 | DustStormChannelByte(colour.x) << 16 | DustStormChannelByte(colour.y) << 8 |
           DustStormChannelByte(colour.z);
}

}  // namespace

ResourceParticleDustStorm::ResourceParticleDustStorm() {
    m_KeyName = InternedName("DustStormResource");
    // Tuning read in place: nothing to preload, loaded from its first read.
    m_bPreload = false;
    // The density fields start at 0, which does not match the default H of 1000 and P of 50.
    // Computing here makes a resource that has not been read yet carry densities that fit its
    // other defaults.
    ComputeDensities();
}

// The colours are kept as numbers, not as the colour variable's own type.
struct DustStormColour {
    const char* name;
    // A pointer to member lets one loop read or write each colour through this->*field, so a row
    // in a table is enough for both directions.
    uint32_t ResourceParticleDustStorm::*field;
};
// The order matters: DeclareVariables takes these names by index and pairs them with fields it
// spells out itself. Swapping two rows would declare a name with the other colour's default.
static const DustStormColour kColours[] = {
    {"Colour", &ResourceParticleDustStorm::m_Colour},
    {"RayLeigh Colour", &ResourceParticleDustStorm::m_RayleighColour},
    {"Mie Colour", &ResourceParticleDustStorm::m_MieColour},
};
// These names live inside the "Rain Data" set, so they are looked up there and not in the outer
// set.
static const DustStormColour kRainColours[] = {
    {"ColourStart", &ResourceParticleDustStorm::m_ColourStart},
    {"ColourEnd", &ResourceParticleDustStorm::m_ColourEnd},
};

void ResourceParticleDustStorm::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // Older texts' densities must reach ReadVariables, which converts them.
    set->SetAcceptsNewMembers(true);
    set->Add(new PQVariableAbstractRef(kDustStormParticleType));
    set->Add(new PQVariableColour(kColours[0].name, PQColour(m_Colour)));
    auto* texCoord = new PQVariableSet(kDustStormTexCoord);
    set->Add(texCoord);
    texCoord->Add(BoundFloat("Min_U", &m_MinU));
    texCoord->Add(BoundFloat("Max_U", &m_MaxU));
    texCoord->Add(BoundFloat("Min_V", &m_MinV));
    texCoord->Add(BoundFloat("Max_V", &m_MaxV));
    set->Add(BoundFloat("StartSize", &m_StartSize));
    set->Add(BoundFloat("EndSize", &m_EndSize));
    set->Add(BoundFloat("LifeTime", &m_LifeTime));
    set->Add(BoundFloat("Gravity", &m_Gravity));
    set->Add(BoundFloat("Drag", &m_Drag));
    set->Add(Vector(kWind, m_Wind));
    set->Add(BoundFloat("KickupRate", &m_KickupRate));
    set->Add(BoundFloat("KickupVariance", &m_KickupVariance));
    set->Add(Vector(kKickupVelocity, m_KickupVelocity));
    set->Add(BoundFloat("Diffusion", &m_Diffusion));
    // Not bound to a field: it is a one-time command that ReadVariables looks up, obeys and
    // switches off.
    set->Add(new PQVariableBool(kGrab, false));
    set->Add(new PQVariableColour(kColours[1].name, PQColour(m_RayleighColour)));
    set->Add(new PQVariableColour(kColours[2].name, PQColour(m_MieColour)));
    set->Add(BoundFloat("Mie Factor", &m_MieFactor));
    set->Add(BoundFloat("Fog Half Distance", &m_FogHalfDistance));
    set->Add(BoundFloat("Fog Percent Mie", &m_FogPercentMie));
    // Both densities are bound so that they can be seen in the set. A value given for them does
    // not last, because ReadVariables replaces it right after Store with the one derived from H
    // and P.
    set->Add(BoundFloat("DEBUG Mie Density", &m_MieDensity));
    set->Add(BoundFloat("DEBUG Rayleigh Density", &m_RayleighDensity));
    set->Add(BoundFloat("InScattering Modifier", &m_InScatteringModifier));
    set->Add(BoundFloat("Change Time", &m_ChangeTime));
    set->Add(BoundBool("Use Atmosphere Settings", &m_UseAtmosphereSettings));
    set->Add(BoundBool("AroundCamera", &m_AroundCamera));
    auto* rain = new PQVariableSet(kRainData);
    set->Add(rain);
    rain->Add(BoundBool("RainActive", &m_RainActive));
    rain->Add(Vector(kRainVel, m_RainVel));
    rain->Add(Vector(kRainKickupSize, m_RainKickupSize));
    rain->Add(Bound(new PQVariableInt("LaunchNum", m_LaunchNum), &m_LaunchNum));
    rain->Add(BoundFloat("RainLife", &m_RainLife));
    rain->Add(BoundFloat("LaunchYOffset", &m_LaunchYOffset));
    rain->Add(BoundFloat("LenScale", &m_LenScale));
    rain->Add(BoundFloat("WidScale", &m_WidScale));
    rain->Add(BoundFloat("VelScale", &m_VelScale));
    for (const DustStormColour& colour : kRainColours) rain->Add(new PQVariableColour(colour.name, PQColour(this->*colour.field)));
    rain->Add(BoundFloat("RainMin_U", &m_RainMinU));
    rain->Add(BoundFloat("RainMin_V", &m_RainMinV));
    rain->Add(BoundFloat("RainMax_U", &m_RainMaxU));
    rain->Add(BoundFloat("RainMax_V", &m_RainMaxV));
}

void ResourceParticleDustStorm::ComputeDensities() {
    // A NaN passes through clamp unchanged, as its comparisons are false, which is why the next
    // line still has to test for it.
    m_FogPercentMie = std::clamp(m_FogPercentMie, 0.0f, 100.0f);
    if (!(m_FogPercentMie == m_FogPercentMie)) m_FogPercentMie = 50.0f;  // not a number
    // Keeps the divisions below from dividing by 0. A negative H needs no such care, as only its
    // square is used.
    if (m_FogHalfDistance == 0.0f) m_FogHalfDistance = 1.0f;
    const float square = m_FogHalfDistance * m_FogHalfDistance;
    // With H = 1000 and P = 50 the square is 1e6 and each density becomes 0.5 / 1e6 = 5e-7.
    m_RayleighDensity = (1.0f - m_FogPercentMie * 0.01f) / square;
    m_MieDensity = (m_FogPercentMie * 0.01f) / square;
}

void ResourceParticleDustStorm::HalfDistanceFromDensities(float rayleigh, float mie, float& halfDistance,
                                                          float& percentMie) {
    // Their sizes: a negative pair would give the root of a negative number.
    rayleigh = std::fabs(rayleigh);
    mie = std::fabs(mie);
    const float total = rayleigh + mie;
    if (total == 0.0f) {
        halfDistance = 1e12f;
        percentMie = 50.0f;
        return;
    }
    // The inverse of ComputeDensities: the two densities add up to 1 / H². For 5e-7 and 5e-7 the
    // total is 1e-6, which gives H = 1000 and a Mie share of 50.
    halfDistance = std::sqrt(1.0f / total);
    percentMie = mie / total * 100.0f;
}

void ResourceParticleDustStorm::GrabAtmosphere() {
    const RenAtmosphere& atmosphere = RenAtmosphere::Instance();
    m_RayleighColour = PackColour(atmosphere.m_RayleighColour);
    m_MieColour = PackColour(atmosphere.m_MieColour);
    m_MieFactor = atmosphere.m_MieFactor;
    m_InScatteringModifier = atmosphere.m_InScatteringModifier;
    m_RayleighDensity = atmosphere.m_RayleighCoefficient;
    m_MieDensity = atmosphere.m_MieCoefficient;
    // H and P must follow the copied densities, because the next reading recomputes the densities
    // from them and would otherwise lose what was grabbed.
    HalfDistanceFromDensities(m_RayleighDensity, m_MieDensity, m_FogHalfDistance, m_FogPercentMie);
}

void ResourceParticleDustStorm::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    // Fills the bound fields. It has to come before ComputeDensities, which works on the H and P
    // just read.
    set->Store();
    if (auto* type = set->FindAs<PQVariableAbstractRef>(kDustStormParticleType)) m_ParticleTypeName = type->ToString();
    // Called with its class name because this class derives from ResourceObject directly and not
    // from ParticleResource.
    ParticleResource::ReadReference(set, kDustStormParticleType, m_ParticleType);
    for (const DustStormColour& colour : kColours)
        if (auto* variable = set->FindAs<PQVariableColour>(colour.name)) this->*colour.field = uint32_t(variable->Get());
    // A vector or colour missing from the set leaves its field as it was.
    if (auto* v = set->FindAs<PQVariableSetVector3>(kWind)) m_Wind = v->GetValue();
    if (auto* v = set->FindAs<PQVariableSetVector3>(kKickupVelocity)) m_KickupVelocity = v->GetValue();
    if (auto* rain = set->FindAs<PQVariableSet>(kRainData)) {
        if (auto* v = rain->FindAs<PQVariableSetVector3>(kRainVel)) m_RainVel = v->GetValue();
        if (auto* v = rain->FindAs<PQVariableSetVector3>(kRainKickupSize)) m_RainKickupSize = v->GetValue();
        for (const DustStormColour& colour : kRainColours)
            if (auto* variable = rain->FindAs<PQVariableColour>(colour.name))
                this->*colour.field = uint32_t(variable->Get());
    }
    ComputeDensities();
    // Older texts named the densities themselves: they become H and P, and the old names go.
    PQVariable* oldRayleigh = set->Find(kOldRayleighDensity);
    PQVariable* oldMie = set->Find(kOldMieDensity);
    bool changed = false;
    // Conversion needs both old members, since H and P cannot be found from one density alone. A
    // lone one stays in the set and has no effect.
    if (oldRayleigh && oldMie) {
        float rayleigh = 0.0f, mie = 0.0f;  // a text that is no number reads as 0
        if (!pqtext::Parse(oldRayleigh->ToString(), rayleigh) || !std::isfinite(rayleigh)) rayleigh = 0.0f;
        if (!pqtext::Parse(oldMie->ToString(), mie) || !std::isfinite(mie)) mie = 0.0f;
        m_RayleighDensity = rayleigh;
        m_MieDensity = mie;
        HalfDistanceFromDensities(rayleigh, mie, m_FogHalfDistance, m_FogPercentMie);
        // Removed so that the next reading does not convert again and override an H or P edited
        // since.
        set->RemoveByName(kOldRayleighDensity);
        set->RemoveByName(kOldMieDensity);
        changed = true;
    }
    // Comes after the conversion, so the atmosphere's values win when a text asks for both. The
    // switch is cleared in the set itself, as WriteVariables does not handle it by name.
    if (auto* grab = set->FindAs<PQVariableBool>(kGrab); grab && grab->Get()) {
        grab->SetValue(false);
        GrabAtmosphere();
        changed = true;
    }
    // Carries the new H, P, densities and colours into the set; without it the next Store would
    // bring the earlier values back.
    if (changed) WriteVariables();
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceParticleDustStorm::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // The reverse of Store in ReadVariables: bound fields go to their variables here, and the
    // unbound colours and vectors follow by hand.
    set->Fetch();
    for (const DustStormColour& colour : kColours)
        if (auto* variable = set->FindAs<PQVariableColour>(colour.name)) variable->SetValue(PQColour(this->*colour.field));
    if (auto* v = set->FindAs<PQVariableSetVector3>(kWind)) v->SetValue(m_Wind);
    if (auto* v = set->FindAs<PQVariableSetVector3>(kKickupVelocity)) v->SetValue(m_KickupVelocity);
    if (auto* rain = set->FindAs<PQVariableSet>(kRainData)) {
        if (auto* v = rain->FindAs<PQVariableSetVector3>(kRainVel)) v->SetValue(m_RainVel);
        if (auto* v = rain->FindAs<PQVariableSetVector3>(kRainKickupSize)) v->SetValue(m_RainKickupSize);
        for (const DustStormColour& colour : kRainColours)
            if (auto* variable = rain->FindAs<PQVariableColour>(colour.name))
                variable->SetValue(PQColour(this->*colour.field));
    }
}
