// ParticleSystemMuzzleFlash: the rifles' flash. A star of four petal quads opening forward from
// the muzzle and two crossed side flames along the barrel, animated over the cells of a texture
// atlas, rolled at random, faded over each frame and lit by a point light that shrinks as the
// frame goes. The weapon that owns it binds its resource by name and, on every shot, starts it
// with its own world matrix (kept, not copied: the weapon outlives the flash), the muzzle offset
// in that matrix's frame and which kind of weapon fires (A or B forward shift).
//
// A flash alternates drawn phases of "Time" seconds with one-frame rests in which nothing shows
// and the animation moves on a cell; the rest in which the animation wraps asks for the stop and
// the next rest carries it out (light off, inactive). A start while flashing does not restart it;
// it lifts the base alpha to full for the rest of the flash. The side flames fade as the view
// turns edge-on to them. The flash draws its randomness from the particles' own generator.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/objects/GameObject.h"
#include "particles/resources/ResourceParticleMuzzleFlash.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class WorldObjectLight;

class ParticleSystemMuzzleFlash : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemMuzzleFlash)
public:
    // One start as it was asked for.
    struct Flash {
        Vec3 position;  // the offset carried by the matrix
        Vec3 offset;
        bool typeA = false;
        double time = 0.0;
    };
    enum Record { PETAL1, PETAL2, PETAL3, PETAL4, SIDE1, SIDE2, RECORD_COUNT };

    // Storage class 3, idle, bound to "MuzzleFlash_Resource_Mk4".
    ParticleSystemMuzzleFlash();
    // Deletes its light in normal play; otherwise the session takes it with the level.
    ~ParticleSystemMuzzleFlash() override;

    // Nothing is declared, read or written: a flash lives with its weapon.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void UpdateBounds() override {}

    // Binds the resource of that name, gives the six quads its render type and makes the light
    // when there is none yet.
    void SetResourceByName(const std::string& name);
    const ResourcePtr<ResourceParticleMuzzleFlash>& GetResourceRef() const { return m_Resource; }
    // The muzzle offset.
    void SetPosition(const Vec3& position) override { m_Offset = position; }
    Vec3 GetPosition() const override { return m_Offset; }

    // A shot from the muzzle at `offset` in `matrix`'s frame; `typeA` picks the forward shift.
    void Start(const Matrix44* matrix, const Vec3& offset, bool typeA);

    void Process() override;
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // The sustain alpha a rest computes for a phase of `time` seconds at a frame step `step`.
    static float SustainAlpha(float time, float step);

    bool IsFlashing() const { return m_Flashing; }
    const Particle3D& GetRecord(Record which) const { return m_Records[size_t(which)]; }
    int32_t GetFrameCounter() const { return m_FrameCounter; }
    float GetAlpha() const { return m_Alpha; }
    float GetSustainAlpha() const { return m_SustainAlpha; }
    WorldObjectLight* GetLight() const;
    // Frames in which the quads were drawn since construction.
    uint64_t GetDrawnFrames() const { return m_DrawnFrames; }

    uint64_t GetStartCount() const { return m_StartCount; }
    const Flash& GetLastFlash() const { return m_Last; }
    // Every flash of every system, for the whole run.
    static uint64_t GetTotalStartCount() { return s_TotalStarts; }

private:
    // The light of a flash, when both dynamic lights and a lit pipeline are on; null otherwise.
    void MakeFlashLight();
    // One cell on: true when the animation wrapped.
    bool AdvanceFrame();
    void Rest(double now, float step);
    void Draw(double now);
    // "Time" and "NumAnims" as the flash can use them: a positive time, at least one frame.
    float PhaseTime() const;
    int32_t FrameCount() const;
    void SetAlphaOfRecords(uint32_t colour);

    ResourcePtr<ResourceParticleMuzzleFlash> m_Resource;
    const Matrix44* m_Matrix = nullptr;  // not owned
    Vec3 m_Offset{0, 0, 0};
    double m_StartTime = -1.0;
    double m_EndTime = 0.0;
    std::array<Particle3D, RECORD_COUNT> m_Records;
    Abstract* m_Light = nullptr;  // found live before each use
    int32_t m_FrameCounter = 0;
    int32_t m_PreviousFrame = 0;
    bool m_TypeA = false;
    bool m_Flashing = false;
    bool m_FirstFrame = false;
    bool m_Retriggered = false;
    bool m_StopRequested = false;
    bool m_StopArmed = false;
    float m_Alpha = 0.0f;
    float m_SustainAlpha = 255.0f;
    double m_LastFrameTime = 0.0;
    double m_LastRestTime = 0.0;
    uint64_t m_DrawnFrames = 0;

    Flash m_Last;
    uint64_t m_StartCount = 0;
    static uint64_t s_TotalStarts;
};
