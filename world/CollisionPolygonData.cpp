/*
 * Turns a model's triangles into collision cells, one per bone box. GenerateCollisionData locks
 * each mesh's buffers once, describes the drawn parts as components pointing into them and hands
 * these to Generate, which sorts the triangles into cells by the bones of their corners. The locks
 * must last until Generate returns, because the components hold raw pointers into the buffers.
 */
#include "world/CollisionPolygonData.h"

#include <cstring>
#include <map>

#include "platform/gfx/GfxTypes.h"
#include "render/device/RenBuffers.h"
#include "render/device/VertexDeclaration.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/RenShader.h"
#include "render/states/FixedRenderObjects.h"
#include "resources/ResourceHooks.h"
#include "world/PQColCell.h"

namespace {

constexpr const char* kProgressText = "CollisionPolygonData::GenerateCollisionData()";
// A layout table longer than this is taken as unterminated.
constexpr int kMaxLayoutElements = 64;

// Takes the position from the first 12 bytes of a vertex, so the caller must have checked both the
// stride and the vertex number. Copying the bytes avoids any demand on their alignment.
Vec3 ReadPosition(const CollisionMeshComponent& c, uint32_t vertex) {
    Vec3 p;
    std::memcpy(&p, c.vertices + size_t(vertex) * c.stride, sizeof p);
    return p;
}

// The buffers of one mesh, locked whole for the length of a generation.
struct LockedMesh {
    RenVertexBuffer* vertexBuffer = nullptr;
    RenIndexBuffer* indexBuffer = nullptr;
    const uint8_t* vertices = nullptr;
    const uint16_t* indices = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t stride = 0;
    // Where the mesh's own range starts in the device buffers it shares with other meshes:
    // a part's numbers count from there, the locks from the mesh's own range.
    uint32_t firstVertex = 0;
    uint32_t firstIndex = 0;
};

}  // namespace

CollisionPolygonData::CollisionPolygonData() = default;
CollisionPolygonData::~CollisionPolygonData() = default;

// Cells stand in the order of the bone boxes, so the bone number is the index; one past the end
// gives null.
PQColCell* CollisionPolygonData::GetCell(uint32_t bone) const {
    return bone < m_Cells.size() ? m_Cells[bone].get() : nullptr;
}

int32_t CollisionPolygonData::SkinnedBlendOffset() {
    const gfx::VertexElement* element = SkinnedModelVertexDecl().GetElements();
    // Stream 0xFF marks the end of a vertex declaration. Without a blend index element the result
    // is -1, which makes Generate treat the mesh as unblended.
    for (int i = 0; element && i < kMaxLayoutElements && element[i].stream != 0xFF; ++i)
        if (element[i].usage == gfx::kDeclUsageBlendIndices) return element[i].offset;
    return -1;
}

void CollisionPolygonData::Generate(const CollisionMeshSource& source) {
    m_Cells.clear();
    m_Dropped = 0;
    // All cells must exist before any triangle is read, since their count is the limit for the
    // bone numbers below.
    for (const auto& box : source.boneBoxes) m_Cells.push_back(std::make_unique<PQColCell>(&box.first, &box.second));
    const uint32_t cellCount = static_cast<uint32_t>(m_Cells.size());
    bool ended = false;
    for (const CollisionMeshComponent& c : source.components) {
        // Tested ahead of the primitive type, so a component of these kinds cannot stop the walk,
        // whatever its type.
        if (c.shaderKind == 0 || c.shaderKind == 2 || c.shaderKind == 3) continue;
        ReportLoadingProgress(kProgressText, 1, 0);
        if (c.primitiveType != RENPT_TRIANGLELIST) {
            ended = true;
            break;
        }
        if (!c.indices || !c.vertices || c.stride < 12) continue;
        // The offset must fall inside the vertex, or the blend byte would be read from the next
        // one.
        const bool blended = source.blendOffset >= 0 && uint32_t(source.blendOffset) < c.stride;
        for (uint32_t t = 0; t < c.primitiveCount; ++t) {
            uint32_t v[3];
            uint32_t cell[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                // Triangle 2, corner 1 reads index 7; a stored 30 with a base vertex of 20 means
                // vertex 50. The range check that follows must come before the blend byte is read.
                v[k] = c.baseVertex + c.indices[3 * size_t(t) + size_t(k)];
                if (v[k] >= c.vertexCount) {
                    valid = false;
                    break;
                }
                const uint8_t blend = blended ? c.vertices[size_t(v[k]) * c.stride + uint32_t(source.blendOffset)] : 0;
                // Only the first blend index counts, relative to the part's first bone: first bone
                // 4 and blend byte 2 give cell 6, which needs at least 7 boxes. Unblended meshes
                // put everything in cell 0.
                cell[k] = blended ? c.firstBone + blend : 0;
                if (cell[k] >= cellCount) valid = false;
            }
            if (!valid) {
                // Counts a triangle once, however many of its corners are out of range.
                ++m_Dropped;
                continue;
            }
            const Vec3 p0 = ReadPosition(c, v[0]), p1 = ReadPosition(c, v[1]), p2 = ReadPosition(c, v[2]);
            m_Cells[cell[0]]->AddTriangle(p0, p1, p2, c.material);
            if (cell[1] != cell[0]) m_Cells[cell[1]]->AddTriangle(p0, p1, p2, c.material);
            if (cell[2] != cell[1]) m_Cells[cell[2]]->AddTriangle(p0, p1, p2, c.material);
        }
    }
    if (ended) return;
    // Grids come last because several components can add triangles to the same cell.
    for (auto& cell : m_Cells) cell->BuildGrid();
}

void CollisionPolygonData::GenerateCollisionData(const RenModel* model, const MaterialLookup& materials) {
    m_Cells.clear();
    m_Dropped = 0;
    if (!model) return;
    CollisionMeshSource source;
    for (const RenBounds& box : model->GetBounds()) source.boneBoxes.emplace_back(box.minimum, box.maximum);
    if (dynamic_cast<const RenModelBlended*>(model)) source.blendOffset = SkinnedBlendOffset();

    // The drawn items; a model kept only as compiled source data has its source items.
    const RenModel::ItemList* items = &model->GetItems();
    // The drawn items win whenever there are any; the source items are only a fallback.
    if (items->empty() && model->GetSourceItems()) items = model->GetSourceItems();
    std::map<const RenMesh*, LockedMesh> locked;
    for (const RenModelComponentRef* item : *items) {
        const RenModelComponent* component = item ? item->component : nullptr;
        if (!component) continue;
        const RenMesh* mesh = component->mesh;
        auto found = locked.find(mesh);
        // Parts sharing a mesh share one lock. A mesh that is null or lacks a buffer still gets an
        // entry, with null pointers, and Generate skips its parts.
        if (found == locked.end()) {
            LockedMesh l;
            if (mesh && mesh->GetVertexBuffer() && mesh->GetIndexBuffer()) {
                l.vertexBuffer = mesh->GetVertexBuffer();
                l.indexBuffer = mesh->GetIndexBuffer();
                l.vertices = static_cast<const uint8_t*>(l.vertexBuffer->Lock(gfx::kLockReadOnly));
                l.indices = static_cast<const uint16_t*>(l.indexBuffer->Lock(gfx::kLockReadOnly));
                l.vertexCount = l.vertexBuffer->GetVertexCount();
                l.stride = l.vertexBuffer->GetStride();
                // Indices are 16 bits wide, hence two bytes each.
                l.indexCount = l.indexBuffer->GetSize() / 2;
                l.firstVertex = l.vertexBuffer->GetFirstVertex();
                l.firstIndex = l.indexBuffer->GetFirstIndex();
            }
            found = locked.emplace(mesh, l).first;
        }
        const LockedMesh& l = found->second;
        CollisionMeshComponent c;
        c.shaderKind = item->shader ? item->shader->GetPassId() : 1;
        c.primitiveType = component->primitiveType;
        c.firstBone = component->firstMatrix;
        // A part numbered before its mesh's own range reads nothing.
        if (component->baseVertexIndex < l.firstVertex || component->startIndex < l.firstIndex) continue;
        // The check above keeps this unsigned subtraction from wrapping: base vertex 500 in a mesh
        // starting at 480 becomes 20.
        c.baseVertex = component->baseVertexIndex - l.firstVertex;
        c.vertices = l.vertices;
        c.vertexCount = l.vertexCount;
        c.stride = l.stride;
        // The lookup is also called for an item without a shader, so it must accept null.
        c.material = materials ? materials(item->shader) : nullptr;
        // The index range must lie in the buffer; a range that leaves it reads nothing.
        const uint32_t start = component->startIndex - l.firstIndex;
        // Computed in 64 bits so that a huge primitive count cannot wrap past the check. Start 6
        // with 10 triangles ends at 36, which fits a buffer of exactly 36 indices.
        const uint64_t end = uint64_t(start) + 3ull * component->primitiveCount;
        if (l.indices && end <= l.indexCount) {
            c.indices = l.indices + start;
            c.primitiveCount = component->primitiveCount;
        }
        source.components.push_back(c);
    }
    Generate(source);
    for (auto& [mesh, l] : locked) {
        // Only locks that returned a pointer are released, each buffer on its own.
        if (l.vertices) l.vertexBuffer->Unlock();
        if (l.indices) l.indexBuffer->Unlock();
    }
}
