// ParticleSystemTerrainDust: dust blown off the ground across a whole area of a level. When the
// level's objects are built it probes the terrain inside its box with a grid of vertical rays
// and keeps up to "NumNodes" of the highest points found (one per distinct height) as its nodes;
// each particle is then kicked up in a small box ("KickupArea") around a node chosen at random,
// the highest ones far more often. Its particles age, grow, fade, tumble in a fresh random
// direction each step, fall and drift with the wind. A box that finds no terrain goes inactive.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/systems/ParticleSystemDust.h"

class ParticleSystemTerrainDust : public ParticleSystemDust {
    PQ_DECLARE_CLASS(ParticleSystemTerrainDust)
public:
    // Probe rays along one axis, whatever the box and the spacing ask.
    static constexpr int32_t kMaxCells = 256;
    static constexpr float kDefaultNodeSpacing = 4.0f;

    struct Node {
        Vec3 point;
        Vec3 normal;
        float spare = 0.0f;
    };

    ParticleSystemTerrainDust();

    // The base's properties, then "NumNodes", "DesNodeSize" and "KickupArea" ("X", "Y", "Z");
    // a spacing that is not a finite positive number reads as the default.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Probes the terrain; with no node found the system makes itself inactive.
    void BuildCollidables() override;
    void BuildNodes();
    // `count` particles at the nodes, after the effect quality, one kick-up per particle.
    void EmitFromNodes(int count);
    void Simulate(double time, float step) override;

    // The node a unit draw picks among `count` nodes: low indices, the highest, far more often.
    static size_t NodeIndexFor(float unit, size_t count);

    const std::vector<Node>& GetNodes() const { return m_Nodes; }
    uint32_t GetNodeLimit() const { return m_NodeLimit; }
    void SetNodeLimit(uint32_t limit) { m_NodeLimit = limit; }
    float GetNodeSpacing() const { return m_NodeSpacing; }
    int32_t GetCellsX() const { return m_CellsX; }
    int32_t GetCellsZ() const { return m_CellsZ; }
    int GetLastRayCount() const { return m_RayCount; }
    const Vec3& GetKickupArea() const { return m_KickupArea; }

protected:
    // One vertical probe from `from` down to `to`: the terrain's hit point and normal there.
    virtual bool ProbeTerrain(const Vec3& from, const Vec3& to, Vec3& point, Vec3& normal);

private:
    uint32_t m_NodeLimit = 150;
    float m_NodeSpacing = kDefaultNodeSpacing;
    float m_CellSizeX = 1.0f, m_CellSizeZ = 1.0f;
    int32_t m_CellsX = 20, m_CellsZ = 20;
    Vec3 m_KickupArea{0.8f, 0.8f, 0.8f};
    std::vector<Node> m_Nodes;
    int m_RayCount = 0;
};
