// The one entry point through which the game asks collision questions of the world: colliders
// run over the context tree of the current session, and four registries of AI marker objects
// that the context lists do not serve (avoidance volumes, marker boxes, hot spots, height maps).
//
// The AI classes live above the world; they derive from the small entry interfaces below,
// register themselves when made and unregister when destroyed, so the lists never hold dead
// references.
#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "core/PQEnumTable.h"
#include "platform/math/MathTypes.h"
#include "world/AABoundingBox.h"
#include "world/AITypeID.h"

class Collider;
class ResourceMaterial;
class WorldObject;

// Marker box kinds, named in scripts by the box's "Type". The later kinds are spelt "AIBMT_"
// in data, and that spelling is the name.
enum eAIMarkerBoxType : int32_t {
    AIMBT_NONE = 0,
    AIMBT_PLAYERWALL = 1,
    AIMBT_LADDER = 2,
    AIMBT_AVOIDANCE = 3,
    AIMBT_BASEWALL = 4,
    AIMBT_NOGRENADE = 5,
    AIBMT_BUGFLYERZONE = 6,
    AIBMT_FIREPRIORITY = 7,
    AIBMT_MULTIPLAYERSPAWNPOINT = 8,
    AIBMT_MULTIPLAYERTEAMSPAWNPOINT_1 = 9,
    AIBMT_MULTIPLAYERTEAMSPAWNPOINT_2 = 10,
};
PQ_ENUM_TABLE(eAIMarkerBoxType);

class MarkerBoxEntry {
public:
    virtual ~MarkerBoxEntry() = default;
    virtual bool IsActive() const = 0;
    virtual eAIMarkerBoxType GetKind() const = 0;
    virtual const AABoundingBox& GetWorldBox() const = 0;
};

class HotSpotEntry {
public:
    virtual ~HotSpotEntry() = default;
    virtual bool IsActive() const = 0;
    virtual int GetType() const = 0;
    virtual const AABoundingBox& GetWorldBox() const = 0;
};

class HeightMapEntry {
public:
    virtual ~HeightMapEntry() = default;
    virtual uint32_t GetCollisionTypeFlags() const = 0;
    virtual const AABoundingBox& GetBox() const = 0;
    // Height, unit normal and material at a horizontal position; false outside the grid or
    // over missing nodes.
    virtual bool SampleHeight(float x, float z, float& height, Vec3& normal,
                              const ResourceMaterial*& material) const = 0;
};

// A registered volume whose box changes says so through WorldQueryManager::MoveAvoidanceVolume:
// the manager files volumes by where their boxes are.
class AvoidanceVolumeEntry {
public:
    virtual ~AvoidanceVolumeEntry() = default;
    virtual float GetRadius() const = 0;
    virtual const Vec3& GetStart() const = 0;
    virtual const Vec3& GetEnd() const = 0;
    virtual bool GetAvoidOthers() const = 0;
    virtual const AABoundingBox& GetBox() const = 0;
    // False when the two volumes are predicted to meet.
    virtual bool IsClearOf(const AvoidanceVolumeEntry& other) const = 0;
};

class WorldQueryManager {
public:
    static WorldQueryManager& Instance();
    static void DestroyInstance();

    template <class T>
    using Registry = std::list<T*>;
    template <class T>
    using Position = typename Registry<T>::iterator;

    // Clears the accepted object, runs the collider over the collision lists of the root
    // context's tree (WorldObjectContext::GetRoot) never offering the spared object, and
    // returns the accepted object. Without a root nothing is offered.
    WorldObject* Collide(Collider& collider, WorldObject* spared);
    // The same over the AI entity lists.
    WorldObject* CollideAIEntities(Collider& collider, WorldObject* spared);
    // The AI entities whose boxes overlap the box, of the given eAITypeID (AITYPEID_ENTITY:
    // every entity; other types through the collider host's IsA).
    bool GenerateObjectList(std::vector<WorldObject*>& out, const AABoundingBox& box, int type);
    // The collider's query against every registered height map.
    bool SampleHeightMaps(Collider& collider);
    // Whether the volume's path is clear of avoidance marker boxes and, when it avoids others,
    // of the other volumes. A volume without a positive radius is refused (false).
    bool IsMoveClear(const AvoidanceVolumeEntry& volume);

    Position<AvoidanceVolumeEntry> AddAvoidanceVolume(AvoidanceVolumeEntry* volume);
    void RemoveAvoidanceVolume(Position<AvoidanceVolumeEntry> position);
    // The registered volume's box changed: it is filed again where the box now is. Nothing for
    // a volume this manager does not hold.
    void MoveAvoidanceVolume(AvoidanceVolumeEntry* volume);
    Position<MarkerBoxEntry> AddMarkerBox(MarkerBoxEntry* box);
    void RemoveMarkerBox(Position<MarkerBoxEntry> position);
    Position<HotSpotEntry> AddHotSpot(HotSpotEntry* spot);
    void RemoveHotSpot(Position<HotSpotEntry> position);
    Position<HeightMapEntry> AddHeightMap(HeightMapEntry* map);
    void RemoveHeightMap(Position<HeightMapEntry> position);

    // Empties the list, then appends in the list's order (the box added last first) every active
    // box of the kind that strictly overlaps the box; whether any was found.
    bool FindMarkerBoxes(std::vector<MarkerBoxEntry*>& out, eAIMarkerBoxType kind,
                         const AABoundingBox& box);
    bool FindHotSpotsInSphere(std::vector<HotSpotEntry*>& out, int type, const Vec3& centre,
                              float radius);

    // The most samples IsMoveClear takes along one path.
    static constexpr int kMaxPathSamples = 4096;

private:
    WorldQueryManager() = default;

    // The registered volumes are also filed in a grid of square columns over x and z, so that a
    // move is tried only against the volumes near it however many bodies the level holds. A box
    // too wide for the grid, or not anywhere yet, is kept apart and tried by every move; a move
    // too wide for the grid tries every volume.
    struct VolumeCells {
        int32_t x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        bool wide = true;
    };
    struct FiledVolume {
        AvoidanceVolumeEntry* volume;
        VolumeCells cells;
    };
    static constexpr float kVolumeCellSize = 4.0f;
    static constexpr int32_t kMostVolumeCellsAcross = 8;
    static VolumeCells CellsOf(const AABoundingBox& box);
    static uint64_t CellKey(int32_t x, int32_t z);
    void FileVolume(AvoidanceVolumeEntry* volume);
    void UnfileVolume(const AvoidanceVolumeEntry* volume);
    bool IsClearOfVolumes(const AvoidanceVolumeEntry& volume) const;

    Registry<AvoidanceVolumeEntry> m_Volumes;
    std::unordered_map<uint64_t, std::vector<FiledVolume>> m_VolumeGrid;
    std::unordered_map<const AvoidanceVolumeEntry*, VolumeCells> m_VolumeCells;
    std::vector<AvoidanceVolumeEntry*> m_WideVolumes;
    Registry<MarkerBoxEntry> m_MarkerBoxes;
    Registry<HotSpotEntry> m_HotSpots;
    Registry<HeightMapEntry> m_HeightMaps;
};
