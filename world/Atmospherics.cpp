/*
 * Moves sky, fog, wind, sun and indoor light settings between a tree of named properties and the
 * places that use them: the renderer's atmosphere, the wind field and the sun's render light.
 * DeclareVariables builds the tree and has WriteVariables fill it with the values in force;
 * ReadVariables carries the tree's values the other way. The renderer keeps the fog as two
 * scattering densities while the properties show a half distance and a percentage, so both
 * directions convert. Both directions find members by name and pass over those that are absent.
 * One object, held in g_Instance, serves every caller and every level entry.
 */
#include "world/Atmospherics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectLight.h"

namespace {

// Set by Instance and cleared by the destructor. Nothing here deletes the object it points to.
Atmospherics* g_Instance = nullptr;

constexpr float kHalfBox = 0.2f;
// The sun is drawn at the highest detail, in both light passes.
constexpr int32_t kSunDetailLevel = 4;
constexpr int32_t kSunInfluence = 2;
// What the fog shows when both densities are zero: no fog, evenly split.
constexpr float kNoFogHalfDistance = 1.0e12f;
constexpr float kNoFogPercentMie = 50.0f;

// Declaring, reading and writing all find a property by these names, so a changed spelling no
// longer matches the values stored under the old one.
const char* const kRayleighColour = "Rayleigh Colour";
const char* const kMieColour = "Mie Colour";
const char* const kMieFactor = "Mie Factor";
const char* const kDebugRayleigh = "DEBUG Rayleigh Density";
const char* const kDebugMie = "DEBUG Mie Density";
const char* const kFogHalfDistance = "Fog Half Distance";
const char* const kFogPercentMie = "Fog Percent Mie";
const char* const kInScattering = "InScattering Modifier";
const char* const kWind = "Wind";
const char* const kDirection = "Direction";
const char* const kBlockSize = "Current Block Size";
// The position counts: the first name belongs to the first layer of the wind's chain, and so on. A
// larger kDefaultLayerCount would leave null names at the end, so add the names with it.
const char* const kCurrents[WindField::kDefaultLayerCount] = {"Current01", "Current02",
                                                              "Current03"};
const char* const kHeight = "Height";
const char* const kTurbulence = "Turbulence";
const char* const kChangePeriod = "Change Period";
const char* const kMaxChange = "Maximum Turbulence Change";
const char* const kSunLight = "SunLight";
const char* const kSoftShadows = "SoftShadows";
const char* const kBlurIterations = "BlurIterations";
const char* const kCenterWeight = "CenterWeight";
const char* const kSideWeight = "SideWeight";
const char* const kTexelOffset = "TexelOffset";
const char* const kIndoorAmbient = "IndoorAmbient";
const char* const kIndoorDiffuse = "IndoorDiffuse";
const char* const kIndoorSpecular = "IndoorSpecular";
const char* const kViewingDistance = "ViewingDistance";
// The names an older text carries instead of the fog pair.
const char* const kOldRayleigh = "Rayleigh Density";
const char* const kOldMie = "Mie Density";

// A direction as the set of "X", "Y" and "Z" the data writes.
PQVariableSet* NewDirection() {
    auto* set = new PQVariableSet(kDirection);
    set->Add(new PQVariableFloat("X"));
    set->Add(new PQVariableFloat("Y"));
    set->Add(new PQVariableFloat("Z"));
    return set;
}

// Each component is taken on its own: where a text gives no "Y", out.y keeps the value it had.
void ReadDirection(PQVariableSet* parent, Vec3& out) {
    PQVariableSet* set = FindMember<PQVariableSet>(parent, kDirection);
    if (auto* v = FindMember<PQVariableFloat>(set, "X")) out.x = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, "Y")) out.y = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, "Z")) out.z = v->Get();
}

void WriteDirection(PQVariableSet* parent, const Vec3& value) {
    PQVariableSet* set = FindMember<PQVariableSet>(parent, kDirection);
    if (auto* v = FindMember<PQVariableFloat>(set, "X")) v->SetValue(value.x);
    if (auto* v = FindMember<PQVariableFloat>(set, "Y")) v->SetValue(value.y);
    if (auto* v = FindMember<PQVariableFloat>(set, "Z")) v->SetValue(value.z);
}

// Leaves out untouched when the member is not found, so callers can pass a renderer field directly
// and keep its present value.
void ReadFloat(PQVariableSet* set, const char* name, float& out) {
    if (auto* v = FindMember<PQVariableFloat>(set, name)) out = v->Get();
}
void WriteFloat(PQVariableSet* set, const char* name, float value) {
    if (auto* v = FindMember<PQVariableFloat>(set, name)) v->SetValue(value);
}
// The property holds a colour as one 32-bit word, the renderer as four floats. A colour may
// therefore change slightly on its way through WriteColour and back.
void ReadColour(PQVariableSet* set, const char* name, Vec4& out) {
    if (auto* v = FindMember<PQVariableColour>(set, name))
        out = WorldObjectLight::ColourFromWord(static_cast<uint32_t>(v->Get()));
}
void WriteColour(PQVariableSet* set, const char* name, const Vec4& value) {
    if (auto* v = FindMember<PQVariableColour>(set, name))
        v->SetValue(static_cast<PQColour>(WorldObjectLight::WordFromColour(value)));
}

// The fog pair that gives the two densities.
void FogFromDensities(float rayleigh, float mie, float& halfDistance, float& percentMie) {
    // Inverse of the conversion in ReadVariables, where the densities add up to 1 / halfDistance².
    // Rayleigh 0.0003 and Mie 0.0001 add up to 0.0004, which gives a half distance of sqrt(2500) =
    // 50 and 25 percent Mie.
    const float sum = rayleigh + mie;
    if (sum == 0.0f) {
        halfDistance = kNoFogHalfDistance;
        percentMie = kNoFogPercentMie;
        return;
    }
    halfDistance = std::sqrt(1.0f / sum);
    percentMie = 100.0f * mie / sum;
}

// Depth first: a context's own objects come before those of its children. FindSunLight takes the
// first match, so this order decides which of several directional lights becomes the sun.
void CollectBelow(std::vector<WorldObject*>& out, const WorldObjectContext* context) {
    out.insert(out.end(), context->GetObjects().begin(), context->GetObjects().end());
    for (const WorldObjectContext* child : context->GetChildren()) CollectBelow(out, child);
}

}  // namespace

// Every level entry of the class configures the single object.
class AtmosphericsBuilder : public Builder {
public:
    AtmosphericsBuilder() : Builder(Atmospherics::StaticClassKey(), BuilderFlag{0}) {}
    // The object may already carry settings from an earlier entry, so a further entry changes
    // those rather than starting from defaults.
    Abstract* Create() const override { return Atmospherics::Instance(); }
    bool HandsBackSharedObject() const override { return true; }
};

namespace {
// Constructed during static initialisation. It makes no Atmospherics by itself; that waits for
// Create or Instance.
const AtmosphericsBuilder s_AtmosphericsBuilder;
}  // namespace

// g_Instance is set only after the constructor returns, so nothing the constructor calls may ask
// for Instance: it would build a second object. The check takes no lock and expects calls from one
// thread.
Atmospherics* Atmospherics::Instance() {
    if (!g_Instance) g_Instance = new Atmospherics;
    return g_Instance;
}

Atmospherics* Atmospherics::Existing() {
    return g_Instance;
}

Atmospherics::Atmospherics() {
    SetStorageClass(STORAGE_INSTANCE);
    SetName("Atmosphere");
    m_Box.Set({-kHalfBox, -kHalfBox, -kHalfBox}, {kHalfBox, kHalfBox, kHalfBox});
    // Comes after the box is set, so that the object is filed with its final bounds.
    UpdateContext();
    // Process, the wind accessors and the property methods use the wind without a null check, so
    // it must exist from here on.
    m_Wind = std::make_unique<WindField>();
    SetActive(false);
}

Atmospherics::~Atmospherics() {
    // Only the registered object clears the pointer. Afterwards Existing gives null and Instance
    // makes a new object.
    if (g_Instance == this) g_Instance = nullptr;
}

Vec3 Atmospherics::GetPosition() const {
    // GetCentre is not const, as it may recompute its cached midpoint, so this const method asks a
    // copy.
    AABoundingBox box = m_Box;
    return box.GetCentre();
}

void Atmospherics::Process() {
    m_Wind->Update();
}

// m_SunLight may outlast the light it points to. The registry finds it among the live objects
// first, so go through this method rather than using the pointer directly.
WorldObjectLight* Atmospherics::GetSunLight() const {
    return ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_SunLight);
}

WorldObjectLight* Atmospherics::FindSunLight() {
    // Cleared first, so that a search without a match leaves no sun rather than the earlier one.
    m_SunLight = nullptr;
    WorldObjectContext* root = WorldObjectContext::GetRoot();
    if (!root) return nullptr;
    std::vector<WorldObject*> objects;
    CollectBelow(objects, root);
    for (WorldObject* object : objects) {
        auto* light = dynamic_cast<WorldObjectLight*>(object);
        // Relies on each WorldObjectLight having a render light.
        if (light && light->GetRenLight()->GetType() == RenLight::kDirectional) {
            m_SunLight = light;
            break;
        }
    }
    return m_SunLight;
}

// ---- Properties -----------------------------------------------------------------------------

void Atmospherics::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableColour(kRayleighColour));
    set->Add(new PQVariableColour(kMieColour));
    set->Add(new PQVariableFloat(kMieFactor));
    for (const char* name : {kDebugRayleigh, kDebugMie}) {
        // Shown for the editor's eyes only: never written, never edited.
        auto* debug = new PQVariableFloat(name);
        debug->SetWriteFlag(false);
        debug->SetLockState(kVariableValueLocked);
        set->Add(debug);
    }
    set->Add(new PQVariableFloat(kFogHalfDistance));
    set->Add(new PQVariableFloat(kFogPercentMie));
    set->Add(new PQVariableFloat(kInScattering));
    // "Direction" occurs in the wind set and again in each current. The names do not clash because
    // every lookup is given the set it searches.
    auto* wind = new PQVariableSet(kWind);
    wind->Add(NewDirection());
    wind->Add(new PQVariableFloat(kBlockSize));
    for (const char* name : kCurrents) {
        auto* current = new PQVariableSet(name);
        current->Add(NewDirection());
        current->Add(new PQVariableFloat(kHeight));
        current->Add(new PQVariableFloat(kTurbulence));
        current->Add(new PQVariableFloat(kChangePeriod));
        current->Add(new PQVariableFloat(kMaxChange));
        wind->Add(current);
    }
    set->Add(wind);
    set->Add(new PQVariableAbstractRef(kSunLight));
    auto* soft = new PQVariableSet(kSoftShadows);
    soft->Add(new PQVariableInt(kBlurIterations));
    soft->Add(new PQVariableFloat(kCenterWeight));
    soft->Add(new PQVariableFloat(kSideWeight));
    soft->Add(new PQVariableFloat(kTexelOffset));
    set->Add(soft);
    set->Add(new PQVariableColour(kIndoorAmbient));
    set->Add(new PQVariableColour(kIndoorDiffuse));
    set->Add(new PQVariableColour(kIndoorSpecular));
    set->Add(new PQVariableFloat(kViewingDistance));
    set->SetAcceptsNewMembers(true);
    // Fills the new members with the values in force. Without this, a property the level leaves
    // out would carry its initial value into the renderer at the next ReadVariables.
    WriteVariables();
}

void Atmospherics::ReadVariables() {
    // Made on first use, from the renderer's values: reading it then changes nothing but the sun.
    PQVariableSet* set = GetVariableSet();
    RenAtmosphere& atmosphere = RenAtmosphere::Instance();
    ReadColour(set, kRayleighColour, atmosphere.m_RayleighColour);
    ReadFloat(set, kMieFactor, atmosphere.m_MieFactor);
    ReadColour(set, kMieColour, atmosphere.m_MieColour);

    // The fog: a half distance and the share of it that is Mie scattering.
    float halfDistance = 1.0f;
    // These starting values hold when the members are absent: a half distance of 1, all of it
    // Rayleigh scattering.
    float percentMie = 0.0f;
    ReadFloat(set, kFogHalfDistance, halfDistance);
    ReadFloat(set, kFogPercentMie, percentMie);
    // A text that is no number (NaN) reads as the zero it would be if left out.
    if (halfDistance == 0.0f || std::isnan(halfDistance)) halfDistance = 1.0f;
    // Clamps the share to 0..1: 150 percent gives 1 and -20 gives 0. NaN fails the comparison and
    // gives 0 as well, which a plain min and max need not do.
    const float share = percentMie * 0.01f > 0.0f ? std::min(percentMie * 0.01f, 1.0f) : 0.0f;
    // A half distance of 20 gives k = 0.0025; with 25 percent Mie that makes 0.000625 Mie and
    // 0.001875 Rayleigh. Squaring drops the sign, so -20 gives the same.
    const float k = 1.0f / (halfDistance * halfDistance);
    float rayleigh = (1.0f - share) * k;
    float mie = share * k;

    // An older text gives the two densities themselves; only the pair together counts.
    PQVariable* oldRayleigh = set->Find(kOldRayleigh);
    PQVariable* oldMie = set->Find(kOldMie);
    // With only one of the two present, it stays in the set and the fog pair decides.
    if (oldRayleigh && oldMie) {
        float r = 0.0f;
        float m = 0.0f;
        // Undeclared members may be of any property type, so their values are taken through their
        // text.
        pqtext::Parse(oldRayleigh->ToString(), r);
        pqtext::Parse(oldMie->ToString(), m);
        rayleigh = r;
        mie = m;
        // Brings the fog pair into line with the old densities before these are removed. Were they
        // left in the set, they would override every later edit of the pair.
        FogFromDensities(r, m, halfDistance, percentMie);
        WriteFloat(set, kFogHalfDistance, halfDistance);
        WriteFloat(set, kFogPercentMie, percentMie);
        set->RemoveByName(kOldRayleigh);
        set->RemoveByName(kOldMie);
    }
    atmosphere.m_RayleighCoefficient = rayleigh;
    atmosphere.m_MieCoefficient = mie;
    ReadFloat(set, kInScattering, atmosphere.m_InScatteringModifier);
    // Must follow the storing of the colours, the Mie factor, both densities and the modifier, so
    // that the update works from the new values.
    atmosphere.UpdateScatteringConstants(true);

    // The wind: the base direction, the band, then the layers in chain order.
    if (auto* wind = FindMember<PQVariableSet>(set, kWind)) {
        ReadDirection(wind, m_Wind->m_BaseWind);
        ReadFloat(wind, kBlockSize, m_Wind->m_BandHalfHeight);
        WindLayer* layer = m_Wind->GetFirstLayer();
        for (const char* name : kCurrents) {
            // A chain with fewer layers than names ends the walk; the remaining currents are
            // ignored.
            if (!layer) break;
            if (auto* current = FindMember<PQVariableSet>(wind, name)) {
                ReadDirection(current, layer->m_Wind);
                ReadFloat(current, kHeight, layer->m_Height);
                // Property and field names differ here: Turbulence is m_Rate, Change Period is
                // m_Interval and Maximum Turbulence Change is m_Limit. WriteVariables must keep
                // the same pairs.
                ReadFloat(current, kTurbulence, layer->m_Rate);
                ReadFloat(current, kChangePeriod, layer->m_Interval);
                ReadFloat(current, kMaxChange, layer->m_Limit);
            }
            // Steps on even when a current's set is missing, so that "Current03" still reaches the
            // third layer.
            layer = layer->m_Next.get();
        }
    }

    // The sun: the light named, else the first directional light of the tree.
    WorldObjectLight* sun = nullptr;
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kSunLight)) sun = v->GetTargetAs<WorldObjectLight>();
    if (sun)
        m_SunLight = sun;
    else
        sun = FindSunLight();
    if (sun) {
        RenLight* light = sun->GetRenLight();
        atmosphere.m_MainLight = light;
        // Each setting changes while the light is out of its context, and the light then enters
        // again with the new value. Keep any further change inside such a pair of calls.
        sun->OnLeaveContext();
        light->SetDetailLevel(kSunDetailLevel);
        sun->OnEnterContext();
        sun->OnLeaveContext();
        light->SetMode(kSunInfluence);
        sun->OnEnterContext();
    }

    if (auto* soft = FindMember<PQVariableSet>(set, kSoftShadows)) {
        // ReadFloat looks only for float members, so this integer property is read on its own.
        if (auto* v = FindMember<PQVariableInt>(soft, kBlurIterations)) atmosphere.m_BlurIterations = v->Get();
        ReadFloat(soft, kCenterWeight, atmosphere.m_CentreWeight);
        ReadFloat(soft, kSideWeight, atmosphere.m_SideWeight);
        ReadFloat(soft, kTexelOffset, atmosphere.m_TexelOffset);
    }
    ReadColour(set, kIndoorAmbient, atmosphere.m_IndoorAmbient);
    ReadColour(set, kIndoorDiffuse, atmosphere.m_IndoorDiffuse);
    ReadColour(set, kIndoorSpecular, atmosphere.m_IndoorSpecular);
    ReadFloat(set, kViewingDistance, atmosphere.m_ViewingDistance);
}

void Atmospherics::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    const RenAtmosphere& atmosphere = RenAtmosphere::Instance();
    WriteColour(set, kRayleighColour, atmosphere.m_RayleighColour);
    WriteFloat(set, kMieFactor, atmosphere.m_MieFactor);
    WriteColour(set, kMieColour, atmosphere.m_MieColour);
    const float rayleigh = atmosphere.m_RayleighCoefficient;
    const float mie = atmosphere.m_MieCoefficient;
    for (auto [name, value] : {std::pair{kDebugRayleigh, rayleigh}, std::pair{kDebugMie, mie}})
        if (auto* v = FindMember<PQVariableFloat>(set, name)) {
            // DeclareVariables locks the values of the two debug members, so the lock is lifted
            // for this one write and put back at once.
            v->SetLockState(0);
            v->SetValue(value);
            v->SetLockState(kVariableValueLocked);
        }
    float halfDistance = 0.0f;
    float percentMie = 0.0f;
    // The renderer keeps only the densities, so the pair is worked out anew and can differ from
    // what was entered: a Mie share of 150 percent comes back as 100, a half distance of -50 as
    // 50.
    FogFromDensities(rayleigh, mie, halfDistance, percentMie);
    WriteFloat(set, kFogHalfDistance, halfDistance);
    WriteFloat(set, kFogPercentMie, percentMie);
    WriteFloat(set, kInScattering, atmosphere.m_InScatteringModifier);
    if (auto* wind = FindMember<PQVariableSet>(set, kWind)) {
        WriteDirection(wind, m_Wind->m_BaseWind);
        WriteFloat(wind, kBlockSize, m_Wind->m_BandHalfHeight);
        WindLayer* layer = m_Wind->GetFirstLayer();
        for (const char* name : kCurrents) {
            // Walks the chain in step with the names exactly as ReadVariables does, so that each
            // layer's values return to the set they came from.
            if (!layer) break;
            if (auto* current = FindMember<PQVariableSet>(wind, name)) {
                WriteDirection(current, layer->m_Wind);
                WriteFloat(current, kHeight, layer->m_Height);
                WriteFloat(current, kTurbulence, layer->m_Rate);
                WriteFloat(current, kChangePeriod, layer->m_Interval);
                WriteFloat(current, kMaxChange, layer->m_Limit);
            }
            layer = layer->m_Next.get();
        }
    }
    // Asks GetSunLight rather than m_SunLight, so that a light deleted since is not handed to the
    // property.
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kSunLight)) v->Set(GetSunLight(), true);
    if (auto* soft = FindMember<PQVariableSet>(set, kSoftShadows)) {
        if (auto* v = FindMember<PQVariableInt>(soft, kBlurIterations)) v->SetValue(atmosphere.m_BlurIterations);
        WriteFloat(soft, kCenterWeight, atmosphere.m_CentreWeight);
        WriteFloat(soft, kSideWeight, atmosphere.m_SideWeight);
        WriteFloat(soft, kTexelOffset, atmosphere.m_TexelOffset);
    }
    WriteColour(set, kIndoorAmbient, atmosphere.m_IndoorAmbient);
    WriteColour(set, kIndoorDiffuse, atmosphere.m_IndoorDiffuse);
    WriteColour(set, kIndoorSpecular, atmosphere.m_IndoorSpecular);
    WriteFloat(set, kViewingDistance, atmosphere.m_ViewingDistance);
}
