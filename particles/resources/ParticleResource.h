// What every particle resource shares. A particle resource is tuning that particle systems read
// in place: numbers, colours and references to the render types its particles are drawn with.
// It has no file of its own, so loading and unloading do nothing; the text fills its properties,
// a read stores them into the fields and points its type references at the objects they name,
// and from its first read it counts as loaded, so a count taken on it never loads anything.
//
// Each property is a variable bound to its field, made with the field's value, so a text that
// leaves it out keeps the constructor's default. A "ParticleType" is an unbound object reference
// beside a ResourcePtr<ResourceParticleTypeSimple>: re-pointed only when its name changes, empty
// for another class's object or "_NULL_", waiting for a name not made yet; the resource holds
// one count on each type it points at, given back when it lets go or dies.
#pragma once

#include <cstdint>
#include <string>

#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "particles/resources/ResourceParticleTypeSimple.h"
#include "particles/systems/ParticleRenderTarget.h"
#include "resources/ResourceObject.h"
#include "resources/ResourcePtr.h"

class PQVariableAbstractRef;

using ParticleTypeRef = ResourcePtr<ResourceParticleTypeSimple>;

class ParticleResource : public ResourceObject {
public:
    void Load() override {}
    void Unload() override {}

    // A named reference of `set`: read by re-pointing `reference` by the variable's kept name;
    // written as the held resource, or, for a reference still waiting for its resource, as the
    // name it waits for.
    static void ReadReference(const PQVariableSet* set, const char* name, ResourceBasePtr& reference);
    static void WriteReference(PQVariableSet* set, const char* name, const ResourceBasePtr& reference);
    static void WriteReference(PQVariableAbstractRef* variable, const ResourceBasePtr& reference);

protected:
    // The key name; the preload flag cleared.
    explicit ParticleResource(const char* keyName);

    // The property helpers: each adds to `set` a variable bound to the field, holding its value.
    static void Float(PQVariableSet* set, const char* name, float* field);
    static void Int(PQVariableSet* set, const char* name, int32_t* field);
    static void Colour(PQVariableSet* set, const char* name, uint32_t* field);
    static void Bool(PQVariableSet* set, const char* name, bool* field);
    // A nested set under its name, added to `set`; its members go into it.
    static PQVariableSet* Nested(PQVariableSet* set, const char* name);
    // The "ParticleType" reference of `set` (the object's or a nested one).
    // "Render_Target": the pass a resource draws in, the screen unless it names another.
    static void DeclarePass(PQVariableSet* set);
    static void ReadPass(const PQVariableSet* set, int32_t& renderTarget);
    static void WritePass(PQVariableSet* set, int32_t renderTarget);
    // The pass a stored value names; a value of no pass draws on the screen.
    static eParticleRenderTargets PassOf(int32_t renderTarget);
    static void DeclareType(PQVariableSet* set);
    static void ReadType(const PQVariableSet* set, ParticleTypeRef& type);
    static void WriteType(PQVariableSet* set, const ParticleTypeRef& type);
    // The nested set of that name within `set`, or null.
    static PQVariableSet* Member(const PQVariableSet* set, const char* name);

    // The dust and burst resources' look, in their order: "Colour", "TexCoord" ("Min_U",
    // "Max_U", "Min_V", "Max_V"), "StartSize", "EndSize", "LifeTime" and "Gravity", each bound
    // to the resource's field of the same name.
    template <class R>
    static void DeclareDustLook(PQVariableSet* set, R& r) {
        Colour(set, "Colour", &r.m_Colour);
        PQVariableSet* tex = Nested(set, "TexCoord");
        Float(tex, "Min_U", &r.m_MinU);
        Float(tex, "Max_U", &r.m_MaxU);
        Float(tex, "Min_V", &r.m_MinV);
        Float(tex, "Max_V", &r.m_MaxV);
        Float(set, "StartSize", &r.m_StartSize);
        Float(set, "EndSize", &r.m_EndSize);
        Float(set, "LifeTime", &r.m_LifeTime);
        Float(set, "Gravity", &r.m_Gravity);
    }

    // The "Flame" and "Smoke" sets of the flip-book resources (the explosion's and the napalm's),
    // each property bound to the resource's field of the same name; the defaults are the class's.
    template <class R>
    static void DeclareFlameAndSmoke(PQVariableSet* set, R& r) {
        PQVariableSet* flame = Nested(set, "Flame");
        Colour(flame, "Flame_Start_Colour", &r.m_FlameStartColour);
        Colour(flame, "Flame_End_Colour", &r.m_FlameEndColour);
        Float(flame, "Flame_Min_U", &r.m_FlameMinU);
        Float(flame, "Flame_Max_U", &r.m_FlameMaxU);
        Float(flame, "Flame_Min_V", &r.m_FlameMinV);
        Float(flame, "Flame_Max_V", &r.m_FlameMaxV);
        Float(flame, "Flame_Start_Size", &r.m_FlameStartSize);
        Float(flame, "Flame_End_Size", &r.m_FlameEndSize);
        Float(flame, "Flame_Life", &r.m_FlameLife);
        PQVariableSet* smoke = Nested(set, "Smoke");
        Float(smoke, "Smoke_Min_U", &r.m_SmokeMinU);
        Float(smoke, "Smoke_Max_U", &r.m_SmokeMaxU);
        Float(smoke, "Smoke_Min_V", &r.m_SmokeMinV);
        Float(smoke, "Smoke_Max_V", &r.m_SmokeMaxV);
        Float(smoke, "Smoke_Start_Size", &r.m_SmokeStartSize);
        Float(smoke, "Smoke_End_Size", &r.m_SmokeEndSize);
        Float(smoke, "Smoke_Life", &r.m_SmokeLife);
    }

    // The read's last step: properties read and loaded.
    void MarkRead() {
        m_bPropertiesRead = true;
        m_bLoaded = true;
    }
};

// The render type a particle takes from a type reference: the type resource's, or none.
inline ParticleTypeSimpleTexture* RenderTypeOf(const ParticleTypeRef& type) {
    ResourceParticleTypeSimple* resource = type.Get();
    return resource ? resource->GetParticleType() : nullptr;
}

// The same, loading the type resource first when its render type is not made yet (an effect
// started before anything drew with the type).
inline ParticleTypeSimpleTexture* LoadedRenderTypeOf(const ParticleTypeRef& type) {
    if (ParticleTypeSimpleTexture* made = RenderTypeOf(type)) return made;
    ResourceParticleTypeSimple* resource = type.Get();
    return resource && resource->TryLoad() ? resource->GetParticleType() : nullptr;
}
