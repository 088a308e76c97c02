// A world model whose collidable info asks for polygons gets the moving-polygon shape over its
// model's triangles, with collision flags from its model's materials.
#include <gtest/gtest.h>

#include <string>

#include "models/WorldObjectModel.h"
#include "tests/models/ModelsSupport.h"
#include "world/CollisionInfo.h"
#include "world/MaterialAccess.h"

namespace {

using namespace models_test;

// Runs a world model's polygon collision flags through a table of material cases. Two accessors
// put in the material table let a plain resource holding a flag word pass for a material. One
// collidable info is loaded first and shared; each row then loads its own model resource, gives it
// a box model and the shared paint, and builds a world model's collidables from it.
class PolygonShapeTest : public ModelsTest {};

// A material that is only a flag word, through the material table.
class FlagMaterial : public ResourceObject {
    PQ_DECLARE_CLASS(FlagMaterial)
public:
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }
    uint32_t flags = 0;
};
// Null or a resource of another class yields null. The result is only a handle for Flags to cast
// back, as a FlagMaterial is no ResourceMaterial.
const ResourceMaterial* AsFlag(const ResourceObject* r) {
    return dynamic_cast<const FlagMaterial*>(r) ? reinterpret_cast<const ResourceMaterial*>(r) : nullptr;
}
uint32_t Flags(const ResourceMaterial* m) {
    return reinterpret_cast<const FlagMaterial*>(m)->flags;
}

// The body must bring its own tabs and a final newline, because the closing brace follows it
// directly.
std::string Placed(const std::string& cls, const std::string& name, const std::string& body) {
    return cls + ":\n{\n\t__GUID: { \"" + name + "\" }\n" + body + "}\n";
}

TEST_F(PolygonShapeTest, FlagsComeFromTheModelsMaterials) {
    MaterialAccess access;
    access.asMaterial = &AsFlag;
    access.collisionFlags = &Flags;
    SetMaterialAccess(access);
    Load(Placed("class_ResourceObjectCollidableInfo", "CollidableInfo_Hull",
                "\tCollidable_Types:\n\t{\n\t\tCollidable_0_Near: { \"COLLIDABLE_POLYGON\" }\n\t}\n"));
    auto* paint = new FlagMaterial;
    paint->SetName("Material_Paint");
    auto* stone = new FlagMaterial;
    stone->SetName("Material_Stone");
    // Has bits outside 94, so the full flags (0x1FF) differ from a masked result (0x5E).
    stone->flags = 0x1FF;
    struct Row {
        const char* name;
        uint32_t paintFlags;
        const char* defaultMaterial;
        uint32_t expected;
    };
    // The mask 94 is decimal, 0x5E: 0x106 & 0x5E leaves 0x06, while 0x101 & 0x5E leaves 0 and
    // brings in the default material.
    const Row rows[] = {
        {"materials' bits within 94", 0x106, "Material_Stone", 0x06},
        {"none within 94: the default material's full flags", 0x101, "Material_Stone", 0x1FF},
        {"none within 94 and no default: never hit", 0x101, "_NULL_", 0},
    };
    // Numbers the names, since earlier rows' resources are not deleted here and Find goes by name.
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        paint->flags = row.paintFlags;
        const std::string name = "Model_Hull_" + std::to_string(i++);
        Load(Placed("class_ResourceObjectModel", name,
                    std::string("\tDefaultPhysicalMaterial: { \"") + row.defaultMaterial +
                        "\" }\n\tCollidableResource: { \"CollidableInfo_Hull\" }\n"));
        auto* resource = Find<ResourceObjectModel>(name);
        ASSERT_NE(resource, nullptr);
        resource->SetRenderModel(new BoxModel({Bounds({-1, -1, -1}, {1, 1, 1})}));
        // The entry is only text in the variable set until ReadVariables resolves it, so both come
        // before BuildCollidables.
        AddMember(*resource, "PhysicalMaterials", "paint", "Material_Paint");
        resource->ReadVariables();
        auto* hull = new WorldObjectModel;
        hull->SetModel(resource);
        hull->BuildCollidables();
        CollisionInfo& collision = hull->GetCollisionInfo();
        EXPECT_NE(dynamic_cast<CollidablePolygonMoving*>(collision.GetCollidable(0)), nullptr);
        EXPECT_EQ(collision.GetFlags(), row.expected);
        // The shape asked for the data: the resource generated it (empty: a box model has no mesh).
        EXPECT_NE(resource->GetCollisionDataPointer(), nullptr);
        delete hull;
    }
    // The table outlives the test, so its accessors are taken out again.
    SetMaterialAccess({});
}

}  // namespace
