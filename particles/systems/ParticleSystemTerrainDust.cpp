/*
 * Scatters dust over a stretch of ground in two stages. BuildNodes casts a grid of vertical probes
 * through the box and stores the hits by falling height; from then on Simulate works out how many
 * particles are due, has EmitFromNodes kick them up around stored nodes, and ages the living ones.
 * Until a build has found nodes, EmitFromNodes returns at once. m_NodeLimit is the wanted number
 * before a build and at most the number found after it, so the variables, the build and
 * BuildCollidables all share it.
 */
#include "particles/systems/ParticleSystemTerrainDust.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "particles/systems/DustSteps.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "world/Atmospherics.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemTerrainDust, 1);

namespace {

// Cells along one axis of a box `width` wide probed every `spacing`, at least one.
int32_t CellsFor(float width, float spacing) {
    // Adding a half before cutting rounds to the nearest count: a width of 67.1 at spacing 4 gives
    // 16.775 + 0.5, cut to 17.
    const double cells = std::trunc(double(width) / double(spacing) + 0.5);
    // The negated test also catches a quotient that is not a number. The upper bound is applied
    // while the value is still a double, because converting one too large for int32_t is
    // undefined.
    if (!(cells >= 1.0)) return 1;
    return int32_t(std::min(cells, double(ParticleSystemTerrainDust::kMaxCells)));
}

}  // namespace

ParticleSystemTerrainDust::ParticleSystemTerrainDust() {
    AABoundingBox box;
    box.Set({-33.4f, -10.5f, 29.6f}, {33.7f, 10.0f, 117.1f});
    SetKickupBox(box);
    ResetBounds(box.GetMin());
    GrowBounds(box.GetMax());
    m_KickupRate = 150.0;
    m_KickupVelocity = {0, 0, 0};
    m_KickupVariance = 1.0f;
}

void ParticleSystemTerrainDust::DeclareVariables() {
    ParticleSystemDust::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableUInt("NumNodes", m_NodeLimit));
    set->Add(new PQVariableFloat("DesNodeSize", m_NodeSpacing));
    auto* area = new PQVariableSet("KickupArea");
    area->Add(new PQVariableFloat("X", m_KickupArea.x));
    area->Add(new PQVariableFloat("Y", m_KickupArea.y));
    area->Add(new PQVariableFloat("Z", m_KickupArea.z));
    set->Add(area);
}

void ParticleSystemTerrainDust::ReadVariables() {
    ParticleSystemDust::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* nodes = set->FindAs<PQVariableUInt>("NumNodes")) m_NodeLimit = nodes->Get();
    if (auto* spacing = set->FindAs<PQVariableFloat>("DesNodeSize")) {
        const float value = spacing->Get();
        m_NodeSpacing = std::isfinite(value) && value > 0.0f ? value : kDefaultNodeSpacing;
    }
    if (auto* area = set->FindAs<PQVariableSet>("KickupArea")) {
        const char* names[] = {"X", "Y", "Z"};
        float* fields[] = {&m_KickupArea.x, &m_KickupArea.y, &m_KickupArea.z};
        // A side that is not a finite size of 0 or more keeps the one it had.
        for (int i = 0; i < 3; ++i)
            if (auto* v = area->FindAs<PQVariableFloat>(names[i]); v && std::isfinite(v->Get()) && v->Get() >= 0.0f)
                *fields[i] = v->Get();
    }
}

void ParticleSystemTerrainDust::WriteVariables() {
    ParticleSystemDust::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* nodes = set->FindAs<PQVariableUInt>("NumNodes")) nodes->SetValue(m_NodeLimit);
    if (auto* spacing = set->FindAs<PQVariableFloat>("DesNodeSize")) spacing->SetValue(m_NodeSpacing);
    if (auto* area = set->FindAs<PQVariableSet>("KickupArea")) {
        if (auto* v = area->FindAs<PQVariableFloat>("X")) v->SetValue(m_KickupArea.x);
        if (auto* v = area->FindAs<PQVariableFloat>("Y")) v->SetValue(m_KickupArea.y);
        if (auto* v = area->FindAs<PQVariableFloat>("Z")) v->SetValue(m_KickupArea.z);
    }
}

// Other object types are masked out of the query. The two outputs are written only on a hit, so a
// caller may read them only after true.
bool ParticleSystemTerrainDust::ProbeTerrain(const Vec3& from, const Vec3& to, Vec3& point, Vec3& normal) {
    Collider ray;
    ray.m_Query.m_TypeMask = COLTYPE_TERRAIN;
    ray.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
    if (!WorldQueryManager::Instance().Collide(ray, nullptr)) return false;
    point = ray.m_Query.m_Contact;
    normal = ray.m_Query.m_Normal;
    return true;
}

// A limit of 0 after the build covers three cases: a box without finite corners, no ray that hit,
// and a limit that was 0 to begin with.
void ParticleSystemTerrainDust::BuildCollidables() {
    BuildNodes();
    if (m_NodeLimit == 0) SetActive(false);
}

void ParticleSystemTerrainDust::BuildNodes() {
    m_Nodes.clear();
    m_RayCount = 0;
    // The differences are tested as well as the corners, since two finite corners can lie so far
    // apart that their distance overflows to infinity.
    const Vec3 m = m_BoxMinimum, M = m_BoxMaximum;
    // A box without finite corners probes nothing.
    if (!IsFinitePoint(m) || !IsFinitePoint(M) || !std::isfinite(M.x - m.x) || !std::isfinite(M.z - m.z)) {
        m_NodeLimit = 0;
        return;
    }
    const float spacing = std::isfinite(m_NodeSpacing) && m_NodeSpacing > 0.0f ? m_NodeSpacing : kDefaultNodeSpacing;
    m_CellsX = CellsFor(M.x - m.x, spacing);
    m_CellsZ = CellsFor(M.z - m.z, spacing);
    // The size is worked out again from the whole number of cells, so that the last ray falls on
    // the far side of the box: 67.1 over 17 cells gives about 3.95 instead of 4.
    m_CellSizeX = (M.x - m.x) / float(m_CellsX);
    m_CellSizeZ = (M.z - m.z) / float(m_CellsZ);
    // One record per height, highest first; the first ray to reach a height keeps it.
    std::map<float, Node, std::greater<float>> heights;
    // Both ends are included, one ray more than cells on each axis: the constructor's box at
    // spacing 4 has 17 by 22 cells and so 18 by 23, or 414, rays.
    for (int32_t i = 0; i <= m_CellsX; ++i)
        for (int32_t k = 0; k <= m_CellsZ; ++k) {
            const float x = m.x + float(i) * m_CellSizeX, z = m.z + float(k) * m_CellSizeZ;
            Node node;
            ++m_RayCount;
            // A height that is not a number must stay out of the map, whose ordering it would
            // break. Equal heights share one key, so perfectly level ground yields a single node
            // however many rays hit it.
            if (ProbeTerrain({x, M.y, z}, {x, m.y, z}, node.point, node.normal) && std::isfinite(node.point.y))
                heights.emplace(node.point.y, node);
        }
    // The limit only comes down here: 150 wanted and 90 heights found leaves 90, which is also
    // what WriteVariables then stores.
    if (heights.size() < m_NodeLimit) m_NodeLimit = uint32_t(heights.size());
    // The map runs from the highest down, so the cut drops the lowest points and index 0 is the
    // highest. NodeIndexFor relies on that order.
    for (const auto& [height, node] : heights) {
        if (m_Nodes.size() >= m_NodeLimit) break;
        m_Nodes.push_back(node);
    }
}

size_t ParticleSystemTerrainDust::NodeIndexFor(float unit, size_t count) {
    if (count == 0) return 0;
    // Squaring the draw crowds it towards 0: among 101 nodes a draw of 0.5 gives index 25, so half
    // the range of draws lands on the top quarter.
    const double index = std::trunc(double(unit) * double(unit) * double(count - 1));
    return std::min(size_t(std::max(index, 0.0)), count - 1);
}

void ParticleSystemTerrainDust::EmitFromNodes(int count) {
    // NodeIndexFor answers 0 for an empty list too, which would index past its end below.
    if (m_Nodes.empty()) return;
    const int n = QualityShare(count, GetEffectQuality(), GetLoadFactor(), m_Carry, 0.5f);
    for (int i = 0; i < n; ++i) {
        const Node& node = m_Nodes[NodeIndexFor(ParticleRandomUnit(), m_Nodes.size())];
        KickUpAt(1, node.point, m_KickupArea, m_KickupVelocity, m_KickupVariance);
    }
}

void ParticleSystemTerrainDust::Simulate(double time, float step) {
    const double rate = m_KickupRate;
    // The first call only starts the clock. While the system is off or has no rate the clock
    // follows the time, so no backlog bursts out when it comes on again.
    if (m_LastT > 0.0 && rate > 0.0 && IsSwitchedOn()) {
        const double due = DustDue(time, m_LastT, rate, double(kMaxEmitPerCall));
        EmitFromNodes(int(due));
        // The clock advances by the time the due particles stand for, not up to `time`: 3
        // particles at a rate of 150 move it by 0.02 seconds.
        m_LastT += due / rate;
    } else {
        m_LastT = time;
    }
    // With a start at 10, a delay of 2 and 5 seconds active, emission ends after 17. Only the rate
    // is cleared, so particles already in the air live out their time below.
    if (m_TimeActive != kNever && time - m_StartTime > m_StartDelay + m_TimeActive) {
        if (m_KickupRate < 0.0) m_LastT = kNever;
        m_KickupRate = 0.0;
    }

    const Look& look = GetLook();
    const Atmospherics* air = Atmospherics::Existing();
    const auto age = [step](const ParticleMoving& p) { return p.m_Time + step; };
    DustAgeParticles(*this, m_Particles, look.lifeTime, age, [&](ParticleMoving& p, float /*age*/, float h) {
        p.m_Width = p.m_Height = look.startSize + DustGrowth(h) * (look.endSize - look.startSize);
        // The fade starts slowly: at h = 0.5 the factor is still 0.75, and it reaches 0 at h = 1.
        p.m_Colour = DustFaded(look.colour, 1.0f - h * h);
        // The turbulence here is drawn fresh for each particle, its axes taken in reverse.
        const Vec3 d = DustCentredDraws();
        p.m_Velocity += Vec3Normalize({d.z, d.y, d.x}) * look.diffusion;
        p.m_Velocity.y -= step * look.gravity * 10.0f;
        // Drag pulls towards the wind's velocity, so without an atmosphere there is none at all. A
        // drag of 0.5 over a step of 0.02 closes one hundredth of the difference.
        if (air) {
            const Vec3 w = air->SampleWindAtHeight(p.m_Position, ParticleRandomGenerator());
            p.m_Velocity += (w - p.m_Velocity) * (look.drag * step);
        }
        p.m_Position += p.m_Velocity * step;
    });
    UpdateContext();
}
