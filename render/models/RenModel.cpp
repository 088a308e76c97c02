/*
 * Turns source parts into drawable items, files those items in render scenes, and answers the
 * scenes when they draw them. A model's items enter a scene with its first visible instance there
 * and leave with the last. The pass of an item is worked out anew from its shader and the model
 * type each time, so the type may change only while the items are out of the scenes. At draw time
 * the scene passes come back through one shared ModelItems object, which measures a part against
 * its mesh before drawing it. Two process-wide lists, of all models and of those with animated
 * instances, carry the per-frame animation update.
 */
#include "render/models/RenModel.h"

#include <algorithm>
#include <cstring>
#include <set>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/PQVariableEnum.h"
#include "platform/gfx/GfxTypes.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelInstance.h"
#include "render/models/RenModelServices.h"
#include "render/device/RenderDevice.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShader.h"

PQ_ENUM_NAMES(eModelShadowGen, "ALL_MATERIALS_SHADOW", "NO_MATERIALS_SHADOW", "PER_MATERIAL_SHADOW");

namespace {

// Built on first use, so a model constructed during static initialisation still finds its list.
std::list<RenModel*>& AllModels() {
    static std::list<RenModel*> models;
    return models;
}

// Holds a model only while its animated count is above zero. Each model keeps its own iterator
// into the list, which stays valid while others come and go.
std::list<RenModel*>& AnimatedModels() {
    static std::list<RenModel*> models;
    return models;
}

// "BatchedAnims" as it was at the last reset of the followers.
uint32_t g_LastBatchedAnims = 0;

// Looks without moving the reader, so a caller can check a whole record before it takes anything.
// The position is 64-bit, so adding 4 near the top of the 32-bit range does not wrap past the size
// check.
bool ModelPeekU32(const FileReader& reader, uint64_t at, uint32_t& out) {
    if (at + 4 > reader.Size()) return false;
    const uint8_t* p = reader.Data() + at;
    // Assembled byte by byte, so neither alignment nor the host's byte order matters: 10 02 00 00
    // (hex) gives 0x210, or 528.
    out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
}

// The largest of the 16-bit indices [first, end) at data. Four running maxima of eight indices
// each, which do not wait on one another: one running maximum would wait on the last at every
// step.
uint16_t LargestPartIndex(const uint8_t* data, uint64_t first, uint64_t end) {
    uint64_t i = first;
    uint16_t out = 0;
#if defined(__SSE2__)
    constexpr uint64_t kBlock = 32;
    // SSE2 has a 16-bit maximum for signed lanes only, which would take indices from 32768 up as
    // negative. The subtract and add below avoids that: for 9 and 5 it gives 4 + 5, for 5 and 9 it
    // gives 0 + 9.
    if (end - first >= kBlock) {
        // max(a, b) is (a - b, held at 0) + b for unsigned 16-bit lanes.
        auto max16 = [](__m128i a, __m128i b) { return _mm_add_epi16(_mm_subs_epu16(a, b), b); };
        __m128i m[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
        // A step takes 32 indices in four registers of eight. From 10 to 80 it covers 10 to 41 and
        // 42 to 73, and leaves 74 to 79 to the loop at the end.
        for (; i + kBlock <= end; i += kBlock)
            for (int r = 0; r < 4; ++r)
                m[r] = max16(m[r], _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + (i + 8 * r) * 2)));
        __m128i all = max16(max16(m[0], m[1]), max16(m[2], m[3]));
        uint16_t lanes[8];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), all);
        for (uint16_t value : lanes) out = std::max(out, value);
    }
#endif
    // The remainder after the blocks, or the whole range when it is short or SSE2 is absent. An
    // empty range gives 0.
    for (; i < end; ++i) {
        uint16_t value = 0;
        std::memcpy(&value, data + i * 2, 2);
        out = std::max(out, value);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- Component

RenModelComponent::RenModelComponent(RenModel* owner, uint32_t firstMatrix, uint32_t matrixCount,
                                     uint32_t primitiveType, uint32_t baseVertexIndex, uint32_t minIndex,
                                     uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount, RenMesh* mesh)
    : primitiveType(primitiveType),
      baseVertexIndex(baseVertexIndex),
      minIndex(minIndex),
      numVertices(numVertices),
      startIndex(startIndex),
      primitiveCount(primitiveCount),
      mesh(mesh),
      firstMatrix(firstMatrix),
      owner(owner),
      matrixCount(matrixCount) {}

// Stored kinds are not the device's numbers: kind 4 is a triangle list, which the device numbers
// 3, and kind 2 has no meaning here. On false the output keeps its old value.
bool RenModelComponent::KindToType(uint32_t kind, uint32_t& type) {
    switch (kind) {
        case 0: type = RENPT_POINTLIST; return true;
        case 1: type = RENPT_LINELIST; return true;
        case 3: type = RENPT_LINESTRIP; return true;
        case 4: type = RENPT_TRIANGLELIST; return true;
        case 5: type = RENPT_TRIANGLESTRIP; return true;
        case 6: type = RENPT_TRIANGLEFAN; return true;
        case 0x7FFFFFFF: type = RENPT_FORCE_DWORD; return true;
        default: return false;
    }
}

// The inverse of KindToType. A type outside the table is stored as 0x7FFFFFFF, which reads back as
// RENPT_FORCE_DWORD and not as the value it had.
uint32_t RenModelComponent::TypeToKind(uint32_t type) {
    switch (type) {
        case RENPT_POINTLIST: return 0;
        case RENPT_LINELIST: return 1;
        case RENPT_LINESTRIP: return 3;
        case RENPT_TRIANGLELIST: return 4;
        case RENPT_TRIANGLESTRIP: return 5;
        case RENPT_TRIANGLEFAN: return 6;
        default: return 0x7FFFFFFF;
    }
}

bool RenModelComponent::Read(FileReader& reader) {
    uint32_t fields[8];
    // All eight values are fetched before a member is set, so a refusal halfway leaves the
    // component untouched. The reader moves only at the end, for the same reason.
    for (uint32_t i = 0; i < 8; ++i)
        if (!ModelPeekU32(reader, uint64_t{reader.Tell()} + i * 4, fields[i])) return false;
    uint32_t type = 0;
    if (!KindToType(fields[1], type)) return false;
    numVertices = fields[0];
    primitiveType = type;
    primitiveCount = fields[2];
    baseVertexIndex = fields[3];
    minIndex = fields[4];
    startIndex = fields[5];
    matrixCount = fields[6];
    firstMatrix = fields[7];
    reader.Skip(int32_t(kRecordSize));
    return true;
}

// The order must match the field numbers in Read; the primitive type goes out as its stored kind.
bool RenModelComponent::Write(FileWriter& writer) {
    writer.WriteU32(numVertices);
    writer.WriteU32(TypeToKind(primitiveType));
    writer.WriteU32(primitiveCount);
    writer.WriteU32(baseVertexIndex);
    writer.WriteU32(minIndex);
    writer.WriteU32(startIndex);
    writer.WriteU32(matrixCount);
    writer.WriteU32(firstMatrix);
    return true;
}

bool RenModelComponent::FitsMesh() const {
    if (!mesh || !mesh->GetVertexBuffer() || !mesh->GetIndexBuffer()) return false;
    // The part's numbers count from the start of the device buffer that is bound when it draws,
    // which for a mesh in a shared pool is not where the mesh's own range starts.
    const uint32_t firstVertex = mesh->GetVertexBuffer()->GetFirstVertex();
    const uint32_t firstIndex = mesh->GetIndexBuffer()->GetFirstIndex();
    // Numbers below the mesh's own start belong to other data in the shared buffer. They are
    // refused here because the unsigned subtractions that follow would wrap.
    if (baseVertexIndex < firstVertex || startIndex < firstIndex) return false;
    const uint64_t base = uint64_t{baseVertexIndex} - firstVertex;
    const uint64_t start = uint64_t{startIndex} - firstIndex;
    const uint64_t vertexCount = mesh->GetVertexCount();
    const uint64_t indexCount = mesh->GetIndexCount();
    // With the mesh at vertex 1000 of its pool and a part's base at 1200, the base within the mesh
    // is 200. A part of 50 vertices from minimum index 0 then ends at 250 and is refused by a mesh
    // of 240. The sums are 64-bit, so large field values cannot wrap into range.
    if (base + minIndex + numVertices > vertexCount) return false;
    // Three indices are required per primitive whatever the primitive type. That is exact for
    // triangle lists and no less than what the other types read.
    const uint64_t indexEnd = start + uint64_t{primitiveCount} * 3;
    if (indexEnd > indexCount) return false;
    // A part without primitives reads no index, so it fits without a lock.
    if (indexEnd == start) return true;
    RenIndexBuffer* indices = mesh->GetIndexBuffer();
    if (!indices->GetBuffer()) return false;  // nothing to draw from, whatever was measured
    // The range is kept in device buffer positions together with the content version, so rewritten
    // indices, a moved range or another vertex count each force a new scan.
    const IndexScan key{indices->GetContentVersion(), firstIndex + start, firstIndex + indexEnd, base, vertexCount};
    // A scan never made cannot match: its end is 0, while a key that gets this far covers at least
    // three indices.
    if (m_LastScan.contentVersion == key.contentVersion && m_LastScan.first == key.first &&
        m_LastScan.end == key.end && m_LastScan.base == key.base && m_LastScan.vertexCount == key.vertexCount)
        return m_LastScan.fits;
    const auto* data = static_cast<const uint8_t*>(indices->Lock(gfx::kLockReadOnly));
    // A failed lock is not remembered, so the next call tries again.
    if (!data) return false;
    // The largest index decides: a loop without an early way out runs several indices a step, and
    // a part that does not fit is rare enough that reading it to its end costs nothing.
    const uint16_t largest = LargestPartIndex(data, start, indexEnd);
    // With base 200 and 240 vertices, a largest index of 39 reaches vertex 239 and fits; 40 does
    // not.
    const bool fits = base + largest < vertexCount;
    indices->Unlock();
    m_LastScan = key;
    m_LastScan.fits = fits;
    return fits;
}

// ---------------------------------------------------------------- Bone info

bool RenModelBoneInfo::Read(FileReader& reader) {
    const uint64_t start = reader.Tell();
    uint32_t index = 0, value = 0;
    if (!ModelPeekU32(reader, start, index) || !ModelPeekU32(reader, start + 4, value)) return false;
    // The two values were found, so this points at most to the end of the data; there the search
    // finds no zero and the record is refused.
    const uint8_t* text = reader.Data() + start + 8;
    const uint8_t* end = reader.Data() + reader.Size();
    const uint8_t* zero = std::find(text, end, uint8_t{0});
    if (zero == end) return false;  // a name without its terminating zero
    matrixIndex = index;
    second = value;
    name.assign(reinterpret_cast<const char*>(text), size_t(zero - text));
    // Continues after the terminating zero. An empty name is valid, and its record is 9 bytes
    // long.
    reader.Seek(uint32_t(zero + 1 - reader.Data()));
    return true;
}

// The zero written last is what Read searches for to end the name; no length is stored.
bool RenModelBoneInfo::Write(FileWriter& writer) {
    writer.WriteU32(matrixIndex);
    writer.WriteU32(second);
    writer.WriteBytes(name.data(), name.size());
    writer.WriteU8(0);
    return true;
}

// ---------------------------------------------------------------- Detail set

void RenModelDetailSet::Add(RenModel* model) {
    if (!model) return;
    model->SetDetailSet(this);
    // The level is the model's place before it is appended, so the first model added is level 0.
    // Models must therefore be added most detailed first.
    model->SetDetailLevel(uint32_t(m_Models.size()));
    m_Models.push_back(model);
}

RenModel* RenModelDetailSet::Get(uint32_t index) const {
    if (m_Models.empty()) return nullptr;
    // With three models, index 7 gives the one at index 2, the least detailed.
    return m_Models[std::min<size_t>(index, m_Models.size() - 1)];
}

void RenModelDetailSet::Clear() {
    // A model that has since been given another set keeps that one. The detail levels stay as they
    // were.
    for (RenModel* model : m_Models)
        if (model->GetDetailSet() == this) model->SetDetailSet(nullptr);
    m_Models.clear();
}

void RenModelDetailSet::DeleteAll() {
    // Each model leaves the list before it is deleted, so the list never holds a pointer to a
    // deleted model.
    while (!m_Models.empty()) {
        RenModel* model = m_Models.back();
        m_Models.pop_back();
        delete model;
    }
}

// ---------------------------------------------------------------- Model

namespace {

// How the scene passes and the shaders reach the models behind the items they draw.
class ModelItems final : public RenItemModels {
public:
    eRenModelType GetModelType(const RenModelComponent& component) const override {
        return component.owner ? component.owner->GetVariant() : RENMODELTYPE_GENERIC;
    }
    void GetVisibleInstances(const RenModelComponent& component, const RenderScene* scene,
                             std::vector<RenSceneInstance*>& out) const override {
        // Cleared before the owner is checked, so a part without an owner gives an empty list and
        // not the caller's previous one.
        out.clear();
        if (!component.owner) return;
        // The map is keyed by non-const scene pointers; the cast serves the lookup alone and the
        // scene is not changed.
        const auto range = component.owner->GetVisibleInstances().equal_range(const_cast<RenderScene*>(scene));
        for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    }
    void DrawPrimitives(RenModelComponent& component) const override {
        RenMesh* mesh = component.mesh;
        RenderDevice* renderDevice = RenderDevice::Existing();
        gfx::Device* device = renderDevice ? renderDevice->GetDevice() : nullptr;
        // FitsMesh comes last because it may lock and scan the indices. A part that fails any of
        // these is left out of the draw and of the statistics.
        if (!mesh || !device || !mesh->GetIndexBuffer() || !mesh->GetVertexBuffer() || !component.FitsMesh()) return;
        mesh->GetIndexBuffer()->Set();
        mesh->GetVertexBuffer()->Set(0);
        // Base vertex and start index already count from the start of the device buffer, so no
        // pool offset is added here.
        device->DrawIndexedPrimitive(component.primitiveType, static_cast<int32_t>(component.baseVertexIndex),
                                     component.minIndex, component.numVertices, component.startIndex,
                                     component.primitiveCount);
        RenderStatistics& statistics = RenderManager::Instance().GetStatistics();
        ++statistics.drawCalls;
        statistics.trianglesCounted += component.primitiveCount;
    }
    const Matrix44* GetObjectMatrices(const RenModelComponent& component, RenSceneInstance& instance,
                                      uint32_t& count) const override {
        count = 0;
        auto* model = dynamic_cast<RenModelInstance*>(&instance);
        if (!model) return nullptr;
        const std::vector<Matrix44>& matrices = model->GetMatrices();
        if (component.firstMatrix >= matrices.size()) return nullptr;
        // Never more than the instance holds, never fewer than one: first matrix 10 and count 8 on
        // an instance of 12 give 2, and a stored count of 0 gives 1. The check above ensures that
        // one exists.
        count = std::max<uint32_t>(1, std::min<uint32_t>(component.matrixCount,
                                                         uint32_t(matrices.size() - component.firstMatrix)));
        return matrices.data() + component.firstMatrix;
    }
};

}  // namespace

// Installing the same static object with every model is harmless and puts it in place before any
// model has items to draw. The bounds start with one default entry.
RenModel::RenModel() : m_Bounds(1) {
    static ModelItems items;
    RenItemModels::Install(&items);
    m_AllEntry = AllModels().insert(AllModels().end(), this);
    // The end of the list marks a model without animated instances.
    m_AnimatedEntry = AnimatedModels().end();
}

RenModel::~RenModel() {
    // Instances leave first, while the items and meshes they may still refer to exist. Items then
    // go before the meshes and owned shaders that they point to.
    ReleaseInstances();
    // The model this one stood in for keeps a gap; this one's sets are models of their own.
    if (m_ComponentSetOf)
        for (RenModel*& set : m_ComponentSetOf->m_ComponentSets)
            if (set == this) set = nullptr;
    for (RenModel* set : m_ComponentSets)
        if (set && set->m_ComponentSetOf == this) set->m_ComponentSetOf = nullptr;
    DeleteItems(m_Items);
    for (auto& mesh : m_Meshes) mesh.reset();
    m_Skeleton.reset();
    if (m_AnimatedCount > 0) AnimatedModels().erase(m_AnimatedEntry);  // not reached: the instances left
    AllModels().erase(m_AllEntry);
    for (RenShader* shader : m_OwnedShaders) delete shader;
    m_OwnedShaders.clear();
    ReleaseSourceData();
}

// An item owns its component, so both go together. The shader and the mesh are only referred to
// and stay.
void RenModel::DeleteItems(ItemList& items) {
    for (RenModelComponentRef* item : items) {
        delete item->component;
        delete item;
    }
    items.clear();
}

// The keys are copies and do not follow later changes: an item given another shader, or whose mesh
// gets another buffer, must be filled again. Meshes in one device buffer get the same buffer key.
void RenModel::FillItemKeys(RenModelComponentRef& item) {
    item.shaderKey = item.shader ? item.shader->GetTypeName().GetHandle() : 0;
    item.instanceRenderMode = item.shader && item.shader->GetInstanceRenderMode() != SHADERRENDERMODE_DISABLE;
    item.translucent = item.shader && item.shader->IsAlphaBlended();
    RenMesh* mesh = item.component ? item.component->mesh : nullptr;
    item.vertexBuffer = mesh && mesh->GetVertexBuffer()
                            ? reinterpret_cast<uintptr_t>(mesh->GetVertexBuffer()->GetBuffer())
                            : 0;
}

// Each shader is kept once, since the destructor deletes every entry and a duplicate would be
// deleted twice.
void RenModel::AddOwnedShader(RenShader* shader) {
    if (shader && std::find(m_OwnedShaders.begin(), m_OwnedShaders.end(), shader) == m_OwnedShaders.end())
        m_OwnedShaders.push_back(shader);
}

void RenModel::SetSkeleton(std::unique_ptr<RenSkeleton> skeleton) { m_Skeleton = std::move(skeleton); }

bool RenModel::GetDrawnPools(int, RenVertexBufferPool*& vertices, RenIndexBufferPool*& indices) const {
    // Cleared even though the answer is false, so a caller never reads stale pools.
    vertices = nullptr;
    indices = nullptr;
    return false;
}

// Only the drawn meshes count; source data that was kept is not included.
uint32_t RenModel::GetMemoryUsage() const {
    uint32_t total = 0;
    for (const auto& mesh : m_Meshes)
        if (mesh && mesh->GetVertexBuffer() && mesh->GetIndexBuffer())
            total += mesh->GetIndexBuffer()->GetSize() + mesh->GetVertexBuffer()->GetSize();
    return total;
}

// Ownership passes in with the call: on return the caller's mesh pointer is dead and its list is
// empty.
void RenModel::SetShadowAtlasCasters(RenMesh* casterMesh, std::vector<RenModelComponentRef*>& casters, bool) {
    // Only the rigid kinds draw casters; the others take the data and let it go.
    delete casterMesh;
    for (RenModelComponentRef* caster : casters) {
        delete caster->component;
        delete caster;
    }
    casters.clear();
}

uint32_t RenModel::FindBone(const std::string& name) const {
    for (const RenModelBoneInfo& bone : m_BoneInfos)
        if (bone.name == name) return bone.matrixIndex;
    // A bone on matrix 0 gives the same answer as a missing one, so callers cannot tell the two
    // apart.
    return 0;
}

// Both loops end only because SwapModel and SetModel take the instance out of this model's list.
// For a component set the first loop empties the list, and the second then finds nothing.
void RenModel::ReleaseInstances() {
    // Instances drawing this model as a component set go back to the model it stands in for.
    // They keep their matrices and animators, as they do when they leave the set themselves.
    if (m_ComponentSetOf)
        while (!m_Instances.empty()) m_Instances.front()->SwapModel(m_ComponentSetOf);
    while (!m_Instances.empty()) m_Instances.front()->SetModel(nullptr);
}

void RenModel::SetComponentSets(std::vector<RenModel*> sets) {
    // The old sets are unlinked first, so a set missing from the new list no longer names this
    // model as the one it stands in for.
    for (RenModel* set : m_ComponentSets)
        if (set && set->m_ComponentSetOf == this) set->m_ComponentSetOf = nullptr;
    // One level only: a set has no sets of its own, and stands in for one model alone (itself
    // not among them). Any other entry stays a gap.
    const auto hasSets = [](const RenModel* model) {
        return std::any_of(model->m_ComponentSets.begin(), model->m_ComponentSets.end(),
                           [](const RenModel* set) { return set != nullptr; });
    };
    // Refused entries become null instead of being removed, because callers choose a set by index:
    // a list of A, this model and B, where B serves another model, becomes A, null, null. If this
    // model is itself a set, every entry becomes null.
    for (RenModel*& set : sets)
        if (set == this || m_ComponentSetOf ||
            (set && ((set->m_ComponentSetOf && set->m_ComponentSetOf != this) || hasSets(set))))
            set = nullptr;
    m_ComponentSets = std::move(sets);
    for (RenModel* set : m_ComponentSets)
        if (set) set->m_ComponentSetOf = this;
}

RenModel* RenModel::GetComponentSet(int32_t index) const {
    // The sign is checked before the conversion to size_t, which would turn a negative index into
    // a huge one.
    if (index < 0 || size_t(index) >= m_ComponentSets.size()) return nullptr;
    return m_ComponentSets[size_t(index)];
}

void RenModel::MoveInstancesTo(RenModel* other) {
    // Moving to itself would never empty the list, and the loop would not end.
    if (other == this) return;
    while (!m_Instances.empty()) m_Instances.front()->SetModel(other);
}

void RenModel::SetVariant(eRenModelType type) {
    if (type == m_ModelType) return;
    // Must come before the type changes, since the passes to remove from are worked out from the
    // current type. An item with shader pass 5 sits in pass 5 on a generic model but is looked for
    // in pass 4 once the model is terrain.
    RemoveFromAllScenes();
    m_ModelType = type;
    AddToAllScenes();
}

// The items are taken out and filed again around the change. GetItemPass does not read this value,
// so they return to the same passes.
void RenModel::SetShadowGeneration(eModelShadowGen value) {
    if (value == m_ShadowGeneration) return;
    RemoveFromAllScenes();
    m_ShadowGeneration = value;
    AddToAllScenes();
}

// The caller keeps the returned position and hands it to RemoveInstance, which then needs no
// search.
RenModel::InstancePosition RenModel::AddInstance(RenModelInstance* instance) {
    return m_Instances.insert(m_Instances.end(), instance);
}

void RenModel::RemoveInstance(InstancePosition& position) {
    if (position != m_Instances.end()) m_Instances.erase(position);
    // The caller's position is reset to the end, so a second removal does nothing.
    position = m_Instances.end();
}

RenModel::VisiblePosition RenModel::AddVisibleInstance(RenModelInstance* instance) {
    RenderScene* scene = instance->GetScene();
    // Asked before the insertion, so the items are filed once per scene however many instances
    // become visible there. The caller must store the returned position for the removal.
    if (m_VisibleInstances.count(scene) == 0) AddItemsToScene(scene);
    return m_VisibleInstances.insert({scene, instance});
}

void RenModel::RemoveVisibleInstance(RenModelInstance* instance) {
    if (!instance->m_HasVisibleEntry) return;
    // The entry goes before the count is taken, so a count of zero means that this was the last
    // visible instance in the scene.
    m_VisibleInstances.erase(instance->m_VisibleEntry);
    instance->m_HasVisibleEntry = false;
    RenderScene* scene = instance->GetScene();
    if (m_VisibleInstances.count(scene) != 0) return;
    if (m_ModelType == RENMODELTYPE_FIRSTPERSON && !m_VisibleInstances.empty()) {
        // The shared pass-12 items stay while the model is visible anywhere; the scene's own
        // passes let go of its items now, so that no scene keeps items it no longer shows.
        for (RenModelComponentRef* item : m_Items) {
            const int pass = GetItemPass(*item);
            if (pass != RenderScene::kGlobalPass) scene->RemoveItem(item, pass);
        }
        return;
    }
    RemoveItemsFromScene(scene);
}

// Light passes follow the model type and not the shader's number: shader passes 4, 5 and 6 all
// become 4 on terrain and 6 on an instanced model. Shader pass 8 becomes 9 on terrain.
int RenModel::ItemPass(uint32_t shaderPass, eRenModelType type) {
    switch (shaderPass) {
        case 4:
        case 5:
        case 6:
            switch (type) {
                case RENMODELTYPE_GENERIC: return 5;
                case RENMODELTYPE_TERRAIN: return 4;
                case RENMODELTYPE_INSTANCED: return 6;
                case RENMODELTYPE_FIRSTPERSON: return RenderScene::kGlobalPass;
                default: return RenderScene::kNoPass;
            }
        case 8: return type == RENMODELTYPE_TERRAIN ? 9 : 8;
        // Compared as unsigned before the conversion, so a huge pass number becomes kNoPass and
        // not a negative pass.
        default: return shaderPass <= uint32_t(RenderScene::kNoPass) ? int(shaderPass) : RenderScene::kNoPass;
    }
}

int RenModel::GetItemPass(const RenModelComponentRef& item) const {
    return item.shader ? ItemPass(item.shader->GetPassId(), m_ModelType) : RenderScene::kNoPass;
}

void RenModel::AddItemsToScene(RenderScene* scene) {
    if (!scene) return;
    for (RenModelComponentRef* item : m_Items) scene->AddItem(item, GetItemPass(*item));
}

// The pass is computed again, not remembered, so it must come out as it did when the item was
// filed.
void RenModel::RemoveItemsFromScene(RenderScene* scene) {
    if (!scene) return;
    for (RenModelComponentRef* item : m_Items) scene->RemoveItem(item, GetItemPass(*item));
}

// The map has one entry per visible instance, so the scenes are gathered in a set first: three
// instances in one scene and one in another give two scenes, each filled once.
void RenModel::AddToAllScenes() {
    std::set<RenderScene*> scenes;
    for (const auto& entry : m_VisibleInstances) scenes.insert(entry.first);
    for (RenderScene* scene : scenes) AddItemsToScene(scene);
}

// The visible entries themselves stay, which lets a following AddToAllScenes find the same scenes.
void RenModel::RemoveFromAllScenes() {
    std::set<RenderScene*> scenes;
    for (const auto& entry : m_VisibleInstances) scenes.insert(entry.first);
    for (RenderScene* scene : scenes) RemoveItemsFromScene(scene);
}

void RenModel::BuildItems(const ItemList& source) {
    for (const RenModelComponentRef* ref : source) {
        if (!ref->shader || !ref->component) continue;
        const RenModelComponent& from = *ref->component;
        // Shader pass 2 marks a shadow-volume part, whose numbers refer to the shadow mesh; the
        // others go on the main mesh.
        RenMesh* target = ref->shader->GetPassId() == 2 ? GetShadowMesh() : GetMainMesh();
        if (!target || !target->GetVertexBuffer() || !target->GetIndexBuffer()) continue;
        // Source numbers count from the start of their mesh, so the drawn mesh's place in its
        // buffer is added: base 40 on a mesh at vertex 1000 becomes 1040. FitsMesh subtracts the
        // same offset again when it checks the range.
        auto component = std::make_unique<RenModelComponent>(
            this, from.firstMatrix, from.matrixCount, from.primitiveType,
            from.baseVertexIndex + target->GetVertexBuffer()->GetFirstVertex(), from.minIndex, from.numVertices,
            from.startIndex + target->GetIndexBuffer()->GetFirstIndex(), from.primitiveCount, target);
        if (!component->FitsMesh()) continue;
        // The shader returned by the check is the one the item uses, and it need not be the one
        // asked.
        RenShader* shader = ref->shader->CheckPrograms();
        if (!shader) continue;
        auto* item = new RenModelComponentRef;
        item->shader = shader;
        item->component = component.release();
        FillItemKeys(*item);
        // The item joins the model's list only; scenes in which the model is already visible are
        // not told here.
        m_Items.push_back(item);
    }
}

void RenModel::AddAnimatedInstance() {
    // Inserted at the front, so a model that starts animating during the update walk is not
    // visited in that walk.
    if (m_AnimatedCount == 0) m_AnimatedEntry = AnimatedModels().insert(AnimatedModels().begin(), this);
    ++m_AnimatedCount;
}

void RenModel::ReleaseAnimatedInstance() {
    // Without this check the unsigned count would wrap below zero.
    if (m_AnimatedCount == 0) return;
    if (--m_AnimatedCount == 0) {
        AnimatedModels().erase(m_AnimatedEntry);
        m_AnimatedEntry = AnimatedModels().end();
    }
}

const std::list<RenModel*>& RenModel::GetAllModels() { return AllModels(); }
const std::list<RenModel*>& RenModel::GetAnimatedModels() { return AnimatedModels(); }

void RenModel::UpdateAnimations() {
    const RenModelHooks& hooks = GetRenModelHooks();
    const uint32_t batched = hooks.batchedAnims ? hooks.batchedAnims() : 0;
    // Followers are cleared on every update while batching is on, and once more when it is turned
    // off: values of 2, 2, 0, 0 clear three times and then leave them alone.
    if (batched != 0 || batched != g_LastBatchedAnims) {
        for (RenModel* model : AllModels())
            for (RenModelInstance* instance : model->m_Instances) instance->ClearFollowers();
        g_LastBatchedAnims = batched;
    }
    for (auto it = AnimatedModels().begin(); it != AnimatedModels().end();) {
        RenModel* model = *it;
        // Advanced before the update, so the model may leave the list during its own update
        // without breaking the walk.
        ++it;
        UpdateInstanceAnimations(*model);
    }
}

void RenModel::UpdateInstanceAnimations(RenModel& model) {
    if (model.m_AnimatedCount == 0) return;
    // Uses the value UpdateAnimations stored, so the choice here agrees with the clearing of
    // followers done for the same frame.
    const uint32_t batched = g_LastBatchedAnims;
    // With a value of 2, detail levels 0 and 1 animate each instance by itself, while level 2 and
    // beyond compute one pose and share it. A single animated instance has nobody to share with.
    if (model.m_AnimatedCount >= 2 && batched != 0 && model.m_DetailLevel >= batched) {
        RenModelInstance* leader = nullptr;
        for (RenModelInstance* instance : model.m_Instances)
            if (instance->GetAnimator()) {
                leader = instance;
                break;
            }
        if (!leader) return;
        std::vector<Matrix44>& matrices = leader->GetMatrices();
        // The leader's first matrix is set aside while the animation runs and put back afterwards,
        // so the shared pose does not start from the leader's own root. The leader must hold at
        // least one matrix.
        const Matrix44 root = matrices[0];
        matrices[0] = Matrix44{};
        leader->UpdateAnimation();
        leader->GetMatrices()[0] = root;
        // Followers are added anew each time, which relies on UpdateAnimations having cleared the
        // previous ones.
        for (RenModelInstance* instance : model.m_Instances)
            if (instance != leader && instance->GetAnimator()) leader->AddFollower(instance);
        return;
    }
    for (RenModelInstance* instance : model.m_Instances) instance->UpdateAnimation();
}

// The items go before the source meshes because their components may point into them. Calling it
// again finds nothing left and does no harm.
void RenModel::ReleaseSourceData() {
    if (m_SourceItems) {
        DeleteItems(*m_SourceItems);
        m_SourceItems.reset();
    }
    for (auto& mesh : m_SourceMeshes) mesh.reset();
}
