// Terrain pieces naming their package, matrix and flags are read without a variable set when the
// load frees its sets. Each must come out as the set would have made it: the same matrix to the
// bit, placement, flags, context, waiting references and written text. A load that keeps its
// sets, and a piece whose set was made before reflection, go through the set.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "models/ModelTerrain.h"
#include "tests/models/ModelsSupport.h"

namespace {

using namespace models_test;

enum class Way { kFreeSets, kKeepSets, kSetMadeFirst };

struct TerrainOutcome {
    bool builtWithoutSet = false;
    std::string state;
    std::string text;
};

std::string Bits(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a ", double(value));
    return text;
}

class TerrainDirectRead : public ModelsTest {
protected:
    // Loads the piece (then, when given, a zone declared after it), reflects them the given way
    // and gives what the piece became; both are deleted again.
    TerrainOutcome Load(const std::string& body, Way way, const std::string& zoneAfter) {
        const std::string script = "class_ModelTerrain:\n{\n__GUID: { \"Ground\" }\n" + body +
                                   "}\n" + zoneAfter;
        TerrainOutcome outcome;
        EXPECT_TRUE(LoadScriptText("terrain.instancesstatic", script));
        auto* ground = Find<ModelTerrain>("Ground");
        EXPECT_NE(ground, nullptr);
        if (!ground) return outcome;
        outcome.builtWithoutSet = ground->FindVariableSet() == nullptr;
        if (way == Way::kSetMadeFirst) ground->GetVariableSet();
        ReflectLoadedObjects(way != Way::kKeepSets);
        LoadedObjectList().clear();
        std::ostringstream state;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) state << Bits(ground->GetMatrix().m[r][c]);
        const AABoundingBox& box = ground->GetWorldBox();
        for (const Vec3& corner : {box.GetMin(), box.GetMax()})
            state << Bits(corner.x) << Bits(corner.y) << Bits(corner.z);
        state << "context " << (ground->GetContext() ? ground->GetContext()->GetName() : "-")
              << " pinned " << (ground->GetLockedContext() != nullptr) << " package "
              << ground->GetPackageName() << " visible " << ground->GetRenderInstance()->IsVisible()
              << " model " << (ground->GetModel() != nullptr) << " waiting "
              << ObjectRegistry::Instance().GetPendingCount("") << " root holds";
        // The order of the root's list tells in which order the pieces were last filed.
        for (WorldObject* object : m_Root->GetObjects())
            state << ' ' << (object->HasName() ? object->GetName() : "?");
        outcome.state = state.str();
        ground->FreeVariableSet();
        std::ostringstream text;
        ground->WriteText(text, 0);
        outcome.text = text.str();
        delete ground;
        delete ObjectRegistry::Instance().FindByName("Field");
        delete ObjectRegistry::Instance().FindByName("Ledge");
        return outcome;
    }
};

std::string Value(const char* name, const char* text) {
    return std::string("\t\t") + name + ": { \"" + text + "\" }\n";
}
std::string Block(const char* name, const std::string& members) {
    return std::string("\t\t") + name + ":\n\t\t{\n" + members + "\t\t}\n";
}
// The matrix with the given text for each element named (null leaves one out).
std::string Matrix(const char* const (&texts)[16]) {
    const char* names[] = {"_11", "_12", "_13", "_14", "_21", "_22", "_23", "_24",
                           "_31", "_32", "_33", "_34", "_41", "_42", "_43", "_44"};
    std::string members;
    for (int i = 0; i < 16; ++i)
        if (texts[i]) members += Value(names[i], texts[i]);
    return Block("WorldMatrix", members);
}

TEST_F(TerrainDirectRead, PiecesComeOutAsTheirSetsMakeThem) {
    const std::string field =
        "class_WorldObjectContext:\n{\n__GUID: { \"Field\" }\n" +
        Block("AABB", Block("Min", Value("x", "0") + Value("y", "-5") + Value("z", "0")) +
                          Block("Max", Value("x", "50") + Value("y", "5") + Value("z", "50"))) +
        "}\n";
    const std::string placed = Matrix({"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1",
                                       "0", "10", "0", "10", "1"});
    // A second piece, in the root, read after the first.
    const std::string ledge = "class_ModelTerrain:\n{\n__GUID: { \"Ledge\" }\n" +
                              Matrix({"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0",
                                      "-90", "0", "-90", "1"}) +
                              "}\n";
    struct Case {
        const char* label;
        std::string body;
        bool direct;  // read without the set when the sets are freed
        bool zoneAfter = false;
    };
    const Case cases[] = {
        {"nothing but the name", "", true},
        {"its package", Value("Package", "Ridge"), true},
        {"placed by its matrix", placed + Value("Package", "ridge"), true},
        // Read again in the second pass: the zone read after it holds it by then.
        {"placed in a zone read after it", placed, true, true},
        {"odd numbers",
         Matrix({"2.5e0", "-0", "1.5junk", "abc", "0x10", "+3", ".5", "1e-3", "1e39", "-1e39",
                 "  4", "0", "7", "8", "9", "1"}),
         true, true},
        // Elements the file leaves out keep the identity's.
        {"half a matrix",
         Matrix({"3", nullptr, nullptr, nullptr, nullptr, "3", nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, "20", nullptr, "20", nullptr}),
         true, true},
        {"position and angles first",
         Block("Position", Value("x", "12") + Value("z", "30")) +
             Block("Angle", Value("Heading", "90") + Value("Pitch", "10") + Value("Roll", "-5")) +
             placed,
         true, true},
        {"position and angles alone",
         Block("Position", Value("x", "12") + Value("y", "1") + Value("z", "30")) +
             Block("Angle", Value("Heading", "45")),
         true, true},
        // On its way the piece stands where its position puts it, in the zone.
        {"a position in the zone, a matrix outside",
         Block("Position", Value("x", "12") + Value("y", "1") + Value("z", "30")) +
             Block("Angle", Value("Heading", "45") + Value("Pitch", "30")) +
             Matrix({"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0", "-80", "0",
                     "-80", "1"}),
         true, true},
        {"its flags",
         Value("Render", "0") + Value("ShadowAtlasCaster", "1") +
             Value("ShadowAtlasReceiver", "False"),
         true},
        // The first written is kept, a block whole.
        {"two matrices",
         placed + Matrix({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, "30", "0", "30", nullptr}),
         true, true},
        {"unknown elements", Block("WorldMatrix", Value("_55", "3") + Value("_41", "5")), true},
        // The set reads these, or keeps them as new members.
        {"its model", Value("ResourceRef", "Model_Ground"), false},
        {"overrides", "\t\tShaderOverrides: { [ ] }\n", false},
        {"an old layout", Block("AIEntity", Value("ResourceRef", "Model_Ground")), false},
        {"an unknown property", Value("Colour", "7"), false},
        {"a pin", Value("LockedContext", "Field"), false, true},
        {"a matrix as a value", Value("WorldMatrix", "1"), false},
        {"an element as a block", Block("WorldMatrix", Block("_11", Value("x", "1"))), false},
        {"an empty matrix", "\t\tWorldMatrix:\n\t\t{\n\t\t}\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TerrainOutcome got[3];
        int i = 0;
        for (Way way : {Way::kFreeSets, Way::kKeepSets, Way::kSetMadeFirst}) {
            got[i] = Load(c.body, way, ledge + (c.zoneAfter ? field : ""));
            EXPECT_EQ(got[i].builtWithoutSet, c.direct);
            ++i;
        }
        for (int j = 1; j < 3; ++j) {
            EXPECT_EQ(got[0].state, got[j].state);
            EXPECT_EQ(got[0].text, got[j].text);
        }
    }
}

}  // namespace
