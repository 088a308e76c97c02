/*
 * Answers two kinds of spatial question. Collider queries are handed to the root context's tree,
 * while marker boxes, hot spots, height maps and avoidance volumes are answered from registries
 * held here, which store plain pointers they do not own. Three of these registries are lists
 * walked from front to back. Avoidance volumes are in a list too, but also in a grid of cells or a
 * separate list of wide ones, with a record of where each was filed. Adding, moving and removing a
 * volume must keep these in step, because a move test reads the grid and a removal relies on the
 * record.
 */
#include "world/WorldQueryManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/PQVariableEnum.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldObjectContext.h"

PQ_ENUM_NAMES(eAIMarkerBoxType, "AIMBT_NONE", "AIMBT_PLAYERWALL", "AIMBT_LADDER", "AIMBT_AVOIDANCE",
              "AIMBT_BASEWALL", "AIMBT_NOGRENADE", "AIBMT_BUGFLYERZONE", "AIBMT_FIREPRIORITY",
              "AIBMT_MULTIPLAYERSPAWNPOINT", "AIBMT_MULTIPLAYERTEAMSPAWNPOINT_1",
              "AIBMT_MULTIPLAYERTEAMSPAWNPOINT_2");

namespace {

// Made by the first call of Instance and freed by DestroyInstance. References to the manager and
// positions in its lists end with it, and a later Instance call starts with empty registries.
std::unique_ptr<WorldQueryManager> g_WorldQueryManagerInstance;

AABoundingBox MakeBox(const Vec3& minimum, const Vec3& maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

// The end position stands for "not registered", and erasing it would be undefined. List iterators
// survive changes to other elements, so an entry can keep its position until it is removed.
template <class T>
void RemoveAt(std::list<T*>& list, typename std::list<T*>::iterator position) {
    if (position != list.end()) list.erase(position);
}

}  // namespace

WorldQueryManager& WorldQueryManager::Instance() {
    if (!g_WorldQueryManagerInstance) g_WorldQueryManagerInstance.reset(new WorldQueryManager());
    return *g_WorldQueryManagerInstance;
}

void WorldQueryManager::DestroyInstance() {
    g_WorldQueryManagerInstance.reset();
}

WorldObject* WorldQueryManager::Collide(Collider& collider, WorldObject* spared) {
    // Cleared first, so that a reused collider does not return the object accepted by an earlier
    // query.
    collider.m_Accepted = nullptr;
    if (WorldObjectContext* root = WorldObjectContext::GetRoot())
        root->Query(collider, spared, WorldObjectContext::kCollisionLists);
    return collider.m_Accepted;
}

WorldObject* WorldQueryManager::CollideAIEntities(Collider& collider, WorldObject* spared) {
    collider.m_Accepted = nullptr;
    if (WorldObjectContext* root = WorldObjectContext::GetRoot())
        root->Query(collider, spared, WorldObjectContext::kAIEntityLists);
    return collider.m_Accepted;
}

bool WorldQueryManager::GenerateObjectList(std::vector<WorldObject*>& out, const AABoundingBox& box,
                                           int type) {
    ColliderGenerateList list;
    list.m_Query.m_SweptBox = box;
    if (WorldObjectContext* root = WorldObjectContext::GetRoot())
        root->Query(list, nullptr, WorldObjectContext::kAIEntityLists);
    out.clear();
    // Without a collider host no type can be tested, so only AITYPEID_ENTITY yields anything.
    for (WorldObject* entity : list.m_Objects)
        if (type == AITYPEID_ENTITY || (GetColliderHost() && GetColliderHost()->IsA(entity, type)))
            out.push_back(entity);
    return !out.empty();
}

bool WorldQueryManager::SampleHeightMaps(Collider& collider) {
    CollisionQuery& q = collider.m_Query;
    // Every map sees the segment as it was when the call began.
    const Vec3 S = q.m_Start, E = q.m_End;
    const float r = q.m_Radius;
    const float dx = E.x - S.x, dz = E.z - S.z;
    // A vertical segment meets a single column of the map, so one height sample decides it.
    const bool vertical = dx * dx + dz * dz == 0;
    bool hit = false;
    for (HeightMapEntry* map : m_HeightMaps) {
        if (!(map->GetCollisionTypeFlags() & q.m_TypeMask)) continue;
        if (!BoxesOverlap(map->GetBox(), q.m_SweptBox)) continue;
        float hs;
        Vec3 ns;
        const ResourceMaterial* ms = nullptr;
        if (!map->SampleHeight(S.x, S.z, hs, ns, ms)) continue;
        if (vertical) {
            // Only a downward segment hits, with the surface strictly between its ends. With S.y =
            // 5, E.y = 1, a height of 3 and a radius of 0.5, the contact is at 3 and the end is
            // lifted to 3.5.
            if (hs < S.y && hs > E.y) {
                q.SetContact({S.x, hs, S.z}, ns);
                q.SetEnd({S.x, hs + r, S.z});
                q.m_HitMaterial = ms;
                hit = true;
            }
            continue;
        }
        float he;
        Vec3 ne;
        const ResourceMaterial* me = nullptr;
        if (!map->SampleHeight(E.x, E.z, he, ne, me)) continue;
        if (hs < S.y && he > E.y) {
            // Treats the ground between the two samples as a straight line. With the start 3 above
            // its ground and the end 1 below its own, t = 3 / (3 + 1) = 0.75. The condition above
            // makes both terms positive, so the divisor cannot be zero.
            const float t = (S.y - hs) / ((S.y - hs) + (he - E.y));
            const Vec3 contact = S + (E - S) * t;
            q.SetContact(contact, Vec3Normalize(ns * (1 - t) + ne * t));
            q.SetEnd(contact);
            q.m_HitMaterial = ms;
            hit = true;
        }
    }
    return hit;
}

bool WorldQueryManager::IsMoveClear(const AvoidanceVolumeEntry& volume) {
    const float r = volume.GetRadius();
    // Without a positive radius there is no step length: the sampling would divide by zero
    // and run without end.
    if (!(r > 0) || !std::isfinite(r)) return false;
    const Vec3 A = volume.GetStart(), B = volume.GetEnd();
    const float L = Vec3Length(B - A);
    // A NaN length would fail the comparison with kMaxPathSamples below and reach the conversion
    // to int, which is undefined for it.
    if (!std::isfinite(L)) return false;
    const Vec3 half{r, r, r};
    for (MarkerBoxEntry* marker : m_MarkerBoxes) {
        if (!marker->IsActive() || marker->GetKind() != AIMBT_AVOIDANCE) continue;
        if (!BoxesOverlap(marker->GetWorldBox(), volume.GetBox())) continue;
        // Samples from one step along the path to its end; a very long path relative to the
        // radius is sampled at most kMaxPathSamples times.
        const float steps = L / r;
        // Rounds the step down to at most one radius until the cap applies. For L = 10 and r = 3,
        // n is 3 and the samples lie at 1/4, 2/4, 3/4 and 4/4 of the path, 2.5 apart. A path of
        // zero length still gets one sample, at its end.
        const int n = steps >= kMaxPathSamples ? kMaxPathSamples - 1 : int(steps);
        for (int i = 1; i <= n + 1; ++i) {
            const Vec3 centre = A + (B - A) * (float(i) / float(n + 1));
            if (BoxesOverlap(MakeBox(centre - half, centre + half), marker->GetWorldBox()))
                return false;
        }
    }
    return !volume.GetAvoidOthers() || IsClearOfVolumes(volume);
}

// Must give the same answer by either route: the full list for a wide move, or the wide volumes
// plus the covered cells. The asking volume is not skipped, so when it is registered its own
// IsClearOf can be called with itself.
bool WorldQueryManager::IsClearOfVolumes(const AvoidanceVolumeEntry& volume) const {
    if (m_Volumes.empty()) return true;
    const AABoundingBox& box = volume.GetBox();
    const VolumeCells span = CellsOf(box);
    if (span.wide) {
        for (AvoidanceVolumeEntry* other : m_Volumes)
            if (BoxesOverlap(other->GetBox(), box) && !other->IsClearOf(volume)) return false;
        return true;
    }
    // Wide volumes are in no cell, so the walk over the grid would miss them.
    for (AvoidanceVolumeEntry* other : m_WideVolumes)
        if (BoxesOverlap(other->GetBox(), box) && !other->IsClearOf(volume)) return false;
    for (int32_t x = span.x0; x <= span.x1; ++x)
        for (int32_t z = span.z0; z <= span.z1; ++z) {
            const auto cell = m_VolumeGrid.find(CellKey(x, z));
            if (cell == m_VolumeGrid.end()) continue;
            for (const FiledVolume& filed : cell->second) {
                // A volume filed under several of these cells is tried in the first of them.
                if (x != std::max(filed.cells.x0, span.x0) ||
                    z != std::max(filed.cells.z0, span.z0))
                    continue;
                if (BoxesOverlap(filed.volume->GetBox(), box) && !filed.volume->IsClearOf(volume))
                    return false;
            }
        }
    return true;
}

WorldQueryManager::VolumeCells WorldQueryManager::CellsOf(const AABoundingBox& box) {
    // Beyond this reach (or not finite) a corner has no cell an int holds.
    constexpr float kReach = 1e7f;
    const Vec3 &lo = box.GetMin(), &hi = box.GetMax();
    VolumeCells cells;
    // Written as a negated conjunction so that NaN fails it as well. Such a box, or an inverted
    // one, returns with the default wide = true and is therefore still tried by every move.
    if (!(lo.x >= -kReach && lo.z >= -kReach && hi.x <= kReach && hi.z <= kReach && lo.x <= hi.x &&
          lo.z <= hi.z))
        return cells;
    // The same rounding for every box: two boxes that strictly overlap share a cell.
    cells.x0 = int32_t(std::floor(lo.x / kVolumeCellSize));
    cells.z0 = int32_t(std::floor(lo.z / kVolumeCellSize));
    cells.x1 = int32_t(std::floor(hi.x / kVolumeCellSize));
    cells.z1 = int32_t(std::floor(hi.z / kVolumeCellSize));
    // An axis may cover at most 8 cells, so a volume fills no more than 64. A box from 0 to 31
    // spans cells 0 to 7 and fits; one from 0 to 32 reaches cell 8 and is wide.
    cells.wide = cells.x1 - cells.x0 >= kMostVolumeCellsAcross ||
                 cells.z1 - cells.z0 >= kMostVolumeCellsAcross;
    return cells;
}

// Packs x into the upper and z into the lower 32 bits. Without the cast to uint32_t a negative z
// would be sign-extended and overwrite the half that holds x.
uint64_t WorldQueryManager::CellKey(int32_t x, int32_t z) {
    return uint64_t(uint32_t(x)) << 32 | uint32_t(z);
}

// Expects the volume not to be filed already, otherwise it would be entered twice; both callers
// unfile it first.
void WorldQueryManager::FileVolume(AvoidanceVolumeEntry* volume) {
    const VolumeCells cells = CellsOf(volume->GetBox());
    m_VolumeCells[volume] = cells;
    if (cells.wide) {
        m_WideVolumes.push_back(volume);
        return;
    }
    for (int32_t x = cells.x0; x <= cells.x1; ++x)
        for (int32_t z = cells.z0; z <= cells.z1; ++z)
            m_VolumeGrid[CellKey(x, z)].push_back({volume, cells});
}

// Works from the recorded cells, not the current box, which may have changed since filing. The
// volume serves only as a key and is never dereferenced.
void WorldQueryManager::UnfileVolume(const AvoidanceVolumeEntry* volume) {
    const auto found = m_VolumeCells.find(volume);
    if (found == m_VolumeCells.end()) return;
    // Copied, because the erase below destroys the record.
    const VolumeCells cells = found->second;
    m_VolumeCells.erase(found);
    if (cells.wide) {
        std::erase(m_WideVolumes, volume);
        return;
    }
    for (int32_t x = cells.x0; x <= cells.x1; ++x)
        for (int32_t z = cells.z0; z <= cells.z1; ++z) {
            const auto cell = m_VolumeGrid.find(CellKey(x, z));
            if (cell == m_VolumeGrid.end()) continue;
            std::erase_if(cell->second,
                          [volume](const FiledVolume& filed) { return filed.volume == volume; });
            // Empty cells go, so that the grid holds no more than the volumes cover.
            if (cell->second.empty()) m_VolumeGrid.erase(cell);
        }
}

WorldQueryManager::Position<AvoidanceVolumeEntry> WorldQueryManager::AddAvoidanceVolume(
    AvoidanceVolumeEntry* volume) {
    UnfileVolume(volume);
    FileVolume(volume);
    return m_Volumes.insert(m_Volumes.end(), volume);
}
void WorldQueryManager::RemoveAvoidanceVolume(Position<AvoidanceVolumeEntry> position) {
    if (position == m_Volumes.end()) return;
    // Reads the pointer through the position, so it has to come before the erase.
    UnfileVolume(*position);
    m_Volumes.erase(position);
}
void WorldQueryManager::MoveAvoidanceVolume(AvoidanceVolumeEntry* volume) {
    // Filing an unregistered volume would leave a pointer in the grid with no list position
    // through which to remove it.
    if (!m_VolumeCells.contains(volume)) return;
    UnfileVolume(volume);
    FileVolume(volume);
}
WorldQueryManager::Position<MarkerBoxEntry> WorldQueryManager::AddMarkerBox(MarkerBoxEntry* box) {
    // A new box enters the front: of overlapping boxes the last placed is found first.
    return m_MarkerBoxes.insert(m_MarkerBoxes.begin(), box);
}
void WorldQueryManager::RemoveMarkerBox(Position<MarkerBoxEntry> position) {
    RemoveAt(m_MarkerBoxes, position);
}
WorldQueryManager::Position<HotSpotEntry> WorldQueryManager::AddHotSpot(HotSpotEntry* spot) {
    return m_HotSpots.insert(m_HotSpots.end(), spot);
}
void WorldQueryManager::RemoveHotSpot(Position<HotSpotEntry> position) {
    RemoveAt(m_HotSpots, position);
}
WorldQueryManager::Position<HeightMapEntry> WorldQueryManager::AddHeightMap(HeightMapEntry* map) {
    return m_HeightMaps.insert(m_HeightMaps.end(), map);
}
void WorldQueryManager::RemoveHeightMap(Position<HeightMapEntry> position) {
    RemoveAt(m_HeightMaps, position);
}

bool WorldQueryManager::FindMarkerBoxes(std::vector<MarkerBoxEntry*>& out, eAIMarkerBoxType kind,
                                        const AABoundingBox& box) {
    out.clear();
    for (MarkerBoxEntry* marker : m_MarkerBoxes)
        if (marker->IsActive() && marker->GetKind() == kind &&
            BoxesOverlap(marker->GetWorldBox(), box))
            out.push_back(marker);
    return !out.empty();
}

bool WorldQueryManager::FindHotSpotsInSphere(std::vector<HotSpotEntry*>& out, int type,
                                             const Vec3& centre, float radius) {
    out.clear();
    const Vec3 half{radius, radius, radius};
    const AABoundingBox sphereBox = MakeBox(centre - half, centre + half);
    for (HotSpotEntry* spot : m_HotSpots) {
        // Type 1 matches hot spots of every type.
        if (!spot->IsActive() || (type != 1 && spot->GetType() != type)) continue;
        const AABoundingBox& box = spot->GetWorldBox();
        if (!BoxesOverlap(box, sphereBox)) continue;
        // Clamping the centre to the box gives the box's nearest point, or the centre itself when
        // it lies inside. For a centre at the origin and a box from 2 to 4 in x and z, level with
        // it, the squared distance is 8: radius 3 finds it, while radius 2.5 passes the box test
        // but fails here (6.25). A zero radius finds nothing, as the comparison is strict.
        const Vec3 closest = Vec3Minimize(Vec3Maximize(centre, box.GetMin()), box.GetMax());
        if (!(Vec3LengthSq(closest - centre) < radius * radius)) continue;
        out.push_back(spot);
    }
    return !out.empty();
}
