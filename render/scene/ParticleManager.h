// ParticleManager: the particle systems of one render scene, and the drawing of their particles.
// A system registers itself when it enters the scene's zone and is activated, and removes itself
// when it leaves or goes. Each time a pass draws the scene's particles, Prepare sorts the systems
// coarsely by distance into 32 depth buckets (one integer shift, no per-particle sort) and has each
// drop its live particles into five lists by render target; Render then draws the list the pass
// asks for, farthest bucket first, as quads in double-buffered dynamic buffers cut into batches
// by particle type.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/math/MathTypes.h"
#include "render/scene/RenParticles.h"

// The frame flags of the particle passes: a system with live glow or distortion particles raises
// one as the frame is updated, the pipelines run that particle pass only when it is raised, and
// both are lowered at the end of every frame.
inline bool ParticleGlowPassWanted = false;
inline bool ParticleDistortPassWanted = false;

class RenIndexBuffer;
class RenVertexBuffer;
class RenVertexShader;

class ParticleManager {
public:
    static constexpr int kBucketCount = 32;
    static constexpr uint32_t kVertexEntries = 8192;
    static constexpr uint32_t kIndexEntries = 12288;
    static constexpr size_t kBucketReserve = 512;

    // The first manager makes the two buffer pairs and the three vertex programs.
    ParticleManager();
    // The last manager deletes them.
    ~ParticleManager();
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // A system registered already stays once.
    void Register(RenParticleSystem* system);
    // Nothing when the system is not registered. Its particles leave the buckets too, so a
    // system gone between Prepare and Render leaves nothing behind to draw.
    void Remove(RenParticleSystem* system);
    const std::set<RenParticleSystem*>& GetSystems() const { return m_Systems; }

    // Per-pass collection into the buckets, the camera's axes and constants, the particle states.
    void Prepare();
    // The collection alone: every registered system's particles into the buckets of its depth.
    void CollectIntoBuckets();
    // Whether the pass being drawn is wanted: the screen's always, the glow and distortion
    // particle passes only while their frame flags are raised.
    static bool IsPassWanted();
    // Draws the list the pass flags choose: list 4 in a glow pass, list 2 in a distortion pass,
    // else list 0 then list 1.
    void Render();

    // Closes the writer's batch into the list of batches to flush.
    void AppendBatch(ParticleBatch* batch);
    // Drops the batches waiting to be flushed, unflushed.
    void ResetBatches() { m_Batches.clear(); }

    // ---- Pass flags, set by the pipelines around their glow and distortion particle passes
    static inline bool s_GlowPass = false;
    static inline bool s_DistortionPass = false;

    // Puts the program-wide state back as at start: the pass flags and frame flags lowered, the
    // depth range at 32 buckets' worth, the skip count zeroed, the buckets emptied.
    static void ResetForTests();

    // ---- Read by tests and the statistics
    static int32_t GetDepthRange() { return s_DepthRange; }
    static void SetDepthRange(int32_t range) { s_DepthRange = range; }
    // The shift of a depth range: the number of significant bits of range / 32.
    static int ShiftOf(int32_t range);
    // The bucket of a depth: non-finite depths go to the farthest bucket.
    static int BucketOf(float depth, int shift);
    static const ParticleBucket& GetBucket(int list, int bucket) { return s_Buckets[bucket][list]; }
    static int32_t GetInstanceCount() { return s_InstanceCount; }
    static RenVertexBuffer* GetVertexBuffer(int pair);  // 0 current, 1 spare
    static RenIndexBuffer* GetIndexBuffer(int pair);
    static RenVertexShader* GetFoggedProgram();
    const Matrix44& GetViewProjectionTranspose() const { return m_ViewProjectionTranspose; }
    const Vec4& GetBillboardAxis(int i) const { return m_BillboardAxes[i]; }
    int32_t GetListMode() const { return m_ListMode; }
    // The particles the screen pass collected in this scene the last time it drew, and over every
    // scene: the performance report's total.
    size_t GetLastCollected() const { return m_LastCollected; }
    static uint32_t GetCollectedTotal();
    // Particles skipped because they would not fit an empty batch.
    static uint32_t GetSkippedCount() { return s_Skipped; }

    // The device took the buffers back: whatever is locked is unlocked first and the fill in
    // progress is dropped. Called by the buffers' guard.
    static void OnDeviceInvalidated();

private:
    struct Range {
        RenParticleSystem* system;
        int list, bucket;
        size_t begin, end;
    };

    static std::vector<ParticleManager*>& LiveManagers();
    static void DropRanges(RenParticleSystem* system);
    void DrawList(int list);
    void SetListStates(int list);
    void FlushBatches();
    static void UnlockBuffers();

    std::vector<std::unique_ptr<ParticleBatch>> m_Batches;
    std::set<RenParticleSystem*> m_Systems;
    std::vector<RenParticleSystem*> m_Walk;  // the set's systems in its order, for the collection
    bool m_WalkStale = false;
    bool m_Walking = false;
    std::vector<RenParticleSystem*> m_GoneMidWalk;  // removed while the walk was under way
    Matrix44 m_ViewProjectionTranspose;
    std::array<Vec4, 3> m_BillboardAxes{};
    int32_t m_ListMode = 0;
    size_t m_LastCollected = 0;

    static int32_t s_InstanceCount;
    static int32_t s_DepthRange;
    // By depth bucket, then by list: a bucket's lists lie side by side, as a system's collection
    // takes them, so that each system appends to them where they are.
    static std::array<std::array<ParticleBucket, kParticleListCount>, kBucketCount> s_Buckets;
    // Which system filled which stretch of which bucket in the last collection.
    static std::vector<Range> s_Ranges;
    static bool s_Locked;
    static uint32_t s_DeviceEpoch;
    static uint32_t s_Skipped;
};
