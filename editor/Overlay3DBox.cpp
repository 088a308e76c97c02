/*
 * Makes all the lines once, then only moves their ends: until LayOutEdges runs, each line is a
 * point at the origin. Batch and layout are independent, so SetBatch may come before or after it.
 */
#include "editor/Overlay3DBox.h"

#include "platform/math/Math.h"

namespace {

struct Edge {
    Vec3 first, second;
};

// The unit cube's edges: the bottom square, the top square, then the four uprights.
constexpr Edge kUnitCubeEdges[Overlay3DBox::kEdges] = {
    {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 0}},
    {{0, 0, 1}, {1, 0, 1}}, {{1, 0, 1}, {1, 1, 1}}, {{1, 1, 1}, {0, 1, 1}}, {{0, 1, 1}, {0, 0, 1}},
    {{0, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}}, {{1, 0, 0}, {1, 0, 1}}, {{1, 1, 0}, {1, 1, 1}},
};

constexpr float kNinth = 0.11111111f;  // five dashes and four gaps to an edge
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

}  // namespace

Overlay3DBox::Overlay3DBox() {
    for (auto& line : m_Lines)
        line = std::make_unique<Overlay3DLine>(nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, kOpaqueWhite, true);
}

Overlay3DBox::~Overlay3DBox() = default;

void Overlay3DBox::SetBatch(OverlayBatch* batch) {
    for (auto& line : m_Lines) line->SetBatch(batch);
}

void Overlay3DBox::LayOutEdges(const AABoundingBox&) {
    for (int e = 0; e < kEdges; ++e) LayOutEdge(kUnitCubeEdges[e].first, kUnitCubeEdges[e].second, e);
}

void Overlay3DBox::LayOutEdge(const Vec3& first, const Vec3& second, int edge) {
    if (edge < 0 || edge >= kEdges) return;
    // For the edge from (0,0,0) to (1,0,0) the step is 1/9 along x, so the dashes cover 0 to 1/9,
    // 2/9 to 3/9, and so on to 8/9 to 1.
    const Vec3 step = (second - first) * kNinth;
    Vec3 p = first;
    for (int k = 0; k < kDashesPerEdge; ++k) {
        m_Lines[static_cast<size_t>(kDashesPerEdge * edge + k)]->SetEnds(p, p + step);
        p = p + step * 2.0f;
    }
}
