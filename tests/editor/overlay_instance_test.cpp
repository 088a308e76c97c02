// The editor's dashed box, its instance objects and their copiers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/PQVariable.h"
#include "editor/InstanceObject.h"
#include "editor/Overlay3DBox.h"
#include "render/overlays/Overlay.h"
#include "render/textures/TextureHandle.h"
#include "tests/support/MathExpect.h"

namespace {

// The draw operation is the derived overlay's.
struct Textured : OverlayTexturedFiltered {
    using OverlayTexturedFiltered::OverlayTexturedFiltered;
    bool WriteGeometry(uint8_t*&, const uint8_t*, uint8_t*&, const uint8_t*, OverlayDrawRecord&) override {
        return false;
    }
};

// The lambda takes an unsigned char because std::toupper is undefined for negative values, which a
// plain char can hold.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

TEST(EditorOverlayTest, TexturedKeysAndANewLinesDirection) {
    const TextureHandle texture("grid_Lichen.dds", TextureHandle::kFullSize);
    Textured additive(nullptr, texture, true), plain(nullptr, texture, false);
    // The key is built from the class name, the texture's name in capitals and, for additive
    // blending only, a suffix. Two overlays with the same texture but different blending therefore
    // get different keys.
    EXPECT_EQ(additive.GetKey().GetText(), "OverlayTexturedFiltered_" + Upper(texture.GetName()) + "_Additive");
    EXPECT_EQ(plain.GetKey().GetText(), "OverlayTexturedFiltered_" + Upper(texture.GetName()));
    Overlay3DLine line(nullptr, 0, 0, 0, 2, 0, 0, 1.0f, 0xFF336699, false);
    // The line is 2 units long, but its direction has length 1. The single colour given is used
    // for both ends.
    ExpectNear(line.GetDirection(), Vec3{1, 0, 0});
    EXPECT_EQ(line.GetStartColour(), 0xFF336699u);
    EXPECT_EQ(line.GetEndColour(), 0xFF336699u);
}

// Twelve edges of five dashes each make the sixty lines.
TEST(EditorOverlayTest, ABoxIsSixtyDashesOverTheUnitCube) {
    Overlay3DBox box;
    EXPECT_EQ(box.GetLine(0).GetStartColour(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(box.GetLine(59).GetWidth(), 1.0f);
    // The box given is not read: the dashes keep to the unit cube.
    AABoundingBox anyBox;
    box.LayOutEdges(anyBox);
    // An edge is cut into nine equal parts, dash and gap in turn, beginning and ending with a
    // dash. Dash 1 runs from 2/9 to 3/9, and dash 4 from 8/9 to exactly 1.
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        ExpectNear(box.GetLine(k).GetStart(), Vec3{2.0f * k / 9.0f, 0, 0}, 1e-5f);
        ExpectNear(box.GetLine(k).GetEnd(), Vec3{(2.0f * k + 1.0f) / 9.0f, 0, 0}, 1e-5f);
    }
    ExpectNear(box.GetLine(4).GetEnd(), Vec3{1, 0, 0}, 1e-5f);
    // Line k of edge e is 5e + k: edge 11 runs from (1, 1, 0) to (1, 1, 1).
    ExpectNear(box.GetLine(55).GetStart(), Vec3{1, 1, 0}, 1e-5f);
    ExpectNear(box.GetLine(59).GetEnd(), Vec3{1, 1, 1}, 1e-5f);
    OverlayBatch batch;
    box.SetBatch(&batch);
    EXPECT_EQ(batch.GetOverlayCount(), 60u);
    // A null batch takes all sixty lines out of the batch they were in.
    box.SetBatch(nullptr);
    EXPECT_EQ(batch.GetOverlayCount(), 0u);
}

namespace {

// Counts the calls to WriteVariables and keeps the last source given to CopyFrom; -1 means that no
// copy has reached it.
class Marker : public InstanceObject {
    PQ_DECLARE_CLASS(Marker)

public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override { ++writes; }
    void CopyFrom(int32_t source) override { copied = source; }
    void ReservedOperation() override {}
    int writes = 0;
    int32_t copied = -1;
};

}  // namespace

TEST(EditorInstanceObjectTest, DeletingOneLeavesTheOthersInOrder) {
    // The list is global and may already hold objects, so the test compares only the entries added
    // after this point.
    const size_t before = InstanceObject::List().size();
    auto* a = new Marker;
    auto* b = new Marker;
    auto* c = new Marker;
    delete b;
    std::vector<InstanceObject*> listed(std::next(InstanceObject::List().begin(), static_cast<long>(before)),
                                        InstanceObject::List().end());
    EXPECT_EQ(listed, (std::vector<InstanceObject*>{a, c}));
    ObjectSet set;
    InstanceObject::CollectAll(set, "unused");
    // CollectAll calls WriteVariables once on each marker it collects, besides adding it to the
    // set.
    EXPECT_EQ(a->writes, 1);
    EXPECT_EQ(set.GetObjects().count(c), 1u);
    delete a;
    delete c;
    EXPECT_EQ(InstanceObject::List().size(), before);
}

TEST(EditorInstanceObjectTest, ACopierPassesTheCopyOnWhileItsTargetLives) {
    auto* marker = new Marker;
    InstanceObjectCopier copier(marker);
    EXPECT_EQ(copier.Copy(42), 0);
    EXPECT_EQ(marker->copied, 42);
    // Deleting the target clears the copier's pointer to it. The later Copy then reaches no object
    // and still returns 0, so the return value does not tell whether anything was copied.
    delete marker;
    EXPECT_EQ(copier.GetTarget(), nullptr);
    EXPECT_EQ(copier.Copy(7), 0);
}
