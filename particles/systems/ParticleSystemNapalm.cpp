/*
 * Each launch becomes two parallel particle lists, one of flames and one of smoke, whose random
 * offsets and mirroring are drawn once in Launch. Process passes every blob to UpdateBlob: in the
 * flame phase positions, sizes and colours are computed afresh from the game time, in the smoke
 * phase positions are moved on by the frame step. Process then rebuilds the bounds, drops ended
 * blobs and queues the system's deletion when none is left. The collect methods hand out pointers
 * into the blobs' lists, so those pointers last until Process next clears or erases a list.
 */
#include "particles/systems/ParticleSystemNapalm.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/BoundVariables.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemNapalm, 1);

namespace {

using bound_variables::BoundFloat;

const char* const kNapalmResource = "NapalmParticleResource";
// Paired by index with the fields arrays in DeclareVariables and ReadVariables, so the order must
// be the same in all three.
const char* const kFloats[] = {"Size", "DamageHotspot", "DamageFalloff", "DamageValue"};

// The byte of the colour in its place.
uint32_t NapalmChannel(uint32_t colour, int shift) {
    return colour & (0xFFu << shift);
}

// Both colours arrive masked but not shifted down, and keep is the weight of the start. The last
// mask drops what spills into the lower channels: 0xFF0000 blended halfway to 0 gives 0x7F8000,
// kept as 0x7F0000.
uint32_t NapalmBlend(uint32_t start, uint32_t end, float keep, int shift) {
    const double value = double(start) * double(keep) + double(end) * double(1.0f - keep);
    return uint32_t(std::clamp(value, 0.0, double(0xFFu << shift))) & (0xFFu << shift);
}

// Clamped before the conversion, then truncated: 0.5 gives 127, that is 0x7F000000.
uint32_t Alpha(float fraction) {
    return uint32_t(std::clamp(fraction, 0.0f, 1.0f) * 255.0f) << 24;
}

// One draw decides both mirrors: bit 0 set keeps U in order, bit 1 set keeps V.
void NapalmFlip(ParticleMoving& particle, float minU, float maxU, float minV, float maxV) {
    const uint32_t bits = ParticleRandomR250();
    particle.m_U0 = bits & 1u ? minU : maxU;
    particle.m_U1 = bits & 1u ? maxU : minU;
    particle.m_V0 = bits & 2u ? minV : maxV;
    particle.m_V1 = bits & 2u ? maxV : minV;
}

}  // namespace

ParticleSystemNapalm::ParticleSystemNapalm() {
    SetStorageClass(STORAGE_INSTANCE);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    m_Resource.SetByName(ResourceParticleNapalm::kDefaultName);
}

// Without a resource nothing is launched and the members stay as they were. Otherwise the position
// and the scaled size overwrite m_Position and m_Size, which are also the bound properties.
void ParticleSystemNapalm::Launch(const Vec3& position, const Vec3& direction, float size) {
    const ResourceParticleNapalm* resource = m_Resource.Get();
    if (!resource) return;
    m_Position = position;
    m_Size = size * (0.75f + 0.5f * ParticleRandomUnit());
    auto blob = std::make_unique<Blob>();
    blob->position = position;
    blob->direction = direction;
    blob->start = GameTime::GetSessionGameTime();
    blob->flameEnd = blob->start + double(resource->m_FlameLife);
    blob->smokeEnd = blob->flameEnd + double(resource->m_SmokeLife);
    // The channels stay at their places in the word, so that UpdateBlob can join the blended
    // results with a plain OR.
    blob->startRed = NapalmChannel(resource->m_FlameStartColour, 16);
    blob->endRed = NapalmChannel(resource->m_FlameEndColour, 16);
    blob->startGreen = NapalmChannel(resource->m_FlameStartColour, 8);
    blob->endGreen = NapalmChannel(resource->m_FlameEndColour, 8);
    blob->startBlue = NapalmChannel(resource->m_FlameStartColour, 0);
    blob->endBlue = NapalmChannel(resource->m_FlameEndColour, 0);
    blob->smokeStartSize = resource->m_SmokeStartSize;
    blob->smokeEndSize = resource->m_SmokeEndSize;
    blob->flameStartSize = resource->m_FlameStartSize;
    blob->flameEndSize = resource->m_FlameEndSize;

    // The count grows with the cube of the size over the end size; an end size of 0 or less,
    // or a count that is not a number, gives none.
    const float unit = resource->m_FlameEndSize;
    // With a size of 4 and an end size of 2 the ratio is 2 and the count 2 * 2 * 2 * 4 = 32. The
    // cap is reached at a ratio a little over 5.
    const float ratio = unit > 0.0f ? m_Size / unit : 0.0f;
    const float wanted = ratio * ratio * ratio * 4.0f;
    // Limited before the cast, as a float too large for size_t has no defined conversion. A ratio
    // of 0.5 wants 0.5 particles and gets none, but the blob still runs its time and keeps the
    // system alive.
    const size_t count =
        std::isfinite(wanted) && wanted > 0.0f ? size_t(std::min(wanted, float(kMostParticles))) : 0;
    const float excess = m_Size - unit;
    const double life = blob->flameEnd - blob->start;
    // Over a time as long as the flame's life, smoke drifts a quarter of its flame's full offset:
    // with a life of 2 seconds and an offset of 4 it moves at 0.5 units per second.
    const float drift = life > 0.0 ? float(0.25 / life) : 0.0f;

    ParticleMoving flame;
    flame.m_Position = position;
    flame.m_Type = RenderTypeOf(resource->m_FlameType);
    flame.m_User = this;
    flame.m_Colour = resource->m_FlameStartColour;
    flame.m_Width = flame.m_Height = resource->m_FlameStartSize;
    ParticleMoving smoke;
    smoke.m_Position = position;
    smoke.m_Type = RenderTypeOf(resource->m_SmokeType);
    smoke.m_User = this;
    smoke.m_Colour = 0x00FFFFFFu;
    smoke.m_Width = smoke.m_Height = resource->m_SmokeStartSize;
    blob->flames.reserve(count);
    blob->smoke.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const float z = ParticleRandomUnit() - 0.5f;
        // Not centred like x and z, so the offsets fill a dome above the launch point rather than
        // a whole ball.
        const float y = ParticleRandomUnit();
        const float x = ParticleRandomUnit() - 0.5f;
        const Vec3 d{x, y, z};
        const float length = Vec3Length(d);
        const float a = 1.0f - ParticleRandomUnit();
        const float b = ParticleRandomUnit();
        // Dividing by the length leaves the direction, and the random factor from 0 up to 1 sets
        // how much of the excess is travelled. A zero draw has no direction and stays at the
        // centre.
        const float r = length > 0.0f ? (1.0f - (1.0f - b) * a) / length * excess : 0.0f;
        flame.m_Velocity = d * r;
        smoke.m_Velocity = flame.m_Velocity * drift;
        NapalmFlip(flame, resource->m_FlameMinU, resource->m_FlameMaxU, resource->m_FlameMinV, resource->m_FlameMaxV);
        NapalmFlip(smoke, resource->m_SmokeMinU, resource->m_SmokeMaxU, resource->m_SmokeMinV, resource->m_SmokeMaxV);
        blob->flames.push_back(flame);
        blob->smoke.push_back(smoke);
    }
    // The blast is dealt once, at launch, even when the count came out as 0.
    if (m_DamageFalloff > 0.0f && m_DamageValue > 0.0f) {
        DamageInfo damage(m_Position, {0, 1, 0}, m_Position, nullptr, 1.0f);
        damage.m_Intensity[DAMAGETYPE_BLAST] = m_DamageValue;
        damage.m_Intensity[DAMAGETYPE_HEAT] = m_DamageValue;
        ColliderBlast blast(damage, m_DamageHotspot, m_DamageFalloff, nullptr, true, true);
        WorldQueryManager::Instance().Collide(blast, nullptr);
    }
    m_Blobs.push_back(std::move(blob));
}

bool ParticleSystemNapalm::UpdateBlob(Blob& blob, double time, float step) {
    if (time < blob.flameEnd) {
        // Halfway, A is 0.5 and B2 is 0.25: the spread is already 1 - 0.0625 = 0.9375, the start
        // colour weighs a quarter, flame alpha is 0.75 and smoke alpha 0.25. The phase test leaves
        // flameEnd above the time, so a zero flame life never reaches this division.
        const float A = float((time - blob.start) / (blob.flameEnd - blob.start));
        const float B = 1.0f - A;
        const float B2 = B * B;
        const float spread = 1.0f - B2 * B2;
        const uint32_t flameColour = NapalmBlend(blob.startRed, blob.endRed, B2, 16) |
                                     NapalmBlend(blob.startGreen, blob.endGreen, B2, 8) |
                                     NapalmBlend(blob.startBlue, blob.endBlue, B2, 0) | Alpha(1.0f - A * A);
        const uint32_t smokeColour = Alpha(A * A) | 0x00FFFFFFu;
        const float size = A * blob.flameEndSize + B * blob.flameStartSize;
        for (size_t k = 0; k < blob.flames.size(); ++k) {
            ParticleMoving& flame = blob.flames[k];
            ParticleMoving& smoke = blob.smoke[k];
            // The smoke rides on its flame, index by index, so that the next phase can drift on
            // from the last flame position. Both lists must therefore keep the same length during
            // this phase.
            flame.m_Position = smoke.m_Position = blob.position + flame.m_Velocity * spread;
            flame.m_Colour = flameColour;
            flame.m_Width = flame.m_Height = size;
            smoke.m_Colour = smokeColour;
        }
        return true;
    }
    if (time < blob.smokeEnd) {
        const float f = float((time - blob.flameEnd) / (blob.smokeEnd - blob.flameEnd));
        // Smoke alpha reached A * A = 1 as the flames ended and starts from 1 here, so the change
        // of phase shows no jump.
        const uint32_t colour = Alpha(1.0f - f * f) | 0x00FFFFFFu;
        // Growing or shrinking, the size goes from the start size to the end size.
        const float size = (1.0f - f) * blob.smokeStartSize + f * blob.smokeEndSize;
        blob.flames.clear();
        for (ParticleMoving& smoke : blob.smoke) {
            smoke.m_Position = smoke.m_Position + smoke.m_Velocity * step;
            smoke.m_Colour = colour;
            smoke.m_Width = smoke.m_Height = size;
        }
        return true;
    }
    blob.ended = true;
    return false;
}

void ParticleSystemNapalm::Process() {
    const double now = GameTime::GetSessionGameTime();
    const float step = float(GameTime::GetSessionStep());
    bool first = true;
    for (const auto& blob : m_Blobs) {
        if (!UpdateBlob(*blob, now, step)) continue;
        for (const ParticleMoving& smoke : blob->smoke) {
            // The box is reset once per frame, at the first smoke particle of all the blobs, then
            // grown. Smoke alone is enough, because flames share its positions while they exist.
            if (first) ResetBounds(smoke.m_Position);
            first = false;
            GrowBounds(smoke.m_Position);
        }
    }
    m_Blobs.erase(std::remove_if(m_Blobs.begin(), m_Blobs.end(), [](const auto& blob) { return blob->ended; }),
                  m_Blobs.end());
    // The flag keeps later frames from queueing a second event. Nothing here lowers it, so a
    // launch after this point does not call the deletion off.
    if (m_Blobs.empty() && !m_DeleteQueued) {
        m_DeleteQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
}

void ParticleSystemNapalm::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!m_Visible) return;
    for (const auto& blob : m_Blobs) {
        for (ParticleMoving& smoke : blob->smoke) lists[ParticleType::ListFor(0, smoke.m_Type)].push_back(&smoke);
        for (ParticleMoving& flame : blob->flames) lists[ParticleType::ListFor(0, flame.m_Type)].push_back(&flame);
    }
}

// Everything goes into the one list whatever its render type, and m_Visible is not consulted.
void ParticleSystemNapalm::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (const auto& blob : m_Blobs) {
        for (ParticleMoving& smoke : blob->smoke) list.push_back(&smoke);
        for (ParticleMoving& flame : blob->flames) list.push_back(&flame);
    }
}

// ---- Properties ------------------------------------------------------------------------------------

void ParticleSystemNapalm::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kNapalmResource));
    auto* position = new PQVariableSet("Position");
    set->Add(position);
    position->Add(BoundFloat("PosX", &m_Position.x));
    position->Add(BoundFloat("PosY", &m_Position.y));
    position->Add(BoundFloat("PosZ", &m_Position.z));
    float* fields[] = {&m_Size, &m_DamageHotspot, &m_DamageFalloff, &m_DamageValue};
    for (size_t i = 0; i < std::size(kFloats); ++i) set->Add(BoundFloat(kFloats[i], fields[i]));
}

void ParticleSystemNapalm::ReadVariables() {
    SetActive(false);
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // One coordinate that is not finite brings the whole earlier position back, while each float
    // below is restored by itself.
    const Vec3 position = m_Position;
    if (auto* group = FindMember<PQVariableSet>(set, "Position")) group->StoreAll();
    for (float* field : {&m_Position.x, &m_Position.y, &m_Position.z})
        if (!std::isfinite(*field)) m_Position = position;
    float* fields[] = {&m_Size, &m_DamageHotspot, &m_DamageFalloff, &m_DamageValue};
    for (size_t i = 0; i < std::size(kFloats); ++i) {
        const float before = *fields[i];
        if (PQVariable* v = set->Find(kFloats[i])) v->Store();
        if (!std::isfinite(*fields[i])) *fields[i] = before;
    }
    // An empty name or "_NULL_" leaves the resource already bound, by default the one from the
    // constructor.
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kNapalmResource);
        v && !v->GetKeptName().empty() && v->GetKeptName() != "_NULL_")
        m_Resource.SetByName(v->GetKeptName());
    UpdateContext();
}

void ParticleSystemNapalm::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* group = FindMember<PQVariableSet>(set, "Position")) group->FetchAll();
    for (const char* name : kFloats)
        if (PQVariable* v = set->Find(name)) v->Fetch();
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kNapalmResource)) {
        // Without a held object the kept name is written instead, so an unresolved reference keeps
        // its name.
        if (ResourceObject* held = m_Resource.GetResource())
            v->Set(held, true);
        else
            v->FromString(m_Resource.GetKeptName(), true);
    }
}
