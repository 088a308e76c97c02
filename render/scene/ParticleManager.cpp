#include "render/scene/ParticleManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "platform/gfx/Gfx.h"
#include "platform/math/Math.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenResource.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/states/FixedRenderObjects.h"

int32_t ParticleManager::s_InstanceCount = 0;
int32_t ParticleManager::s_DepthRange = ParticleManager::kBucketCount;
std::array<std::array<ParticleBucket, kParticleListCount>, ParticleManager::kBucketCount> ParticleManager::s_Buckets;
std::vector<ParticleManager::Range> ParticleManager::s_Ranges;
bool ParticleManager::s_Locked = false;
uint32_t ParticleManager::s_DeviceEpoch = 0;
uint32_t ParticleManager::s_Skipped = 0;

namespace {

// Unlocks the buffers a fill holds when the device takes them back. Made after the buffers, so
// that the device, which invalidates its objects newest first, reaches it before them.
class LockGuard : public RenResource {
public:
    void InvalidateDeviceObjects() override { ParticleManager::OnDeviceInvalidated(); }
    void DeleteDeviceObjects() override { ParticleManager::OnDeviceInvalidated(); }
};

struct BufferPair {
    std::unique_ptr<RenVertexBuffer> vertices;
    std::unique_ptr<RenIndexBuffer> indices;
    // The index buffer's content version when the quads' pattern was last written into it. A
    // quad's indices follow from its place since the fill began alone (quad q: 4q + 0, 1, 2, 2,
    // 1, 3), whatever the particles are, so the buffer is written once and only again when the
    // device has made it anew; every pass writing it would also make every draw measure it again.
    uint64_t patternVersion = 0;
    bool patternHeld = false;
};

struct Shared {
    BufferPair pairs[2];  // [0] current, [1] spare
    // Where the writer puts the indices of a fill: the same pattern the index buffers hold.
    std::vector<uint16_t> writtenIndices;
    std::unique_ptr<RenVertexShader> point, fogged, directional;
    std::unique_ptr<LockGuard> guard;
};
// Never destroyed at exit: a manager alive then (a scene of a program-wide object) would see its
// objects deleted after the device's lists they unregister from.
Shared& g_Shared = *new Shared;

gfx::Device* ParticleManagerDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

// Writes the quads' pattern into the pair's index buffer unless it still holds it; false when
// the buffer cannot be locked (a lost device).
bool HoldQuadPattern(BufferPair& pair) {
    RenIndexBuffer& buffer = *pair.indices;
    if (pair.patternHeld && buffer.GetContentVersion() == pair.patternVersion) return true;
    auto* indices = static_cast<uint16_t*>(buffer.Lock(gfx::kLockDiscard));
    if (!indices) return false;
    const uint32_t count = (buffer.GetSize() & ~1u) / 2;
    constexpr uint32_t kPerQuad = ParticleQuadWriter::kIndicesPerQuad;
    uint32_t i = 0;
    for (uint16_t first = 0; i + kPerQuad <= count; i += kPerQuad, first = uint16_t(first + 4)) {
        const uint16_t quad[kPerQuad] = {first, uint16_t(first + 1), uint16_t(first + 2),
                                         uint16_t(first + 2), uint16_t(first + 1), uint16_t(first + 3)};
        std::copy(std::begin(quad), std::end(quad), indices + i);
    }
    // Past the last whole quad, where no quad is ever written: what a new buffer holds.
    std::fill(indices + i, indices + count, uint16_t{0});
    buffer.Unlock();
    pair.patternVersion = buffer.GetContentVersion();
    pair.patternHeld = true;
    return true;
}

void SetConstant(gfx::Device& device, uint32_t reg, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    device.SetVertexShaderConstantF(reg, v, 1);
}

}  // namespace

// ---- The writer's batching ----------------------------------------------------------------------

uint8_t* ParticleQuadWriter::TakeQuad(RenParticle* particle) {
    ParticleBatch& open = *batch;
    const RenParticleType* type = particle->GetParticleType();
    if (open.vertexCount == 0) {
        // The batch opened for this very particle.
        open.firstParticle = particle;
        open.vertexCount = kVerticesPerQuad;
        open.primitiveCount = 2;
    } else if (open.firstParticle && open.firstParticle->GetParticleType() == type) {
        open.vertexCount += kVerticesPerQuad;
        open.primitiveCount += 2;
    } else {
        auto* next = new ParticleBatch;
        next->firstParticle = particle;
        next->minVertexIndex = open.minVertexIndex + open.vertexCount;
        next->startIndex = open.startIndex + 3 * open.primitiveCount;
        next->vertexCount = kVerticesPerQuad;
        next->primitiveCount = 2;
        manager->AppendBatch(batch);
        batch = next;
    }
    const uint16_t first = static_cast<uint16_t>(vertexCount);
    const uint16_t quad[kIndicesPerQuad] = {first, uint16_t(first + 1), uint16_t(first + 2),
                                            uint16_t(first + 2), uint16_t(first + 1), uint16_t(first + 3)};
    std::copy(std::begin(quad), std::end(quad), indices);
    indices += kIndicesPerQuad;
    uint8_t* at = vertices;
    vertices += kVerticesPerQuad * kVertexSize;
    vertexCount += kVerticesPerQuad;
    ++position;
    return at;
}

// ---- Life ---------------------------------------------------------------------------------------

ParticleManager::ParticleManager() {
    constexpr uint32_t usage = gfx::kUsageDynamic | gfx::kUsageWriteOnly;
    for (BufferPair& pair : g_Shared.pairs) {
        if (!pair.vertices)
            pair.vertices = std::make_unique<RenVertexBuffer>(ParticleQuadWriter::kVertexSize, kVertexEntries, usage,
                                                              0u, gfx::kPoolDefault);
        if (!pair.indices) pair.indices = std::make_unique<RenIndexBuffer>(kIndexEntries, usage, gfx::kPoolDefault);
    }
    if (!g_Shared.point) g_Shared.point = std::make_unique<RenVertexShader>("Programs\\ParticleShaderPoint.vsh");
    if (!g_Shared.fogged) g_Shared.fogged = std::make_unique<RenVertexShader>("Programs\\ParticleShaderFogged.vsh");
    if (!g_Shared.directional)
        g_Shared.directional = std::make_unique<RenVertexShader>("Programs\\ParticleShaderDirectional.vsh");
    if (!g_Shared.guard) g_Shared.guard = std::make_unique<LockGuard>();
    ++s_InstanceCount;
    LiveManagers().push_back(this);
}

ParticleManager::~ParticleManager() {
    std::erase(LiveManagers(), this);
    if (--s_InstanceCount <= 0) {
        s_InstanceCount = 0;
        UnlockBuffers();
        g_Shared.guard.reset();
        for (BufferPair& pair : g_Shared.pairs) {
            pair.vertices.reset();
            pair.indices.reset();
        }
        g_Shared.point.reset();
        g_Shared.fogged.reset();
        g_Shared.directional.reset();
    }
    // The buckets may hold this scene's particles; they must not outlive its systems. Each system
    // still registered is told, so that it keeps no pointer to this manager.
    for (RenParticleSystem* system : std::set<RenParticleSystem*>(m_Systems)) {
        Remove(system);
        system->OnParticleManagerGone(this);
    }
    m_Systems.clear();
    m_Batches.clear();
}

std::vector<ParticleManager*>& ParticleManager::LiveManagers() {
    // Never destroyed: a scene that goes at exit, after the statics, still leaves the list.
    static auto* managers = new std::vector<ParticleManager*>;
    return *managers;
}

uint32_t ParticleManager::GetCollectedTotal() {
    uint64_t total = 0;
    for (const ParticleManager* manager : LiveManagers()) total += manager->m_LastCollected;
    return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

RenVertexBuffer* ParticleManager::GetVertexBuffer(int pair) { return g_Shared.pairs[pair & 1].vertices.get(); }
RenIndexBuffer* ParticleManager::GetIndexBuffer(int pair) { return g_Shared.pairs[pair & 1].indices.get(); }
RenVertexShader* ParticleManager::GetFoggedProgram() { return g_Shared.fogged.get(); }

void ParticleManager::Register(RenParticleSystem* system) {
    if (system && m_Systems.insert(system).second) m_WalkStale = true;
}

void ParticleManager::Remove(RenParticleSystem* system) {
    if (!m_Systems.erase(system)) return;
    m_WalkStale = true;
    // Gone while the walk is under way (a system that ends another as it hands its particles
    // over): the walk passes it by, and what it filed before is taken out once the walk is over
    // (taken out now, the bucket being filled would shift under the system filling it).
    if (m_Walking) {
        std::replace(m_Walk.begin(), m_Walk.end(), system, static_cast<RenParticleSystem*>(nullptr));
        m_GoneMidWalk.push_back(system);
        return;
    }
    DropRanges(system);
}

void ParticleManager::DropRanges(RenParticleSystem* system) {
    // Take the system's stretches out of the buckets, and move the later stretches of the same
    // bucket down by what was taken.
    for (size_t i = 0; i < s_Ranges.size();) {
        const Range gone = s_Ranges[i];
        if (gone.system != system) {
            ++i;
            continue;
        }
        ParticleBucket& bucket = s_Buckets[gone.bucket][gone.list];
        const size_t end = std::min(gone.end, bucket.size()), begin = std::min(gone.begin, end);
        bucket.erase(bucket.begin() + static_cast<ptrdiff_t>(begin), bucket.begin() + static_cast<ptrdiff_t>(end));
        for (Range& later : s_Ranges) {
            if (later.list != gone.list || later.bucket != gone.bucket || later.begin < gone.end) continue;
            later.begin -= end - begin;
            later.end -= end - begin;
        }
        s_Ranges.erase(s_Ranges.begin() + static_cast<ptrdiff_t>(i));
    }
}

void ParticleManager::ResetForTests() {
    s_GlowPass = s_DistortionPass = false;
    ParticleGlowPassWanted = ParticleDistortPassWanted = false;
    s_DepthRange = kBucketCount;
    s_Skipped = 0;
    // The buckets may still point into systems of a test that is over.
    for (auto& lists : s_Buckets)
        for (ParticleBucket& bucket : lists) bucket.clear();
    s_Ranges.clear();
}

void ParticleManager::AppendBatch(ParticleBatch* batch) { m_Batches.emplace_back(batch); }

// ---- Collection ---------------------------------------------------------------------------------

int ParticleManager::ShiftOf(int32_t range) {
    const int32_t quotient = range / kBucketCount;
    return quotient > 0 ? std::bit_width(static_cast<uint32_t>(quotient)) : 0;
}

int ParticleManager::BucketOf(float depth, int shift) {
    if (!std::isfinite(depth)) return kBucketCount - 1;
    // Far beyond every bucket either way; keeps the conversion defined.
    const float clamped = std::clamp(depth, -1.0e9f, 1.0e9f);
    const int32_t whole = static_cast<int32_t>(clamped);
    return std::clamp(whole >> shift, 0, kBucketCount - 1);
}

void ParticleManager::CollectIntoBuckets() {
    if (s_DepthRange <= 0) s_DepthRange = kBucketCount;
    const int shift = ShiftOf(s_DepthRange);
    for (auto& lists : s_Buckets)
        for (ParticleBucket& bucket : lists) {
            if (bucket.capacity() == 0) bucket.reserve(kBucketReserve);
            bucket.clear();
        }
    s_Ranges.clear();

    const RenCamera* camera = RenCamera::Current();
    const Vec3 position = camera ? camera->GetPosition() : Vec3{};
    const Vec3 forward = camera ? camera->GetViewDirection() : Vec3{0, 0, 1};
    const float offset = -Vec3Dot(position, forward);

    // The walk goes over a flat copy of the set, made again only when the set changed: with many
    // systems, hopping from node to node of the set costs a cache miss a system on top of the
    // system's own (at 100,000 systems it doubled the time a system).
    if (m_WalkStale) {
        m_Walk.assign(m_Systems.begin(), m_Systems.end());
        m_WalkStale = false;
    }
    int32_t largest = kBucketCount;
    m_Walking = true;
    for (size_t i = 0, n = m_Walk.size(); i < n; ++i) {
        RenParticleSystem* system = m_Walk[i];
        if (!system) continue;
        float minimum[3], maximum[3];
        system->GetWorldBox(minimum, maximum);
        const Vec3 corner{forward.x > 0.0f ? minimum[0] : maximum[0], forward.y > 0.0f ? minimum[1] : maximum[1],
                          forward.z > 0.0f ? minimum[2] : maximum[2]};
        const float depth = Vec3Dot(corner, forward) + offset;
        const int bucket = BucketOf(depth, shift);
        if (std::isfinite(depth)) largest = std::max(largest, static_cast<int32_t>(std::clamp(depth, -1.0e9f, 1.0e9f)));
        // The system appends to the bucket's own arrays; the stretches it filled are noted so
        // that its removal can take them out again.
        ParticleBucket* lists = s_Buckets[size_t(bucket)].data();
        size_t before[kParticleListCount];
        for (int l = 0; l < kParticleListCount; ++l) before[l] = lists[l].size();
        system->CollectParticles(lists, 0);
        for (int l = 0; l < kParticleListCount; ++l) {
            const size_t after = lists[l].size();
            if (after > before[l]) s_Ranges.push_back({system, l, bucket, before[l], after});
        }
    }
    m_Walking = false;
    for (RenParticleSystem* gone : m_GoneMidWalk) DropRanges(gone);
    m_GoneMidWalk.clear();
    s_DepthRange = largest;
    if (!s_GlowPass && !s_DistortionPass) {
        size_t collected = 0;
        for (const Range& range : s_Ranges) collected += range.end - range.begin;
        m_LastCollected = collected;
    }
}

bool ParticleManager::IsPassWanted() {
    if (s_GlowPass) return ParticleGlowPassWanted;
    if (s_DistortionPass) return ParticleDistortPassWanted;
    return true;
}

void ParticleManager::Prepare() {
    // A glow or distortion pass the frame did not ask for collects and draws nothing.
    if (IsPassWanted()) CollectIntoBuckets();
    m_ViewProjectionTranspose = FrameViewProjectionTransposed;
    const auto& t = m_ViewProjectionTranspose.m;
    m_BillboardAxes[0] = Vec4Normalize({t[0][0], t[0][1], t[0][2], 0.0f});
    m_BillboardAxes[1] = Vec4Normalize({t[1][0], t[1][1], t[1][2], 0.0f});
    m_BillboardAxes[2] = Vec4Normalize({-t[2][0], -t[2][1], -t[2][2], 0.0f});
    if (gfx::Device* device = ParticleManagerDevice()) {
        const RenCamera* camera = RenCamera::Current();
        const Matrix44 view = camera ? camera->GetView() : Matrix44{};
        device->SetVertexShaderConstantF(28, &view.m[0][0], 3);
    }
    ParticleStateBlock().Apply();
}

// ---- Drawing ------------------------------------------------------------------------------------

void ParticleManager::Render() {
    gfx::Device* device = ParticleManagerDevice();
    if (!device) return;
    ReleaseRenderGlobals();
    SetVertexShaderCached(g_Shared.fogged.get());
    SetPixelShaderCached(nullptr);
    RenAtmosphere& atmosphere = RenAtmosphere::Instance();
    atmosphere.SetFogConstants();
    if (const RenLight* sun = atmosphere.m_MainLight) {
        const Vec3& d = sun->GetDirection();
        SetConstant(*device, 5, -d.x, -d.y, -d.z, 0.0f);
        const float scale = sun->GetMultiplier() * atmosphere.m_InScatteringModifier;
        const Vec4& c = sun->GetDiffuse();
        SetConstant(*device, 7, c.x * scale, c.y * scale, c.z * scale, 0.0f);
    }
    SetConstant(*device, 0, 0.5f, 0.0f, 1.0f, 2.0f);
    device->SetVertexShaderConstantF(1, &m_ViewProjectionTranspose.m[0][0], 4);
    device->SetVertexShaderConstantF(20, &m_BillboardAxes[0].x, 3);
    const RenCamera* camera = RenCamera::Current();
    const Vec3 eye = camera ? camera->GetPosition() : Vec3{};
    SetConstant(*device, 8, eye.x, eye.y, eye.z, 1.0f);
    SetConstant(*device, 9, 0.0f, 0.0f, 0.0f, 1.0f);
    // No light term until a type sets one: the vertex colour alone.
    SetConstant(*device, 13, 0.0f, 0.0f, 0.0f, -1.0f);

    m_ListMode = 0;
    if (s_GlowPass) {
        if (ParticleGlowPassWanted) DrawList(4);
    } else if (s_DistortionPass) {
        if (ParticleDistortPassWanted) DrawList(2);
    } else {
        DrawList(0);
        DrawList(1);
    }
    device->SetRenderState(gfx::kRsZWriteEnable, 1);
    device->SetRenderState(gfx::kRsAlphaBlendEnable, 0);
    device->SetRenderState(gfx::kRsAlphaTestEnable, 0);
    device->SetRenderState(gfx::kRsCullMode, gfx::kCullCcw);
}

void ParticleManager::SetListStates(int list) {
    switch (list) {
        case 0:
            m_ListMode = 0;
            break;
        case 2:
        case 3:
            if (m_ListMode != 2) {
                if (gfx::Device* device = ParticleManagerDevice()) {
                    device->SetRenderState(gfx::kRsCullMode, gfx::kCullNone);
                    device->SetRenderState(gfx::kRsZEnable, 1);
                    device->SetRenderState(gfx::kRsZWriteEnable, 0);
                    device->SetRenderState(gfx::kRsAlphaBlendEnable, 1);
                    device->SetRenderState(gfx::kRsAlphaTestEnable, 0);
                }
            }
            m_ListMode = 2;
            break;
        case 4:
            m_ListMode = 4;
            break;
        default:
            break;
    }
}

void ParticleManager::UnlockBuffers() {
    if (!s_Locked) return;
    s_Locked = false;
    BufferPair& pair = g_Shared.pairs[0];
    // The index buffers are not locked during a fill: they hold the quads' pattern already.
    if (pair.vertices) pair.vertices->Unlock();
}

void ParticleManager::OnDeviceInvalidated() {
    UnlockBuffers();
    ++s_DeviceEpoch;
}

void ParticleManager::DrawList(int list) {
    SetListStates(list);
    ParticleQuadWriter writer;
    writer.manager = this;
    writer.firstList = list == 0;
    writer.list = list;
    std::unique_ptr<ParticleBatch> open;  // owned here until it is appended

    // Closes the open batch into the list, unlocks and draws what was written.
    auto closeAndFlush = [&] {
        if (open) AppendBatch(open.release());
        writer.batch = nullptr;
        UnlockBuffers();
        FlushBatches();
        writer.vertexCount = 0;
    };
    for (int b = kBucketCount - 1; b >= 0; --b) {
        const ParticleBucket& bucket = s_Buckets[b][list];
        writer.position = bucket.data();
        writer.end = bucket.data() + bucket.size();
        while (writer.position != writer.end) {
            if (!open) {
                BufferPair& pair = g_Shared.pairs[0];
                if (!pair.vertices || !pair.indices) return;
                if (!HoldQuadPattern(pair)) {
                    // Nothing to draw with (a lost device): this pass draws no more.
                    m_Batches.clear();
                    return;
                }
                auto* vertices = static_cast<uint8_t*>(pair.vertices->Lock(gfx::kLockDiscard));
                s_Locked = true;
                // The writer still writes each quad's six indices; they are the pattern above.
                const uint32_t indexCount = (pair.indices->GetSize() & ~1u) / 2;
                if (g_Shared.writtenIndices.size() < indexCount) g_Shared.writtenIndices.resize(indexCount);
                uint16_t* indices = g_Shared.writtenIndices.data();
                if (!vertices) {
                    // Nothing to write into (a lost device): this pass draws no more.
                    UnlockBuffers();
                    m_Batches.clear();
                    return;
                }
                const uint32_t stride = pair.vertices->GetStride();
                writer.vertices = vertices;
                writer.indices = indices;
                writer.vertexLimit =
                    vertices + size_t(stride ? pair.vertices->GetSize() / stride : 0) * ParticleQuadWriter::kVertexSize;
                writer.indexLimit = indices + indexCount;
                writer.epoch = s_DeviceEpoch;
                writer.deviceEpoch = &s_DeviceEpoch;
                open = std::make_unique<ParticleBatch>();
                open->firstParticle = *writer.position;
                writer.batch = open.get();
            }
            const uint32_t epoch = s_DeviceEpoch;
            const RenParticle* const* before = writer.position;
            const uint32_t writtenBefore = writer.vertexCount;
            ParticleBatch* const openBefore = writer.batch;
            const bool full = (*writer.position)->WriteQuads(writer);
            // The writer may have closed the open batch and opened the next one.
            if (writer.batch != openBefore) {
                (void)open.release();  // appended by the writer
                open.reset(writer.batch);
            }
            if (epoch != s_DeviceEpoch) {
                // The device took the buffers mid-fill: what was written is gone with them.
                open.reset();
                writer.batch = nullptr;
                m_Batches.clear();
                writer.vertexCount = 0;
                return;
            }
            if (!full) continue;
            if (writer.position == before && writtenBefore == 0 && writer.vertexCount == 0) {
                // Not even an empty batch takes it: skip it rather than flush for ever.
                if (s_Skipped++ == 0)
                    std::fprintf(stderr, "A particle too large for the particle buffers was skipped\n");
                ++writer.position;
                if (writer.position == writer.end) break;
                open->firstParticle = *writer.position;
                continue;
            }
            closeAndFlush();
            open.reset();
        }
    }
    if (open) closeAndFlush();
}

void ParticleManager::FlushBatches() {
    if (m_Batches.empty()) return;
    BufferPair& pair = g_Shared.pairs[0];
    gfx::Device* device = ParticleManagerDevice();
    if (device && pair.vertices && pair.indices) {
        pair.vertices->Set(0);
        pair.indices->Set();
        for (const std::unique_ptr<ParticleBatch>& batch : m_Batches) {
            if (batch->vertexCount == 0 || !batch->firstParticle) continue;
            RenParticleType* type = batch->firstParticle->GetParticleType();
            if (!type || !type->BeginBatch(true)) continue;
            device->DrawIndexedPrimitive(gfx::kPtTriangleList, batch->baseVertexIndex, batch->minVertexIndex,
                                         batch->vertexCount, batch->startIndex, batch->primitiveCount);
        }
    }
    m_Batches.clear();
    std::swap(g_Shared.pairs[0], g_Shared.pairs[1]);
}
