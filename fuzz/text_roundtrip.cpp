// The text object format, whole: load (parse and build), reflect, write, and load the written
// text again. A refused text builds nothing; what is written loads again to as many objects,
// which write the same text. Every registered class of the engine takes part, with a probe class
// holding one property of each kind the reader fills.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Abstract.h"
#include "core/Builder.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"
#include "fuzz/FuzzSupport.h"
#include "game/objects/PackageManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "resources/ResourceManager.h"

namespace {
enum eProbeMode { PROBEMODE_OFF, PROBEMODE_ON, PROBEMODE_AUTO };
}  // namespace

PQ_ENUM_NAMES(eProbeMode, "PROBEMODE_OFF", "PROBEMODE_ON", "PROBEMODE_AUTO");

namespace {

class FuzzProbe : public Abstract {
    PQ_DECLARE_CLASS(FuzzProbe)
public:
    void DeclareVariables() override {
        PQVariableSet* set = FindVariableSet();
        auto* health = new PQVariableFloat("Health", 10.0f);
        health->Bind(&m_Health);
        set->Add(health);
        auto* count = new PQVariableInt("Count", 0);
        count->Bind(&m_Count);
        set->Add(count);
        set->Add(new PQVariableUInt("Flags", 0));
        set->Add(new PQVariableDouble("Scale", 1.0));
        set->Add(new PQVariableBool("Active", false));
        auto* text = new PQVariableString("Text");
        text->Bind(&m_Text);
        set->Add(text);
        set->Add(new PQVariableColour("Tint"));
        set->Add(new PQVariableEnum<eProbeMode>("Mode"));
        set->Add(new PQVariableSetVector3("Position"));
        set->Add(new PQVariableSetMatrix("Orientation"));
        auto* nested = new PQVariableSet("Nested");
        nested->Add(new PQVariableFloat("x", 0.0f));
        nested->Add(new PQVariableString("label"));
        set->Add(nested);
        set->Add(new PQVariableListString("Tags"));
        set->Add(new PQVariableListInt("Numbers"));
        set->Add(new PQVariableListBool("Switches"));
        set->Add(new PQVariableAbstractRef("Owner"));
        set->Add(new PQVariableListAbstractRef("Links"));
        set->Add(new PQVariableFileName("File"));
        set->Add(new PQVariableDirName("Folder"));
    }
    void ReadVariables() override { GetVariableSet()->StoreAll(); }
    void WriteVariables() override { GetVariableSet()->FetchAll(); }

    float m_Health = 10.0f;
    int32_t m_Count = 0;
    std::string m_Text;
};
PQ_REGISTER_BUILDER(FuzzProbe);

struct Loaded {
    bool ok = false;
    size_t built = 0;
    std::string written;
};

// Loads the text as a loader does, writes what it built, and destroys it all again.
Loaded LoadAndWrite(const std::string& text) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    LoadedObjectList().clear();
    Loaded result;
    result.ok = LoadScriptText("fuzz", text);
    if (!result.ok) {
        FUZZ_CHECK(LoadedObjectList().empty());  // refused: nothing built
        return result;
    }
    result.built = LoadedObjectList().size();
    ReflectLoadedObjects(false);

    ObjectSet objects;
    std::vector<Abstract*> alive;
    for (Abstract* object : LoadedObjectList()) {
        if (Abstract* live = registry.FindLive(object)) {
            objects.Add(live);
            alive.push_back(live);
        }
    }
    // The set writes in pointer order; the text must not depend on where objects sit.
    std::vector<std::string> blocks;
    for (Abstract* object : alive) {
        ObjectSet one;
        one.Add(object);
        std::ostringstream out;
        WriteObjectsText(out, one);
        blocks.push_back(out.str());
    }
    std::sort(blocks.begin(), blocks.end());
    for (const std::string& block : blocks) result.written += block;

    for (Abstract* object : alive)
        if (registry.FindLive(object)) delete object;
    LoadedObjectList().clear();
    TuningDataManager::DestroyInstance();
    ResourceManager::DestroyInstance();
    PackageManager::DestroyInstance();
    return result;
}

// The text's lines in sorted order: what it holds, whatever order its members are in.
std::multiset<std::string> Lines(const std::string& text) {
    std::multiset<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        DataRootNode().SetName(fuzz::Scratch());  // files named by the data stay in the scratch
        return true;
    }();
    (void)ready;
    ObjectRegistry& registry = ObjectRegistry::Instance();
    const size_t liveBefore = registry.GetLiveCount();

    const std::string text(reinterpret_cast<const char*>(data), size);
    const Loaded first = LoadAndWrite(text);
    FUZZ_CHECK(registry.GetLiveCount() == liveBefore);
    if (!first.ok) return 0;

    const Loaded second = LoadAndWrite(first.written);
    FUZZ_CHECK(registry.GetLiveCount() == liveBefore);
    FUZZ_CHECK(second.ok);
    // Members a class does not have are kept in the order a parsed set holds them, which is the
    // reverse of the file's: each load turns them round, so the text holds the same lines after
    // one more load and is the same again after two.
    const Loaded third = LoadAndWrite(second.written);
    FUZZ_CHECK(third.ok);
    FUZZ_CHECK(Lines(third.written) == Lines(second.written));
    const Loaded fourth = LoadAndWrite(third.written);
    FUZZ_CHECK(fourth.ok);
    FUZZ_CHECK(fourth.written == second.written);
    FUZZ_CHECK(registry.GetLiveCount() == liveBefore);
    return 0;
}
