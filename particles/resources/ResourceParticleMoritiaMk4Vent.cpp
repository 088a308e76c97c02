/*
 * Declares the vent's look and carries it between script and fields. Most values are tied to their
 * fields and move with StoreAll and FetchAll; the render type and render target are converted
 * separately after those calls. Declaring also puts three fields back to fixed values, so it is
 * not neutral towards an object already tuned.
 */
#include "particles/resources/ResourceParticleMoritiaMk4Vent.h"

#include "core/PQVariableEnum.h"

namespace {

const char* const kMoritiaMk4VentRenderTarget = "Render_Target";

}  // namespace

ResourceParticleMoritiaMk4Vent::ResourceParticleMoritiaMk4Vent() : ParticleResource("MoritiaMk4Vent_Resource") {}

void ResourceParticleMoritiaMk4Vent::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    // Declared as "SCREEN", whatever the field holds: a text without it draws on the screen.
    set->Add(new PQVariableEnum<eParticleRenderTargets>(kMoritiaMk4VentRenderTarget, PARTICLERENDERTARGET_SCREEN));
    // Shared by "TexCoord" and "CloudTexCoord", which use the same four names. The rectangle comes
    // by reference so that the addresses taken are those of the member, not of a copy.
    const auto rectangle = [](PQVariableSet* own, Rectangle& r) {
        Float(own, "Min_u", &r.minU);
        Float(own, "Min_v", &r.minV);
        Float(own, "Max_u", &r.maxU);
        Float(own, "Max_v", &r.maxV);
    };
    // This flag, the colour and the cloud's size flag are reset just before they are declared; the
    // other fields go in with whatever they hold.
    m_DrawVentGraphic = true;
    Bool(set, "DrawVentGraphic", &m_DrawVentGraphic);
    m_Colour = 0xFFFFFFFFu;
    Colour(set, "Colour", &m_Colour);
    rectangle(Nested(set, "TexCoord"), m_Texture);
    Float(set, "Time", &m_Time);
    Float(set, "Size", &m_Size);
    Float(set, "Random", &m_Random);
    rectangle(Nested(set, "CloudTexCoord"), m_CloudTexture);
    PQVariableSet* cloud = Nested(set, "CloudData");
    Float(cloud, "Rate", &m_CloudRate);
    Float(cloud, "Life", &m_CloudLife);
    m_ChangeCloudSize = true;
    Bool(cloud, "ChangeCloudSize", &m_ChangeCloudSize);
    Float(cloud, "Size", &m_CloudSize);
    Float(cloud, "Velx", &m_CloudVelocity.x);
    Float(cloud, "Vely", &m_CloudVelocity.y);
    Float(cloud, "Velz", &m_CloudVelocity.z);
    Float(cloud, "Random", &m_CloudRandom);
}

void ResourceParticleMoritiaMk4Vent::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    // The field is a plain integer and the property an enum, so the value is cast here and cast
    // back on a write. Without the property the field keeps its earlier value.
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kMoritiaMk4VentRenderTarget))
        m_RenderTarget = int32_t(target->Get());
    MarkRead();
}

void ResourceParticleMoritiaMk4Vent::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kMoritiaMk4VentRenderTarget))
        target->SetValue(eParticleRenderTargets(m_RenderTarget));
    WriteType(set, m_ParticleType);
}
