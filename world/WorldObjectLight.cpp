/*
 * Wraps a RenLight as a world object and decides which zones it is registered with. ReadVariables
 * carries values from the variable set into the RenLight and WriteVariables carries them back,
 * while the setters change it directly. A change that can alter the light's reach is paired with
 * OnLeaveContext, which takes it out of its scenes, and OnEnterContext, which runs Register to
 * choose the zones again. Register also keeps the candidate zones that the saved context overrides
 * are matched against. Every light is in one shared list from construction to destruction, so that
 * operations on all lights can find it.
 */
#include "world/WorldObjectLight.h"

#include <cmath>
#include <cstring>
#include <iostream>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "world/Atmospherics.h"
#include "world/LightModifier.h"

PQ_REGISTER_BUILDER(WorldObjectLight, 1);

namespace {

// Made on first use and never deleted, so lights built or destroyed during static start-up and
// shutdown still find the list. A std::list keeps the other lights' m_GlobalPosition valid when
// one is erased.
WorldObjectLight::LightList& AllLights() {
    static auto* lights = new WorldObjectLight::LightList;
    return *lights;
}

void ReportToStandardError(const std::string& text) {
    std::cerr << text;
}
// Never null, since SetReportSink turns null into the standard error sink; callers can call it
// without a check.
void (*g_ReportSink)(const std::string&) = ReportToStandardError;

// The same names serve for declaring, reading and writing, so changing a string cuts the light off
// from values saved under the old one.
const char* const kType = "Type";
const char* const kCreatesShadows = "CreatesShadows";
const char* const kAmbient = "Ambient";
const char* const kDiffuse = "Diffuse";
const char* const kSpecular = "Specular";
const char* const kRange = "Range";
const char* const kAngle = "Angle";
const char* const kAspectRatio = "AspectRatio";
const char* const kMultiplier = "Multiplier";
const char* const kPosition = "Position";
const char* const kWorldObjectLightDirection = "Direction";
const char* const kLocalX = "LocalX";
const char* const kOn = "On";
const char* const kPriority = "Priority";
const char* const kInfluence = "Influence";
const char* const kDynamic = "Dynamic";
const char* const kAttenuation = "Attenuation";
const char* const kSpotTexture = "Spot texture";
const char* const kSpotOffset = "SpotOffset";
const char* const kModifiers = "Modifiers";
const char* const kContextOverrides = "ContextOverrides_New";
// 1 / 255 and the degree conversions, in single precision as the data expects them. Degrees
// become radians in two steps, first by 1 / 180 and then by pi: folding the two factors into one
// gives a different float (90 degrees would read as 1.57079649, not 1.57079637).
constexpr float kByteToUnit = 0.003921569f;
constexpr float kOneOver180 = 0.0055555557f;
constexpr float kPiFloat = 3.1415927f;
// WriteVariables uses this single factor on the way back: 1.5707964 radians becomes 90 degrees.
constexpr float kRadiansToDegrees = 57.29578f;
// Half the edge of the light's own box.
constexpr float kWorldObjectLightHalfBox = 0.001f;

// Clamps, then rounds to the nearest byte: 0.5 gives 127.5 + 0.5, so 128. The second test is
// written negated so that a NaN also ends as 0 and never reaches the cast.
uint8_t ChannelByte(float c) {
    if (c >= 1.0f) return 255;
    if (!(c > 0.0f)) return 0;
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

// h = h x 31 + byte, over the value's bytes as they lie in memory.
struct SignatureHash {
    // Unsigned, so overflow wraps by definition. The bytes 1 and 2 give 1 x 31 + 2 = 33, while 2
    // and 1 give 63: the order of the Add calls is part of the result.
    uint32_t h = 0;
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = h * 31u + p[i];
    }
    // Hashes the object's raw bytes, so a type with padding would bring in undefined values, and
    // 0.0 and -0.0 give different results.
    template <class T>
    void Add(const T& value) {
        Bytes(&value, sizeof(T));
    }
};

}  // namespace

// The word holds alpha in the top byte, then red, green and blue, while the vector holds alpha
// last: 0xFF804000 becomes about (0.502, 0.251, 0, 1).
Vec4 WorldObjectLight::ColourFromWord(uint32_t c) {
    return {static_cast<float>((c >> 16) & 255) * kByteToUnit,
            static_cast<float>((c >> 8) & 255) * kByteToUnit,
            static_cast<float>(c & 255) * kByteToUnit, static_cast<float>(c >> 24) * kByteToUnit};
}

// The inverse of ColourFromWord. Rounding in ChannelByte brings each byte back exactly, so a
// colour that is read and written unchanged keeps its word.
uint32_t WorldObjectLight::WordFromColour(const Vec4& colour) {
    return static_cast<uint32_t>(ChannelByte(colour.w)) << 24 |
           static_cast<uint32_t>(ChannelByte(colour.x)) << 16 |
           static_cast<uint32_t>(ChannelByte(colour.y)) << 8 | ChannelByte(colour.z);
}

const WorldObjectLight::LightList& WorldObjectLight::GetAll() {
    return AllLights();
}

void WorldObjectLight::ReregisterAll() {
    // Leaving and entering do not alter the shared list, so it can be walked directly; lights
    // outside a context have nothing to renew.
    for (WorldObjectLight* light : AllLights())
        if (light->GetContext()) {
            light->OnLeaveContext();
            light->OnEnterContext();
        }
}

// Both sets hold plain pointers that ReadVariables, WriteVariables and Register follow later, so a
// context about to go must be dropped from every light, whether or not that light is registered
// with it.
void WorldObjectLight::ForgetContext(WorldObjectContext* context) {
    for (WorldObjectLight* light : AllLights()) {
        light->m_Candidates.erase(context);
        light->m_Excluded.erase(context);
    }
}

void WorldObjectLight::SetReportSink(void (*sink)(const std::string&)) {
    g_ReportSink = sink ? sink : ReportToStandardError;
}

WorldObjectLight::WorldObjectLight() {
    m_Box.Set({-kWorldObjectLightHalfBox, -kWorldObjectLightHalfBox, -kWorldObjectLightHalfBox}, {kWorldObjectLightHalfBox, kWorldObjectLightHalfBox, kWorldObjectLightHalfBox});
    m_Light = std::make_unique<RenLight>(
        RenLight::kDirectional, Vec3{0, -1, 0}, Vec3{0, 0, 0}, 35.0f, 0.78f,
        Vec4{0.25f, 0.25f, 0.25f, 1}, Vec4{0.3f, 0.3f, 0.3f, 1}, Vec4{0, 0, 0, 1}, false);
    m_Light->SetLocalX({-1, 0, 0});
    // The position is kept so that the destructor can erase this entry without a search.
    m_GlobalPosition = AllLights().insert(AllLights().end(), this);
    Atmospherics::Instance();
}

WorldObjectLight::~WorldObjectLight() {
    // Done while m_Light still exists, because OnLeaveContext needs it to take the light out of
    // the scenes.
    if (GetContext()) RemoveFromContext();
    // The atmosphere refers to the main light by a plain pointer, so that is cleared before the
    // RenLight is freed. Existing may give null, in which case there is nothing to clear.
    if (RenAtmosphere* atmosphere = RenAtmosphere::Existing())
        if (atmosphere->m_MainLight == m_Light.get()) atmosphere->m_MainLight = nullptr;
    m_Light.reset();
    // The loop runs over a copy and the member is emptied first, so a call to RemoveModifier while
    // modifiers are being detached or deleted cannot disturb the iteration.
    const std::vector<LightModifier*> modifiers = m_Modifiers;
    m_Modifiers.clear();
    const bool building = ObjectRegistry::Instance().GetPhase() == PHASE_PACKAGE;
    for (LightModifier* modifier : modifiers) {
        // The light's pointers do not keep modifiers alive, so each is looked up in the registry
        // before it is used.
        if (!ObjectRegistry::Instance().FindLiveAs<LightModifier>(modifier)) continue;
        modifier->SetLight(nullptr, false);
        // Modifiers are deleted with their light only in the package phase; in other phases they
        // are detached and left in existence.
        if (building) delete modifier;
    }
    m_Candidates.clear();
    m_Excluded.clear();
    AllLights().erase(m_GlobalPosition);
}

// ---- Properties -----------------------------------------------------------------------------

void WorldObjectLight::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eLightType>(kType));
    set->Add(new PQVariableBool(kCreatesShadows));
    set->Add(new PQVariableColour(kAmbient));
    set->Add(new PQVariableColour(kDiffuse));
    set->Add(new PQVariableColour(kSpecular));
    set->Add(new PQVariableFloat(kRange));
    set->Add(new PQVariableFloat(kAngle));
    auto* aspect = new PQVariableFloat(kAspectRatio);
    // Starting from the light's present value means that reading a set which never names this
    // member gives the light back what it had. The other members given a value here work the same
    // way.
    aspect->SetValue(m_Light->GetAspectRatio());
    set->Add(aspect);
    auto* multiplier = new PQVariableFloat(kMultiplier);
    multiplier->SetValue(m_Light->GetMultiplier());
    set->Add(multiplier);
    set->Add(new PQVariableSetVector3(kPosition));
    set->Add(new PQVariableSetVector3(kWorldObjectLightDirection));
    set->Add(new PQVariableSetVector3(kLocalX));
    auto* on = new PQVariableBool(kOn);
    on->SetValue(m_Light->IsEnabled());
    set->Add(on);
    auto* priority = new PQVariableEnum<eLightPriority>(kPriority);
    priority->Set(static_cast<eLightPriority>(m_Light->GetDetailLevel()));
    set->Add(priority);
    auto* influence = new PQVariableEnum<eLightInfluence>(kInfluence);
    influence->Set(static_cast<eLightInfluence>(m_Light->GetInfluence()));
    set->Add(influence);
    auto* dynamic = new PQVariableBool(kDynamic);
    dynamic->SetValue(m_Light->IsDynamic());
    set->Add(dynamic);
    set->Add(new PQVariableFloat(kAttenuation));
    set->Add(new PQVariableTexture(kSpotTexture));
    auto* offset = new PQVariableFloat(kSpotOffset);
    offset->SetValue(m_Light->GetSpotOffset());
    set->Add(offset);
    set->Add(new PQVariableListAbstractRef(kModifiers));
    auto* overrides = new PQVariableSet(kContextOverrides);
    // Its members are zone names.
    overrides->SetAcceptsNewMembers(true);
    set->Add(overrides);
}

void WorldObjectLight::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    RenLight& light = *m_Light;
    // Read before the position, whose lock depends on the type. The light leaves its scenes first
    // because Register takes a different path for directional lights.
    if (auto* v = FindMember<PQVariableEnum<eLightType>>(set, kType)) {
        OnLeaveContext();
        light.SetType(v->Get());
        OnEnterContext();
    }
    if (auto* v = FindMember<PQVariableEnum<eLightPriority>>(set, kPriority)) {
        OnLeaveContext();
        light.SetDetailLevel(v->Get());
        OnEnterContext();
    }
    if (auto* v = FindMember<PQVariableEnum<eLightInfluence>>(set, kInfluence)) {
        OnLeaveContext();
        light.SetMode(v->Get());
        OnEnterContext();
    }
    if (auto* v = FindMember<PQVariableBool>(set, kDynamic)) {
        OnLeaveContext();
        light.SetFlag(v->Get());
        OnEnterContext();
    }
    if (auto* v = FindMember<PQVariableSetVector3>(set, kPosition)) {
        // A directional light has no position to edit.
        v->SetLocked(light.GetType() == RenLight::kDirectional ? kVariableValueLocked : 0);
        light.SetPosition(v->GetValue());
    }
    // SetDirection registers the light again by itself, so no leave and enter are needed here.
    if (auto* v = FindMember<PQVariableSetVector3>(set, kWorldObjectLightDirection)) SetDirection(v->GetValue());
    if (auto* v = FindMember<PQVariableSetVector3>(set, kLocalX)) light.SetLocalX(v->GetValue());
    if (auto* v = FindMember<PQVariableColour>(set, kAmbient))
        light.SetAmbient(ColourFromWord(static_cast<uint32_t>(v->Get())));
    if (auto* v = FindMember<PQVariableColour>(set, kDiffuse))
        light.SetDiffuse(ColourFromWord(static_cast<uint32_t>(v->Get())));
    if (auto* v = FindMember<PQVariableColour>(set, kSpecular)) {
        // The grey comes from the alpha byte: 0x80FF0000 gives about 0.502 in all three channels
        // and the red is lost. Where either mode is 4, the colour is kept as read.
        Vec4 colour = ColourFromWord(static_cast<uint32_t>(v->Get()));
        // Without a technique of its own passes the light's highlight is a grey.
        if (light.GetPrimaryMode() != 4 && light.GetSecondaryMode() != 4)
            colour.x = colour.y = colour.z = colour.w;
        light.SetSpecular(colour);
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kRange)) {
        // The sign is dropped, so -20 and 20 both give a range of 20. Changing the range before
        // leaving is fine, as OnLeaveContext goes by the light's own scenes and not by its reach.
        light.SetRange(std::fabs(v->Get()));
        OnLeaveContext();
        OnEnterContext();
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kAngle)) {
        // The variable is in degrees and the light in radians: -90 becomes 1.5707964.
        light.SetConeAngle(std::fabs(v->Get() * kOneOver180 * kPiFloat));
        OnLeaveContext();
        OnEnterContext();
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kAspectRatio)) light.SetAspectRatio(std::fabs(v->Get()));
    if (auto* v = FindMember<PQVariableFloat>(set, kMultiplier)) light.SetMultiplier(std::fabs(v->Get()));
    if (auto* v = FindMember<PQVariableBool>(set, kCreatesShadows)) light.SetCastsShadows(v->Get());
    if (auto* v = FindMember<PQVariableBool>(set, kOn))
        if (v->Get() != light.IsEnabled()) {
            // Entered again through UpdateBounds, which does so only if the light is in a context;
            // Register then decides whether a light that is off stays out.
            OnLeaveContext();
            light.SetEnabled(v->Get());
            UpdateBounds();
        }
    if (auto* v = FindMember<PQVariableFloat>(set, kAttenuation)) light.SetAttenuation(std::fabs(v->Get()));
    if (auto* v = FindMember<PQVariableTexture>(set, kSpotTexture)) {
        // Compared first, so that an unchanged texture name does not set the handle again.
        const std::string name = v->GetValue();
        if (name != light.GetSpotTexture().GetName()) light.GetSpotTexture().SetName(name);
    }
    // The offset is held as zero or negative whatever sign was given: 2 and -2 both become -2.
    if (auto* v = FindMember<PQVariableFloat>(set, kSpotOffset)) light.SetSpotOffset(-std::fabs(v->Get()));
    // The list is rebuilt on each read, so a set without this member leaves the light with no
    // modifiers.
    m_Modifiers.clear();
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kModifiers)) {
        for (const PQVariableAbstractRef& entry : list->GetElements()) {
            auto* modifier = entry.GetTargetAs<LightModifier>();
            // An entry that leads to no LightModifier is reported and skipped; the entries after
            // it are still read.
            if (!modifier) {
                g_ReportSink("Error in: " + GetName() + " Light modifier does not exist\n");
                continue;
            }
            modifier->SetPackage(GetPackage());
            // The link goes both ways: the modifier is told of this light here, and the light
            // keeps its pointer below for the destructor and WriteVariables.
            modifier->SetLight(this, true);
            m_Modifiers.push_back(modifier);
        }
    }
    m_Excluded.clear();
    if (auto* overrides = FindMember<PQVariableSet>(set, kContextOverrides)) {
        for (const PQVariable* member : overrides->GetMembers()) {
            // A flag excludes its zone when false, and a text when it is anything but exactly "1",
            // so the text "True" excludes too. A member of another kind excludes nothing.
            bool excludes = false;
            if (auto* flag = dynamic_cast<const PQVariableBool*>(member))
                excludes = !flag->Get();
            else if (auto* text = dynamic_cast<const PQVariableString*>(member))
                excludes = text->Get() != "1";
            if (!excludes) continue;
            // Names are matched only against m_Candidates, which Register fills outside the
            // running phase. A name that is not among them is passed over without a report.
            for (WorldObjectContext* candidate : m_Candidates)
                if (candidate->GetName() == member->GetName()) {
                    m_Excluded.insert(candidate);
                    break;
                }
        }
    }
    // Last, because Register takes the zones in m_Excluded out of the light's reach and so needs
    // the set complete.
    UpdateContext();
}

void WorldObjectLight::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    RenLight& light = *m_Light;
    if (auto* v = FindMember<PQVariableSetVector3>(set, kPosition)) v->SetValue(light.GetPosition());
    if (auto* v = FindMember<PQVariableSetVector3>(set, kWorldObjectLightDirection)) v->SetValue(GetDirection());
    if (auto* v = FindMember<PQVariableSetVector3>(set, kLocalX)) {
        // The local X axis of a spot light belongs with its matrix, so an outdated matrix is
        // brought up to date before the axis is read.
        if (light.GetType() == RenLight::kSpot && !light.IsSpotMatrixValid()) light.UpdateSpotMatrix();
        v->SetValue(light.GetLocalX());
    }
    if (auto* v = FindMember<PQVariableColour>(set, kAmbient))
        v->SetValue(static_cast<PQColour>(WordFromColour(light.GetAmbient())));
    if (auto* v = FindMember<PQVariableColour>(set, kDiffuse))
        v->SetValue(static_cast<PQColour>(WordFromColour(light.GetDiffuse())));
    if (auto* v = FindMember<PQVariableColour>(set, kSpecular))
        v->SetValue(static_cast<PQColour>(WordFromColour(light.GetSpecular())));
    if (auto* v = FindMember<PQVariableFloat>(set, kRange)) v->SetValue(light.GetRange());
    if (auto* v = FindMember<PQVariableFloat>(set, kAngle))
        v->SetValue(light.GetConeAngle() * kRadiansToDegrees);
    if (auto* v = FindMember<PQVariableFloat>(set, kAspectRatio)) v->SetValue(light.GetAspectRatio());
    if (auto* v = FindMember<PQVariableFloat>(set, kMultiplier)) v->SetValue(light.GetMultiplier());
    if (auto* v = FindMember<PQVariableEnum<eLightType>>(set, kType))
        v->Set(static_cast<eLightType>(light.GetType()));
    if (auto* v = FindMember<PQVariableBool>(set, kCreatesShadows)) v->SetValue(light.CastsShadows());
    if (auto* v = FindMember<PQVariableBool>(set, kOn)) v->SetValue(light.IsEnabled());
    if (auto* v = FindMember<PQVariableEnum<eLightPriority>>(set, kPriority))
        v->Set(static_cast<eLightPriority>(light.GetDetailLevel()));
    if (auto* v = FindMember<PQVariableEnum<eLightInfluence>>(set, kInfluence))
        v->Set(static_cast<eLightInfluence>(light.GetInfluence()));
    if (auto* v = FindMember<PQVariableBool>(set, kDynamic)) v->SetValue(light.IsDynamic());
    if (auto* v = FindMember<PQVariableFloat>(set, kAttenuation)) v->SetValue(light.GetAttenuation());
    if (auto* v = FindMember<PQVariableTexture>(set, kSpotTexture))
        v->FromString(light.GetSpotTexture().GetName(), true);
    if (auto* v = FindMember<PQVariableFloat>(set, kSpotOffset)) v->SetValue(light.GetSpotOffset());
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kModifiers)) {
        // Emptied first, or each write would append the same names again.
        list->Clear();
        for (LightModifier* modifier : m_Modifiers)
            if (ObjectRegistry::Instance().FindLiveAs<LightModifier>(modifier))
                list->Append(modifier->GetName(), true);
    }
    if (auto* overrides = FindMember<PQVariableSet>(set, kContextOverrides)) {
        // Rebuilt with one flag per candidate: true where the light may go, false where it is
        // excluded. ReadVariables turns the false ones back into m_Excluded.
        overrides->Clear();
        for (WorldObjectContext* candidate : m_Candidates) {
            auto* member = new PQVariableBool(candidate->GetName());
            member->SetValue(!m_Excluded.count(candidate));
            overrides->Add(member);
        }
    }
}

// ---- Placement and registration -------------------------------------------------------------

Vec3 WorldObjectLight::GetDirection() const {
    return m_Light->GetDirection();
}

void WorldObjectLight::SetDirection(const Vec3& direction) {
    m_Light->SetDirection(direction);
    OnLeaveContext();
    OnEnterContext();
}

Vec3 WorldObjectLight::GetPosition() const {
    return m_Light->GetPosition();
}

// Moves the light as a world object: its context is updated and the change is marked for the
// network. SetRenderPosition does neither.
void WorldObjectLight::SetPosition(const Vec3& position) {
    m_Light->SetPosition(position);
    UpdateContext();
    SetNetDirty();
}

// The box keeps its size and only its centre follows the light. A light in a context is registered
// again, since a move can change which zones its volume overlaps.
void WorldObjectLight::UpdateBounds() {
    const Vec3 size = m_Box.GetMax() - m_Box.GetMin();
    m_Box.SetCentreSize(m_Light->GetPosition(), size);
    if (GetContext()) {
        OnLeaveContext();
        OnEnterContext();
    }
}

void WorldObjectLight::OnLeaveContext() {
    // Safe to repeat: with no scenes left it does nothing, so callers need not know whether the
    // light is registered. The null test covers the time after the destructor has freed m_Light.
    if (m_Light && !m_Light->GetScenes().empty()) m_Light->RemoveFromAllScenes();
}

void WorldObjectLight::OnEnterContext() {
    Register();
}

void WorldObjectLight::Register() {
    RenLight* light = m_Light.get();
    WorldObjectContext* context = GetContext();
    if (!light || !context) return;
    // An off, dynamic level light stays registered; an off effect light does not.
    if (!light->IsEnabled() && (light->IsEffectLight() || !light->IsDynamic())) return;
    WorldObjectContext* root = WorldObjectContext::GetRoot();
    // A directional light has no volume to test, so every context takes it, with the root added
    // last. Neither m_Excluded nor m_Candidates plays a part on this path.
    if (light->GetType() == RenLight::kDirectional) {
        for (WorldObjectContext* c : WorldObjectContext::GetAllContexts())
            if (c != root) c->AddLight(this);
        if (root) root->AddLight(this);
        return;
    }
    // The overlap test below reads the bounds, so a volume made outdated by an earlier change is
    // rebuilt first.
    if (!light->AreBoundsValid()) light->BuildVolume();
    AABoundingBox lit;
    lit.Set(light->GetBounds().minimum, light->GetBounds().maximum);
    // Holds the zones whose boxes overlap the light's bounds. The root is left out because it
    // receives the light separately at the end.
    ContextSet reach;
    for (WorldObjectContext* c : WorldObjectContext::GetAllContexts())
        if (c != root && c->GetWorldBox().Overlaps(lit)) reach.insert(c);
    const bool placing = ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING;
    // The candidates are renewed only outside the running phase; a light moved during play keeps
    // those it had. The copy is taken before the exclusions, so an excluded zone still counts as a
    // candidate and its override can be written again.
    if (placing) m_Candidates = reach;
    for (WorldObjectContext* c : m_Excluded) reach.erase(c);
    RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    if (atmosphere && atmosphere->m_SecondLight == light) {
        // The player's torch lights every zone it overlaps.
        for (WorldObjectContext* c : reach) c->AddLight(this);
        // Emptied so that the last step finds no zone to strike off: the loop above has added the
        // light to all of them.
        reach.clear();
    } else {
        // For a split cell the spread starts at its unsplit parent. If there is none, no zone is
        // reached this way, but the root still takes the light.
        WorldObjectContext* start = context->IsSplitCell() ? context->GetUnsplitParent() : context;
        if (start) start->PropagateLight(this, reach, true);
    }
    if (root) root->AddLight(this);
    // Zones still in reach after the spread lose their place as candidates. Suppose three zones
    // overlap, the third is excluded and the second is still in reach here: the first and third
    // remain, and WriteVariables lists them as true and false.
    if (placing)
        for (WorldObjectContext* c : reach) m_Candidates.erase(c);
}

// ---- Settings -------------------------------------------------------------------------------

void WorldObjectLight::SetOn(bool on) {
    // Setting the state it already has costs nothing; the light is not taken out and registered
    // again.
    if (m_Light->IsEnabled() == on) return;
    OnLeaveContext();
    m_Light->SetEnabled(on);
    UpdateBounds();
}

bool WorldObjectLight::IsOn() const {
    return m_Light->IsEnabled();
}

// For setters that have already changed the light: the second half, OnEnterContext, then works
// from the new values.
void WorldObjectLight::Refresh() {
    OnLeaveContext();
    OnEnterContext();
}

// Changes everything between one leave and one enter, so the light is registered once and never
// with a half-changed set of values. The cone angle is in radians here, unlike the Angle variable.
void WorldObjectLight::SetLight(eLightType type, const Vec3& direction, const Vec3& position,
                                float range, float coneAngle, const Vec4& ambient,
                                const Vec4& diffuse, const Vec4& specular, bool castsShadows) {
    if (!m_Light) return;
    OnLeaveContext();
    m_Light->SetType(type);
    m_Light->SetDirection(direction);
    m_Light->SetPosition(position);
    m_Light->SetRange(std::fabs(range));
    m_Light->SetConeAngle(std::fabs(coneAngle));
    m_Light->SetAmbient(ambient);
    m_Light->SetDiffuse(diffuse);
    m_Light->SetSpecular(specular);
    m_Light->SetCastsShadows(castsShadows);
    // Called after the values are in place and before the light enters its zones again.
    m_Light->UpdateFlags();
    OnEnterContext();
}

void WorldObjectLight::SetType(eLightType type) {
    OnLeaveContext();
    m_Light->SetType(type);
    m_Light->UpdateFlags();
    OnEnterContext();
}

eLightType WorldObjectLight::GetType() const {
    return static_cast<eLightType>(m_Light->GetType());
}

void WorldObjectLight::SetRange(float range) {
    m_Light->SetRange(std::fabs(range));
    Refresh();
}

float WorldObjectLight::GetRange() const {
    return m_Light->GetRange();
}

// Takes radians; only the Angle variable is in degrees.
void WorldObjectLight::SetAngle(float radians) {
    m_Light->SetConeAngle(std::fabs(radians));
    Refresh();
}

void WorldObjectLight::SetAspectRatio(float aspect) {
    m_Light->SetAspectRatio(std::fabs(aspect));
}

// Keeps the same rule as ReadVariables: the stored offset is never positive.
void WorldObjectLight::SetSpotOffset(float offset) {
    m_Light->SetSpotOffset(-std::fabs(offset));
}

// Updates the light's flags but leaves its registration as it is, since Register does not look at
// shadows.
void WorldObjectLight::SetCreatesShadows(bool casts) {
    m_Light->SetCastsShadows(casts);
    m_Light->UpdateFlags();
}

void WorldObjectLight::SetPriority(eLightPriority priority) {
    OnLeaveContext();
    m_Light->SetDetailLevel(priority);
    OnEnterContext();
}

void WorldObjectLight::SetInfluence(eLightInfluence influence) {
    OnLeaveContext();
    m_Light->SetMode(influence);
    OnEnterContext();
}

void WorldObjectLight::SetDynamic(bool dynamic) {
    OnLeaveContext();
    m_Light->SetFlag(dynamic);
    OnEnterContext();
}

void WorldObjectLight::SetMultiplier(float multiplier) {
    m_Light->SetMultiplier(std::fabs(multiplier));
}

void WorldObjectLight::SetAttenuation(float attenuation) {
    m_Light->SetAttenuation(std::fabs(attenuation));
}

// Register reads this flag for a light that is off, but nothing is registered again here; the new
// value counts from the next registration.
void WorldObjectLight::SetEffectLight(bool effect) {
    m_Light->SetEffectLight(effect);
}

eLightPriority WorldObjectLight::GetPriority() const {
    return static_cast<eLightPriority>(m_Light->GetDetailLevel());
}

eLightInfluence WorldObjectLight::GetInfluence() const {
    return static_cast<eLightInfluence>(m_Light->GetInfluence());
}

bool WorldObjectLight::GetDynamic() const {
    return m_Light->IsDynamic();
}

float WorldObjectLight::GetAngle() const {
    return m_Light->GetConeAngle();
}

bool WorldObjectLight::GetCreatesShadows() const {
    return m_Light->CastsShadows();
}

float WorldObjectLight::GetAttenuation() const {
    return m_Light->GetAttenuation();
}

float WorldObjectLight::GetAspectRatio() const {
    return m_Light->GetAspectRatio();
}

float WorldObjectLight::GetSpotOffset() const {
    return m_Light->GetSpotOffset();
}

float WorldObjectLight::GetMultiplier() const {
    return m_Light->GetMultiplier();
}

TextureHandle& WorldObjectLight::GetSpotTexture() {
    return m_Light->GetSpotTexture();
}

bool WorldObjectLight::IsEffectLight() const {
    return m_Light->IsEffectLight();
}

int32_t WorldObjectLight::GetTerrainTechnique() const {
    return m_Light->GetPrimaryMode();
}

int32_t WorldObjectLight::GetModelTechnique() const {
    return m_Light->GetSecondaryMode();
}

// Works out the matrix only when it is out of date, which is why this getter is not const. The
// reference is to the light's own matrix, so a later update shows through it.
const Matrix44& WorldObjectLight::GetProjectionMatrix() {
    if (!m_Light->IsSpotMatrixValid()) m_Light->UpdateSpotMatrix();
    return m_Light->GetSpotMatrix();
}

const Vec4& WorldObjectLight::GetAmbient() const {
    return m_Light->GetAmbient();
}

const Vec4& WorldObjectLight::GetDiffuse() const {
    return m_Light->GetDiffuse();
}

const Vec4& WorldObjectLight::GetSpecular() const {
    return m_Light->GetSpecular();
}

// A colour does not affect which zones the light reaches, so the three colour setters leave the
// registration alone.
void WorldObjectLight::SetAmbient(const Vec4& colour) {
    m_Light->SetAmbient(colour);
}

void WorldObjectLight::SetDiffuse(const Vec4& colour) {
    m_Light->SetDiffuse(colour);
}

void WorldObjectLight::SetSpecular(const Vec4& colour) {
    m_Light->SetSpecular(colour);
}

// Moves only the RenLight. The light's box, its context and its network state stay as they were;
// SetPosition is the call that updates those.
void WorldObjectLight::SetRenderPosition(const Vec3& position) {
    m_Light->SetPosition(position);
}

// Like GetProjectionMatrix, refreshes an outdated spot matrix first, so that the axis returned
// agrees with it.
const Vec3& WorldObjectLight::GetLocalX() {
    if (!m_Light->IsSpotMatrixValid()) m_Light->UpdateSpotMatrix();
    return m_Light->GetLocalX();
}

void WorldObjectLight::SetLocalX(const Vec3& localX) {
    m_Light->SetLocalX(localX);
}

// ---- Modifiers and signature ----------------------------------------------------------------

void WorldObjectLight::RemoveModifier(LightModifier* modifier) {
    // Takes out the first match and returns at once, as erasing invalidates the iterator. The
    // modifier itself is not told, and one that is not in the list changes nothing.
    for (auto it = m_Modifiers.begin(); it != m_Modifiers.end(); ++it)
        if (*it == modifier) {
            m_Modifiers.erase(it);
            return;
        }
}

// Condenses what the light contributes into one number, so that a caller can compare two values to
// notice a change. A light without vertex lighting gives 0.
uint32_t WorldObjectLight::GetVertexLightSignature() {
    if (!m_Light || !m_Light->UsesVertexLighting()) return 0;
    RenLight& light = *m_Light;
    SignatureHash hash;
    if (light.GetType() == RenLight::kPoint) {
        hash.Add(GetPosition());
        hash.Add(light.GetRange());
    } else if (light.GetType() == RenLight::kSpot) {
        hash.Add(light.GetProjectionOrigin());
        // The offset is zero or negative, so subtracting it lengthens the reach: a range of 10
        // with an offset of -2 gives 12.
        hash.Add(light.GetRange() - light.GetSpotOffset());
        hash.Add(GetProjectionMatrix());
    }
    // Widened to a fixed four bytes, so the hash does not depend on the size of a bool.
    hash.Add(static_cast<uint32_t>(light.IsEnabled() ? 1 : 0));
    hash.Add(light.GetAttenuation());
    // Hashed as bytes per channel, so a colour change too small to alter a byte keeps the
    // signature.
    hash.Add(WordFromColour(light.GetDiffuse()));
    hash.Add(WordFromColour(light.GetSpecular()));
    hash.Add(light.GetMultiplier());
    // The count goes in rather than the pointers, whose values can differ from one run to the
    // next.
    hash.Add(static_cast<uint32_t>(m_Excluded.size()));
    return hash.h;
}
