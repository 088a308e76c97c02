// Tuning-data scripts read from data files. A script that is refused leaves every set of the
// manager as it was; one that is taken sits in its set's cell with its units, and its written
// text loads again to the same set, slot and values.
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"
#include "fuzz/FuzzSupport.h"
#include "game/objects/PackageManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "packages/tuning/TuningDataScript.h"
#include "player/AIPlayer.h"
#include "resources/ResourceManager.h"

namespace {

using Manager = TuningDataManager;

struct Snapshot {
    TuningDataScript* scripts[Manager::kSetCount][Manager::kSlotCount];
    TuningDataUnit* units[Manager::kSetCount][Manager::kValueCount];
    float values[Manager::kSetCount][Manager::kValueCount];
};

void Take(Snapshot& s) {
    Manager* m = Manager::Instance();
    for (int set = 0; set < Manager::kSetCount; ++set) {
        for (int slot = 0; slot < Manager::kSlotCount; ++slot) s.scripts[set][slot] = m->GetScript(set, slot);
        for (int i = 0; i < Manager::kValueCount; ++i) {
            s.units[set][i] = m->GetUnit(set, i);
            s.values[set][i] = s.units[set][i] ? s.units[set][i]->GetValue() : 0.0f;
        }
    }
}

// What a registered script stands for: its set, slot and the text of each value.
struct Taken {
    int set = 0;
    int slot = 0;
    std::map<int, std::string> values;
};

std::vector<TuningDataScript*> LoadedScripts() {
    std::vector<TuningDataScript*> out;
    for (Abstract* object : LoadedObjectList())
        if (auto* script = ObjectRegistry::Instance().FindLiveAs<TuningDataScript>(object))
            out.push_back(script);
    return out;
}

void Reset() {
    LoadedObjectList().clear();
    Manager::DestroyInstance();
    ResourceManager::DestroyInstance();  // scripts that were refused
    PackageManager::DestroyInstance();
}

}  // namespace

// Deletes what a load built and the manager does not hold: refused scripts and other objects.
void DeleteUnheld() {
    for (Abstract* object : LoadedObjectList()) {
        Abstract* live = ObjectRegistry::Instance().FindLive(object);
        if (!live) continue;
        auto* script = dynamic_cast<TuningDataScript*>(live);
        if (!script || !script->IsRegistered()) delete live;
    }
    LoadedObjectList().clear();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The manager's defaults are built again only after a script took their place.
    static auto* before = new Snapshot;
    static bool changed = true;
    if (changed) {
        Reset();
        Take(*before);
        changed = false;
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    LoadedObjectList().clear();
    const bool parsed = LoadScriptText("fuzz", text);
    ReflectLoadedObjects(true);
    Manager* m = Manager::Instance();

    std::map<std::string, Taken> taken;
    ObjectSet written;
    std::vector<TuningDataScript*> held;
    for (TuningDataScript* script : LoadedScripts()) {
        if (!script->IsRegistered()) {
            FUZZ_CHECK(script->GetValueSet() == TDSTYPE_NUM || script->GetSlot() == 0);
            continue;
        }
        const int set = script->GetValueSet();
        FUZZ_CHECK(IsValidTDScriptType(set));
        FUZZ_CHECK(m->GetScript(set, script->GetSlot()) == script);
        Taken t{set, script->GetSlot(), {}};
        for (const TuningDataUnit* unit : script->GetUnits()) {
            FUZZ_CHECK(m->GetUnit(set, unit->m_Index) == unit);
            t.values[unit->m_Index] = pqtext::Format(unit->GetValue());
        }
        taken[script->GetName()] = t;
        written.Add(script);
        held.push_back(script);
    }
    // Every cell that no taken script holds is as it was: refused scripts changed nothing.
    for (int set = 0; set < Manager::kSetCount; ++set) {
        for (int i = 0; i < Manager::kValueCount; ++i) {
            TuningDataUnit* unit = m->GetUnit(set, i);
            FUZZ_CHECK(unit != nullptr);
            if (unit == before->units[set][i]) FUZZ_CHECK(unit->GetValue() == before->values[set][i]);
        }
        for (int slot = 0; slot < Manager::kSlotCount; ++slot) {
            TuningDataScript* script = m->GetScript(set, slot);
            if (script != before->scripts[set][slot]) FUZZ_CHECK(taken.count(script->GetName()) == 1);
        }
    }
    if (!parsed) FUZZ_CHECK(taken.empty());
    // The player's body is built from the movement values, whatever they now hold: a radius
    // that is a positive number, and never more spheres than the collision walks.
    const PlayerSphereTable body = PlayerSphereTable::FromTuning();
    FUZZ_CHECK(std::isfinite(body.radius) && body.radius > 0.0f);
    FUZZ_CHECK(!body.heights.empty() && body.heights.size() <= PlayerSphereTable::kMaxSpheres);
    FUZZ_CHECK(size_t(body.standTop) + 1 == body.heights.size() && body.duckTop <= body.standTop);
    DeleteUnheld();
    if (taken.empty()) return 0;
    changed = true;

    // The written text of the taken scripts loads again into the same cells with the same values.
    std::ostringstream out;
    WriteObjectsText(out, written);
    const std::string again = out.str();
    for (TuningDataScript* script : held) delete script;  // frees their names and cells
    FUZZ_CHECK(LoadScriptText("written", again));
    ReflectLoadedObjects(true);
    m = Manager::Instance();
    size_t found = 0;
    for (TuningDataScript* script : LoadedScripts()) {
        auto it = taken.find(script->GetName());
        FUZZ_CHECK(it != taken.end());
        FUZZ_CHECK(script->IsRegistered());
        FUZZ_CHECK(script->GetValueSet() == it->second.set && script->GetSlot() == it->second.slot);
        FUZZ_CHECK(m->GetScript(it->second.set, it->second.slot) == script);
        for (const TuningDataUnit* unit : script->GetUnits())
            FUZZ_CHECK(pqtext::Format(unit->GetValue()) == it->second.values.at(unit->m_Index));
        ++found;
    }
    FUZZ_CHECK(found == taken.size());
    DeleteUnheld();
    return 0;
}
