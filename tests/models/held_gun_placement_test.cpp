// The sample's held rifles are placed at the player's eye, so their own frames must hold them
// ahead of it: a held gun with a point behind or at the eye puts the eye inside its stock, and
// the stock's end face then darkens a square of the view round the crosshair in every picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "platform/math/Math.h"
#include "tests/models/model_import_support.h"

namespace {

std::string ReadSampleModel(const std::string& file) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/data/ArtAssets/Globals/Models/" + file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Reach {
    float nearestZ = std::numeric_limits<float>::max();
    uint32_t points = 0;
};

// Every mesh point of the frame tree in the model's space (the frames' transforms applied).
void Walk(const XFileFrame* frame, const Matrix44& parent, Reach& reach) {
    for (; frame; frame = frame->m_pSibling) {
        const Matrix44 combined = frame->m_Transform * parent;
        for (const XFileMeshContainer* container = frame->m_pMeshes; container; container = container->m_pNext) {
            const mesh::Mesh* mesh = container->GetMesh();
            if (!mesh) continue;
            ASSERT_EQ(mesh->GetDeclaration()[0].usage, gfx::kDeclUsagePosition);
            const uint16_t offset = mesh->GetDeclaration()[0].offset;
            for (uint32_t i = 0; i < mesh->GetNumVertices(); ++i) {
                Vec3 local;
                std::memcpy(&local, mesh->GetVertex(i) + offset, sizeof(local));
                const Vec3 at = Vec3TransformCoord(local, combined);
                reach.nearestZ = std::min(reach.nearestZ, at.z);
                ++reach.points;
            }
        }
        Walk(frame->m_pFirstChild, combined, reach);
    }
}

TEST(HeldGunPlacementTest, EveryHeldGunLiesAheadOfTheEye) {
    for (const char* file :
         {"moritia_mk2_carbine.x", "moritia_mk2_grenade.x", "moritia_mk2_shotgun.x", "moritia_mk2_zoom.x",
          "moritia_mk4.x", "railgun.x", "rocket_launcher.x", "missile_launcher.x", "heavy_shotgun.x"}) {
        SCOPED_TRACE(file);
        auto model = modeltest::Import(ReadSampleModel(file), std::string("ArtAssets\\Globals\\Models\\") + file);
        ASSERT_TRUE(model->HasMeshes()) << model->GetError();
        Reach reach;
        Walk(model->GetRootFrame(), MatrixIdentity(), reach);
        ASSERT_GT(reach.points, 0u);
        EXPECT_GT(reach.nearestZ, 0.05f);
    }
}

}  // namespace
