/*
 * Gathers decals by resource and draws them in batches through shared dynamic buffers. Each
 * renderer keeps its own decal list, while the buckets, buffers and counters are shared by all
 * renderers. In a frame, ResetFrameCounters comes first, SubmitDecals fills the buckets, RenderAll
 * draws them and ResetAll empties them. Submitting appends without clearing, so a scene submitted
 * twice before ResetAll would have its decals drawn twice. Lists and buckets hold bare pointers,
 * so a decal has to be removed before it dies.
 */
#include "render/scene/DecalRenderer.h"

#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "platform/gfx/Gfx.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/scene/RenLight.h"

RenVertexBuffer* DecalRenderer::s_VertexBuffer = nullptr;
RenIndexBuffer* DecalRenderer::s_IndexBuffer = nullptr;
int32_t DecalRenderer::s_InstanceCount = 0;
std::vector<std::unique_ptr<DecalRenderer::Bucket>> DecalRenderer::s_Buckets;
uint32_t DecalRenderer::s_BatchDrawCount = 0;
int32_t DecalRenderer::s_PassCount = 0;

namespace {

gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

// The decal shader of a bucket's resource, when the resource still lives and has made one.
DecalShader* LiveShader(const Abstract* resource) {
    const DecalLook* look = ObjectRegistry::Instance().FindLiveAs<DecalLook>(resource);
    return look ? look->GetDecalShader() : nullptr;
}

}  // namespace

DecalRenderer::DecalRenderer() {
    if (!s_VertexBuffer) {
        constexpr uint32_t usage = gfx::kUsageDynamic | gfx::kUsageWriteOnly;
        s_VertexBuffer = new RenVertexBuffer(kVertexSize, kBufferEntries, usage, 0u, gfx::kPoolDefault);
        // Indices set the batch size: 8190 entries are 2730 triangles of three, and a batch stops
        // at 2729, which takes 8187.
        s_IndexBuffer = new RenIndexBuffer(kBufferEntries, usage, gfx::kPoolDefault);
    }
    ++s_InstanceCount;
}

DecalRenderer::~DecalRenderer() {
    m_DecalCount = 0;
    m_Decals.clear();
    if (--s_InstanceCount > 0) return;
    s_InstanceCount = 0;
    // Buckets may still name decals of this scene: a frame cut short by the scene's end.
    ResetAll();
    delete s_VertexBuffer;
    s_VertexBuffer = nullptr;
    delete s_IndexBuffer;
    s_IndexBuffer = nullptr;
}

DecalRenderer::Position DecalRenderer::AddDecal(DecalGeometry* decal) {
    ++m_DecalCount;
    // List iterators stay valid while other decals come and go, so the caller can keep this one
    // until RemoveDecal.
    return m_Decals.insert(m_Decals.end(), decal);
}

void DecalRenderer::RemoveDecal(Position position) {
    // The end position stands for a decal that is in no list; it must not be dereferenced below.
    if (position == m_Decals.end()) return;
    // A decal leaving mid-frame must not stay in a bucket the second light pass draws.
    for (const std::unique_ptr<Bucket>& bucket : s_Buckets) std::erase(bucket->decals, *position);
    m_Decals.erase(position);
    --m_DecalCount;
}

// ---- The frame ----------------------------------------------------------------------------------

int DecalRenderer::SubmitDecals() {
    if (m_Decals.empty()) return 0;
    int submitted = 0;
    for (DecalGeometry* decal : m_Decals) {
        Abstract* resource = decal->GetDecalResource();
        Bucket* found = nullptr;
        // A linear search keeps the buckets in the order their resources were first met, which is
        // also the order they are drawn in.
        for (const std::unique_ptr<Bucket>& bucket : s_Buckets) {
            if (bucket->resource != resource) continue;
            found = bucket.get();
            break;
        }
        if (!found) {
            s_Buckets.push_back(std::make_unique<Bucket>(Bucket{resource, {}}));
            found = s_Buckets.back().get();
        }
        found->decals.push_back(decal);
        ++submitted;
    }
    return submitted;
}

void DecalRenderer::RenderAll() {
    if (!CurrentLight || CurrentLight->GetType() != RenLight::kDirectional) return;
    // The buckets survive this call so that a second directional pass can draw them again; a third
    // call only raises the count.
    if (s_PassCount < 2) {
        if (gfx::Device* device = Device()) {
            device->SetRenderState(gfx::kRsBlendOp, gfx::kBlendOpAdd);
            device->SetRenderState(gfx::kRsSrcBlend, gfx::kBlendSrcAlpha);
            device->SetRenderState(gfx::kRsDestBlend, gfx::kBlendInvSrcAlpha);
        }
        bool begun = false;
        for (const std::unique_ptr<Bucket>& bucket : s_Buckets) {
            // A resource unloaded since the submission takes its bucket with it.
            DecalShader* shader = LiveShader(bucket->resource);
            if (!shader) continue;
            if (!begun) {
                // Only the first live shader of the pass gets Begin; later buckets just bind their
                // material, so what Begin sets has to serve them all.
                shader->Begin();
                begun = true;
            }
            shader->BindMaterial();
            DrawBucket(*bucket);
        }
    }
    ++s_PassCount;
}

void DecalRenderer::DrawBucket(const Bucket& bucket) {
    if (bucket.decals.empty()) return;
    gfx::Device* device = Device();
    if (!device || !s_VertexBuffer || !s_IndexBuffer) return;
    s_IndexBuffer->Set();
    s_VertexBuffer->Set(0);

    auto* vertices = static_cast<uint8_t*>(s_VertexBuffer->Lock(gfx::kLockDiscard));
    auto* indices = static_cast<uint16_t*>(s_IndexBuffer->Lock(gfx::kLockDiscard));
    // A buffer that will not lock (a lost device) draws nothing this pass.
    auto unlock = [&] {
        // Either lock can fail alone, so only a buffer that did lock is unlocked.
        if (vertices) s_VertexBuffer->Unlock();
        if (indices) s_IndexBuffer->Unlock();
    };
    if (!vertices || !indices) {
        unlock();
        return;
    }
    int32_t vertexTotal = 0, triangleTotal = 0;
    // Reads the totals by reference, so it draws whatever the batch holds at the moment of the
    // call.
    auto draw = [&] {
        device->DrawIndexedPrimitive(gfx::kPtTriangleList, 0, 0, static_cast<uint32_t>(vertexTotal), 0,
                                     static_cast<uint32_t>(triangleTotal));
        ++s_BatchDrawCount;
    };
    uint8_t* vertexAt = vertices;
    uint16_t* indexAt = indices;
    for (const DecalGeometry* decal : bucket.decals) {
        const int32_t vertexCount = decal->GetVertexCount(), triangleCount = decal->GetTriangleCount();
        if (vertexCount <= 0 || triangleCount <= 0 || vertexCount >= kDecalLimit || triangleCount >= kDecalLimit)
            continue;
        // With 2700 triangles in the batch, a decal of 29 still fits (2729) but one of 30 reaches
        // 2730 and closes it. A decal is under 64 of each, so it fits an empty batch.
        if (triangleTotal + triangleCount >= kBatchLimit || vertexTotal + vertexCount >= kBatchLimit) {
            // The buffers have to be unlocked before the device draws from them. The discarding
            // lock that follows gives fresh memory, so the batch just drawn is not overwritten,
            // and writing starts again at vertex 0.
            unlock();
            draw();
            vertices = static_cast<uint8_t*>(s_VertexBuffer->Lock(gfx::kLockDiscard));
            indices = static_cast<uint16_t*>(s_IndexBuffer->Lock(gfx::kLockDiscard));
            vertexTotal = triangleTotal = 0;
            if (!vertices || !indices) {
                unlock();
                return;
            }
            vertexAt = vertices;
            indexAt = indices;
        }
        // The base makes a decal's own indices point at its place in the batch: after 12 vertices,
        // its index 0 is written as 12. Totals stay below 2730, so the 16-bit cast loses nothing.
        decal->WriteGeometry(vertexAt, indexAt, static_cast<uint16_t>(vertexTotal));
        vertexAt += size_t(vertexCount) * kVertexSize;
        indexAt += size_t(triangleCount) * 3;
        vertexTotal += vertexCount;
        triangleTotal += triangleCount;
    }
    unlock();
    // Nothing is left to draw when every decal was passed over by the size check.
    if (triangleTotal > 0) draw();
}

// Frees the buckets only; the decals belong to others and stay in their renderers' lists.
void DecalRenderer::ResetAll() { s_Buckets.clear(); }

void DecalRenderer::ResetFrameCounters() {
    s_BatchDrawCount = 0;
    // Without this reset the count would stay at 2 or more and RenderAll would draw no decals in
    // later frames.
    s_PassCount = 0;
}
