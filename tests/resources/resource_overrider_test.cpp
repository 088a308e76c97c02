// Resource overriders: a level's values over a resource's while the level's objects are read,
// and the resource's own values back when the overrider goes.
#include <memory>
#include <string>

#include "core/Builder.h"
#include "core/PQVariable.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "resources/ResourceOverrider.h"
#include "resources_support.h"

namespace {

// A resource with a number, a text and a nested value, each bound to a field.
class TunedResource : public ResourceObject {
    PQ_DECLARE_CLASS(TunedResource)
public:
    // The base class goes first, so its own property is in the set too. ReadVariables and
    // WriteVariables look these variables up by the same names and types and use the result
    // unchecked, so a renamed variable must be changed in all three methods.
    void DeclareVariables() override {
        ResourceObject::DeclareVariables();
        PQVariableSet* set = GetVariableSet();
        set->Add(new PQVariableFloat("Radius"));
        set->Add(new PQVariableString("Label"));
        auto* limits = new PQVariableSet("Limits");
        limits->Add(new PQVariableInt("Max"));
        set->Add(limits);
    }
    void ReadVariables() override {
        ResourceObject::ReadVariables();
        PQVariableSet* set = FindVariableSet();
        // Without a variable set there is nothing to read: the fields keep their values and the
        // read is not counted.
        if (!set) return;
        m_Radius = set->FindAs<PQVariableFloat>("Radius")->Get();
        m_Label = set->FindAs<PQVariableString>("Label")->Get();
        m_Max = set->FindAs<PQVariableSet>("Limits")->FindAs<PQVariableInt>("Max")->Get();
        ++m_Reads;
    }
    // The opposite of ReadVariables: it brings the set up to date with the fields, including the
    // nested value inside "Limits".
    void WriteVariables() override {
        ResourceObject::WriteVariables();
        PQVariableSet* set = GetVariableSet();
        set->FindAs<PQVariableFloat>("Radius")->SetValue(m_Radius);
        set->FindAs<PQVariableString>("Label")->SetValue(m_Label);
        set->FindAs<PQVariableSet>("Limits")->FindAs<PQVariableInt>("Max")->SetValue(m_Max);
    }
    // Loading only sets the flag and leaves the three values alone, so a change to them in these
    // tests comes through the variables.
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // These starting values, 2, "lantern" and 3, are what the tests expect back once an overrider
    // has gone.
    float m_Radius = 2.0f;
    std::string m_Label = "lantern";
    int32_t m_Max = 3;
    int m_Reads = 0;
};

// Something that is not a resource.
class Bystander : public GameObject {
    PQ_DECLARE_CLASS(Bystander)
};

}  // namespace

PQ_REGISTER_BUILDER(TunedResource);

namespace {

class OverriderTest : public ResourcesTest {
protected:
    // An overrider finds its resource by name, so the name is set before any overrider reads.
    TunedResource* MakeTarget(const std::string& name) {
        auto* target = new TunedResource;
        target->SetName(name);
        return target;
    }

    // An overrider of the named object with one overriding value, read in the given phase.
    static ResourceOverrider* Override(const std::string& target, const char* member,
                                       const std::string& value, int phase = PHASE_BUILDING) {
        auto* overrider = new ResourceOverrider;
        PQVariableSet* set = overrider->GetVariableSet();
        set->FindAs<PQVariableAbstractRef>("Override Object")->FromString(target, false);
        // The group has the same shape as in a level script. The value is handed over as text
        // whatever the type of the variable it overrides, so "5" for Radius reaches the resource
        // as 5.0f.
        auto* given = new PQVariableSet("UnnamedVariableSet");
        given->Add(new PQVariableString(member, value));
        set->FindAs<PQVariableSet>("Override Set")->Add(given);
        // ReadVariables acts according to the phase in force when it is called, so the phase must
        // be set before it. It goes back to running straight after, so the rest of the test,
        // deletion included, does not take place in the building phase.
        ObjectRegistry::Instance().SetPhase(phase);
        overrider->ReadVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        return overrider;
    }
};

TEST_F(OverriderTest, ALevelScriptOverridesUntilTheOverriderGoes) {
    TunedResource* lantern = MakeTarget("Res_Lantern");
    // The script gives Radius and the nested Max but leaves out Label, so that both a changed and
    // an untouched value can be checked.
    const std::string script =
        "class_ResourceOverrider:\n{\n"
        "\t__GUID: { \"Override_Lantern\" }\n"
        "\tOverride Object: { \"Res_Lantern\" }\n"
        "\tOverride Set:\n\t{\n"
        "\t\tUnnamedVariableSet:\n\t\t{\n"
        "\t\t\tRadius: { \"5.5\" }\n"
        "\t\t\tLimits:\n\t\t\t{\n\t\t\t\tMax: { \"9\" }\n\t\t\t}\n"
        "\t\t}\n\t}\n}\n";
    ASSERT_TRUE(LoadScriptText("overrides.instances", script));
    ReflectLoadedObjects(false);
    // The list is emptied before the overrider is deleted below, so it cannot carry a pointer to
    // it past that point.
    LoadedObjectList().clear();

    // The object is found under the name given as __GUID. The cast gives null for a missing object
    // and for one of another class, so the assertion covers both.
    auto* overrider = dynamic_cast<ResourceOverrider*>(
        ObjectRegistry::Instance().FindByName("Override_Lantern"));
    ASSERT_NE(overrider, nullptr);
    EXPECT_EQ(overrider->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    EXPECT_EQ(overrider->GetTarget(), lantern);
    EXPECT_EQ(lantern->m_Radius, 5.5f);
    EXPECT_EQ(lantern->m_Max, 9);
    EXPECT_EQ(lantern->m_Label, "lantern");  // not overridden
    // The second reflection pass left the values the resource had before any override.
    ASSERT_NE(overrider->GetSavedValues(), nullptr);
    // Had the second pass saved the values again, this would read "5.5", and deleting the
    // overrider would not bring back 2.
    EXPECT_EQ(overrider->GetSavedValues()->Find("Radius")->ToString(), "2");

    delete overrider;
    EXPECT_EQ(lantern->m_Radius, 2.0f);
    EXPECT_EQ(lantern->m_Max, 3);
    EXPECT_EQ(lantern->m_Label, "lantern");
}

TEST_F(OverriderTest, OnlyWhileObjectsAreBuiltOrAQuickSaveIsRead) {
    TunedResource* lantern = MakeTarget("Res_Lantern");
    for (int phase : {int(PHASE_RUNNING), int(PHASE_PACKAGE), int(PHASE_QUICKSAVE_WRITE)}) {
        SCOPED_TRACE(phase);
        // Each round's overrider is deleted before the next is made. Having saved nothing, it has
        // nothing to put back.
        std::unique_ptr<ResourceOverrider> idle(Override("Res_Lantern", "Radius", "8", phase));
        EXPECT_EQ(idle->GetTarget(), lantern);  // found, but left alone
        EXPECT_EQ(lantern->m_Radius, 2.0f);
        EXPECT_EQ(idle->GetSavedValues(), nullptr);
    }
    std::unique_ptr<ResourceOverrider> restored(
        Override("Res_Lantern", "Radius", "8", PHASE_QUICKSAVE_READ));
    EXPECT_EQ(lantern->m_Radius, 8.0f);
    // Deleted here and not at the end of the scope, so that the restored value can still be
    // checked.
    restored.reset();
    EXPECT_EQ(lantern->m_Radius, 2.0f);
}

TEST_F(OverriderTest, TwoOverridersUndoneInReverseOrder) {
    TunedResource* lantern = MakeTarget("Res_Lantern");
    ResourceOverrider* first = Override("Res_Lantern", "Radius", "5");
    ResourceOverrider* second = Override("Res_Lantern", "Label", "beacon");
    EXPECT_EQ(lantern->m_Radius, 5.0f);
    EXPECT_EQ(lantern->m_Label, "beacon");
    // Each kept the values the resource had when it first read.
    EXPECT_EQ(first->GetSavedValues()->Find("Radius")->ToString(), "2");
    // The first overrider was already in effect when the second read, so the second saved 5 for
    // Radius and not the resource's own 2.
    EXPECT_EQ(second->GetSavedValues()->Find("Radius")->ToString(), "5");
    EXPECT_EQ(second->GetSavedValues()->Find("Label")->ToString(), "lantern");

    // The newest goes first. Radius stays at 5, the value the second found, and only the first's
    // deletion brings back 2.
    delete second;
    EXPECT_EQ(lantern->m_Radius, 5.0f);
    EXPECT_EQ(lantern->m_Label, "lantern");
    delete first;
    EXPECT_EQ(lantern->m_Radius, 2.0f);
    EXPECT_EQ(lantern->m_Label, "lantern");
}

TEST_F(OverriderTest, ATargetThatDiedFirstIsNotTouched) {
    TunedResource* lantern = MakeTarget("Res_Lantern");
    ResourceOverrider* overrider = Override("Res_Lantern", "Radius", "5");
    const int reads = lantern->m_Reads;
    // At least one read shows that the override had reached the resource before it is deleted.
    EXPECT_GT(reads, 0);
    delete lantern;
    // The overrider was not told of the deletion by this test, yet it gives null and not a pointer
    // to the dead resource.
    EXPECT_EQ(overrider->GetTarget(), nullptr);
    // Writing no longer points at it, and the reference keeps the name it waits under.
    overrider->WriteVariables();
    EXPECT_EQ(overrider->GetVariableSet()->Find("Override Object")->ToString(), "Res_Lantern");
    delete overrider;  // nothing to put back, and nothing dead is touched
}

TEST_F(OverriderTest, NothingToOverride) {
    auto* bystander = new Bystander;
    bystander->SetName("Not_A_Resource");
    for (const char* name : {"Not_A_Resource", "Nobody_Of_That_Name", ""}) {
        SCOPED_TRACE(name);
        // The phase is the default, building, in which a real resource would be overridden, so it
        // is the name alone that leaves the overrider without a target. Its deletion at the end of
        // each round must cope with that as well.
        std::unique_ptr<ResourceOverrider> overrider(Override(name, "Radius", "5"));
        EXPECT_EQ(overrider->GetTarget(), nullptr);
        EXPECT_EQ(overrider->GetSavedValues(), nullptr);
    }
    delete bystander;
}

TEST_F(OverriderTest, ANewOverriderOffersEveryPropertyOfItsResource) {
    // The resource must exist before the overrider reads, or there would be no properties to
    // offer.
    MakeTarget("Res_Lantern");
    ResourceOverrider overrider;
    overrider.GetVariableSet()->FindAs<PQVariableAbstractRef>("Override Object")->FromString(
        "Res_Lantern", false);
    overrider.ReadVariables();  // running: finds the resource and changes nothing
    // Writing fills the empty "Override Set" with one group that holds the resource's present
    // values, the inherited "Package" among them.
    overrider.WriteVariables();
    auto* offered = overrider.GetVariableSet()
                        ->FindAs<PQVariableSet>("Override Set")
                        ->FindAs<PQVariableSet>("UnnamedVariableSet");
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->Find("Radius")->ToString(), "2");
    EXPECT_EQ(offered->Find("Label")->ToString(), "lantern");
    EXPECT_NE(offered->Find("Limits"), nullptr);
    EXPECT_NE(offered->Find("Package"), nullptr);
    // A second write leaves the group as it is.
    offered->Find("Radius")->FromString("4", false);
    overrider.WriteVariables();
    // A group built anew would show the resource's 2 again. Keeping the old one preserves a value
    // edited by hand, and it also keeps the pointer taken above valid.
    EXPECT_EQ(offered->Find("Radius")->ToString(), "4");
}

}  // namespace
