/*
 * Exposes the tuning of a spray as three nested property sets, two of which also name a render
 * type. Numbers and colours are bound to fields when declared, so a read or write moves them in
 * one call for the whole set. The render types are not bound and take a separate step in each
 * direction, after the base class has done its part.
 */
#include "particles/resources/ResourceParticleTankerSpray.h"

ResourceParticleTankerSpray::ResourceParticleTankerSpray() : ParticleResource("TankerSpray_Resource") {}

ResourceParticleTankerSpray::~ResourceParticleTankerSpray() {
    m_FlameType.Release();
    m_LiquidType.Release();
}

void ResourceParticleTankerSpray::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // Liquid and flame share most property names, such as "Life" and "Drag"; the nested sets keep
    // them apart.
    PQVariableSet* liquid = Nested(set, "Liquid");
    DeclareType(liquid);
    Float(liquid, "Min_U", &m_LiquidMinU);
    Float(liquid, "Max_U", &m_LiquidMaxU);
    Float(liquid, "Min_V", &m_LiquidMinV);
    Float(liquid, "Max_V", &m_LiquidMaxV);
    Float(liquid, "LaunchRate", &m_LiquidLaunchRate);
    Float(liquid, "LaunchVel", &m_LiquidLaunchVel);
    Float(liquid, "LaunchRand", &m_LiquidLaunchRand);
    Float(liquid, "Life", &m_LiquidLife);
    Float(liquid, "Gravity", &m_LiquidGravity);
    Float(liquid, "Drag", &m_LiquidDrag);
    Float(liquid, "StartSize", &m_LiquidStartSize);
    Float(liquid, "EndSize", &m_LiquidEndSize);
    Colour(liquid, "StartColour", &m_LiquidStartColour);
    Colour(liquid, "EndColour", &m_LiquidEndColour);
    PQVariableSet* flame = Nested(set, "Flame");
    DeclareType(flame);
    Float(flame, "Min_U", &m_FlameMinU);
    Float(flame, "Max_U", &m_FlameMaxU);
    Float(flame, "Min_V", &m_FlameMinV);
    Float(flame, "Max_V", &m_FlameMaxV);
    Float(flame, "LaunchRate", &m_FlameLaunchRate);
    Float(flame, "Life", &m_FlameLife);
    Float(flame, "Gravity", &m_FlameGravity);
    Float(flame, "Drag", &m_FlameDrag);
    Float(flame, "StartSize", &m_FlameStartSize);
    Float(flame, "EndSize", &m_FlameEndSize);
    Colour(flame, "StartColour", &m_FlameStartColour);
    Colour(flame, "EndColour", &m_FlameEndColour);
    // Has no render type, so reading and writing handle it through the bound fields alone.
    PQVariableSet* floor = Nested(set, "Floor");
    Float(floor, "TimeFactor", &m_FloorTimeFactor);
    Float(floor, "Spread", &m_FloorSpread);
}

void ResourceParticleTankerSpray::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    // Fills the bound fields of the nested sets too, which leaves just the two types to read.
    set->StoreAll();
    ReadType(Member(set, "Liquid"), m_LiquidType);
    ReadType(Member(set, "Flame"), m_FlameType);
    // Comes last, once both the fields and the types hold what was read.
    MarkRead();
}

void ResourceParticleTankerSpray::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(Member(set, "Liquid"), m_LiquidType);
    WriteType(Member(set, "Flame"), m_FlameType);
}
