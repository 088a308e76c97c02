// ParticleSystemAnimated: a flip-book at one point. The frames of a texture laid out as an n by
// n grid are shown one after the other as camera-facing sprites, each fading in and out over two
// frame times, so that neighbouring frames cross-fade. The grid, the sprite's width (as a
// multiple of its height), the length of the animation and the distance beyond which the system
// neither updates nor draws come from a ResourceParticleExplosion, by default
// "ParticleAnimatedExplosion_Resource". The system ends itself once the game time reaches the end
// of its last frame, far from the camera or not.
//
// Each frame is a ParticleMoving whose velocity holds its window: x the start, z the end (game
// seconds as floats). A quick save keeps the start, place, size and flips; the frames are made
// again from them when it is read back.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/resources/ResourceParticleExplosion.h"
#include "particles/systems/ParticleSystemActor.h"
#include "resources/ResourcePtr.h"

class ParticleSystemAnimated : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemAnimated)
public:
    static constexpr const char* kDefaultResource = "ParticleAnimatedExplosion_Resource";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_ParticleSystemAnimated";

    // Active (processed in group 2), storage class 2, its box the cube from -1 to 1.
    ParticleSystemAnimated();

    // Re-binds to another resource (nothing for the one held).
    void SetResource(ResourceParticleExplosion* resource);
    ResourceParticleExplosion* GetResource() const { return m_Resource.Get(); }

    // A new animation at the point, of that height: start = end = now, each flip allowed by its
    // flag and chosen by a draw of the particles' generator (x first), then the frames.
    void Start(const Vec3& position, float size, bool allowFlipX, bool allowFlipY);

    // The frames' alpha follows the game time; the system ends at its end time.
    void Process() override;
    // Frames with some alpha, unless the system is far from the camera.
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // Only the position field moves: the sprites are drawn there.
    void SetPosition(const Vec3& position) override { m_Pos = position; }
    const Vec3& GetEffectPosition() const { return m_Pos; }

    // The group "QUICKSAVE_ParticleSystemAnimated" ("GetIsActive", "m_rpParticleResource",
    // "m_StartTime", "m_EndTime", "m_Pos", "m_Size", "m_bFlipX", "m_bFlipY"), written only into
    // and read only from a quick save; read, the frames are made again when the system is active.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Farther from the camera than the resource's "DontDrawProcessDist" (never with no frames);
    // the answer is kept for the collection.
    bool IsCulled();

    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }
    float GetSize() const { return m_Size; }
    bool GetFlipX() const { return m_bFlipX; }
    bool GetFlipY() const { return m_bFlipY; }
    const std::vector<ParticleMoving>& GetFrames() const { return m_Frames; }

    // The frame a sprite of alpha w² takes: the top byte of w² × 0xFF000000.
    static uint32_t FrameColour(float t, float start, float end);

protected:
    // The frames from the start time, place, size and flips; the end time reaches the last.
    void BuildFrames();
    // The list a frame goes to: 1 for a flame type that adds (destination ONE), else 0.
    int FrameList() const;
    void CollectFrames(ParticleBucket* lists);
    bool EndIfDone();

    ResourcePtr<ResourceParticleExplosion> m_Resource;
    double m_StartTime = 0.0;
    double m_EndTime = 0.0;
    Vec3 m_Pos{0, 0, 0};
    float m_Size = 1.0f;
    bool m_bFlipX = false;
    bool m_bFlipY = false;
    bool m_bCulled = false;
    bool m_bEnding = false;
    std::vector<ParticleMoving> m_Frames;
};
