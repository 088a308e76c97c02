// Particle scripts: the input is a resource script of particle types and particle resources,
// loaded and reflected as the global scripts are. Promises:
// - every type reference of a particle resource holds nothing or a live type resource;
// - a type's blend factors are always device factors (1 to 15), whatever the names or the
//   older light factors the text gives, and the factors never stay in the set after a read;
// - written and read again, a resource keeps its held types and their counts;
// - a flip-book explosion's sheet is never more than 32 frames a side;
// - a sprayed fire's descriptor holds only live resources of its references' kinds.
// - a storm's Mie share is 0 to 100 and its half distance a number, whatever densities an older
//   text names, and the older names and the one-shot copy of the atmosphere never stay set.
#include <string>
#include <string_view>
#include <vector>

#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "fuzz/FuzzSupport.h"
#include "particles/resources/ResourceParticleAnimatedOABB.h"
#include "particles/resources/ResourceParticleBlastCloud.h"
#include "particles/resources/ResourceParticleBlood.h"
#include "particles/resources/ResourceParticleBulletHit.h"
#include "particles/resources/ResourceParticleConTrail.h"
#include "particles/resources/ResourceParticleElectricFence.h"
#include "particles/resources/ResourceParticleFireflySpray.h"
#include "particles/resources/ResourceParticlePlasmaSplash.h"
#include "particles/resources/ResourceParticleDust.h"
#include "particles/resources/ResourceParticleDustEx.h"
// Weapon-fire effects.
#include "particles/resources/ResourceParticleFlare.h"
#include "particles/resources/ResourceParticleMoritiaMuzzleFlash.h"
#include "particles/resources/ResourceParticleMuzzleFlash.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "particles/resources/ResourceParticleTracerFire.h"
#include "resources/ResourceManager.h"
// The general-purpose emitter's resource.
#include "particles/resources/ResourceParticleGeneric.h"
#include "render/effects/ResourceDecal.h"
// The flip-book explosions' and the napalm blobs' resources.
#include "particles/resources/ResourceParticleExplosion.h"
#include "particles/resources/ResourceParticleNapalm.h"
// The sprayed fires' descriptors, the tanker's spray and the hit on an armoured bug.
#include "particles/resources/ResourceParticleSystemDescriptor.h"
#include "particles/resources/ResourceParticleTankerSpray.h"
#include "particles/resources/ResourceParticleWarriorBulletHit.h"
// The Mk4's vents and hit flash.
#include "particles/resources/ResourceParticleMoritiaMk4HitFlash.h"
#include "particles/resources/ResourceParticleMoritiaMk4Vent.h"
// The weather, and the shimmer's trail.
#include "particles/resources/ResourceParticleDustStorm.h"
#include "particles/resources/ResourceParticleShimmer.h"

namespace {

std::vector<const ParticleTypeRef*> TypesOf(ResourceObject* resource) {
    if (auto* r = dynamic_cast<ResourceParticleBlastCloud*>(resource))
        return {&r->m_DebrisType, &r->m_FingersType, &r->m_CloudType};
    if (auto* r = dynamic_cast<ResourceParticleCloud*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleBlood*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleBloodSpurt*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleBulletHitDebris*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleBulletHitDust*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleAnimatedOABB*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleConTrail*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleElectricFence*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleDust*>(resource)) return {&r->m_ParticleType};
    // The general-purpose emitter's particles and trails.
    if (auto* r = dynamic_cast<ResourceParticleGeneric*>(resource)) return {&r->m_ParticleType, &r->m_TrailParticleType};
    // The flip-book explosions' and the napalm blobs'.
    if (auto* r = dynamic_cast<ResourceParticleExplosion*>(resource)) return {&r->m_FlameType, &r->m_SmokeType};
    if (auto* r = dynamic_cast<ResourceParticleNapalm*>(resource)) return {&r->m_FlameType, &r->m_SmokeType};
    // Weapon-fire effects.
    if (auto* r = dynamic_cast<ResourceParticleMuzzleFlash*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleMoritiaMuzzleFlash*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleTracerFire*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleSmokeTrail*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleFlare*>(resource)) return {&r->m_FlareType, &r->m_SmokeType};
    // The bugs' burning sprays: drops and flames.
    if (auto* r = dynamic_cast<ResourceParticleFireflySpray*>(resource)) return {&r->m_LiquidType, &r->m_FlameType};
    if (auto* r = dynamic_cast<ResourceParticlePlasmaSplash*>(resource)) return {&r->m_ParticleType, &r->m_FlashType};
    // The tanker's spray and the hit on an armoured bug.
    if (auto* r = dynamic_cast<ResourceParticleTankerSpray*>(resource)) return {&r->m_LiquidType, &r->m_FlameType};
    if (auto* r = dynamic_cast<ResourceParticleWarriorBulletHit*>(resource)) return {&r->m_ParticleType};
    // The Mk4's vents and hit flash.
    if (auto* r = dynamic_cast<ResourceParticleMoritiaMk4Vent*>(resource)) return {&r->m_ParticleType};
    if (auto* r = dynamic_cast<ResourceParticleMoritiaMk4HitFlash*>(resource)) return {&r->m_ParticleType};
    // The shimmer's trail.
    if (auto* r = dynamic_cast<ResourceParticleShimmer*>(resource)) return {&r->m_ParticleType};
    // The bugs' bursts.
    if (auto* r = dynamic_cast<ResourceParticleDustEx*>(resource)) return {&r->m_ParticleType};
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        DataRootNode().SetName(fuzz::Scratch());
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (LoadScriptText("Global_Particles.resources", text)) {
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }
    ObjectRegistry& registry = ObjectRegistry::Instance();
    const ResourceManager::ResourceList& listed = ResourceManager::Instance().GetResources();
    const std::vector<ResourceObject*> resources(listed.begin(), listed.end());
    for (ResourceObject* resource : resources) {
        if (auto* type = dynamic_cast<ResourceParticleTypeSimple*>(resource)) {
            const ParticleTypeSimpleTexture& render = *type->GetParticleType();
            FUZZ_CHECK(render.m_SrcBlend >= 1 && render.m_SrcBlend <= 15);
            FUZZ_CHECK(render.m_DestBlend >= 1 && render.m_DestBlend <= 15);
            if (PQVariableSet* set = type->GetVariableSet()) {
                FUZZ_CHECK(!set->Find("AmbientFactor"));
                FUZZ_CHECK(!set->Find("DiffuseFactor"));
            }
        }
        // A render target is read by name only: it stays one of the three images.
        if (auto* fence = dynamic_cast<ResourceParticleElectricFence*>(resource))
            FUZZ_CHECK(fence->m_RenderTarget >= PARTICLERENDERTARGET_SCREEN &&
                       fence->m_RenderTarget <= PARTICLERENDERTARGET_DISTORT);
        if (auto* dust = dynamic_cast<ResourceParticleDust*>(resource)) {
            const int pass = dust->GetRenderTarget();
            FUZZ_CHECK(pass >= PARTICLERENDERTARGET_SCREEN && pass <= PARTICLERENDERTARGET_DISTORT);
        }
        // The general-purpose emitter's resource: a pass of the three, decals null or live decals,
        // and a pick gives one of those.
        if (auto* generic = dynamic_cast<ResourceParticleGeneric*>(resource)) {
            const int pass = generic->GetRenderTarget();
            FUZZ_CHECK(pass >= PARTICLERENDERTARGET_SCREEN && pass <= PARTICLERENDERTARGET_DISTORT);
            for (ResourceDecal* decal : generic->m_Decals)
                FUZZ_CHECK(!decal || registry.FindLiveAs<ResourceDecal>(decal) == decal);
            ResourceDecal* picked = generic->PickDecal();
            FUZZ_CHECK(!picked || registry.FindLiveAs<ResourceDecal>(picked) == picked);
        }
        // A flip-book's sheet is 0 to 32 frames a side, whatever its size says.
        if (auto* explosion = dynamic_cast<ResourceParticleExplosion*>(resource))
            FUZZ_CHECK(explosion->GetFramesPerRow() >= 0 &&
                       explosion->GetFramesPerRow() <= ResourceParticleExplosion::kMostFramesPerRow);
        // Weapon-fire effects: the trail's render target is read by name only.
        if (auto* trail = dynamic_cast<ResourceParticleSmokeTrail*>(resource))
            FUZZ_CHECK(trail->m_RenderTarget >= PARTICLERENDERTARGET_SCREEN &&
                       trail->m_RenderTarget <= PARTICLERENDERTARGET_DISTORT);
        // A descriptor holds nothing or a live resource of each reference's kind, and a second
        // read keeps what it holds.
        if (auto* descriptor = dynamic_cast<ResourceParticleSystemDescriptor*>(resource)) {
            ResourceObject* const held[] = {descriptor->m_Model.Get(), descriptor->m_ParticleSystem.Get(),
                                            descriptor->m_SoundFireLoop.Get(), descriptor->m_SoundFireStart.Get(),
                                            descriptor->m_SoundFireEnd.Get()};
            FUZZ_CHECK(!held[0] || registry.FindLiveAs<ResourceObjectModel>(held[0]) == held[0]);
            FUZZ_CHECK(!held[1] || registry.FindLiveAs<ResourceParticleFireflySpray>(held[1]) == held[1]);
            for (int i = 2; i < 5; ++i) FUZZ_CHECK(!held[i] || registry.FindLiveAs<ResourceSound>(held[i]) == held[i]);
            descriptor->ReadVariables();
            FUZZ_CHECK(descriptor->m_Model.Get() == held[0] && descriptor->m_ParticleSystem.Get() == held[1]);
        }
        // A vent's render target is read by name only.
        if (auto* vent = dynamic_cast<ResourceParticleMoritiaMk4Vent*>(resource))
            FUZZ_CHECK(vent->m_RenderTarget >= PARTICLERENDERTARGET_SCREEN &&
                       vent->m_RenderTarget <= PARTICLERENDERTARGET_DISTORT);
        // The weather: the share and the distance from any densities, the older names gone.
        if (auto* storm = dynamic_cast<ResourceParticleDustStorm*>(resource)) {
            FUZZ_CHECK(storm->m_FogPercentMie >= 0.0f && storm->m_FogPercentMie <= 100.0f);
            FUZZ_CHECK(storm->m_FogHalfDistance == storm->m_FogHalfDistance);
            if (PQVariableSet* set = storm->GetVariableSet()) {
                FUZZ_CHECK(!(set->Find("RayLeigh Density") && set->Find("Mie Density")));
                auto* grab = set->FindAs<PQVariableBool>("Grap from Atmosphere");
                FUZZ_CHECK(!grab || !grab->Get());
            }
        }
        // A burst's pass is one of the three whatever reached its field.
        if (auto* burst = dynamic_cast<ResourceParticleDustEx*>(resource)) {
            const int pass = burst->GetRenderTarget();
            FUZZ_CHECK(pass >= PARTICLERENDERTARGET_SCREEN && pass <= PARTICLERENDERTARGET_DISTORT);
        }
        const std::vector<const ParticleTypeRef*> types = TypesOf(resource);
        std::vector<ResourceParticleTypeSimple*> held;
        std::vector<int> counts;
        for (const ParticleTypeRef* t : types) {
            ResourceParticleTypeSimple* live = t->Get();
            FUZZ_CHECK(!live || registry.FindLiveAs<ResourceParticleTypeSimple>(live) == live);
            held.push_back(live);
            counts.push_back(live ? live->GetRefCount() : 0);
        }
        if (types.empty()) continue;
        resource->WriteVariables();
        resource->ReadVariables();
        for (size_t i = 0; i < types.size(); ++i) {
            FUZZ_CHECK(types[i]->Get() == held[i]);
            FUZZ_CHECK(!held[i] || held[i]->GetRefCount() == counts[i]);
        }
    }
    ResourceManager::DestroyInstance();
    return 0;
}
