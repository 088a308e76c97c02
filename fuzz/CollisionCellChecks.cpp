/*
 * Reads the same bytes twice as a collision cell, first without and then with a two-entry material
 * list, and returns the text of the first condition that fails. After a refused read the cell must
 * be empty. An accepted cell has its triangles checked, then is written, read into a second cell
 * and written again. At the end both cells answer the same three queries and must agree bit for
 * bit.
 */
#include "fuzz/CollisionCellChecks.h"

#include <cstring>
#include <vector>

#include "core/FileReader.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionQuery.h"

namespace {

// Returns the condition's own text from the enclosing function, so it fits only where the return
// type can be made from a string literal. The do/while makes it one statement, which lets it
// follow an unbraced for or if.
#define CELL_PROMISE(condition) \
    do {                        \
        if (!(condition)) return #condition; \
    } while (0)

struct Answer {
    bool hit = false;
    Vec3 end, contact, normal;
    const ResourceMaterial* material = nullptr;
};

// Comparing bytes lets a NaN equal the same NaN, which == would deny; in turn 0.0 and -0.0 count
// as different.
bool SameBits(const Vec3& a, const Vec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameAnswer(const Answer& a, const Answer& b) {
    return a.hit == b.hit && SameBits(a.end, b.end) && SameBits(a.contact, b.contact) &&
           SameBits(a.normal, b.normal) && a.material == b.material;
}

// A static sphere, a downward ray and a swept sphere around the given point.
std::vector<Answer> Ask(const PQColCell& cell, const CollisionCellStore& store, const Vec3& c) {
    CollisionQuery queries[] = {
        CollisionQuery(c, c, 1.0f, {1, 1, 1}),
        CollisionQuery({c.x, c.y + 5, c.z}, {c.x, c.y - 5, c.z}, 0, {1, 1, 1}),
        CollisionQuery({c.x - 3, c.y, c.z}, {c.x + 3, c.y, c.z}, 0.5f, {1, 1, 1}),
    };
    std::vector<Answer> answers;
    // Results are read back out of the query object, so it is taken by reference and the array is
    // built anew for each cell asked.
    for (CollisionQuery& query : queries) {
        query.Update();
        Answer answer;
        answer.hit = cell.Test(query, false, store.GetQueries());
        answer.end = query.m_End;
        answer.contact = query.m_Contact;
        answer.normal = query.m_Normal;
        answer.material = query.m_HitMaterial;
        answers.push_back(answer);
    }
    return answers;
}

bool ReadCell(PQColCell& cell, FileReader& reader, bool withMaterials,
              const std::vector<const ResourceMaterial*>& list) {
    return withMaterials ? cell.ReadWithMaterials(reader, list) : cell.Read(reader);
}

}  // namespace

std::string CheckCollisionCellRecord(const uint8_t* data, size_t size) {
    // The checks here compare materials by address only, so the addresses of two integers serve as
    // list entries.
    static const uint32_t materialFlags[2] = {1, 2};
    const std::vector<const ResourceMaterial*> list = {
        reinterpret_cast<const ResourceMaterial*>(&materialFlags[0]),
        reinterpret_cast<const ResourceMaterial*>(&materialFlags[1])};
    CollisionCellStore store(0);
    for (int withMaterials = 0; withMaterials < 2; ++withMaterials) {
        FileReader reader = FileReader::FromBytes(std::vector<uint8_t>(data, data + size));
        PQColCell cell;
        if (!ReadCell(cell, reader, withMaterials, list)) {
            CELL_PROMISE(!cell.HasMesh());
            CELL_PROMISE(cell.GetMesh().triangleCount == 0 && cell.GetMesh().vertexCount == 0);
            CELL_PROMISE(!cell.GetLastError().empty());
            // The reader began at 0, so a refusal has to leave it there even if part of the record
            // was consumed first.
            CELL_PROMISE(reader.Tell() == 0);
            for (const Answer& answer : Ask(cell, store, {}))
                CELL_PROMISE(!answer.hit);
            continue;
        }
        const ckit::Mesh& mesh = cell.GetMesh();
        CELL_PROMISE(cell.HasMesh());
        CELL_PROMISE(reader.Tell() > 0 && reader.Tell() <= size);
        CELL_PROMISE(cell.GetStoredMaterialIndices().size() == mesh.triangleCount);
        for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
            for (int corner = 0; corner < 3; ++corner)
                CELL_PROMISE(mesh.triangles[3 * t + corner] < mesh.vertexCount);
            if (withMaterials) {
                // The range check must come before the next line, which uses the stored index to
                // look into the list.
                CELL_PROMISE(cell.GetStoredMaterialIndices()[t] < list.size());
                CELL_PROMISE(cell.GetMaterial(t) == list[cell.GetStoredMaterialIndices()[t]]);
            } else {
                CELL_PROMISE(cell.GetMaterial(t) == nullptr);
            }
        }

        std::vector<uint8_t> written;
        cell.SaveBytes(written, cell.GetStoredMaterialIndices());
        FileReader again = FileReader::FromBytes(written);
        PQColCell back;
        // The copy is read in the same mode as the first cell, since the two modes differ in the
        // materials they give.
        CELL_PROMISE(ReadCell(back, again, withMaterials, list));
        CELL_PROMISE(again.Tell() == written.size());
        std::vector<uint8_t> rewritten;
        back.SaveBytes(rewritten, back.GetStoredMaterialIndices());
        // The comparison is with the first writing and not with the input, which may hold bytes
        // past the end of the record.
        CELL_PROMISE(rewritten == written);

        // Aiming at a vertex of the mesh sends the queries through a place where there is
        // something to hit.
        const Vec3 c = mesh.Vertex(0);
        const std::vector<Answer> first = Ask(cell, store, c);
        const std::vector<Answer> second = Ask(back, store, c);
        for (size_t i = 0; i < first.size(); ++i) CELL_PROMISE(SameAnswer(first[i], second[i]));
    }
    return std::string();
}
