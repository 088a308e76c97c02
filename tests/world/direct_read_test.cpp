// Plain world objects naming only their package are read without a variable set when the load
// frees its sets. Every declaration must come out as the set would have made it: the same
// package, no pin, the same text written back; a load that keeps its sets, and an object whose
// set was made before reflection, go through the set.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/Package.h"
#include "game/objects/PackageManager.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world_support.h"

namespace {

class DirectRead : public world_test::WorldTest {
protected:
    void TearDown() override {
        world_test::WorldTest::TearDown();
        PackageManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }

    enum class Way { kFreeSets, kKeepSets, kSetMadeFirst };

    struct Outcome {
        std::string package;
        bool pinned = false;
        bool hasSet = false;
        std::string text;  // written back, the set made anew
    };

    // Loads one world object from the body lines, reflects it the given way and gives what it
    // became; the object is deleted again.
    Outcome Load(const std::string& name, const std::string& body, Way way) {
        const std::string script =
            "class_WorldObject:\n{\n__GUID: { \"" + name + "\" }\n" + body + "}\n";
        EXPECT_TRUE(LoadScriptText("objects.instances", script));
        auto* object = dynamic_cast<WorldObject*>(ObjectRegistry::Instance().FindByName(name));
        EXPECT_NE(object, nullptr);
        if (!object) return {};
        if (way == Way::kSetMadeFirst) object->GetVariableSet();
        ReflectLoadedObjects(way != Way::kKeepSets);
        LoadedObjectList().clear();
        Outcome outcome;
        outcome.package = object->GetPackageName();
        outcome.pinned = object->GetLockedContext() != nullptr;
        outcome.hasSet = object->FindVariableSet() != nullptr;
        object->FreeVariableSet();
        std::ostringstream text;
        object->WriteText(text, 0);
        outcome.text = text.str();
        delete object;
        return outcome;
    }
};

TEST_F(DirectRead, EveryWayGivesTheSameObject) {
    auto* zone = world_test::MakeContext(m_Root, world_test::Box({0, 0, 0}, {4, 4, 4}), "Pen");
    struct Case {
        const char* label;
        std::string body;
        const char* package;
        bool pinned;
    };
    const Case cases[] = {
        {"nothing but the name", "", "default", false},
        {"its package", "\t\tPackage: { \"Outskirts\" }\n", "outskirts", false},
        {"the default package", "\t\tPackage: { \"default\" }\n", "default", false},
        {"an empty package name", "\t\tPackage: { \"\" }\n", "default", false},
        // The first written is kept, as merging keeps it.
        {"two packages", "\t\tPackage: { \"first\" }\n\t\tPackage: { \"second\" }\n", "first",
         false},
        {"a second name", "__GUID: { \"Other\" }\n\t\tPackage: { \"moor\" }\n", "moor", false},
        // Not a value: read through the set.
        {"a package block", "\t\tPackage:\n\t\t{\n\t\t}\n", "default", false},
        {"a pin besides", "\t\tPackage: { \"moor\" }\n\t\tLockedContext: { \"Pen\" }\n", "moor",
         true},
        {"an unknown property", "\t\tPackage: { \"moor\" }\n\t\tColour: { \"7\" }\n", "moor",
         false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string texts[3];
        int i = 0;
        for (Way way : {Way::kFreeSets, Way::kKeepSets, Way::kSetMadeFirst}) {
            const std::string name = "Thing_" + std::to_string(serial++);
            const Outcome got = Load(name, c.body, way);
            EXPECT_EQ(got.package, c.package);
            EXPECT_EQ(got.pinned, c.pinned);
            EXPECT_EQ(got.hasSet, way == Way::kKeepSets);
            // The same text but for the name.
            std::string text = got.text;
            for (size_t at; (at = text.find(name)) != std::string::npos;)
                text.replace(at, name.size(), "NAME");
            texts[i++] = text;
        }
        EXPECT_EQ(texts[0], texts[1]);
        EXPECT_EQ(texts[0], texts[2]);
    }
    delete zone;
}

TEST_F(DirectRead, AnObjectThatDiesBeforeReflectionIsPassedOver) {
    ASSERT_TRUE(LoadScriptText("objects.instances",
                               "class_WorldObject:\n{\n__GUID: { \"Gone\" }\n"
                               "\t\tPackage: { \"moor\" }\n}\n"
                               "class_WorldObject:\n{\n__GUID: { \"Kept\" }\n"
                               "\t\tPackage: { \"fen\" }\n}\n"));
    delete ObjectRegistry::Instance().FindByName("Gone");
    ReflectLoadedObjects(true);
    LoadedObjectList().clear();
    auto* kept = dynamic_cast<WorldObject*>(ObjectRegistry::Instance().FindByName("Kept"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetPackageName(), "fen");
    delete kept;
}

}  // namespace
