// A dashed box for the editor's 3-D view: its twelve edges each drawn as five dashes with four
// gaps between, every dash and gap a ninth of the edge, in 60 camera-facing lines that keep
// their width on screen. The dashes are laid over the unit cube.
#pragma once

#include <array>
#include <memory>

#include "platform/math/MathTypes.h"
#include "render/overlays/Overlay.h"
#include "world/AABoundingBox.h"

class Overlay3DBox {
public:
    static constexpr int kEdges = 12;
    static constexpr int kDashesPerEdge = 5;
    static constexpr int kLines = kEdges * kDashesPerEdge;

    // 60 opaque white lines, in no batch, all at the origin.
    Overlay3DBox();
    ~Overlay3DBox();
    Overlay3DBox(const Overlay3DBox&) = delete;
    Overlay3DBox& operator=(const Overlay3DBox&) = delete;

    // Every line leaves its batch and joins this one (none for null).
    void SetBatch(OverlayBatch* batch);
    // The dashes of the unit cube's twelve edges. The box is not read: the dashes keep to the
    // unit cube whatever box is given.
    void LayOutEdges(const AABoundingBox& box);
    // The five dashes of edge 0 to 11, from the first corner to the second.
    void LayOutEdge(const Vec3& first, const Vec3& second, int edge);

    // Line k of edge e is line 5e + k.
    Overlay3DLine& GetLine(int index) { return *m_Lines[static_cast<size_t>(index)]; }
    const AABoundingBox& GetBox() const { return m_Box; }

private:
    AABoundingBox m_Box;
    std::array<std::unique_ptr<Overlay3DLine>, kLines> m_Lines;
};
