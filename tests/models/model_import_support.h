// Small invented models in the X-file text form, and a fixture with a recording render device
// and a fresh resource manager, for the model import and compiled-record tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FileWriter.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "models/XFileModel.h"
#include "platform/math/MathTypes.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelKinds.h"
#include "resources/ResourceManager.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"

namespace modeltest {

// A hull frame (moved 10 along x) with a quad of two materials, and a turret frame below it
// (scaled 2, moved 5 up) with one triangle of the hull's first material.
inline std::string HullText(const std::string& header = "") {
    return "xof 0303txt 0032\n" + header + R"(
Frame Hull {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
  Mesh HullMesh {
    4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
    2; 3;0,1,2;, 3;0,2,3;;
    MeshNormals { 1; 0;0;-1;; 2; 3;0,0,0;, 3;0,0,0;; }
    MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }
    MeshMaterialList { 2; 2; 0, 1;;
      Material Metal { 0.5;0.5;0.5;1;; 10; 0;0;0;; 0;0;0;; TextureFilename { "maps\\metal.tga"; } }
      Material Paint { 1;0;0;1;; 12; 0.2;0.3;0.4;; 0;0;0;; }
    }
  }
  Frame Turret {
    FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,5,0,1;; }
    Mesh TurretMesh {
      3; 0;0;0;, 1;0;0;, 0;0;1;;
      1; 3;0,1,2;;
      MeshMaterialList { 1; 1; 0;; Material Metal { 0.5;0.5;0.5;1;; 10; 0;0;0;; 0;0;0;; TextureFilename { "metal.tga"; } } }
    }
  }
}
)";
}

inline const char* const kStampHeader = R"(template Stamp { <DF5D5095-30DD-412A-B9E6-4E6EFD24A010> FLOAT v; }
Stamp { 1.0; }
)";

inline std::unique_ptr<XFileModel> Import(const std::string& text, const std::string& path = "models\\hull.x") {
    return std::make_unique<XFileModel>(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

inline std::vector<uint8_t> MeshBytes(RenMesh& mesh) {
    FileWriter writer;
    mesh.Write(writer);
    return writer.TakeBytes();
}

// A float of vertex v at a byte offset, from a mesh record.
inline float VertexFloat(const std::vector<uint8_t>& record, uint32_t v, uint32_t offset) {
    uint32_t stride = 0;
    std::memcpy(&stride, record.data() + 4, 4);
    float f = 0;
    std::memcpy(&f, record.data() + 8 + size_t(v) * stride + offset, 4);
    return f;
}

class ModelFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        Start();
        Reset();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    void TearDown() override {
        Reset();
        // The kinds' shared buffers live on the device that goes now.
        RenModelRigid::ReleaseSharedBuffers();
        RenModelBlended::ReleaseSharedBuffers();
        RenModelRigidPreLit::ReleaseSharedBuffers();
        ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
        DeviceFixture::TearDown();
    }
    // The shaders' programs (a stencil-volume shader whose programs are missing draws nothing)
    // come from the installation's data.
    DataRootGuard m_ProgramRoot{ENGINE_SOURCE_DIR "/data"};
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }
};

}  // namespace modeltest
