// Spawners: level objects that create AI entities during play from template entities placed in
// the level. A spawner holds its templates ("SpawnEntities"), the count still to create
// ("Total_Number"), a random delay range between two creations, the box new entities appear in
// (one unit in from its sides and top) and a range of start angles. Each creation copies one
// template picked at random (its own Clone, or a new object of its class carrying its property
// values), places the copy, hands it the spawner's first waypoint, enrols it in the spawn group
// and activates it; between two creations an EventAISpawn waits in the event queue.
//
// The base decides nothing about when spawning is allowed (CanSpawn is false). AISpawner asks its
// spawn group; AISpawnerSquad and AISpawnerVehicle have a start/stop switch of their own. In a
// multiplayer game only the server spawns; a client re-creates the server's spawns from replay
// records through CloneTemplate.
//
// Angles are degrees in the properties and radians in the fields, converted with 57.3. A count
// from data never bounds a loop: with zero delays one call creates at most kMaxSpawnsPerCall
// entities and queues the rest at the same game time. Templates, groups and waypoints are held
// by serial and checked alive and typed at each use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/LivePointer.h"
#include "game/objects/Event.h"
#include "world/WorldObject.h"

class AIEntity;
class AIGroup;
class AISpawnGroup;
class AISquadSpawnable;

// One spawn the server made, as the network carries it: the template's index in the spawner's
// list and the name the server gave its copy (zero-terminated within the 256 bytes).
struct SpawnReplayRecord {
    static constexpr size_t kNameBytes = 256;
    int32_t templateIndex = 0;
    std::array<char, kNameBytes> name{};

    // The record from its 260 bytes (the index little-endian, then the name); false, with
    // nothing read, for a short buffer.
    bool Read(const uint8_t* bytes, size_t size);
    // The name, or false when it does not end within its bytes or is empty.
    bool GetName(std::string& out) const;
};

class AISpawnerBase : public WorldObject {
    PQ_DECLARE_CLASS(AISpawnerBase)
public:
    // Degrees to radians as the level files mean them (the float nearest 1/57.3), and back.
    static constexpr float kRadiansPerDegree = 0.017452007f;
    static constexpr float kDegreesPerRadian = 57.3f;
    static constexpr int kMaxSpawnsPerCall = 256;
    // How long a host's spawner not numbered for the network game yet waits to spawn again.
    static constexpr float kUnnumberedRetry = 0.5f;

    // Box (-1, 0, -1) to (1, 1, 1), one entity to create, delays of one second.
    AISpawnerBase();
    ~AISpawnerBase() override;

    void DeclareVariables() override;
    // The templates (made inactive dummies), the count, the delays, the angles, the box and
    // the first waypoint.
    void ReadVariables() override;
    void WriteVariables() override;
    // A spawner has no model: its box is the "AABB" property.
    void UpdateBounds() override {}

    Vec3 GetPosition() const override;
    // Centres the box on the point, keeping its size.
    void SetPosition(const Vec3& position) override;

    // ---- The operations of the kinds ---------------------------------------------------------
    virtual void StartSpawning() {}
    virtual void StopSpawning() {}
    // One creation attempt; the chain of later ones follows from ScheduleSpawn.
    virtual void Spawn();
    virtual bool CanSpawn() { return false; }

    // Spawns again at once (zero delays) or queues the next EventAISpawn; nothing once the
    // count is spent.
    void ScheduleSpawn();
    // A random point of the box (one unit in from its sides and top) and orientation (pitch,
    // heading, roll): six draws, the three angles first, then z, y and x.
    void PickSpawnPoint(Vec3& position, Vec3& angles);
    // A client's copy of the server's spawn: the template at the index (nothing outside the
    // list), named as the server named it. No count or permission test, no scheduling.
    AIEntity* CloneTemplate(int32_t templateIndex, const std::string& name);
    // Every record of the replay list through CloneTemplate, in order; then the list is
    // emptied. A record whose name does not end within its bytes creates nothing.
    void ReplaySpawns();
    void AddReplayRecord(const SpawnReplayRecord& record) { m_ReplayList.push_back(record); }
    size_t GetReplayCount() const { return m_ReplayList.size(); }

    // A copy of the template: its own Clone, or else a new object built by its class name that
    // takes the template's property values. None when neither works.
    static AIEntity* CopyTemplate(AIEntity* entity);

    // ---- Accessors -------------------------------------------------------------------------
    int32_t GetTotalNumber() const { return m_TotalNumber; }
    void SetTotalNumber(int32_t number) { m_TotalNumber = number; }
    void DecrementTotalNumber() { --m_TotalNumber; }
    float GetSpawnDelayMin() const { return m_DelayMin; }
    float GetSpawnDelayMax() const { return m_DelayMax; }
    void SetSpawnDelays(float minimum, float maximum) {
        m_DelayMin = minimum;
        m_DelayMax = maximum;
    }
    // (pitch, heading, roll) in radians.
    const Vec3& GetSpawnAngles() const { return m_Angles; }
    const Vec3& GetSpawnAngleRanges() const { return m_AngleRanges; }
    void SetSpawnAngles(const Vec3& angles, const Vec3& ranges) {
        m_Angles = angles;
        m_AngleRanges = ranges;
    }
    void SetBox(const Vec3& minimum, const Vec3& maximum);
    Abstract* GetNextWaypoint() const { return m_NextWaypoint.Get(); }
    void SetNextWaypoint(Abstract* waypoint) { m_NextWaypoint.Set(waypoint); }
    // The living templates, in list order.
    std::vector<AIEntity*> GetTemplates() const;
    // Appends a living entity, made an inactive dummy.
    void AddTemplate(AIEntity* entity);
    AISpawnGroup* GetSpawnGroup() const;
    void SetSpawnGroup(AISpawnGroup* group);
    int32_t GetNetworkIndex() const { return m_NetworkIndex; }
    void SetNetworkIndex(int32_t index) { m_NetworkIndex = index; }
    // Enters the spawner in the running multiplayer game's list, which gives its network index.
    void RegisterWithNetworkGame();

protected:
    // Steps shared by a spawn and a client's replay: the group, the point and rotation, the
    // waypoints, the activation.
    void PlaceCopy(AIEntity* copy);
    // The template at the position of the list, checked alive; none outside the list.
    AIEntity* TemplateAt(size_t index) const;
    // Zero-delay spawns run here as a loop, so that a large count is no deep recursion.
    void RunSpawnLoop();

private:
    int32_t m_NetworkIndex = -1;
    std::vector<SpawnReplayRecord> m_ReplayList;
    SerialPointer<AISpawnGroup> m_SpawnGroup;
    int32_t m_TotalNumber = 1;
    float m_DelayMin = 1.0f;
    float m_DelayMax = 1.0f;
    Vec3 m_Angles{0, 0, 0};       // pitch, heading, roll
    Vec3 m_AngleRanges{0, 0, 0};  // the same order
    SerialPointer<Abstract> m_NextWaypoint;
    std::vector<SerialPointer<AIEntity>> m_Templates;
    bool m_InSpawnLoop = false;
    bool m_SpawnAgain = false;
};

// Makes one spawner spawn when it fires; nothing once the spawner is gone.
class EventAISpawn : public Event {
    PQ_DECLARE_CLASS(EventAISpawn)
public:
    EventAISpawn() = default;
    EventAISpawn(AISpawnerBase* spawner, double fireTime);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute() override;
    AISpawnerBase* GetSpawner() const { return m_Spawner.Get(); }

private:
    SerialPointer<AISpawnerBase> m_Spawner;
};

// A spawner that follows its spawn group: it may spawn only while the group is switched on and
// allows it. "SpawnGroup" names the group; changing it moves the spawner from the old group's
// list to the new one's.
class AISpawner : public AISpawnerBase {
    PQ_DECLARE_CLASS(AISpawner)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    bool CanSpawn() override;
};

// A spawner with a switch of its own, in practice for vehicles.
class AISpawnerVehicle : public AISpawnerBase {
    PQ_DECLARE_CLASS(AISpawnerVehicle)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Switches on and spawns once; nothing when already on.
    void StartSpawning() override;
    // Switches off; a queued spawn then finds the switch off and the chain ends.
    void StopSpawning() override { m_Spawning = false; }
    bool CanSpawn() override { return m_Spawning; }
    bool IsSpawning() const { return m_Spawning; }

private:
    bool m_Spawning = false;
};

// A spawner of whole squads ("SpawnSquads"): each creation copies a squad template, places it
// and its members in formation. It has no spawn group and creates no networked objects.
class AISpawnerSquad : public AISpawnerBase {
    PQ_DECLARE_CLASS(AISpawnerSquad)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void StartSpawning() override;
    void StopSpawning() override { m_Spawning = false; }
    bool CanSpawn() override { return m_Spawning; }
    void Spawn() override;
    bool IsSpawning() const { return m_Spawning; }
    // Appends a living squad, made a dummy.
    void AddSquadTemplate(AISquadSpawnable* squad);
    std::vector<AISquadSpawnable*> GetSquadTemplates() const;

private:
    std::vector<SerialPointer<AIGroup>> m_SquadTemplates;  // each an AISquadSpawnable
    bool m_Spawning = false;
};
