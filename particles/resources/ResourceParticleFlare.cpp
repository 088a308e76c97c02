/*
 * Maps a flare's tuning between a variable set and its fields: flame, smoke, burn times and light.
 * Bound members move by themselves, and the two particle types go through a pair of local helpers
 * because each has a member name of its own. A reading takes a type by its name, while a writing
 * hands over the resource the field refers to.
 */
#include "particles/resources/ResourceParticleFlare.h"

#include "core/PQVariableAbstractRef.h"

namespace {

const char* const kFlareType = "Flare_ParticleType";
const char* const kFlareSmokeType = "Smoke_ParticleType";

// Tolerates a missing set or member and then leaves the type untouched, so an incomplete set does
// not clear a reference that is already there.
void ReadNamedType(const PQVariableSet* set, const char* name, ParticleTypeRef& type) {
    auto* reference = set ? set->FindAs<PQVariableAbstractRef>(name) : nullptr;
    if (reference) type.SetByName(reference->GetKeptName());
}

// Skips a missing set or member just as the reading does, so nothing is added to the set here.
void WriteNamedType(PQVariableSet* set, const char* name, const ParticleTypeRef& type) {
    auto* reference = set ? set->FindAs<PQVariableAbstractRef>(name) : nullptr;
    if (reference) reference->Set(type.GetResource());
}

}  // namespace

ResourceParticleFlare::ResourceParticleFlare() : ParticleResource("Flare_Resource") {
    SetPackageByName("Global_Material");
    SetName("Flare_Resource");
}

void ResourceParticleFlare::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    PQVariableSet* flare = Nested(set, "Flare");
    // Declared unbound in the "Flare" set, so ReadVariables and WriteVariables must look for it in
    // that same set.
    flare->Add(new PQVariableAbstractRef(kFlareType));
    Float(flare, "Flare_Min_U", &m_FlareMinU);
    Float(flare, "Flare_Max_U", &m_FlareMaxU);
    Float(flare, "Flare_Min_V", &m_FlareMinV);
    Float(flare, "Flare_Max_V", &m_FlareMaxV);
    Float(flare, "Flare_Size0", &m_FlareSize0);
    Float(flare, "Flare_Size1", &m_FlareSize1);
    Float(flare, "Flare_Life", &m_FlareLife);
    Float(flare, "Flare_Rate", &m_FlareRate);
    PQVariableSet* smoke = Nested(set, "Smoke");
    smoke->Add(new PQVariableAbstractRef(kFlareSmokeType));
    Float(smoke, "Smoke_Min_U", &m_SmokeMinU);
    Float(smoke, "Smoke_Max_U", &m_SmokeMaxU);
    Float(smoke, "Smoke_Min_V", &m_SmokeMinV);
    Float(smoke, "Smoke_Max_V", &m_SmokeMaxV);
    Float(smoke, "Smoke_Size0", &m_SmokeSize0);
    Float(smoke, "Smoke_Size1", &m_SmokeSize1);
    Float(smoke, "Smoke_Life", &m_SmokeLife);
    Float(smoke, "Smoke_Rate", &m_SmokeRate);
    // The burn times sit directly in the outer set, unlike the flare, smoke and light members
    // around them.
    Float(set, "BurnTime0", &m_BurnTime0);
    Float(set, "BurnTime1", &m_BurnTime1);
    Float(set, "BurnTime2", &m_BurnTime2);
    Float(set, "BurnTime3", &m_BurnTime3);
    // Everything in this set is bound, so neither ReadVariables nor WriteVariables needs a line
    // for the light.
    PQVariableSet* light = Nested(set, "Light");
    Float(light, "LightPos", &m_LightPos);
    Float(light, "LightRangeMin", &m_LightRangeMin);
    Float(light, "LightRangeMax", &m_LightRangeMax);
    Float(light, "LightMultiplier", &m_LightMultiplier);
    Bool(light, "LightShadow", &m_LightShadow);
    Colour(light, "LightAmbient", &m_LightAmbient);
    Colour(light, "LightDiffuse", &m_LightDiffuse);
    Colour(light, "LightSpecular", &m_LightSpecular);
}

void ResourceParticleFlare::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    // The set and the constant have to match: the flare's name sought in "Smoke" would find
    // nothing and silently keep the old type.
    ReadNamedType(Member(set, "Flare"), kFlareType, m_FlareType);
    ReadNamedType(Member(set, "Smoke"), kFlareSmokeType, m_SmokeType);
    // Comes last, once the bound fields and both types have been taken over.
    MarkRead();
}

void ResourceParticleFlare::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // Moves the bound fields first; the two types have no binding and follow in the calls below.
    set->FetchAll();
    WriteNamedType(Member(set, "Flare"), kFlareType, m_FlareType);
    WriteNamedType(Member(set, "Smoke"), kFlareSmokeType, m_SmokeType);
}
