/*
 * Carries the general emitter's tuning between script properties and plain fields, and picks
 * decals for launched particles. DeclareVariables ties the numbers and flags to fields, so
 * StoreAll on a read and FetchAll on a write move them in one go. The type references, render
 * target, colours, decal chance and decal list differ in form between property and field, so
 * ReadVariables and WriteVariables convert them one by one after that call. A new property of this
 * second kind needs code in all three methods. PickDecal then works from the chance and list a
 * read leaves.
 */
#include "particles/resources/ResourceParticleGeneric.h"

#include <algorithm>
#include <cmath>

#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "particles/systems/ParticleRandom.h"
#include "render/effects/ResourceDecal.h"

namespace {

// Names that the read or write looks up again after the declare. The four colour names are spelled
// out in each method instead, so a change to one has to be made in all three.
const char* const kTrailParticleType = "TrailParticleType";
const char* const kGenericRenderTarget = "Render_Target";
const char* const kGenericTextureInfo = "TextureInfo";
const char* const kTrailInfo = "TrailInfo";
const char* const kDecalChance = "DecalChance";
const char* const kResourceDecals = "ResourceDecals";

// Gives null for a missing set as well, so callers can pass the result of Member unchecked; a
// colour not found leaves its field or property as it was.
PQVariableColour* ColourIn(const PQVariableSet* set, const char* name) {
    return set ? set->FindAs<PQVariableColour>(name) : nullptr;
}

}  // namespace

// Alpha goes in the top byte, then red, green and blue: {255, 255, 255, 0} packs to 0x00FFFFFF.
// The parts are added, not masked, so each channel must stay within 0 to 255; a blue of 256 would
// carry into green.
uint32_t ResourceParticleGeneric::Channels::Packed() const {
    return (uint32_t(alpha) << 24) + (uint32_t(red) << 16) + (uint32_t(green) << 8) + uint32_t(blue);
}

// The inverse of Packed: 0x80FF4000 gives red 255, green 64, blue 0, alpha 128. The initialiser
// follows the field order, with alpha last although it is the top byte.
ResourceParticleGeneric::Channels ResourceParticleGeneric::Channels::Of(uint32_t argb) {
    return Channels{int32_t((argb >> 16) & 0xFFu), int32_t((argb >> 8) & 0xFFu), int32_t(argb & 0xFFu),
                    int32_t(argb >> 24)};
}

ResourceParticleGeneric::ResourceParticleGeneric() : ParticleResource("ParticleGeneric_Resource") {
    SetPackageByName("Global_Material");
}

void ResourceParticleGeneric::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    set->Add(new PQVariableAbstractRef(kTrailParticleType));
    set->Add(new PQVariableEnum<eParticleRenderTargets>(kGenericRenderTarget, PARTICLERENDERTARGET_SCREEN));
    Float(set, "EffectLifeTime", &m_EffectLifeTime);
    Float(set, "StartDelay", &m_StartDelay);
    PQVariableSet* texture = Nested(set, kGenericTextureInfo);
    Float(texture, "Min_u", &m_MinU);
    Float(texture, "Min_v", &m_MinV);
    Float(texture, "Max_u", &m_MaxU);
    Float(texture, "Max_v", &m_MaxV);
    Bool(texture, "RandomFlipX", &m_RandomFlipX);
    Bool(texture, "RandomFlipY", &m_RandomFlipY);
    // Colours are added by value, since four separate channels offer no packed integer to bind.
    // Later changes to either side cross over only in ReadVariables and WriteVariables.
    texture->Add(new PQVariableColour("Colour_Start", PQColour(m_ColourStart.Packed())));
    texture->Add(new PQVariableColour("Colour_End", PQColour(m_ColourEnd.Packed())));
    PQVariableSet* launch = Nested(set, "LaunchInfo");
    Int(launch, "LaunchNum", &m_LaunchNum);
    Float(launch, "Size_Start", &m_SizeStart);
    Float(launch, "Size_End", &m_SizeEnd);
    Float(launch, "VelNormal_Min", &m_VelNormalMin);
    Float(launch, "VelNormal_Max", &m_VelNormalMax);
    Float(launch, "VelSpread_Min", &m_VelSpreadMin);
    Float(launch, "VelSpread_Max", &m_VelSpreadMax);
    PQVariableSet* movement = Nested(set, "MovementInfo");
    Float(movement, "Gravity", &m_Gravity);
    Float(movement, "Drag", &m_Drag);
    Float(movement, "Life_Min", &m_LifeMin);
    Float(movement, "Life_Max", &m_LifeMax);
    PQVariableSet* scaling = Nested(set, "ScalingInfo");
    Bool(scaling, "ScaleNumber", &m_ScaleNumber);
    Bool(scaling, "ScaleSize", &m_ScaleSize);
    Bool(scaling, "ScaleLife", &m_ScaleLife);
    Bool(scaling, "ScaleVel", &m_ScaleVel);
    PQVariableSet* trail = Nested(set, kTrailInfo);
    Bool(trail, "Active", &m_TrailActive);
    Bool(trail, "Particle_2D_Active", &m_Particle2DActive);
    Int(trail, "NumBounces", &m_NumBounces);
    Float(trail, "LenScale", &m_LenScale);
    Float(trail, "WidScale", &m_WidScale);
    Float(trail, "VelScale", &m_VelScale);
    Float(trail, "SizeTimeScale", &m_SizeTimeScale);
    trail->Add(new PQVariableColour("TrailColour_Start", PQColour(m_TrailColourStart.Packed())));
    trail->Add(new PQVariableColour("TrailColour_End", PQColour(m_TrailColourEnd.Packed())));
    Float(trail, "TrailMin_u", &m_TrailMinU);
    Float(trail, "TrailMin_v", &m_TrailMinV);
    Float(trail, "TrailMax_u", &m_TrailMaxU);
    Float(trail, "TrailMax_v", &m_TrailMaxV);
    Bool(trail, "TrailRandomFlipX", &m_TrailRandomFlipX);
    Bool(trail, "TrailRandomFlipY", &m_TrailRandomFlipY);
    set->Add(new PQVariableInt(kDecalChance, 0));
    set->Add(new PQVariableListAbstractRef(kResourceDecals));
    Float(set, "DontDrawProcessDist", &m_DontDrawProcessDist);
}

void ResourceParticleGeneric::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    if (auto* trailType = set->FindAs<PQVariableAbstractRef>(kTrailParticleType))
        m_TrailParticleType.SetByName(trailType->GetKeptName());
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kGenericRenderTarget))
        m_RenderTarget = target->Get();
    const PQVariableSet* texture = Member(set, kGenericTextureInfo);
    const PQVariableSet* trail = Member(set, kTrailInfo);
    if (auto* v = ColourIn(texture, "Colour_Start")) m_ColourStart = Channels::Of(uint32_t(v->Get()));
    if (auto* v = ColourIn(texture, "Colour_End")) m_ColourEnd = Channels::Of(uint32_t(v->Get()));
    if (auto* v = ColourIn(trail, "TrailColour_Start")) m_TrailColourStart = Channels::Of(uint32_t(v->Get()));
    if (auto* v = ColourIn(trail, "TrailColour_End")) m_TrailColourEnd = Channels::Of(uint32_t(v->Get()));
    MarkRead();
    if (auto* chance = set->FindAs<PQVariableInt>(kDecalChance)) m_DecalChance = float(chance->Get()) * 0.01f;
    // Rebuilt from empty, so a second read does not append to the first one's entries. The swap
    // also gives back the old storage, and without a list property the decals stay empty.
    std::vector<ResourceDecal*>().swap(m_Decals);
    if (auto* list = set->FindAs<PQVariableListAbstractRef>(kResourceDecals))
        for (const PQVariableAbstractRef& element : list->GetElements())
            m_Decals.push_back(element.GetTargetAs<ResourceDecal>());
}

void ResourceParticleGeneric::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    PQVariableSet* texture = Member(set, kGenericTextureInfo);
    PQVariableSet* trail = Member(set, kTrailInfo);
    if (auto* v = ColourIn(texture, "Colour_Start")) v->SetValue(PQColour(m_ColourStart.Packed()));
    if (auto* v = ColourIn(texture, "Colour_End")) v->SetValue(PQColour(m_ColourEnd.Packed()));
    if (auto* v = ColourIn(trail, "TrailColour_Start")) v->SetValue(PQColour(m_TrailColourStart.Packed()));
    if (auto* v = ColourIn(trail, "TrailColour_End")) v->SetValue(PQColour(m_TrailColourEnd.Packed()));
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kGenericRenderTarget))
        target->Set(eParticleRenderTargets(m_RenderTarget));
    if (auto* chance = set->FindAs<PQVariableInt>(kDecalChance)) {
        // Rounding undoes the float error of the read: 29 percent is stored as about 0.28999999,
        // and 28.999999 cut to an integer would write 28. A NaN or infinite chance writes 0, as
        // neither can be converted to an integer.
        const double percent = std::round(double(m_DecalChance) * 100.0);
        // A chance no 32-bit count can hold writes as the nearest that can.
        chance->SetValue(std::isfinite(percent) ? int32_t(std::clamp(percent, -2.0e9, 2.0e9)) : 0);
    }
    if (auto* list = set->FindAs<PQVariableListAbstractRef>(kResourceDecals)) {
        // Emptied first, or each write would add the decals again behind the old ones.
        list->Clear();
        ObjectRegistry& registry = ObjectRegistry::Instance();
        for (ResourceDecal* decal : m_Decals) {
            // The stored pointers may outlive their decals, so each is looked up in the registry
            // before its name is read. A dead or null one still appends an entry, which keeps the
            // list's length and so the odds of the others.
            ResourceDecal* live = registry.FindLiveAs<ResourceDecal>(decal);
            list->AppendFromString(std::string(), live ? live->GetName() : std::string("_NULL_"), true);
        }
    }
    WriteType(set, m_ParticleType);
    if (auto* trailType = set->FindAs<PQVariableAbstractRef>(kTrailParticleType))
        trailType->Set(m_TrailParticleType.GetResource());
}

ResourceDecal* ResourceParticleGeneric::PickDecal() const {
    if (m_Decals.empty()) return nullptr;
    // Written as a negated less-than so that a NaN chance fails the test and gives no decal.
    if (!(ParticleRandomUnit() < m_DecalChance)) return nullptr;
    // With 3 decals a draw of 0.5 gives 1.5, so index 1. The upper limit covers a product that
    // reaches the size itself: 3 would become 2, the last entry.
    const size_t index = std::min(size_t(ParticleRandomUnit() * float(m_Decals.size())), m_Decals.size() - 1);
    // A decal the resource manager has since deleted picks nothing.
    return ObjectRegistry::Instance().FindLiveAs<ResourceDecal>(m_Decals[index]);
}

eParticleRenderTargets ResourceParticleGeneric::GetRenderTarget() const {
    return PassOf(m_RenderTarget);
}

ParticleType* ResourceParticleGeneric::GetParticleRenderType() const {
    return RenderTypeOf(m_ParticleType);
}

ParticleType* ResourceParticleGeneric::GetTrailRenderType() const {
    return RenderTypeOf(m_TrailParticleType);
}
