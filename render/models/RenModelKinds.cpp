/*
 * Turns source meshes and their part lists into drawable models of three kinds: rigid, skinned and
 * rigid with lighting baked into the vertices. Initialise takes over the source data, optionally
 * computes bounds and a shadow volume, copies the meshes into vertex and index pools shared by all
 * models of the kind, then builds the drawn items and enters the scenes. With compile and without
 * keep it stops before the pools and leaves the processed source data in the model. Skinned models
 * also have their parts sorted by shader and merged, and pre-lit ones have their vertices
 * converted first. Constructors make the pools on demand, and a count of live models holds them
 * until ReleaseSharedBuffers finds none left.
 */
#include "render/models/RenModelKinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "platform/gfx/GfxTypes.h"
#include "platform/math/Math.h"
#include "render/device/RenBufferPools.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelInstance.h"
#include "render/models/RenModelServices.h"
#include "render/scene/RenLight.h"
#include "render/shaders/RenShader.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/RenShaderManager.h"
#include "render/states/FixedRenderObjects.h"
#include "render/device/VertexDeclaration.h"

namespace {

// The shared buffers of one model kind, by mesh slot: 0 the main mesh, 1 the shadow volume, 2 the
// shadow atlas casters. live counts the constructed models whose buffers may lie in the pools;
// made is cleared on release so that the next constructor builds them again.
struct Pools {
    std::unique_ptr<RenVertexBufferPool> vertices[3];
    std::unique_ptr<RenIndexBufferPool> indices[3];
    uint32_t live = 0;
    bool made = false;
};

Pools g_Rigid, g_Blended, g_PreLit;

// The position of a stride in the list is its mesh slot, so the order matters and at most three
// fit. Slots without a stride stay null, and so do all index slots when indexPools is false.
void MakePools(Pools& pools, std::initializer_list<uint32_t> strides, bool indexPools) {
    if (pools.made) return;
    int i = 0;
    for (uint32_t stride : strides) {
        pools.vertices[i] =
            std::make_unique<RenVertexBufferPool>(stride, gfx::kUsageWriteOnly, 0, gfx::kPoolManaged);
        if (indexPools) pools.indices[i] = std::make_unique<RenIndexBufferPool>(gfx::kUsageWriteOnly, gfx::kPoolManaged);
        ++i;
    }
    pools.made = true;
}

void ReleasePools(Pools& pools) {
    // Meshes of live models hold ranges of these pools, so the request is ignored until the last
    // model is gone. The caller has to ask again then, as nothing is remembered.
    if (pools.live != 0) return;
    for (auto& p : pools.vertices) p.reset();
    for (auto& p : pools.indices) p.reset();
    pools.made = false;
}

// The bytes of a buffer (empty when it cannot be locked).
template <class Buffer>
std::vector<uint8_t> ReadAll(Buffer* buffer) {
    std::vector<uint8_t> bytes;
    if (!buffer || buffer->GetSize() == 0) return bytes;
    if (const void* in = buffer->Lock(gfx::kLockReadOnly)) {
        bytes.assign(static_cast<const uint8_t*>(in), static_cast<const uint8_t*>(in) + buffer->GetSize());
        buffer->Unlock();
    }
    return bytes;
}

template <class Buffer>
bool WriteAll(Buffer* buffer, const std::vector<uint8_t>& bytes) {
    // The bytes must fill the buffer exactly; a shorter or longer vector is refused before
    // anything is written. Nothing to write counts as success, even with no buffer.
    if (!buffer) return bytes.empty();
    if (bytes.size() != buffer->GetSize()) return false;
    if (bytes.empty()) return true;
    void* out = buffer->Lock(0);
    if (!out) return false;
    std::memcpy(out, bytes.data(), bytes.size());
    buffer->Unlock();
    return true;
}

// Copies the first `bytes` bytes of `source` into `target`, straight from one lock to the other:
// a copy through a vector would make (and page in) fresh memory for every model. A source that
// cannot be locked gives zeros, as an empty read did.
template <class Buffer>
bool CopyBytes(Buffer* source, Buffer* target, size_t bytes) {
    // The copy must cover the whole target, so no part of a pooled range keeps what an earlier
    // owner left in it.
    if (bytes != target->GetSize()) return false;
    if (bytes == 0) return true;
    if (source->GetBuffer() && source->GetBuffer() == target->GetBuffer()) {
        // Ranges of one device buffer, which locks once at a time.
        std::vector<uint8_t> copy = ReadAll(source);
        // Pads a short or empty read with zeros and cuts a longer one, which gives the same result
        // as the direct path below.
        copy.resize(bytes);
        return WriteAll(target, copy);
    }
    void* out = target->Lock(0);
    if (!out) return false;
    const void* in = source->GetSize() ? source->Lock(gfx::kLockReadOnly) : nullptr;
    const size_t have = in ? std::min<size_t>(bytes, source->GetSize()) : 0;
    if (have) std::memcpy(out, in, have);
    if (have < bytes) std::memset(static_cast<uint8_t*>(out) + have, 0, bytes - have);
    if (in) source->Unlock();
    target->Unlock();
    return true;
}

// A copy of the mesh in the pools; null when its stride is not the pool's or its buffers
// cannot be made. A source that goes after the copy and was read straight into these pools hands
// its buffers over: they already hold the bytes a copy would.
std::unique_ptr<RenMesh> CopyToPools(RenMesh& source, RenVertexBufferPool& vertexPool, RenIndexBufferPool& indexPool,
                                     bool sourceGoes) {
    if (!source.GetVertexBuffer() || !source.GetIndexBuffer()) return nullptr;
    if (source.GetStride() != vertexPool.GetStride()) return nullptr;
    // Both buffers must come from exactly these pools, since they are handed over as a pair. A
    // source that is kept has to retain its own buffers, hence the sourceGoes test.
    if (sourceGoes && source.GetVertexBuffer()->GetOwnerPool() == &vertexPool &&
        source.GetIndexBuffer()->GetOwnerPool() == &indexPool) {
        auto mesh = std::make_unique<RenMesh>();
        source.MoveBuffersTo(*mesh);
        return mesh;
    }
    // Held by unique_ptr from the start, so a failure in any later step gives back both ranges.
    std::unique_ptr<RenVertexBuffer> vertices(vertexPool.Allocate(source.GetVertexCount()));
    std::unique_ptr<RenIndexBuffer> indices(indexPool.Allocate(source.GetIndexCount()));
    if (!vertices || !indices) return nullptr;
    if (!CopyBytes(source.GetVertexBuffer(), vertices.get(), size_t(source.GetVertexCount()) * source.GetStride()))
        return nullptr;
    // Indices are 16-bit, two bytes each.
    if (!CopyBytes(source.GetIndexBuffer(), indices.get(), size_t(source.GetIndexCount()) * 2)) return nullptr;
    auto mesh = std::make_unique<RenMesh>();
    mesh->SetBuffers(std::move(vertices), std::move(indices));
    return mesh;
}

// Gives the mesh system-memory buffers holding the bytes.
void FillSystemMesh(RenMesh& mesh, uint32_t stride, const std::vector<uint8_t>& vertexBytes,
                    const std::vector<uint8_t>& indexBytes) {
    // A zero stride yields zero vertices instead of a division by zero. Otherwise the counts come
    // from the byte sizes: 320 bytes at stride 32 make 10 vertices.
    auto vertices = std::make_unique<RenVertexBuffer>(stride, stride ? uint32_t(vertexBytes.size() / stride) : 0, 0,
                                                      0, gfx::kPoolSystemMem);
    auto indices = std::make_unique<RenIndexBuffer>(uint32_t(indexBytes.size() / 2), 0, gfx::kPoolSystemMem);
    WriteAll(vertices.get(), vertexBytes);
    WriteAll(indices.get(), indexBytes);
    mesh.SetBuffers(std::move(vertices), std::move(indices));
}

std::unique_ptr<RenMesh> MakeSystemMesh(uint32_t stride, const std::vector<uint8_t>& vertexBytes,
                                        const std::vector<uint8_t>& indexBytes) {
    auto mesh = std::make_unique<RenMesh>();
    FillSystemMesh(*mesh, stride, vertexBytes, indexBytes);
    return mesh;
}

// Copied bytewise because a position inside a packed vertex need not be aligned for floats.
Vec3 ReadVec3(const uint8_t* p) {
    Vec3 v;
    std::memcpy(&v, p, 12);
    return v;
}

uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// There is no range check here; callers test the part with FitsMesh before they walk its indices.
uint16_t IndexAt(const std::vector<uint8_t>& indexBytes, size_t i) {
    uint16_t v;
    std::memcpy(&v, indexBytes.data() + i * 2, 2);
    return v;
}

bool IsRawGeometry(const RenShader* shader) { return shader && shader->GetName().GetText() == "RawGeometry_Blended"; }

// Rounds to nearest: 0.5 becomes 127.5 + 0.5, so 128. Values from 1 up give 255, while zero,
// negatives and NaN all give 0 because the second test is negated.
uint8_t ToByte(float x) {
    if (x >= 1.0f) return 255;
    if (!(x > 0.0f)) return 0;
    return uint8_t(std::floor(x * 255.0f + 0.5f));
}

// Frees an item together with its component. The shader is left alone, as other items may use it
// too.
void DeleteRef(RenModelComponentRef* ref) {
    delete ref->component;
    delete ref;
}

}  // namespace

// ================================================================ Rigid

RenModelRigid::RenModelRigid() {
    // A pre-lit model runs this as well through its base class, so it counts among the live rigid
    // models and keeps the rigid index pools it draws from.
    MakePools(g_Rigid, {kStride, kShadowStride, kCasterStride}, true);
    ++g_Rigid.live;
}

RenModelRigid::~RenModelRigid() {
    // The drawn meshes go back to the pools while the pools are sure to be there.
    ReleaseInstances();
    DeleteItems(m_Items);
    for (auto& mesh : m_Meshes) mesh.reset();
    // Comes last, since the pools may be released once the count is zero and the meshes above must
    // have returned their ranges by then.
    --g_Rigid.live;
}

void RenModelRigid::ReleaseSharedBuffers() { ReleasePools(g_Rigid); }
uint32_t RenModelRigid::GetLiveCount() { return g_Rigid.live; }
bool RenModelRigid::HasSharedBuffers() { return g_Rigid.made; }
RenVertexBufferPool* RenModelRigid::GetVertexPool(int which) { return g_Rigid.vertices[which].get(); }
RenIndexBufferPool* RenModelRigid::GetIndexPool(int which) { return g_Rigid.indices[which].get(); }

// Clears what an earlier Initialise left and takes ownership of the mesh and the item list. The
// model leaves the scenes before its items are deleted, so no scene is left holding one. A null
// item list becomes an empty one, which lets the later steps use m_SourceItems without a test.
void RenModelRigid::Begin(RenMesh* mainMesh, ItemList* items, const std::vector<Matrix44>& partTransforms,
                          const std::vector<RenModelBoneInfo>& bones) {
    RemoveFromAllScenes();
    DeleteItems(m_Items);
    m_Meshes[0].reset();
    m_Meshes[1].reset();
    m_PartTransforms = partTransforms;
    m_BoneInfos = bones;
    ReleaseSourceData();
    m_SourceMeshes[0].reset(mainMesh);
    m_SourceItems.reset(items ? items : new ItemList);
}

// Second half of Initialise, after Begin. Stride, layout and main pools are parameters so that the
// pre-lit kind can run the same steps on its own vertex format. On false the model has neither
// drawn meshes nor source data and has not rejoined the scenes.
bool RenModelRigid::Finish(RenMesh* givenShadowRaw, const std::vector<RenBounds>* bounds, bool compile, bool keep,
                           bool buildShadow, uint32_t stride, const gfx::VertexElement* sourceLayout,
                           RenVertexBufferPool& mainPool, RenIndexBufferPool& mainIndexPool) {
    // Owns the given shadow mesh on every path, including the early return and the refusal. When
    // compiling without keep it is not adopted, and the volume built from the parts is what
    // remains.
    std::unique_ptr<RenMesh> givenShadow(givenShadowRaw);
    // A model that keeps its source data keeps a given shadow volume as its source volume.
    if (keep && givenShadow && !m_SourceMeshes[1]) m_SourceMeshes[1] = std::move(givenShadow);
    if (compile || keep) {
        ComputeComponentBounds(stride);
        if (buildShadow) BuildShadowVolume(sourceLayout);
        // Nothing is drawn from a model that is compiled alone: the source mesh, items and bounds
        // are its result.
        if (compile && !keep) return true;
    }
    Pools& shadowPools = g_Rigid;
    RenMesh* shadowSource = (compile || keep) ? m_SourceMeshes[1].get() : givenShadow.get();
    bool accepted = true;
    if (RenMesh* main = m_SourceMeshes[0].get()) {
        // Unless the source data is kept, CopyToPools may take the source's buffers over instead
        // of copying. That is possible here because ReleaseSourceData drops the source anyway.
        m_Meshes[0] = CopyToPools(*main, mainPool, mainIndexPool, !keep);
        accepted = m_Meshes[0] != nullptr;
    }
    if (accepted && shadowSource) {
        // The shadow volume goes to the rigid pools for pre-lit models too, as g_PreLit has a main
        // vertex pool and no others.
        m_Meshes[1] = CopyToPools(*shadowSource, *shadowPools.vertices[1], *shadowPools.indices[1], !keep);
        accepted = m_Meshes[1] != nullptr;
    }
    if (!accepted) {
        // A source of another layout than its pool's would not fit its pooled range.
        m_Meshes[0].reset();
        m_Meshes[1].reset();
        ReleaseSourceData();
        return false;
    }
    // Must run before ReleaseSourceData, because the drawn items are made from the source items.
    BuildItems(*m_SourceItems);
    AddToAllScenes();
    if (keep) return true;
    // Reached with neither compile nor keep, so no bounds were computed above. The caller's are
    // used, or a single empty box, so that m_Bounds[0] exists.
    m_Bounds = bounds && !bounds->empty() ? *bounds : std::vector<RenBounds>(1);
    ReleaseSourceData();
    return true;
}

bool RenModelRigid::Initialise(RenMesh* mainMesh, RenMesh* shadowMesh, ItemList* items,
                               const std::vector<Matrix44>& partTransforms, const std::vector<RenModelBoneInfo>& bones,
                               const std::vector<RenBounds>* bounds, bool compile, bool keep, bool buildShadow) {
    Begin(mainMesh, items, partTransforms, bones);
    return Finish(shadowMesh, bounds, compile, keep, buildShadow, kStride, ModelVertexDecl().GetElements(),
                  *g_Rigid.vertices[0], *g_Rigid.indices[0]);
}

bool RenModelRigid::GetDrawnPools(int which, RenVertexBufferPool*& vertices, RenIndexBufferPool*& indices) const {
    // A slot outside 0 to 2 gives null pointers and false, as does a slot whose pools are not
    // made.
    vertices = which >= 0 && which < 3 ? g_Rigid.vertices[which].get() : nullptr;
    indices = which >= 0 && which < 3 ? g_Rigid.indices[which].get() : nullptr;
    return vertices && indices;
}

void RenModelRigid::BuildShadowVolume(const gfx::VertexElement* sourceLayout) {
    BuildShadowVolumeFor(sourceLayout, false);
}

// Builds one shadow mesh for the whole model out of its pass 0 parts. Each mesh the builder
// produces is appended to the accumulated one and gets its own item, which keeps the matrix range
// of the part it came from. A model that already has a volume, or a program without a builder
// hook, is left as it is.
void RenModel::BuildShadowVolumeFor(const gfx::VertexElement* sourceLayout, bool skinned) {
    if (m_Meshes[1] || m_SourceMeshes[1] || !m_SourceItems || m_SourceItems->empty()) return;
    const RenModelHooks& hooks = GetRenModelHooks();
    if (!hooks.makeShadowVolumeBuilder) return;
    const gfx::VertexElement* outputLayout =
        skinned ? SkinnedShadowVolumeVertexDecl().GetElements() : ShadowVolumeVertexDecl().GetElements();
    std::unique_ptr<RenMesh> accumulated;
    // New items are gathered apart and joined to the list after the loop, so the walk does not
    // come across its own output.
    ItemList added;
    RenShader* shadowShader = nullptr;
    for (RenModelComponentRef* ref : *m_SourceItems) {
        if (!ref->shader || ref->shader->GetPassId() != 0 || !ref->component || !ref->component->FitsMesh()) continue;
        std::unique_ptr<RenShadowVolumeBuilder> builder = hooks.makeShadowVolumeBuilder(outputLayout);
        if (!builder) continue;
        builder->AddMesh(*ref->component, sourceLayout);
        std::vector<RenMesh*> produced;
        builder->CreateMeshes(produced);
        for (RenMesh* rawMesh : produced) {
            std::unique_ptr<RenMesh> mesh(rawMesh);
            if (!mesh || !mesh->GetVertexBuffer() || !mesh->GetIndexBuffer()) continue;
            if (!shadowShader) shadowShader = RenShaderShadow::Shared(skinned);
            // Taken before the append, as these are where the new mesh will start. After a first
            // mesh of 100 vertices and 300 indices, the second begins at vertex 100 and index 300.
            // A triangle is three 2-byte indices, so those 300 indices, 600 bytes, divide by 6
            // into 100 triangles.
            const uint32_t base = accumulated ? accumulated->GetVertexCount() : 0;
            const uint32_t start = accumulated ? accumulated->GetIndexCount() : 0;
            auto* component = new RenModelComponent(this, ref->component->firstMatrix, ref->component->matrixCount,
                                                    RENPT_TRIANGLELIST, base, 0, mesh->GetVertexCount(), start,
                                                    mesh->GetIndexBuffer()->GetSize() / 6, nullptr);
            if (!accumulated)
                accumulated = std::move(mesh);
            else
                accumulated->Append(*mesh, false);
            // The first produced mesh stays the accumulated object throughout, so this pointer
            // remains valid while others are appended and after the move into m_SourceMeshes[1].
            component->mesh = accumulated.get();
            auto* item = new RenModelComponentRef;
            item->shader = shadowShader;
            item->component = component;
            added.push_back(item);
        }
    }
    m_SourceMeshes[1] = std::move(accumulated);
    m_SourceItems->splice(m_SourceItems->end(), added);
}

// Fills one box per matrix slot: box k collects the triangles placed by part k, in that part's own
// space, and box 0 encloses the whole model. Components of pass 0, 2 and 3 do not count.
void RenModelRigid::ComputeComponentBounds(uint32_t stride) {
    m_Bounds.assign(m_PartTransforms.size() + 1, RenBounds{});
    RenMesh* source = m_SourceMeshes[0].get();
    if (!source || !source->GetVertexBuffer() || !m_SourceItems) return;
    const std::vector<uint8_t> vertices = ReadAll(source->GetVertexBuffer());
    const std::vector<uint8_t> indices = ReadAll(source->GetIndexBuffer());
    for (const RenModelComponentRef* ref : *m_SourceItems) {
        if (!ref->shader || !ref->component) continue;
        const uint32_t pass = ref->shader->GetPassId();
        if (pass == 0 || pass == 2 || pass == 3) continue;
        const RenModelComponent& part = *ref->component;
        // The vertex bytes are read at this stride with three floats at the front, so a component
        // on another mesh, or a mesh with another or too small a stride, is passed over.
        if (part.mesh != source || !part.FitsMesh() || stride < 12 || source->GetStride() != stride) continue;
        auto position = [&](uint32_t index) { return ReadVec3(vertices.data() + size_t(part.baseVertexIndex + index) * stride); };
        for (uint32_t t = 0; t < part.primitiveCount; ++t) {
            // Components are read as triangle lists: with startIndex 30, triangle 2 uses indices
            // 36, 37 and 38.
            const size_t first = size_t(part.startIndex) + size_t(t) * 3;
            const uint16_t corner[3] = {IndexAt(indices, first), IndexAt(indices, first + 1), IndexAt(indices, first + 2)};
            if (part.firstMatrix >= m_Bounds.size()) continue;
            for (uint16_t index : corner) m_Bounds[part.firstMatrix].AddPoint(position(index));
        }
    }
    for (size_t k = 1; k < m_Bounds.size(); ++k) {
        const RenBounds box = m_Bounds[k];
        // An empty box has no meaningful corners and must not stretch the whole.
        if (box.IsEmpty()) continue;
        // The three low bits of c choose maximum or minimum for x, y and z: c = 5 is maximum x,
        // minimum y, maximum z. All eight corners are needed because a rotation can make any of
        // them the outermost. Box k uses transform k - 1, as slot 0 is the world matrix.
        for (int c = 0; c < 8; ++c) {
            const Vec3 corner{(c & 1) ? box.maximum.x : box.minimum.x, (c & 2) ? box.maximum.y : box.minimum.y,
                              (c & 4) ? box.maximum.z : box.minimum.z};
            m_Bounds[0].AddPoint(Vec3TransformCoord(corner, m_PartTransforms[k - 1]));
        }
    }
}

void RenModelRigid::SetShadowAtlasCasters(RenMesh* casterMeshRaw, std::vector<RenModelComponentRef*>& casters,
                                          bool keep) {
    std::unique_ptr<RenMesh> casterMesh(casterMeshRaw);
    // The scenes must not hold the model while its items change; it is added again at the end.
    RemoveFromAllScenes();
    for (RenModelComponentRef* caster : casters) AddOwnedShader(caster->shader);
    if (keep) {
        m_SourceMeshes[2] = std::move(casterMesh);
        if (!m_SourceItems) m_SourceItems = std::make_unique<ItemList>();
        for (RenModelComponentRef* caster : casters) {
            caster->component->owner = this;
            caster->component->mesh = m_Meshes[2].get();
            m_SourceItems->push_back(caster);
        }
    } else {
        m_Meshes[2] = casterMesh ? CopyToPools(*casterMesh, *g_Rigid.vertices[2], *g_Rigid.indices[2], true) : nullptr;
        for (RenModelComponentRef* caster : casters) {
            RenShader* shader = nullptr;
            if (m_Meshes[2] && caster->component) {
                RenModelComponent& part = *caster->component;
                part.owner = this;
                part.mesh = m_Meshes[2].get();
                // The parts arrive numbered from the start of the caster mesh, while the drawn
                // mesh is a range inside a pool. A part at base vertex 0 in a mesh whose range
                // begins at vertex 400 becomes 400, and its start index moves the same way. The
                // fit is tested after the move.
                part.baseVertexIndex += m_Meshes[2]->GetVertexBuffer()->GetFirstVertex();
                part.startIndex += m_Meshes[2]->GetIndexBuffer()->GetFirstIndex();
                if (part.FitsMesh() && caster->shader) shader = caster->shader->CheckPrograms();
            }
            // A caster without a mesh, a component, a fitting range or a usable shader is dropped
            // and the others go on. Its item has to be deleted here because the list is emptied
            // below.
            if (!shader) {
                DeleteRef(caster);
                continue;
            }
            caster->shader = shader;
            FillItemKeys(*caster);
            m_Items.push_back(caster);
        }
    }
    casters.clear();
    AddToAllScenes();
}

// ================================================================ Blended

RenModelBlended::RenModelBlended() {
    // Two strides, so slot 2 stays null for this kind.
    MakePools(g_Blended, {kStride, kShadowStride}, true);
    ++g_Blended.live;
}

RenModelBlended::~RenModelBlended() {
    ReleaseInstances();
    DeleteItems(m_Items);
    for (auto& mesh : m_Meshes) mesh.reset();
    --g_Blended.live;
}

void RenModelBlended::ReleaseSharedBuffers() { ReleasePools(g_Blended); }
uint32_t RenModelBlended::GetLiveCount() { return g_Blended.live; }
bool RenModelBlended::HasSharedBuffers() { return g_Blended.made; }
RenVertexBufferPool* RenModelBlended::GetVertexPool(int which) { return g_Blended.vertices[which].get(); }
RenIndexBufferPool* RenModelBlended::GetIndexPool(int which) { return g_Blended.indices[which].get(); }

uint32_t RenModelBlended::PaletteLimit(uint32_t vertexConstants) {
    // Below 18 the formula would give 0, and below 15 the unsigned subtraction would wrap to a
    // huge number. Otherwise 96 constants give 81 / 3 = 27 matrices, and 256 give 80, which the
    // cap cuts to 65.
    if (vertexConstants < 18) return 1;
    return std::min<uint32_t>((vertexConstants - 15) / 3, 65);
}

bool RenModelBlended::Initialise(RenMesh* mainMesh, RenMesh* shadowMesh, ItemList* items,
                                 const std::vector<Matrix44>& partTransforms,
                                 const std::vector<RenModelBoneInfo>& bones, const std::vector<RenBounds>* bounds,
                                 bool compile, bool keep, bool buildShadow) {
    // The rigid frame, with the blended steps: a given shadow volume stands as the source volume
    // (so none is built), the parts are sorted while compiling and merged every time.
    RemoveFromAllScenes();
    DeleteItems(m_Items);
    m_Meshes[0].reset();
    m_Meshes[1].reset();
    m_PartTransforms = partTransforms;
    m_BoneInfos = bones;
    ReleaseSourceData();
    // The model owns both meshes and the items from here on, so each way out below leaves them to
    // the model or releases them.
    m_SourceMeshes[0].reset(mainMesh);
    m_SourceMeshes[1].reset(shadowMesh);
    m_SourceItems.reset(items ? items : new ItemList);
    // Sorting comes first because merging needs parts of one shader to lie back to back in the
    // mesh, which is the layout sorting produces.
    if (compile || keep) SortPartsByShader();
    // While compiling, the merge uses the fixed limit, so the result does not depend on the device
    // of the machine that compiles. A model that is kept is drawn here too, and the second merge
    // then applies this device's limit.
    MergeComponents(!compile);
    if (keep) MergeComponents(true);
    if (compile || keep) {
        ComputeComponentBounds(kStride);
        if (buildShadow) BuildShadowVolume(SkinnedModelVertexDecl().GetElements());
        if (compile && !keep) return true;
    }
    bool accepted = true;
    if (RenMesh* main = m_SourceMeshes[0].get()) {
        // The last argument is false, so the buffers are copied and the source stays whole until
        // it is released below.
        m_Meshes[0] = CopyToPools(*main, *g_Blended.vertices[0], *g_Blended.indices[0], false);
        accepted = m_Meshes[0] != nullptr;
    }
    if (accepted && m_SourceMeshes[1]) {
        m_Meshes[1] = CopyToPools(*m_SourceMeshes[1], *g_Blended.vertices[1], *g_Blended.indices[1], false);
        accepted = m_Meshes[1] != nullptr;
    }
    if (!accepted) {
        m_Meshes[0].reset();
        m_Meshes[1].reset();
        ReleaseSourceData();
        return false;
    }
    BuildItems(*m_SourceItems);
    AddToAllScenes();
    if (keep) return true;
    m_Bounds = bounds && !bounds->empty() ? *bounds : std::vector<RenBounds>(1);
    ReleaseSourceData();
    return true;
}

void RenModelBlended::BuildShadowVolume(const gfx::VertexElement* sourceLayout) {
    // The rigid kinds' walk with the skinned layouts and shader.
    BuildShadowVolumeFor(sourceLayout, true);
}

// Each vertex names its own matrix: box k collects whole triangles that have at least one corner
// on matrix slot k. Box 0 is then formed from the corners of the others, each moved by its part
// transform.
void RenModelBlended::ComputeComponentBounds(uint32_t stride) {
    // Shared with the rigid kind: the walk tells the kinds apart.
    m_Bounds.assign(m_PartTransforms.size() + 1, RenBounds{});
    RenMesh* source = m_SourceMeshes[0].get();
    if (!source || !source->GetVertexBuffer() || !m_SourceItems) return;
    const std::vector<uint8_t> vertices = ReadAll(source->GetVertexBuffer());
    const std::vector<uint8_t> indices = ReadAll(source->GetIndexBuffer());
    for (const RenModelComponentRef* ref : *m_SourceItems) {
        if (!ref->shader || !ref->component) continue;
        const uint32_t pass = ref->shader->GetPassId();
        if (pass == 0 || pass == 2 || pass == 3) continue;
        const RenModelComponent& part = *ref->component;
        // A stride of at least 16 is needed because the blend indices are a 4-byte word at offset
        // 12.
        if (part.mesh != source || !part.FitsMesh() || stride < 16 || source->GetStride() != stride) continue;
        auto vertexAt = [&](uint32_t index) { return vertices.data() + size_t(part.baseVertexIndex + index) * stride; };
        for (uint32_t t = 0; t < part.primitiveCount; ++t) {
            const size_t first = size_t(part.startIndex) + size_t(t) * 3;
            const uint16_t corner[3] = {IndexAt(indices, first), IndexAt(indices, first + 1), IndexAt(indices, first + 2)};
            for (uint16_t v : corner) {
                // The low byte counts from the component's first matrix: first matrix 4 and byte 2
                // give box 6. The sum is 64-bit so that a damaged first matrix cannot wrap back
                // into range.
                const uint64_t box = uint64_t{part.firstMatrix} + (ReadU32(vertexAt(v) + 12) & 0xFF);
                if (box >= m_Bounds.size()) continue;  // a blend index beyond the matrices
                // All three corners enter the box, not just the one that named it. A triangle
                // between slots 5 and 6 is therefore in both boxes whole, and neither cuts through
                // it.
                for (uint16_t index : corner) m_Bounds[size_t(box)].AddPoint(ReadVec3(vertexAt(index)));
            }
        }
    }
    for (size_t k = 1; k < m_Bounds.size(); ++k) {
        const RenBounds box = m_Bounds[k];
        if (box.IsEmpty()) continue;
        for (int c = 0; c < 8; ++c) {
            const Vec3 corner{(c & 1) ? box.maximum.x : box.minimum.x, (c & 2) ? box.maximum.y : box.minimum.y,
                              (c & 4) ? box.maximum.z : box.minimum.z};
            m_Bounds[0].AddPoint(Vec3TransformCoord(corner, m_PartTransforms[k - 1]));
        }
    }
}

// Rewrites the source mesh so that the ranges of parts with one shader follow each other, each
// part with its own copy of its vertices. The item list keeps its order, and just the components'
// ranges and mesh pointers change. MergeComponents relies on this layout.
void RenModelBlended::SortPartsByShader() {
    RenMesh* source = m_SourceMeshes[0].get();
    if (!source || !source->GetVertexBuffer() || !source->GetIndexBuffer() || !m_SourceItems) return;
    const uint32_t stride = source->GetStride();
    // Parts on the source mesh whose ranges leave it, or whose indices leave their own vertices,
    // cannot be moved: they are refused.
    const std::vector<uint8_t> oldVertices = ReadAll(source->GetVertexBuffer());
    const std::vector<uint8_t> oldIndices = ReadAll(source->GetIndexBuffer());
    auto fits = [&](const RenModelComponent& part) {
        if (!part.FitsMesh()) return false;
        for (uint64_t i = part.startIndex; i < uint64_t{part.startIndex} + uint64_t{part.primitiveCount} * 3; ++i) {
            const uint16_t index = IndexAt(oldIndices, size_t(i));
            if (index < part.minIndex || index >= uint64_t{part.minIndex} + part.numVertices) return false;
        }
        return true;
    };
    std::vector<RenModelComponentRef*> collected;
    for (auto it = m_SourceItems->begin(); it != m_SourceItems->end();) {
        RenModelComponentRef* ref = *it;
        // Parts on another mesh are not collected and keep their ranges.
        if (ref->component && ref->component->mesh == source) {
            if (!ref->shader || !fits(*ref->component)) {
                DeleteRef(ref);
                it = m_SourceItems->erase(it);
                continue;
            }
            collected.push_back(ref);
        }
        ++it;
    }
    if (collected.empty()) return;
    // Shaders of one kind and mode keep the order of their first part in the list, never their
    // addresses: the same model compiles to the same file in every run.
    std::map<const RenShader*, size_t> firstSeen;
    // emplace ignores a shader that is already present, so the first position is the one kept.
    for (size_t i = 0; i < collected.size(); ++i) firstSeen.emplace(collected[i]->shader, i);
    // Order: the shader type's handle, then shaders whose render mode is not disabled, then first
    // appearance. Equal shaders compare as equal, and the stable sort keeps their parts in list
    // order.
    std::stable_sort(collected.begin(), collected.end(), [&](const RenModelComponentRef* a, const RenModelComponentRef* b) {
        if (a->shader == b->shader) return false;
        const uint32_t ka = a->shader->GetTypeName().GetHandle(), kb = b->shader->GetTypeName().GetHandle();
        if (ka != kb) return ka < kb;
        const bool ma = a->shader->GetInstanceRenderMode() != SHADERRENDERMODE_DISABLE;
        const bool mb = b->shader->GetInstanceRenderMode() != SHADERRENDERMODE_DISABLE;
        if (ma != mb) return ma;
        return firstSeen[a->shader] < firstSeen[b->shader];
    });
    // Parts of different materials may share vertices, so the sorted mesh can be larger than the
    // source: each part gets its own copy. The raw-geometry parts come last, each with the other
    // parts of its range (before or after it in the order), so none keeps a range whose bytes
    // were overwritten.
    std::vector<uint8_t> newVertices;
    std::vector<uint8_t> newIndices;
    auto sorted = std::make_unique<RenMesh>();
    RenMesh* target = sorted.get();
    // f is the next free vertex and k the next free index in the new mesh.
    uint64_t f = 0, k = 0;
    std::vector<bool> done(collected.size(), false);
    auto place = [&](size_t i) {
        RenModelComponent& part = *collected[i]->component;
        // A copy, because renumber overwrites the part while the old ranges are still needed for
        // the copying and for finding twins.
        const RenModelComponent old = part;
        const uint64_t indexCount = uint64_t{old.primitiveCount} * 3;
        // New indices are 16-bit: a part that would reach past them is refused below. Parts draw
        // distinct index ranges, so the source's index count is room for all of them; ranges
        // that overlap beyond it (damaged data) are refused rather than copied again and again.
        if (f + old.numVertices > 0x10000 || k + indexCount > source->GetIndexCount()) {
            // The null mesh marks the part for deletion after all are placed; erasing it now would
            // disturb the collected pointers.
            part.mesh = nullptr;
            return;
        }
        newVertices.resize(size_t(f + old.numVertices) * stride);
        newIndices.resize(size_t(k + indexCount) * 2);
        std::memcpy(newVertices.data() + f * stride,
                    oldVertices.data() + size_t(old.baseVertexIndex + old.minIndex) * stride,
                    size_t(old.numVertices) * stride);
        for (uint64_t j = 0; j < indexCount; ++j) {
            // The base vertex becomes 0, so each index has to name its new vertex directly. With
            // minIndex 120 and f = 40, an old index 130 becomes 130 + 40 - 120 = 50.
            const uint16_t value = uint16_t(IndexAt(oldIndices, size_t(old.startIndex + j)) + f - old.minIndex);
            std::memcpy(newIndices.data() + (k + j) * 2, &value, 2);
        }
        auto renumber = [&](RenModelComponent& c) {
            c.baseVertexIndex = 0;
            c.minIndex = uint32_t(f);
            c.startIndex = uint32_t(k);
            c.mesh = target;
        };
        renumber(part);
        // Other passes often draw exactly the same range. Such twins are pointed at this copy and
        // marked done, which keeps them on shared vertices and spends no second share of the
        // 16-bit index space.
        for (size_t j = 0; j < collected.size(); ++j) {
            RenModelComponent& twin = *collected[j]->component;
            if (j != i && !done[j] && twin.mesh == old.mesh && twin.baseVertexIndex == old.baseVertexIndex &&
                twin.minIndex == old.minIndex && twin.numVertices == old.numVertices &&
                twin.startIndex == old.startIndex && twin.primitiveCount == old.primitiveCount) {
                renumber(twin);
                done[j] = true;
            }
        }
        f += old.numVertices;
        k += indexCount;
    };
    // Two rounds, the raw-geometry parts in the second; a raw part already placed as someone's
    // twin is skipped by done.
    for (bool raw : {false, true})
        for (size_t i = 0; i < collected.size(); ++i) {
            if (done[i] || IsRawGeometry(collected[i]->shader) != raw) continue;
            done[i] = true;
            place(i);
        }
    FillSystemMesh(*target, stride, newVertices, newIndices);
    for (auto it = m_SourceItems->begin(); it != m_SourceItems->end();) {
        if ((*it)->component && (*it)->component->mesh == nullptr) {
            DeleteRef(*it);
            it = m_SourceItems->erase(it);
        } else {
            ++it;
        }
    }
    // Replaced last. The components already point at the new mesh object, which keeps its address
    // when the unique_ptr moves.
    m_SourceMeshes[0] = std::move(sorted);
}

// Joins parts of one shader whose vertex and index ranges touch, so they draw in one call with a
// common matrix palette. The blend indices of the absorbed part are renumbered to count from the
// first part's matrix, and the buffer is written back once at the end. Without a device, the
// compile limit stands in for the device's.
void RenModelBlended::MergeComponents(bool allowDeviceLimit) {
    RenMesh* source = m_SourceMeshes[0].get();
    if (!source || !m_SourceItems || !source->GetVertexBuffer()) return;
    uint32_t limit = kCompilePaletteLimit;
    if (allowDeviceLimit) {
        RenderDevice* device = RenderDevice::Existing();
        limit = device ? PaletteLimit(device->GetCaps().maxVertexShaderConst) : kCompilePaletteLimit;
    }
    std::vector<uint8_t> vertices = ReadAll(source->GetVertexBuffer());
    const uint32_t stride = source->GetStride();
    bool changed = false;
    ItemList& items = *m_SourceItems;
    for (auto s = items.begin(); s != items.end();) {
        RenModelComponentRef* sRef = *s;
        RenModelComponent* sPart = sRef->component;
        // A stride under 16 has no room for the blend index word at offset 12, so such parts are
        // left unmerged, as are raw-geometry ones.
        if (IsRawGeometry(sRef->shader) || !sPart || sPart->mesh != source || !sPart->FitsMesh() || stride < 16) {
            ++s;
            continue;
        }
        bool merged = false;
        for (auto c = items.begin(); c != items.end(); ++c) {
            if (c == s) continue;
            RenModelComponentRef* cRef = *c;
            RenModelComponent* cPart = cRef->component;
            if (!cPart || cRef->shader != sRef->shader || cPart->mesh != sPart->mesh) continue;
            // The second part must begin exactly where the first ends, in vertices and in indices,
            // as the merged part is described by one start and one count.
            if (uint64_t{cPart->minIndex} != uint64_t{sPart->minIndex} + sPart->numVertices) continue;
            if (uint64_t{cPart->startIndex} != uint64_t{sPart->startIndex} + uint64_t{sPart->primitiveCount} * 3)
                continue;
            // Counts unused matrices between the two ranges. For matrices 3 to 6, a part starting
            // at 7 has gap 0 and one at 9 has gap 2. One starting at 5 overlaps, and the
            // subtraction wraps to a huge value that the next test refuses; so does one starting
            // before 3.
            const uint32_t gap = cPart->firstMatrix == sPart->firstMatrix
                                     ? 0u
                                     : uint32_t(cPart->firstMatrix - (sPart->firstMatrix + sPart->matrixCount));
            if (gap > 5) continue;
            // The palette runs from the first part's start to the further end. Matrices 3 to 6
            // joined with 9 and 10 give 2 + 9 - 3 = 8, and the shift below is 6, so the absorbed
            // part's blend index 1 becomes 7.
            const uint64_t width = std::max<uint64_t>(
                uint64_t{cPart->matrixCount} + cPart->firstMatrix - sPart->firstMatrix, sPart->matrixCount);
            if (width > limit || !cPart->FitsMesh()) continue;
            const uint32_t shift = cPart->firstMatrix > sPart->firstMatrix ? cPart->firstMatrix - sPart->firstMatrix : 0;
            // Renumbered blend indices must stay within the byte that names the matrix and within
            // the merged palette; a part whose indices would not is not merged.
            bool renumberable = true;
            const size_t firstVertex = size_t(cPart->baseVertexIndex) + cPart->minIndex;
            for (size_t v = firstVertex; v < firstVertex + cPart->numVertices && renumberable; ++v) {
                const uint32_t low = ReadU32(vertices.data() + v * stride + 12) & 0xFF;
                renumberable = low + shift < width && low + shift <= 0xFF;
            }
            if (!renumberable) continue;
            if (shift) {
                for (size_t v = firstVertex; v < firstVertex + cPart->numVertices; ++v) {
                    // Adding to the whole word changes just its low byte, as the test above made
                    // sure the sum does not carry out of it.
                    const uint32_t value = ReadU32(vertices.data() + v * stride + 12) + shift;
                    std::memcpy(vertices.data() + v * stride + 12, &value, 4);
                }
                changed = true;
            }
            RenModelComponent mergedPart = *sPart;
            mergedPart.matrixCount = uint32_t(width);
            mergedPart.numVertices = sPart->numVertices + cPart->numVertices;
            mergedPart.primitiveCount = sPart->primitiveCount + cPart->primitiveCount;
            mergedPart.firstMatrix = sPart->firstMatrix;
            // The same geometry drawn by another pass follows the merge.
            for (auto x = items.begin(); x != items.end(); ++x) {
                RenModelComponentRef* xRef = *x;
                if (x == s || x == c || !xRef->component || xRef->shader == cRef->shader) continue;
                RenModelComponent& xPart = *xRef->component;
                if (xPart.mesh != source || xPart.minIndex != cPart->minIndex || xPart.startIndex != cPart->startIndex)
                    continue;
                xPart.firstMatrix = sPart->firstMatrix;
                xPart.matrixCount = uint32_t(width);
                // If that other shader also draws the first part's range, the two components
                // become one over the merged range. If it does not, the component stays on its old
                // geometry with the new matrices.
                for (auto y = items.begin(); y != items.end(); ++y) {
                    if (y == x || y == s || y == c || (*y)->shader != xRef->shader || !(*y)->component) continue;
                    if ((*y)->component->minIndex != sPart->minIndex || (*y)->component->startIndex != sPart->startIndex)
                        continue;
                    DeleteRef(*y);
                    // The loop must end after this, since y is gone. The list's other iterators
                    // stay valid through the erase.
                    items.erase(y);
                    xPart.minIndex = mergedPart.minIndex;
                    xPart.numVertices = mergedPart.numVertices;
                    xPart.startIndex = mergedPart.startIndex;
                    xPart.primitiveCount = mergedPart.primitiveCount;
                    break;
                }
            }
            *sPart = mergedPart;
            DeleteRef(cRef);
            items.erase(c);
            merged = true;
            break;
        }
        // Staying on s lets a run of neighbours collapse into one part: A takes B, then C, until
        // none fits. Each merge removes an item, so this ends.
        if (!merged) ++s;  // else the same part tries again
    }
    if (changed) WriteAll(source->GetVertexBuffer(), vertices);
}

// ================================================================ Pre-lit

RenModelRigidPreLit::RenModelRigidPreLit() {
    // Makes no index pools: pre-lighting leaves the indices as they were, so they lie in the rigid
    // kind's pool, which the base constructor has made.
    MakePools(g_PreLit, {kPreLitStride}, false);
    ++g_PreLit.live;
}

RenModelRigidPreLit::~RenModelRigidPreLit() {
    // The base destructor does this too, but the main mesh lies in g_PreLit's pool and has to be
    // returned before that count goes down here.
    ReleaseInstances();
    DeleteItems(m_Items);
    for (auto& mesh : m_Meshes) mesh.reset();
    --g_PreLit.live;
}

// One list for all pre-lit models. The caller fills it before a compiling Initialise and keeps the
// lights alive meanwhile; null entries are skipped.
std::vector<RenLight*>& RenModelRigidPreLit::PreLightList() {
    static std::vector<RenLight*> lights;
    return lights;
}

void RenModelRigidPreLit::ReleaseSharedBuffers() { ReleasePools(g_PreLit); }
uint32_t RenModelRigidPreLit::GetLiveCount() { return g_PreLit.live; }
bool RenModelRigidPreLit::HasSharedBuffers() { return g_PreLit.made; }
RenVertexBufferPool* RenModelRigidPreLit::GetVertexPool() { return g_PreLit.vertices[0].get(); }

bool RenModelRigidPreLit::GetDrawnPools(int which, RenVertexBufferPool*& vertices, RenIndexBufferPool*& indices) const {
    // The main mesh is drawn pre-lit, with the rigid kind's indices; the others as the rigid's.
    if (which != 0) return RenModelRigid::GetDrawnPools(which, vertices, indices);
    vertices = g_PreLit.vertices[0].get();
    indices = g_Rigid.indices[0].get();
    return vertices && indices;
}

void RenModelRigidPreLit::PreLightVertex(const uint8_t* source, uint8_t* out) const {
    // The output vertex is the first 48 source bytes, then the light direction at 48 and the
    // packed colour at 60, so out needs 64 bytes. Position and normal are read from offsets 0 and
    // 12 and lit in world space.
    std::memcpy(out, source, 48);
    Vec3 direction{0, 0, 0};
    Vec4 colour{0, 0, 0, 0};
    uint32_t count = 0;
    const Vec3 p = Vec3TransformCoord(ReadVec3(source), m_World);
    const Vec3 n = Vec3TransformNormal(ReadVec3(source + 12), m_World);

    // One light's terms at the vertex, in the first (reach) or second (twice the reach) pass;
    // false when the light does not count there.
    auto light = [&](RenLight& l, bool second, Vec3& d, float& cosine, float& attenuation) {
        float reach = l.GetRange();
        if (!(reach > 0.0f)) return false;  // a light of no reach lights nothing
        Vec3 q = l.GetPosition();
        float f = 0.0f;
        if (l.GetType() == RenLight::kSpot) {
            // A spot is treated as standing further along its axis, and its reach shrinks by the
            // same distance.
            q = l.GetPosition() + l.GetDirection() * l.GetSpotOffset();
            reach -= l.GetSpotOffset();
            // The matrix is refreshed on demand, since the projection on the next line depends on
            // it.
            if (!l.IsSpotMatrixValid()) l.UpdateSpotMatrix();
            const Vec4 t = Vec3Transform(p, l.GetSpotMatrix());
            // Points level with or behind the light have no projection, and the test also keeps
            // the division by w from dividing by zero.
            if (!(t.w > 0.0f)) return false;
            // The projected cone is a circle around (0.5, 0.5). A point projected to (0.75, 0.5)
            // has distance 0.25 and lies inside the 0.5 radius.
            const float dx = t.x / t.w - 0.5f, dy = t.y / t.w - 0.5f;
            const float cone = std::sqrt(dx * dx + dy * dy);
            if (!second) {
                if (cone > 0.5f || t.w >= reach) return false;
            } else if (cone < 0.5f || cone > 1.0f || !(t.w > reach && t.w < 2.0f * reach)) {
                return false;
            }
            f = t.w / reach;
        }
        const Vec3 offset = p - q;
        const float distance = Vec3Length(offset);
        // A vertex exactly at the light has no direction, so it gets a zero vector instead of a
        // division by zero.
        d = distance > 0.0f ? offset / distance : Vec3{0, 0, 0};
        if (l.GetType() == RenLight::kPoint) {
            const float ratio = distance / reach;
            if (!second ? ratio > 1.0f : (ratio < 1.0f || ratio > 2.0f)) return false;
            f = ratio;
        }
        cosine = -Vec3Dot(n, d);
        // A light behind the surface still pulls the stored direction a little, with weight 0.1.
        if (cosine < 0.0f) cosine = 0.1f;
        // The falloff is cubic: halfway out, with a light attenuation of 0.9, it is 1 - 0.125 =
        // 0.875. The clamp holds it at 0 where the second pass goes beyond the reach.
        attenuation = std::clamp(1.0f - f * f * f * std::min(l.GetAttenuation() + 0.1f, 1.0f), 0.0f, 1.0f);
        return true;
    };

    for (RenLight* l : PreLightList()) {
        Vec3 d;
        float c = 0, a = 0;
        if (!l || !light(*l, false, d, c, a)) continue;
        const float i = l->GetMultiplier();
        // The colour takes no cosine; that weighs just the direction below. The factor 0.5 leaves
        // headroom: one full light gives 0.5, stored as 128, and a second one fills the byte.
        colour.x += 0.5f * a * i * l->GetDiffuse().x;
        colour.y += 0.5f * a * i * l->GetDiffuse().y;
        colour.z += 0.5f * a * i * l->GetDiffuse().z;
        colour.w += 0.5f * a * i * l->GetSpecular().w;
        direction += d * (c * i * a);
        ++count;
    }
    uint32_t packed = 0;
    if (count > 0) {
        direction = Vec3Normalize(direction);
        // Packed as alpha, red, green, blue from the high byte down. Alpha carries the summed
        // specular strength.
        packed = uint32_t(ToByte(colour.w)) << 24 | uint32_t(ToByte(colour.x)) << 16 |
                 uint32_t(ToByte(colour.y)) << 8 | uint32_t(ToByte(colour.z));
    } else {
        // No light reaches the vertex, so the colour stays 0. Lights up to twice their reach still
        // supply a direction, which keeps the direction from dropping to zero right at the edge of
        // the lit area.
        bool any = false;
        for (RenLight* l : PreLightList()) {
            Vec3 d;
            float c = 0, a = 0;
            if (!l || !light(*l, true, d, c, a)) continue;
            direction += d * (c * l->GetMultiplier() * a);
            any = true;
        }
        if (any) direction = Vec3Normalize(direction);
    }
    std::memcpy(out + 48, &direction, 12);
    std::memcpy(out + 60, &packed, 4);
}

bool RenModelRigidPreLit::Initialise(RenMesh* mainMesh, RenMesh* shadowMesh, ItemList* items,
                                     const std::vector<Matrix44>& partTransforms,
                                     const std::vector<RenModelBoneInfo>& bones, const std::vector<RenBounds>* bounds,
                                     bool compile, bool keep, bool buildShadow) {
    Begin(mainMesh, items, partTransforms, bones);
    RenMesh* source = m_SourceMeshes[0].get();
    if (compile && source && source->GetVertexBuffer()) {
        // The vertices are read at the rigid stride, so any other layout is refused. The shadow
        // mesh already belongs to this call and has to be deleted on the way out.
        if (source->GetStride() != kStride) {
            delete shadowMesh;
            ReleaseSourceData();
            return false;
        }
        const std::vector<uint8_t> vertices = ReadAll(source->GetVertexBuffer());
        const uint32_t vertexCount = source->GetVertexCount();
        std::vector<uint8_t> lit(size_t(vertexCount) * kPreLitStride);
        for (uint32_t v = 0; v < vertexCount; ++v)
            PreLightVertex(vertices.data() + size_t(v) * kStride, lit.data() + size_t(v) * kPreLitStride);
        // Vertices keep their numbers, so the old indices are reused unchanged.
        std::unique_ptr<RenMesh> converted = MakeSystemMesh(kPreLitStride, lit, ReadAll(source->GetIndexBuffer()));
        for (RenModelComponentRef* ref : *m_SourceItems) {
            if (!ref->component) continue;
            // The old mesh is freed when converted takes its place, so every component on it is
            // moved over first.
            if (ref->component->mesh == source) ref->component->mesh = converted.get();
            const Vec4* colour = nullptr;
            // Four shader kinds have a material colour that is multiplied into the baked light
            // here. Components of other shaders keep the plain light colour.
            if (auto* s = dynamic_cast<RenShaderBumpSpecular*>(ref->shader)) colour = &s->GetMaterialColour();
            else if (auto* s2 = dynamic_cast<RenShaderBumpTexBlend2*>(ref->shader)) colour = &s2->colours.diffuse;
            else if (auto* s3 = dynamic_cast<RenShaderBumpAnisotropic*>(ref->shader)) colour = &s3->colours.diffuse;
            else if (auto* s4 = dynamic_cast<RenShaderOverlay*>(ref->shader)) colour = &s4->GetMaterialColour();
            if (!colour || ref->component->mesh != converted.get()) continue;
            const Vec4& tint = *colour;
            const uint64_t first = uint64_t{ref->component->baseVertexIndex} + ref->component->minIndex;
            // The part's range may run past the mesh in damaged data; the cap keeps the writes
            // inside lit.
            const uint64_t end = std::min<uint64_t>(first + ref->component->numVertices, vertexCount);
            for (uint64_t v = first; v < end; ++v) {
                uint8_t* c = lit.data() + v * kPreLitStride + 60;  // blue, green, red, alpha
                // Bytes are scaled to 0..1, tinted and rounded back: 128 with a tint of 0.5
                // becomes 64. Alpha is left as it is.
                c[2] = ToByte(c[2] / 255.0f * tint.x);
                c[1] = ToByte(c[1] / 255.0f * tint.y);
                c[0] = ToByte(c[0] / 255.0f * tint.z);
            }
        }
        // The mesh was filled before the tinting, so the changed bytes are written once more.
        WriteAll(converted->GetVertexBuffer(), lit);
        m_SourceMeshes[0] = std::move(converted);
    }
    if (compile || keep) {
        // The mesh now has the pre-lit stride. Without compile no conversion took place, so the
        // caller's mesh must have that stride already, or the bounds stay empty and CopyToPools
        // refuses it.
        ComputeComponentBounds(kPreLitStride);
        if (buildShadow) BuildShadowVolume(ExtendedModelVertexDecl().GetElements());
        buildShadow = false;
    }
    // Bounds and volume are done: the rigid frame copies the data with the pre-lit pools.
    const bool done = compile && !keep;
    if (done) {
        delete shadowMesh;
        return true;
    }
    // Compile is passed as false because the conversion and the shadow volume are behind us. With
    // keep, Finish computes the bounds a second time from the same data, to the same result.
    return Finish(shadowMesh, bounds, false, keep, false, kPreLitStride, ExtendedModelVertexDecl().GetElements(),
                  *g_PreLit.vertices[0], *g_Rigid.indices[0]);
}
