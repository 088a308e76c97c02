#include "particles/resources/ResourceParticleSmokeTrail.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"


namespace {

using bound_variables::BoundFloat;

const char* const kParticleType = "ParticleType";
const char* const kStartColour = "StartColour";
const char* const kEndColour = "EndColour";

}  // namespace

ResourceParticleSmokeTrail::ResourceParticleSmokeTrail() {
    m_KeyName = InternedName("SmokeTrailResource");
}

void ResourceParticleSmokeTrail::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kParticleType));
    auto* target = new PQVariableInt("Render_Target", m_RenderTarget);
    target->Bind(&m_RenderTarget);
    set->Add(target);
    auto* texCoord = new PQVariableSet("TexCoord");
    set->Add(texCoord);
    texCoord->Add(BoundFloat("Min_u", &m_MinU));
    texCoord->Add(BoundFloat("Min_v", &m_MinV));
    texCoord->Add(BoundFloat("Max_u", &m_MaxU));
    texCoord->Add(BoundFloat("Max_v", &m_MaxV));
    set->Add(new PQVariableColour(kStartColour, PQColour(m_StartColour)));
    set->Add(new PQVariableColour(kEndColour, PQColour(m_EndColour)));
    set->Add(BoundFloat("StartSize", &m_StartSize));
    set->Add(BoundFloat("EndSize", &m_EndSize));
    set->Add(BoundFloat("Rate", &m_Rate));
    set->Add(BoundFloat("Life", &m_Life));
    set->Add(BoundFloat("Drag", &m_Drag));
    set->Add(BoundFloat("Gravity", &m_Gravity));
    set->Add(BoundFloat("Random", &m_Random));
    set->Add(BoundFloat("ConstantRotation", &m_ConstantRotation));
    set->Add(BoundFloat("RandomRotation", &m_RandomRotation));
    set->Add(BoundFloat("FadeUpTime", &m_FadeUpTime));
}

void ResourceParticleSmokeTrail::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    if (auto* type = set->FindAs<PQVariableAbstractRef>(kParticleType)) m_ParticleTypeName = type->ToString();
    if (auto* v = set->FindAs<PQVariableColour>(kStartColour)) m_StartColour = uint32_t(v->Get());
    if (auto* v = set->FindAs<PQVariableColour>(kEndColour)) m_EndColour = uint32_t(v->Get());
    m_bPropertiesRead = true;
}

void ResourceParticleSmokeTrail::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    if (auto* v = set->FindAs<PQVariableColour>(kStartColour)) v->SetValue(PQColour(m_StartColour));
    if (auto* v = set->FindAs<PQVariableColour>(kEndColour)) v->SetValue(PQColour(m_EndColour));
}
