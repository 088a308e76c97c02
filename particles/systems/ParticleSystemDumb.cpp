/*
 * Scatters a set number of lit, textured billboards and shakes them at random each frame.
 * Properties supply the box, textures, colour and count; Scatter builds and sorts the motes,
 * Process shifts them, and the collect methods hand out pointers to them. The motes share one
 * render type owned by the system, so a change of texture or colour shows on them at once, while
 * texture coordinates are copied into each mote when it is made.
 */
#include "particles/systems/ParticleSystemDumb.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"
#include "particles/systems/ParticleRandom.h"
#include "render/scene/ParticleManager.h"

PQ_REGISTER_BUILDER(ParticleSystemDumb, 1);

namespace {

// One draw as a fraction in [-1, 1).
float DumbSigned() { return 2.0f * ParticleRandomUnit() - 1.0f; }

bool DumbFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An axis missing from the set keeps the value passed in, so a partial or absent group changes
// only what it names.
Vec3 ReadPoint(PQVariableSet* set, const char* name, Vec3 value) {
    if (auto* group = set->FindAs<PQVariableSet>(name)) {
        if (auto* v = group->FindAs<PQVariableFloat>("x")) value.x = v->Get();
        if (auto* v = group->FindAs<PQVariableFloat>("y")) value.y = v->Get();
        if (auto* v = group->FindAs<PQVariableFloat>("z")) value.z = v->Get();
    }
    return value;
}

void WritePoint(PQVariableSet* set, const char* name, const Vec3& value) {
    if (auto* group = set->FindAs<PQVariableSet>(name)) {
        if (auto* v = group->FindAs<PQVariableFloat>("x")) v->SetValue(value.x);
        if (auto* v = group->FindAs<PQVariableFloat>("y")) v->SetValue(value.y);
        if (auto* v = group->FindAs<PQVariableFloat>("z")) v->SetValue(value.z);
    }
}

// These floats are tied to no field, so ReadPoint and WritePoint copy them by hand; the texture
// coordinates are bound to fields and use Store and Fetch.
PQVariableSet* PointSet(const char* name) {
    auto* group = new PQVariableSet(name);
    for (const char* axis : {"x", "y", "z"}) group->Add(new PQVariableFloat(axis));
    return group;
}

PQVariableSet* TexCoordSet(const char* name, float* u, float* v) {
    auto* group = new PQVariableSet(name);
    group->Add(bound_variables::BoundFloat("u", u));
    group->Add(bound_variables::BoundFloat("v", v));
    return group;
}

// The named texture, when it loads, into the slot; else the slot keeps its own.
void TakeTexture(PQVariableSet* set, const char* name, TextureHandle& slot) {
    auto* variable = set->FindAs<PQVariableTexture>(name);
    if (!variable || variable->GetValue().empty()) return;
    // The name is tried on a separate handle first, so a texture that fails to load leaves the
    // slot untouched.
    TextureHandle texture(TextureHandle::kReducible);
    texture.SetName(variable->GetValue());
    if (texture.HasDeviceTexture()) slot = texture;
}

}  // namespace

ParticleSystemDumb::ParticleSystemDumb() : m_Type(std::make_unique<ParticleTypeSimpleTextureLit>()) {
    GetWorldBox().Set({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    ResetBounds({-1.0f, -1.0f, -1.0f});
    GrowBounds({1.0f, 1.0f, 1.0f});
}

// The motes hold raw pointers to the render type, and the destructor's body runs before any member
// is destroyed, so they go while it still exists.
ParticleSystemDumb::~ParticleSystemDumb() { m_Motes.clear(); }

void ParticleSystemDumb::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(PointSet("Position"));
    set->Add(PointSet("Size"));
    set->Add(TexCoordSet("MinTexCoord", &m_U0, &m_V0));
    set->Add(TexCoordSet("MaxTexCoord", &m_U1, &m_V1));
    set->Add(new PQVariableTexture("Texture"));
    set->Add(new PQVariableTexture("Normal"));
    set->Add(new PQVariableInt("Particles"));
    set->Add(new PQVariableColour("Emissive"));
    set->Add(new PQVariableBool("Active"));
    // The variables above are mostly created without values; this call fills them from the present
    // state.
    WriteVariables();
}

void ParticleSystemDumb::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    AABoundingBox& box = GetWorldBox();
    // The present centre and size serve as defaults, so properties that are absent leave the box
    // as it was.
    const Vec3 position = ReadPoint(set, "Position", GetPosition());
    const Vec3 size = ReadPoint(set, "Size", box.GetMax() - box.GetMin());
    if (DumbFinite(position) && DumbFinite(size)) {
        // Position is the centre: x 10 with a size of 4 gives a box from 8 to 12.
        box.Set(position - size * 0.5f, position + size * 0.5f);
        ResetBounds(box.GetMin());
        GrowBounds(box.GetMax());
        SetMatrixPosition(position);
    }
    // Stored before the count is read, because Scatter copies the coordinates into each mote.
    for (const char* name : {"MinTexCoord", "MaxTexCoord"})
        if (PQVariable* variable = set->Find(name)) variable->Store();
    TakeTexture(set, "Texture", m_Type->m_Texture);
    TakeTexture(set, "Normal", m_Type->m_Texture2);
    if (auto* v = set->FindAs<PQVariableColour>("Emissive")) m_Type->m_Colour = uint32_t(v->Get());
    if (auto* v = set->FindAs<PQVariableInt>("Particles")) {
        const int count = std::clamp(int(v->Get()), 0, kMaxParticles);
        // Reading the same count again keeps the motes where they have wandered, with the
        // coordinates they were made with.
        if (size_t(count) != m_Motes.size()) Scatter(count);
    }
    if (auto* v = set->FindAs<PQVariableBool>("Active")) SetActive(v->Get());
    UpdateContext();
    RegisterWithParticleManager();
}

void ParticleSystemDumb::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    const AABoundingBox& box = GetWorldBox();
    WritePoint(set, "Position", GetPosition());
    WritePoint(set, "Size", box.GetMax() - box.GetMin());
    for (const char* name : {"MinTexCoord", "MaxTexCoord"})
        if (PQVariable* variable = set->Find(name)) variable->Fetch();
    if (auto* v = set->FindAs<PQVariableTexture>("Texture")) v->SetValue(m_Type->m_Texture.GetName());
    if (auto* v = set->FindAs<PQVariableTexture>("Normal")) v->SetValue(m_Type->m_Texture2.GetName());
    // Saves the number of motes that exist, which is the requested count after clamping.
    if (auto* v = set->FindAs<PQVariableInt>("Particles")) v->SetValue(int32_t(m_Motes.size()));
    if (auto* v = set->FindAs<PQVariableColour>("Emissive")) v->SetValue(PQColour(m_Type->m_Colour));
    if (auto* v = set->FindAs<PQVariableBool>("Active")) v->SetValue(IsActive());
}

Vec3 ParticleSystemDumb::GetPosition() const {
    const AABoundingBox& box = GetWorldBox();
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

void ParticleSystemDumb::SetPosition(const Vec3& point) {
    if (!DumbFinite(point)) return;
    SetMatrixPosition(point);
    AABoundingBox& box = GetWorldBox();
    // Half the size is taken before the box is overwritten, so the move keeps its extent. The
    // motes' own positions are not changed here.
    const Vec3 half = (box.GetMax() - box.GetMin()) * 0.5f;
    box.Set(point - half, point + half);
    ResetBounds(box.GetMin());
    GrowBounds(box.GetMax());
    UpdateContext();
}

void ParticleSystemDumb::Scatter(int count) {
    m_Motes.clear();
    const AABoundingBox& box = GetWorldBox();
    const Vec3 size = box.GetMax() - box.GetMin();
    count = std::clamp(count, 0, kMaxParticles);
    m_Motes.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Particle mote;
        // The height's draw comes first; measured from the world origin, not the box.
        const float ry = DumbSigned(), rx = DumbSigned(), rz = DumbSigned();
        // A draw scales the full size: rx 0.5 with a size.x of 4 puts the mote at x 2.
        mote.m_Position = {rx * size.x, ry * size.y, rz * size.z};
        mote.m_Type = m_Type.get();
        mote.m_User = this;
        mote.m_Width = mote.m_Height = 1.0f;
        mote.m_U0 = m_U0;
        mote.m_V0 = m_V0;
        mote.m_U1 = m_U1;
        mote.m_V1 = m_V1;
        // The sort below compares these depths, so they must be worked out first. Process does not
        // sort again, so the order stays that of the scatter.
        mote.ComputeDepth();
        m_Motes.push_back(mote);
    }
    std::sort(m_Motes.begin(), m_Motes.end(),
              [](const Particle& a, const Particle& b) { return CompareParticleDepth(&a, &b); });
}

void ParticleSystemDumb::Process() {
    for (Particle& mote : m_Motes) {
        const float ry = DumbSigned(), rx = DumbSigned(), rz = DumbSigned();
        mote.m_Position.x += 0.1f * rx;
        mote.m_Position.y += 0.1f * ry;
        mote.m_Position.z += 0.1f * rz;
    }
}

void ParticleSystemDumb::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // A destination blend of ONE adds to the picture and goes to list 1; other blends go to list
    // 0.
    const int list = m_Type->m_DestBlend == BLEND_ONE ? 1 : 0;
    for (Particle& mote : m_Motes) lists[list].push_back(&mote);
}

void ParticleSystemDumb::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    // As above, the list gets pointers into m_Motes, which a new Scatter makes invalid.
    for (Particle& mote : m_Motes) list.push_back(&mote);
}
