/*
 * Handles the tuning of the chips and the dust of a bullet hit. The numbers and rectangles are
 * tied to fields by address when declared, but the two debris colours live as separate components,
 * so ReadVariables unpacks them after StoreAll and WriteVariables packs them again after FetchAll.
 * The dust has no colours and needs only its particle type handled apart.
 */
#include "particles/resources/ResourceParticleBulletHit.h"

namespace {

const char* const kTextureInfo = "TextureInfo";
const char* const kLaunchInfo = "LaunchInfo";
const char* const kTexCoord = "TexCoord";
const char* const kColourStart = "Colour_Start";
const char* const kColourEnd = "Colour_End";

// Splits a 0xAARRGGBB colour into components of 0 to 255, the reverse of Pack. For example
// 0x80FF4020 gives r 255, g 64, b 32 and a 128, and Pack turns these back into the same value.
void Unpack(uint32_t colour, int32_t& r, int32_t& g, int32_t& b, int32_t& a) {
    r = int32_t((colour >> 16) & 0xFF);
    g = int32_t((colour >> 8) & 0xFF);
    b = int32_t(colour & 0xFF);
    a = int32_t((colour >> 24) & 0xFF);
}

}  // namespace

ResourceParticleBulletHitDebris::ResourceParticleBulletHitDebris() : ParticleResource("BulletHitDebris_Resource") {}

void ResourceParticleBulletHitDebris::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    PQVariableSet* texture = Nested(set, kTextureInfo);
    Float(texture, "Min_u", &m_MinU);
    Float(texture, "Min_v", &m_MinV);
    Float(texture, "Max_u", &m_MaxU);
    Float(texture, "Max_v", &m_MaxV);
    // The variable gets a packed value, not an address, since no field holds the colour in that
    // form. With the default components of 255 it starts as 0xFFFFFFFF.
    texture->Add(new PQVariableColour(kColourStart, PQColour(GetStartColour())));
    texture->Add(new PQVariableColour(kColourEnd, PQColour(GetEndColour())));
    PQVariableSet* launch = Nested(set, kLaunchInfo);
    Int(launch, "LaunchNum", &m_LaunchNum);
    Float(launch, "Size_Start", &m_SizeStart);
    Float(launch, "Size_End", &m_SizeEnd);
    Float(launch, "Min_Life", &m_MinLife);
    Float(launch, "Max_Life", &m_MaxLife);
    Float(launch, "Launch_Vel", &m_LaunchVel);
    Float(launch, "Vel_Variance", &m_VelVariance);
    Float(launch, "Gravity", &m_Gravity);
}

void ResourceParticleBulletHitDebris::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    PQVariableSet* texture = Member(set, kTextureInfo);
    // If the set or the colour isn't found, the components keep their earlier values; the null
    // test on the set has to come before the lookup in it.
    if (auto* v = texture ? texture->FindAs<PQVariableColour>(kColourStart) : nullptr)
        Unpack(uint32_t(v->Get()), m_StartR, m_StartG, m_StartB, m_StartA);
    if (auto* v = texture ? texture->FindAs<PQVariableColour>(kColourEnd) : nullptr)
        Unpack(uint32_t(v->Get()), m_EndR, m_EndG, m_EndB, m_EndA);
    MarkRead();
}

void ResourceParticleBulletHitDebris::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
    PQVariableSet* texture = Member(set, kTextureInfo);
    // Pack keeps only the low byte of a component, so one set to 256 is written as 0. Code that
    // changes the components has to keep them within 0 to 255.
    if (auto* v = texture ? texture->FindAs<PQVariableColour>(kColourStart) : nullptr)
        v->SetValue(PQColour(GetStartColour()));
    if (auto* v = texture ? texture->FindAs<PQVariableColour>(kColourEnd) : nullptr)
        v->SetValue(PQColour(GetEndColour()));
}

ResourceParticleBulletHitDust::ResourceParticleBulletHitDust() : ParticleResource("BulletHitDust_Resource") {}

void ResourceParticleBulletHitDust::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    // The rectangle has the same four names as in the debris, but sits in "TexCoord" and not in
    // "TextureInfo".
    PQVariableSet* tex = Nested(set, kTexCoord);
    Float(tex, "Min_u", &m_MinU);
    Float(tex, "Min_v", &m_MinV);
    Float(tex, "Max_u", &m_MaxU);
    Float(tex, "Max_v", &m_MaxV);
}

void ResourceParticleBulletHitDust::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleBulletHitDust::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}
