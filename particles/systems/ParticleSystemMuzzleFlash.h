// ParticleSystemMuzzleFlash: the flash at a gun's muzzle. The weapon that owns it binds its
// particle resource by name and starts one flash per shot at an offset in the weapon's frame,
// shown in the first-person view when the player holds the weapon.
//
// It binds the resource and records every start (where, in which view, at what game time) and
// counts them; it draws nothing itself (the muzzle-flash particle resource holds the look).
#pragma once

#include <cstdint>
#include <string>

#include "game/objects/GameObject.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemMuzzleFlash : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemMuzzleFlash)
public:
    // One start as it was asked for.
    struct Flash {
        Vec3 position;  // the offset carried by the matrix
        Vec3 offset;
        bool firstPerson = false;
        double time = 0.0;
    };

    // Made at run time by its weapon: storage class 3, no resource.
    ParticleSystemMuzzleFlash();

    // Takes the resource of that name, now or once it is made.
    void SetResourceByName(const std::string& name) { m_Resource.SetByName(name); }
    const ResourceBasePtr& GetResourceRef() const { return m_Resource; }
    // The system stands at the weapon that made it.
    void SetPosition(const Vec3& position) override { m_Position = position; }
    Vec3 GetPosition() const override { return m_Position; }

    // A flash at the offset in the matrix's frame.
    void Start(const Matrix44& matrix, const Vec3& offset, bool firstPerson);

    uint64_t GetStartCount() const { return m_StartCount; }
    const Flash& GetLastFlash() const { return m_Last; }
    // Every flash of every system, for the whole run.
    static uint64_t GetTotalStartCount() { return s_TotalStarts; }

private:
    ResourceBasePtr m_Resource;
    Vec3 m_Position;
    Flash m_Last;
    uint64_t m_StartCount = 0;
    static uint64_t s_TotalStarts;
};
