// A zone's reverberation preset: held as an enumeration, written and read back by the name the
// data uses, also through a quick save's text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/TextObjectReader.h"
#include "world_support.h"

namespace {

using world_test::Box;
using world_test::MakeContext;

class ContextReverb : public world_test::WorldTest {};

TEST_F(ContextReverb, ThePresetTravelsByItsName) {
    struct Case {
        int phase;  // the phase the text is written in
        const char* name;
        eEnvironmentalFXPreset preset;
    };
    // The space at the end of "Unused " is part of the name; the next test shows the name refused
    // without it.
    const Case cases[] = {
        {PHASE_RUNNING, "None", ENVFX_NONE},
        {PHASE_RUNNING, "Padded Cell", ENVFX_PADDEDCELL},
        {PHASE_QUICKSAVE_WRITE, "SewerPipe", ENVFX_SEWERPIPE},
        {PHASE_QUICKSAVE_WRITE, "Unused ", ENVFX_UNUSED},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Zone_" + std::to_string(serial++);
        WorldObjectContext* zone = MakeContext(m_Root, Box({0, 0, 0}, {4, 4, 4}), name);
        zone->GetVariableSet()->Find("EnvironmentalFX")->FromString(c.name, false);
        zone->ReadVariables();
        EXPECT_EQ(zone->GetEnvironmentalFX(), c.preset);

        ObjectRegistry::Instance().SetPhase(c.phase);
        std::ostringstream text;
        zone->WriteText(text, 0);
        // The case's phase applies only while the text is written; the load below happens in the
        // running phase for every case.
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        EXPECT_NE(text.str().find(std::string("EnvironmentalFX: { \"") + c.name + "\" }"),
                  std::string::npos)
            << text.str();
        // Deleted before the load, so that FindByName below finds the zone read from the text and
        // not this one.
        delete zone;

        // Read back under the same name, as a level or a quick save would.
        ASSERT_TRUE(LoadScriptText("zones", text.str()));
        ReflectLoadedObjects(false);
        // Clearing the list does not destroy the zone: it is still found by name, and the test
        // deletes it.
        LoadedObjectList().clear();
        auto* back =
            dynamic_cast<WorldObjectContext*>(ObjectRegistry::Instance().FindByName(name));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetEnvironmentalFX(), c.preset);
        delete back;
    }
}

TEST_F(ContextReverb, AnUnknownNameKeepsThePreset) {
    WorldObjectContext* zone = MakeContext(m_Root, Box({0, 0, 0}, {4, 4, 4}), "Zone_Cave");
    PQVariable* preset = zone->GetVariableSet()->Find("EnvironmentalFX");
    EXPECT_EQ(preset->GetTypeName(), "enum");
    EXPECT_EQ(preset->ToString(), "None");
    EXPECT_TRUE(preset->FromString("Cave", false));
    // Names must match exactly: a different case, a missing final space, a doubled inner space and
    // a number are all refused.
    for (const char* refused : {"cave", "Unused", "Padded  Cell", "9"})
        EXPECT_FALSE(preset->FromString(refused, false)) << refused;
    // Read after the refusals, so the value from the last accepted call must have survived them.
    zone->ReadVariables();
    EXPECT_EQ(zone->GetEnvironmentalFX(), ENVFX_CAVE);
    delete zone;
}

}  // namespace
