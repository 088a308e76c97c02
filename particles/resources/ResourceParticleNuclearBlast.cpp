#include "particles/resources/ResourceParticleNuclearBlast.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"


namespace {

using bound_variables::BoundFloat;
using bound_variables::BoundBool;
using bound_variables::Vector;
using bound_variables::ReadVector;
using bound_variables::WriteVector;

const char* const kParticleType = "ParticleType";
const char* const kOffset = "KickupAABB_Offset";
const char* const kOffsetInc = "KickupAABB_OffsetInc";
const char* const kKickupBox = "KickupAABB";

}  // namespace

// ---- One stage ----------------------------------------------------------------------------------

ResourceParticleNuclearBlast::ResourceParticleNuclearBlast() {
    m_KeyName = InternedName(kDefaultName);
}

int ResourceParticleNuclearBlast::GetRenderList() const {
    if (m_RenTargetGlow) return 4;
    if (m_RenTargetDistort) return 2;
    if (m_RenTargetBlur) return 3;
    return 0;
}

void ResourceParticleNuclearBlast::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kParticleType));
    set->Add(BoundBool("Active", &m_Active));
    set->Add(BoundBool("RenTarget screen", &m_RenTargetScreen));
    set->Add(BoundBool("RenTarget distort", &m_RenTargetDistort));
    set->Add(BoundBool("RenTarget blur", &m_RenTargetBlur));
    set->Add(BoundBool("RenTarget glow", &m_RenTargetGlow));
    set->Add(BoundFloat("StartDelay", &m_StartDelay));
    set->Add(BoundBool("PopulateThisPhase", &m_PopulateThisPhase));
    set->Add(BoundBool("FadeupThisPhase", &m_FadeupThisPhase));
    set->Add(Vector(kOffset, m_KickupOffset));
    set->Add(Vector(kOffsetInc, m_KickupOffsetInc));
    set->Add(BoundFloat("LifeTime", &m_LifeTime));
    set->Add(BoundBool("Moving", &m_Moving));
    set->Add(BoundFloat("NotMovingLife", &m_NotMovingLife));
    set->Add(BoundFloat("Kickup Rate", &m_KickupRate));
}

void ResourceParticleNuclearBlast::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    if (auto* type = set->FindAs<PQVariableAbstractRef>(kParticleType)) m_ParticleTypeName = type->ToString();
    ReadVector(set, kOffset, m_KickupOffset);
    ReadVector(set, kOffsetInc, m_KickupOffsetInc);
    m_bPropertiesRead = true;
}

void ResourceParticleNuclearBlast::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    WriteVector(set, kOffset, m_KickupOffset);
    WriteVector(set, kOffsetInc, m_KickupOffsetInc);
}

// ---- The control ----------------------------------------------------------------------------------

ResourceParticleNuclearBlastControl::ResourceParticleNuclearBlastControl() {
    m_KeyName = InternedName(kDefaultName);
}

void ResourceParticleNuclearBlastControl::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(BoundFloat("AutoPopulateTime", &m_AutoPopulateTime));
    set->Add(BoundFloat("FadeupStartTime", &m_FadeupStartTime));
    set->Add(BoundFloat("FadeupEndTime", &m_FadeupEndTime));
    set->Add(BoundFloat("SlowStartTime", &m_SlowStartTime));
    set->Add(BoundFloat("SlowEndTime", &m_SlowEndTime));
    set->Add(BoundFloat("SlowMinScale", &m_SlowMinScale));
    auto* box = new PQVariableSet(kKickupBox);
    set->Add(box);
    box->Add(Vector("Min", m_KickupMin));
    box->Add(Vector("Max", m_KickupMax));
}

void ResourceParticleNuclearBlastControl::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    PQVariableSet* box = set->FindAs<PQVariableSet>(kKickupBox);
    ReadVector(box, "Min", m_KickupMin);
    ReadVector(box, "Max", m_KickupMax);
    m_bPropertiesRead = true;
}

void ResourceParticleNuclearBlastControl::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    PQVariableSet* box = set->FindAs<PQVariableSet>(kKickupBox);
    WriteVector(box, "Min", m_KickupMin);
    WriteVector(box, "Max", m_KickupMax);
}
