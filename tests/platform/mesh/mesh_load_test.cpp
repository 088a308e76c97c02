/*
 * Feeds mesh objects parsed from .x data to LoadMesh and checks the vertices, materials, skin and
 * adjacency it builds. Small meshes written inline cover a complete skinned mesh, a range of
 * damaged ones and an empty one; sample models on disk are then loaded from both their text and
 * binary forms and compared. In each test a Document is parsed first and LoadMesh reads one object
 * from it, so a syntax error fails at the parse and the loader's own checks are tested on data the
 * parser accepts.
 */
#include "platform/mesh/MeshLoad.h"
#include "platform/xfile/XFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

namespace {

using namespace mesh;

// Put in front of each inline mesh. The header must be the first characters of the text, so
// nothing may come before it in the literal. Only the two skin types are declared here; Mesh and
// its other children rely on the parser knowing them already.
const char* const kTemplates = R"(xof 0303txt 0032
template XSkinMeshHeader { <A1B2C3D4-0001-4000-8000-00000000AA01> WORD a; WORD b; WORD c; }
template SkinWeights { <A1B2C3D4-0002-4000-8000-00000000AA02> STRING name; DWORD n; array DWORD v[n]; array FLOAT w[n]; Matrix4x4 m; }
)";

// A unit square cut into two triangles along the diagonal from position 0 to 2. The first face
// uses normal 0 and the second the zero-length normal 1, so the diagonal's two positions each need
// two vertices. The material list gives one index for two faces, and only position 2 has a colour.
// Changing these numbers changes the counts expected in the test below.
const char* const kHinge = R"(
Mesh Hinge {
 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
 2; 3;0,1,2;, 3;0,2,3;;
 MeshNormals { 2; 0;0;1;, 0;0;0;; 2; 3;0,0,0;, 3;1,1,1;; }
 MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }
 MeshVertexColors { 1; 2; 1;0;0;1;; }
 MeshMaterialList { 2; 1; 1;;
   Material Slate { 0.5;0.5;0.5;1.0;; 20.0; 0;0;0;; 0;0;0;; TextureFilename { "slate.tga"; } }
   Material { 1;1;1;1;; 5.0; 1;1;1;; 0;0;0;; } }
 XSkinMeshHeader { 2; 3; 2; }
 SkinWeights { "Upper"; 2; 0, 1; 1.0, 0.5; 1,0,0,0,0,1,0,0,0,0,1,0,2,3,4,1;; }
 SkinWeights { "Lower"; 1; 1; 0.5; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }
}
)";

// Keeps the document together with the pointer taken from it, so the document lives as long as the
// mesh is in use.
struct Parsed {
    xfile::Document doc;
    const xfile::DataObject* mesh = nullptr;
};

// The fatal assertions used here need a function returning void, so the result is passed back
// through p. Templates are not listed among the top-level objects, which makes index 0 the first
// object of the body.
void Parse(Parsed& p, const std::string& body) {
    const std::string text = std::string(kTemplates) + body;
    ASSERT_TRUE(p.doc.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "test.x")) << p.doc.GetError();
    ASSERT_FALSE(p.doc.GetTopLevel().empty());
    p.mesh = p.doc.GetTopLevel()[0];
}

TEST(MeshLoadTest, ReadsVerticesPerPositionAndNormalMaterialsSkinAndAdjacency) {
    Parsed p;
    Parse(p, kHinge);
    LoadedMesh m;
    std::string error;
    ASSERT_EQ(LoadMesh(*p.mesh, "models\\hinge.x", m, error), LoadResult::kLoaded) << error;
    ASSERT_TRUE(m.mesh);
    EXPECT_TRUE(m.hasNormals && m.hasTextureCoords && m.hasVertexColours);
    EXPECT_EQ(m.mesh->GetStride(), 36u);  // position, normal, colour, texture coordinate
    // One vertex is made for each distinct pair of position and normal: 4 positions plus a second
    // copy of 0 and of 2 gives 6.
    EXPECT_EQ(m.mesh->GetNumVertices(), 6u);  // positions 0 and 2 each with two normals
    EXPECT_EQ(m.mesh->GetNumFaces(), 2u);
    // The short material list repeats its last entry.
    EXPECT_EQ(m.mesh->GetAttributes()[0], 1u);
    EXPECT_EQ(m.mesh->GetAttributes()[1], 1u);
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[0].name, "Slate");
    EXPECT_EQ(m.materials[0].texture, "slate.tga");
    EXPECT_EQ(m.materials[0].power, 20.0f);
    EXPECT_EQ(m.materials[1].specular[0], 1.0f);
    // The zero-length normal stays zero.
    float n[3];
    // Index 3 is the first corner of the second face, which uses the zero normal. The normal
    // starts at byte 12, after the three floats of the position. Copying with memcpy avoids
    // reading floats through a byte pointer.
    std::memcpy(n, m.mesh->GetVertex(m.mesh->GetIndex(3)) + 12, 12);
    EXPECT_EQ(n[0] + n[1] + n[2], 0.0f);
    // Vertex 2's colour, the others white.
    uint32_t colour;
    // The colour follows position and normal, at byte 24. The file's red, green, blue, alpha of
    // 1;0;0;1 is packed with alpha in the top byte and red next, giving 0xFFFF0000.
    std::memcpy(&colour, m.mesh->GetVertex(m.mesh->GetIndex(2)) + 24, 4);
    EXPECT_EQ(colour, 0xFFFF0000u);
    std::memcpy(&colour, m.mesh->GetVertex(m.mesh->GetIndex(1)) + 24, 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    // A position's weights move every vertex made from it.
    ASSERT_TRUE(m.skin);
    EXPECT_EQ(m.skin->GetNumBones(), 2u);
    EXPECT_EQ(m.skin->GetBoneName(0), "Upper");
    // "Upper" lists positions 0 and 1. Position 0 became two vertices and position 1 stayed one,
    // so the bone holds 3.
    EXPECT_EQ(m.skin->GetBoneVertices(0).size(), 3u);
    // Element 13 is the second number of the fourth row, the y of the translation 2, 3, 4.
    EXPECT_EQ((*m.skin->GetBoneOffsetMatrix(0))[13], 3.0f);
    EXPECT_EQ(m.maxSkinWeightsPerFace, 3u);
    // The two triangles meet only where their vertices share positions: along the diagonal.
    ASSERT_EQ(m.adjacency.size(), 6u);
    EXPECT_EQ(std::count(m.adjacency.begin(), m.adjacency.end(), kNoFace), 4);
}

TEST(MeshLoadTest, DamagedMeshesAreRefusedWithTheirNames) {
    // Each of the 256 bones is well formed on its own, so only their number, one above the limit
    // of 255, can cause the refusal.
    std::string manyBones = "Mesh Crowd { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n";
    for (int b = 0; b < 256; ++b) manyBones += " SkinWeights { \"B" + std::to_string(b) + "\"; 1; 0; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n";
    manyBones += "}\n";
    // The field why is a fragment of the expected message. It shows that the mesh was refused for
    // the intended reason and not by some other check that happened to fail first.
    const struct {
        const char* name;
        std::string body;
        const char* why;
    } cases[] = {
        {"vertex count past its data", "Mesh Bad { 9; 0;0;0;; 1; 3;0,0,0;; }", "vertex count"},
        {"face index outside", "Mesh Bad { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,5;; }", "outside the vertices"},
        {"face of two corners", "Mesh Bad { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }", "face"},
        {"huge face", "Mesh Bad { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 4000;0,1,2;; }", "face"},
        {"material count past its data", "Mesh Bad { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 4000000000; 1; 0;; } }", "material list counts"},
        {"material outside the list", "Mesh Bad { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 4;; } }", "material"},
        {"normal faces unlike", "Mesh Bad { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }", "normal faces"},
        {"bone moves no vertex", "Mesh Bad { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; SkinWeights { \"Arm\"; 1; 7; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }", "\"Arm\""},
        {"negative count", "Mesh Bad { -3; 0;0;0;; 1; 3;0,0,0;; }", "vertex count"},
        {"too many bones", manyBones, "255 bones"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p;
        Parse(p, c.body);
        LoadedMesh m;
        std::string error;
        // A refusal must leave no mesh behind, and its message has to name the file, the mesh
        // object and the cause, so that a bad asset can be found from the message alone.
        EXPECT_EQ(LoadMesh(*p.mesh, "props\\crate.x", m, error), LoadResult::kDamaged);
        EXPECT_FALSE(m.mesh);
        EXPECT_NE(error.find("props\\crate.x"), std::string::npos) << error;
        EXPECT_NE(error.find(p.mesh->GetName()), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    // A mesh with no vertices and no faces is well formed, so it has a result of its own, distinct
    // from damage.
    Parsed empty;
    Parse(empty, "Mesh Nothing { 0;; 0;; }");
    LoadedMesh m;
    std::string error;
    EXPECT_EQ(LoadMesh(*empty.mesh, "x.x", m, error), LoadResult::kEmpty);
}

}  // namespace

namespace {

// The Mesh objects of a file, depth first.
void Meshes(const xfile::DataObject& o, std::vector<const xfile::DataObject*>& out) {
    // A parent is added before its children, and the search continues below a mesh as well.
    // Results are appended without clearing out, so one list can collect from several top-level
    // objects. The pointers refer to objects of the document, which must outlive them.
    if (o.GetType() == xfile::guids::kMesh) out.push_back(&o);
    for (const xfile::DataObject* c : o.GetChildren()) Meshes(*c, out);
}

// Binary mode stops the stream from translating line endings, which would corrupt the binary form.
// A file that cannot be opened gives an empty vector, not an error here.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(MeshLoadTest, SampleModelsReadTheSameFromTextAndBinary) {
    const std::string folder = std::string(ENGINE_SOURCE_DIR) + "/data/ArtAssets/Globals/Models/";
    struct Case {
        const char* name;
        uint32_t faces;
        uint32_t bones;
        bool colours;
    };
    for (const Case& c : {Case{"HingeArm", 24, 2, false}, Case{"LanternPost", 12, 0, true}}) {
        SCOPED_TRACE(c.name);
        // Index 0 holds the text form and index 1 the binary one. Both are declared outside the
        // loop because they are compared after it.
        LoadedMesh loaded[2];
        xfile::Document docs[2];
        for (int form = 0; form < 2; ++form) {
            const auto bytes = ReadAll(folder + c.name + (form ? "_Bin.x" : ".x"));
            ASSERT_TRUE(docs[form].Parse(bytes.data(), bytes.size(), c.name)) << docs[form].GetError();
            std::vector<const xfile::DataObject*> meshes;
            for (const xfile::DataObject* o : docs[form].GetTopLevel()) Meshes(*o, meshes);
            // The models must contain exactly one mesh, wherever it is nested. The assertion also
            // guards the use of meshes[0] below.
            ASSERT_EQ(meshes.size(), 1u);
            std::string error;
            ASSERT_EQ(LoadMesh(*meshes[0], c.name, loaded[form], error), LoadResult::kLoaded) << error;
        }
        const Mesh& a = *loaded[0].mesh;
        const Mesh& b = *loaded[1].mesh;
        EXPECT_EQ(a.GetNumFaces(), c.faces);
        EXPECT_EQ(a.GetNumVertices(), b.GetNumVertices());
        ASSERT_EQ(a.GetStride(), b.GetStride());
        // A byte comparison, so numbers read from text must give the same floats, bit for bit, as
        // those stored in binary, with the vertices in the same order.
        EXPECT_EQ(std::memcmp(a.GetVertices(), b.GetVertices(), size_t(a.GetNumVertices()) * a.GetStride()), 0);
        for (size_t i = 0; i < size_t(a.GetNumFaces()) * 3; ++i) ASSERT_EQ(a.GetIndex(i), b.GetIndex(i));
        EXPECT_EQ(loaded[0].hasVertexColours, c.colours);
        // Each box is closed and wound one way: every edge meets a neighbour.
        EXPECT_EQ(std::count(loaded[0].adjacency.begin(), loaded[0].adjacency.end(), kNoFace), 0);
        // A model without bones may have no skin object at all, so a null skin counts as 0 bones.
        EXPECT_EQ(loaded[0].skin ? loaded[0].skin->GetNumBones() : 0u, c.bones);
        if (c.bones) {
            EXPECT_EQ(loaded[0].skin->GetBoneName(1), loaded[1].skin->GetBoneName(1));
            EXPECT_EQ(loaded[0].skin->GetBoneVertices(0), loaded[1].skin->GetBoneVertices(0));
            std::vector<BoneCombination> combos;
            // Only the success of the conversion is checked; the contents of combos are not
            // examined.
            EXPECT_TRUE(loaded[0].skin->ConvertToIndexedBlendedMesh(a, 0, 27, nullptr, &combos));
            // Fatal, because the next line reads the second material. The texture name is expected
            // with its folder and its backslash kept.
            ASSERT_EQ(loaded[0].materials.size(), 2u);
            EXPECT_EQ(loaded[0].materials[1].texture, "maps\\ArmBrass.tga");
        }
    }
}

}  // namespace
