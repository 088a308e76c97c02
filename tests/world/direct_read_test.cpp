// Plain world objects naming only their package, and zones naming their properties, are read
// without a variable set when the load frees its sets. Every declaration must come out as the
// set would have made it: the same package, pin, fields and place in the tree, the same text
// written back; a load that keeps its sets, and an object whose set was made before reflection,
// go through the set.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/Package.h"
#include "game/objects/PackageManager.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world_support.h"

namespace {

class DirectRead : public world_test::WorldTest {
public:
    enum class Way { kFreeSets, kKeepSets, kSetMadeFirst };

protected:
    void TearDown() override {
        world_test::WorldTest::TearDown();
        PackageManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }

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

// Zones, loaded the three ways. Besides the written text (every property the set has), the
// fields the text does not show and the zone's place in the tree are compared.
struct ZoneOutcome {
    bool builtWithoutSet = false;
    std::string parent;
    std::string state;
    std::string text;
};

ZoneOutcome LoadZone(const std::string& name, const std::string& body, DirectRead::Way way,
                     const std::string& before = "") {
    const std::string script =
        before + "class_WorldObjectContext:\n{\n__GUID: { \"" + name + "\" }\n" + body + "}\n";
    ZoneOutcome outcome;
    EXPECT_TRUE(LoadScriptText("zones.instancesstatic", script));
    auto* zone = dynamic_cast<WorldObjectContext*>(ObjectRegistry::Instance().FindByName(name));
    EXPECT_NE(zone, nullptr);
    if (!zone) return outcome;
    outcome.builtWithoutSet = zone->FindVariableSet() == nullptr;
    if (way == DirectRead::Way::kSetMadeFirst) zone->GetVariableSet();
    ReflectLoadedObjects(way != DirectRead::Way::kKeepSets);
    LoadedObjectList().clear();
    outcome.parent = zone->GetParent() ? zone->GetParent()->GetName() : "-";
    std::ostringstream state;
    const AABoundingBox& box = zone->GetWorldBox();
    state << box.GetMin().x << ' ' << box.GetMin().y << ' ' << box.GetMin().z << ' '
          << box.GetMax().x << ' ' << box.GetMax().y << ' ' << box.GetMax().z << " flags "
          << zone->GetFlags() << " blend " << zone->GetLightBlend() << " inherit "
          << zone->GetInheritLights() << " transition " << zone->IsTransition() << " radius "
          << zone->GetRadius() << " fx " << int(zone->GetEnvironmentalFX()) << " pinned "
          << (zone->GetLockedContext() != nullptr) << " package " << zone->GetPackageName()
          << " objects " << zone->GetObjects().size() << " children " << zone->GetChildren().size();
    outcome.state = state.str();
    zone->FreeVariableSet();
    std::ostringstream text;
    zone->WriteText(text, 0);
    outcome.text = text.str();
    return outcome;
}

std::string Vector(const char* name, const char* x, const char* y, const char* z) {
    std::string text = std::string("\t\t") + name + ":\n\t\t{\n";
    if (x) text += std::string("\t\t\tx: { \"") + x + "\" }\n";
    if (y) text += std::string("\t\t\ty: { \"") + y + "\" }\n";
    if (z) text += std::string("\t\t\tz: { \"") + z + "\" }\n";
    return text + "\t\t}\n";
}
std::string BoxText(const std::string& members) {
    return "\t\tAABB:\n\t\t{\n" + members + "\t\t}\n";
}
std::string Value(const char* name, const char* text) {
    return std::string("\t\t") + name + ": { \"" + text + "\" }\n";
}

TEST_F(DirectRead, ZonesComeOutAsTheirSetsMakeThem) {
    // Zones read by the others' boxes: one to hold them, one inside that, and one with the
    // default box (-1 to 1) inside the first.
    auto* pen = world_test::MakeContext(m_Root, world_test::Box({0, 0, 0}, {40, 40, 40}), "Pen");
    auto* stall = world_test::MakeContext(pen, world_test::Box({2, 2, 2}, {6, 6, 6}), "Stall");
    auto* well = world_test::MakeContext(m_Root, world_test::Box({-2, -2, -2}, {2, 2, 2}), "Well");
    const std::string inPen = BoxText(Vector("Min", "1", "1", "1") + Vector("Max", "20", "20", "20"));
    struct Case {
        const char* label;
        std::string body;
        bool direct;  // read without the set when the sets are freed
    };
    const Case cases[] = {
        {"nothing but the name", "", true},
        {"as a level writes it",
         Value("InheritLights", "1") + Value("Transition", "0") + inPen +
             Value("Package", "outskirts"),
         true},
        {"every property",
         inPen + Value("Flags", "7") + "\t\tShadowVolume:\n\t\t{\n" +
             Value("UseStaticVolume", "1") + Value("ExtrusionDepth", "-2.5") + "\t\t}\n" +
             Value("TerrainShadow", "0") + "\t\tContextSplitting:\n\t\t{\n" +
             Value("AllowSplitting", "False") + Value("MaxTreeDepth", "3") + "\t\t}\n" +
             Value("InheritLights", "0") + Value("Transition", "0") +
             Value("EnvironmentalFX", "Stone Corridor") + Value("EAX Volume", "0.75") +
             Value("Package", "moor"),
         true},
        // Members the file leaves out keep what a new zone's set holds.
        {"half a box", BoxText(Vector("Min", "3", nullptr, nullptr)), true},
        {"a box without its corners' blocks", BoxText(Value("Centre", "1")), true},
        {"only the upper corner", BoxText(Vector("Max", nullptr, "30", "0.5")), true},
        {"one member of each block",
         "\t\tShadowVolume:\n\t\t{\n" + Value("ExtrusionDepth", "4") + "\t\t}\n" +
             "\t\tContextSplitting:\n\t\t{\n" + Value("MaxTreeDepth", "9") + "\t\t}\n",
         true},
        // Numbers as the set's variables read them: the longest leading number, else the
        // value stays.
        {"odd numbers",
         BoxText(Vector("Min", " 2.5e0", "1.5junk", "abc") + Vector("Max", "1e1", "+8", ".5e1")) +
             Value("Flags", "12.7") + Value("EAX Volume", "-0") + "\t\tContextSplitting:\n\t\t{\n" +
             Value("MaxTreeDepth", "-3") + "\t\t}\n",
         true},
        {"numbers out of range",
         Value("Flags", "4294967296") + "\t\tContextSplitting:\n\t\t{\n" +
             Value("MaxTreeDepth", "99999999999") + "\t\t}\n" + Value("EAX Volume", "1e99"),
         true},
        {"a negative flag word", Value("Flags", "-1"), true},
        {"the largest flag word", Value("Flags", "4294967295"), true},
        // Flags: only "0" and "False" are false.
        {"flags as words",
         Value("InheritLights", "false") + Value("TerrainShadow", "False") +
             Value("Transition", ""),
         true},
        {"a transition", Value("InheritLights", "0") + Value("Transition", "1"), true},
        {"a transition that inherits", Value("Transition", "yes"), true},
        {"an unknown preset", Value("EnvironmentalFX", "cave"), true},
        {"the preset with a blank", Value("EnvironmentalFX", "Unused "), true},
        // The first written is kept, a block whole.
        {"two boxes",
         BoxText(Vector("Min", "1", "1", "1") + Vector("Max", "20", "20", "20")) +
             BoxText(Vector("Max", "39", "39", "39")),
         true},
        {"two flags", Value("TerrainShadow", "0") + Value("TerrainShadow", "1"), true},
        {"two corners in one box",
         BoxText(Vector("Min", "1", "1", "1") + Vector("Min", "5", "5", "5") +
             Vector("Max", "9", "9", "9")),
         true},
        // What the set does not have is passed over.
        {"unknown properties",
         Value("Colour", "7") + BoxText(Value("w", "1") + Vector("Max", "3", "3", "3")) +
             "\t\tTint:\n\t\t{\n" + Value("r", "1") + "\t\t}\n",
         true},
        {"a second name", "__GUID: { \"Another\" }\n" + Value("Package", "fen"), true},
        {"a box inside the well",
         BoxText(Vector("Min", "-1", "-1", "-1") + Vector("Max", "1", "1", "1")), true},
        {"a box holding the stall",
         BoxText(Vector("Min", "1", "1", "1") + Vector("Max", "10", "10", "10")), true},
        // The set reads these.
        {"a pin", Value("LockedContext", "Pen") + inPen, false},
        {"a sound resource", Value("AudioFXResource", "Reverb_Cave"), false},
        {"a box as a value", Value("AABB", "1"), false},
        {"a flag as a block", "\t\tTransition:\n\t\t{\n" + Value("x", "1") + "\t\t}\n", false},
        {"an empty box", "\t\tAABB:\n\t\t{\n\t\t}\n", false},
        {"a corner as a value", BoxText(Value("Min", "1")), false},
        {"a package block", "\t\tPackage:\n\t\t{\n" + Value("x", "1") + "\t\t}\n", false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ZoneOutcome got[3];
        int i = 0;
        for (Way way : {Way::kFreeSets, Way::kKeepSets, Way::kSetMadeFirst}) {
            const std::string name = "Zone_" + std::to_string(serial++);
            got[i] = LoadZone(name, c.body, way);
            EXPECT_EQ(got[i].builtWithoutSet, c.direct);
            for (std::string* text : {&got[i].text, &got[i].state})
                for (size_t at; (at = text->find(name)) != std::string::npos;)
                    text->replace(at, name.size(), "NAME");
            delete ObjectRegistry::Instance().FindByName(name);
            ++i;
        }
        for (int j = 1; j < 3; ++j) {
            EXPECT_EQ(got[0].parent, got[j].parent);
            EXPECT_EQ(got[0].state, got[j].state);
            EXPECT_EQ(got[0].text, got[j].text);
        }
    }
    delete well;
    delete stall;
    delete pen;
}

// A zone's place depends on the zones read after it: the second pass files it again, as the
// set's second reading does.
TEST_F(DirectRead, AZoneFindsItsPlaceAmongZonesReadAfterIt) {
    const std::string inner = BoxText(Vector("Min", "1", "1", "1") + Vector("Max", "2", "2", "2"));
    const std::string outer = BoxText(Vector("Min", "0", "0", "0") + Vector("Max", "9", "9", "9"));
    for (Way way : {Way::kFreeSets, Way::kKeepSets}) {
        SCOPED_TRACE(way == Way::kFreeSets ? "sets freed" : "sets kept");
        const std::string before =
            "class_WorldObjectContext:\n{\n__GUID: { \"Inner\" }\n" + inner + "}\n";
        const ZoneOutcome got = LoadZone("Outer", outer, way, before);
        auto* zone = ObjectRegistry::Instance().FindByName("Inner");
        ASSERT_NE(zone, nullptr);
        auto* innerZone = dynamic_cast<WorldObjectContext*>(zone);
        ASSERT_NE(innerZone, nullptr);
        ASSERT_NE(innerZone->GetParent(), nullptr);
        EXPECT_EQ(innerZone->GetParent()->GetName(), "Outer");
        EXPECT_EQ(got.parent, "Root");
        delete innerZone;
        delete ObjectRegistry::Instance().FindByName("Outer");
    }
}

// At its first reading, gives the object named "Thing" a set (as a later script would) and a
// package in it.
class SetMaker : public Abstract {
    PQ_DECLARE_CLASS(SetMaker)
public:
    void DeclareVariables() override {}
    void WriteVariables() override {}
    void ReadVariables() override {
        if (m_Done) return;
        m_Done = true;
        Abstract* thing = ObjectRegistry::Instance().FindByName("Thing");
        if (!thing) return;
        thing->WriteVariables();
        if (auto* package = thing->GetVariableSet()->FindAs<PQVariableString>("Package"))
            package->SetValue("late");
    }
    bool m_Done = false;
};
PQ_REGISTER_BUILDER(SetMaker);

// An object read from its declaration in the first pass, whose set something made before the
// second, is read through that set in the second pass, as it would be on the set's way; it is
// freed with the others.
TEST_F(DirectRead, ASetMadeBetweenThePassesIsRead) {
    for (Way way : {Way::kFreeSets, Way::kKeepSets}) {
        SCOPED_TRACE(way == Way::kFreeSets ? "sets freed" : "sets kept");
        ASSERT_TRUE(LoadScriptText("objects.instances",
                                   "class_WorldObject:\n{\n__GUID: { \"Thing\" }\n"
                                   "\t\tPackage: { \"moor\" }\n}\n"
                                   "class_SetMaker:\n{\n__GUID: { \"Maker\" }\n}\n"));
        ReflectLoadedObjects(way != Way::kKeepSets);
        LoadedObjectList().clear();
        auto* thing = dynamic_cast<WorldObject*>(ObjectRegistry::Instance().FindByName("Thing"));
        ASSERT_NE(thing, nullptr);
        EXPECT_EQ(thing->GetPackageName(), "late");
        EXPECT_EQ(thing->FindVariableSet() != nullptr, way == Way::kKeepSets);
        delete thing;
        delete ObjectRegistry::Instance().FindByName("Maker");
    }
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

// The allocator hands the address of an object that died before its reflection to the next
// one made, whose own declaration must be the one read (the dead one's entry is dropped).
TEST_F(DirectRead, AnObjectMadeWhereOneDiedReadsItsOwnDeclaration) {
    for (bool sameFile : {false, true}) {
        SCOPED_TRACE(sameFile ? "built in one file" : "built in two files");
        const std::string gone =
            "class_WorldObject:\n{\n__GUID: { \"Gone\" }\n\t\tPackage: { \"moor\" }\n}\n";
        const std::string newcomer =
            "class_WorldObject:\n{\n__GUID: { \"Newcomer\" }\n\t\tPackage: { \"fen\" }\n}\n";
        ASSERT_TRUE(LoadScriptText("a.instances", gone));
        Abstract* dead = ObjectRegistry::Instance().FindByName("Gone");
        delete dead;
        // A second object of the dead one's name, in the same file as the newcomer.
        ASSERT_TRUE(LoadScriptText("b.instances", (sameFile ? gone : "") + newcomer));
        auto* object = dynamic_cast<WorldObject*>(ObjectRegistry::Instance().FindByName("Newcomer"));
        ASSERT_NE(object, nullptr);
        ReflectLoadedObjects(true);
        LoadedObjectList().clear();
        EXPECT_EQ(object->GetPackageName(), "fen");
        EXPECT_EQ(object->FindVariableSet(), nullptr);
        if (sameFile) {
            auto* second = dynamic_cast<WorldObject*>(ObjectRegistry::Instance().FindByName("Gone"));
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->GetPackageName(), "moor");
            delete second;
        }
        delete object;
    }
}

}  // namespace
