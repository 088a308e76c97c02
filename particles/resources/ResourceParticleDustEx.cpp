/*
 * Declares, reads and writes the settings of a particle burst and adds up its forces for the
 * caller. Type and pass are read and written by helpers of their own, after the set as a whole.
 */
#include "particles/resources/ResourceParticleDustEx.h"

#include "core/PQVariableEnum.h"
#include "platform/math/Math.h"

namespace {

// These names, spaces included, are the keys of the sets; the position in the array is the index
// into m_Force.
const char* const kForces[] = {"Force 1", "Force 2", "Force 3", "Force 4"};

}  // namespace

ResourceParticleDustEx::ResourceParticleDustEx() : ParticleResource("DustExCloudResource") {}

void ResourceParticleDustEx::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    DeclarePass(set);
    // The same helper serves ResourceParticleDust, so a change to it affects both resources.
    DeclareDustLook(set, *this);
    Bool(set, "GravityAlongNormal", &m_GravityAlongNormal);
    Float(set, "Drag", &m_Drag);
    Float(set, "Diffusion", &m_Diffusion);
    Float(set, "EndDiffusion", &m_EndDiffusion);
    Float(set, "Kickup Rate", &m_KickupRate);
    PQVariableSet* velocity = Nested(set, "Kickup Velocity");
    Float(velocity, "x", &m_KickupVelocity.x);
    Float(velocity, "y", &m_KickupVelocity.y);
    Float(velocity, "z", &m_KickupVelocity.z);
    Float(set, "Kickup Variance", &m_KickupVariance);
    Bool(set, "Moving", &m_Moving);
    Float(set, "NotMovingLife", &m_NotMovingLife);
    Float(set, "StartPopulatedPcent", &m_StartPopulatedPcent);
    Float(set, "LockToBoneTime", &m_LockToBoneTime);
    for (int i = 0; i < 4; ++i) {
        PQVariableSet* force = Nested(set, kForces[i]);
        Float(force, "x", &m_Force[i].x);
        Float(force, "y", &m_Force[i].y);
        Float(force, "z", &m_Force[i].z);
    }
}

void ResourceParticleDustEx::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    ReadPass(set, m_RenderTarget);
    MarkRead();
}

void ResourceParticleDustEx::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
    WritePass(set, m_RenderTarget);
}

eParticleRenderTargets ResourceParticleDustEx::GetRenderTarget() const {
    return PassOf(m_RenderTarget);
}

// Opposite forces cancel and unused ones, zero by default, add nothing: (0, 2, 0), (3, 0, 0), (0,
// -1, 0) and a zero force give (3, 1, 0). The sum is made anew on each call, so it follows changes
// to the fields.
Vec3 ResourceParticleDustEx::GetForce() const {
    return m_Force[0] + m_Force[1] + m_Force[2] + m_Force[3];
}
