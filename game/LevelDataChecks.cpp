#include "game/LevelDataChecks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/AIAction.h"
#include "ai/AIActionList.h"
#include "ai/AITrigger.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveAction.h"
#include "objectives/ObjectiveActionAIAction.h"
#include "objectives/ObjectiveActionProgress.h"
#include "objectives/SubObjective.h"
#include "platform/os/Os.h"
#include "player/AIPlayer.h"
#include "resources/ResourcePtr.h"
#include "world/WorldObject.h"

namespace {

std::string g_Unplayable;

// A damaged file could name thousands of missing objects: past this many lines a check only
// counts them.
constexpr int kMostLines = 64;

template <class T>
bool Is(const Abstract* object) {
    return dynamic_cast<const T*>(object) != nullptr;
}

// The references whose target class the owner's reading takes (any other target is passed over
// there), by the owner's class and the reference's own name.
struct ExpectedTarget {
    bool (*owner)(const Abstract*);
    const char* variable;
    bool (*target)(const Abstract*);
    const char* what;
};
constexpr ExpectedTarget kExpectedTargets[] = {
    {Is<Objective>, "SubObjectives", Is<SubObjective>, "a sub-objective"},
    {Is<Objective>, "Actions", Is<ObjectiveAction>, "an objective action"},
    {Is<SubObjective>, "Actions", Is<ObjectiveAction>, "an objective action"},
    {Is<SubObjective>, "TrackableObject", Is<WorldObject>, "a world object"},
    {Is<ObjectiveActionAIAction>, "Actions", Is<AIAction>, "an AI action"},
    {Is<AITrigger>, "Actions", Is<AIAction>, "an AI action"},
    {Is<AIActionList>, "Actions", Is<AIAction>, "an AI action"},
};

// The number a value holds; NaN when it holds none.
float NumberOf(const PQVariable* variable) {
    if (!variable) return std::nanf("");
    const std::string text = variable->ToString();
    char* end = nullptr;
    const float number = std::strtof(text.c_str(), &end);
    return end == text.c_str() ? std::nanf("") : number;
}

class Checker {
public:
    void Run(const std::vector<Abstract*>& loaded) {
        ObjectRegistry& registry = ObjectRegistry::Instance();
        // Each object with the resolved path of its file, kept once in the map below.
        std::vector<std::pair<Abstract*, const std::string*>> objects;
        // A level's thousands of objects come from a handful of files: each file's path is
        // resolved once (a resolve asks the file system about every folder on the way, and it
        // was most of a large level's load).
        std::unordered_map<std::string, std::string> resolved;
        // A large level's objects and the registry's table of them are far larger than the
        // caches: the entry each look-up reads, and each object's first lines (its set and its
        // class, which the checks below read), are asked for a few objects ahead.
        constexpr size_t kLookUpAhead = 16, kObjectAhead = 8;
        objects.reserve(loaded.size());
        for (size_t i = 0; i < loaded.size(); ++i) {
            if (i + kLookUpAhead < loaded.size()) registry.PrefetchLive(loaded[i + kLookUpAhead]);
            if (Abstract* object = registry.FindLive(loaded[i])) {
                std::string source = LoadedObjectSource(i);
                auto found = resolved.find(source);
                if (found == resolved.end()) {
                    std::string path = plat::ResolvePath(source);
                    found = resolved.emplace(std::move(source), std::move(path)).first;
                }
                objects.emplace_back(object, &found->second);
            }
        }

        std::set<const Abstract*> listed;
        std::set<float> numbers;
        std::string objectivesFile;
        bool pieces = false, objectives = false;
        for (size_t k = 0; k < objects.size(); ++k) {
            if (k + kObjectAhead < objects.size()) {
                const char* ahead = reinterpret_cast<const char*>(objects[k + kObjectAhead].first);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
            }
            Abstract* const object = objects[k].first;
            const std::string& file = *objects[k].second;
            if (const PQVariableSet* set = object->FindVariableSet()) {
                m_Object = object;
                m_File = &file;
                CheckReferences(*set, "", listed);
            }
            if (Is<Objective>(object)) {
                objectives = true;
                if (const PQVariableSet* set = object->FindVariableSet())
                    numbers.insert(NumberOf(set->Find("Number")));
            } else if (Is<SubObjective>(object) || Is<ObjectiveAction>(object)) {
                pieces = true;
                if (objectivesFile.empty()) objectivesFile = file;
            }
        }
        // A player whose place did not read stands where its class puts it, which is no place
        // of this level: the reader said the value; the level is not started.
        for (const RefusedValue& refused : GetRefusedValues()) {
            if (!g_Unplayable.empty()) break;
            if (refused.variable.rfind("Position.", 0) != 0) continue;
            for (const auto& [object, file] : objects)
                if (object == refused.object && Is<AIPlayer>(object)) {
                    g_Unplayable = *file + ": the player \"" + object->GetName() + "\" has no place (its " +
                                   refused.variable + " does not read); the level cannot be played";
                    break;
                }
        }
        if (pieces && !objectives && g_Unplayable.empty())
            g_Unplayable = objectivesFile + ": the level has objective actions but no objective; it cannot be won";
        if (!objectives) return Finish();

        for (const auto& [object, file] : objects) {
            if (Is<SubObjective>(object) && !listed.count(object))
                Say(*file + ": \"" + object->GetName() +
                    "\" is a sub-objective of no objective (its objective is missing); it does nothing");
            if (!Is<ObjectiveActionJumpToObjective>(object)) continue;
            const PQVariableSet* set = object->FindVariableSet();
            const float number = NumberOf(set ? set->Find("ObjectiveNumber") : nullptr);
            if (std::isfinite(number) && !numbers.count(number)) {
                char text[32];
                std::snprintf(text, sizeof text, "%g", double(number));
                Say(*file + ": \"" + object->GetName() + "\" jumps to objective " + text +
                    ", which the level does not have; the jump does nothing");
            }
        }
        Finish();
    }

private:
    void CheckReferences(const PQVariableSet& set, const std::string& path,
                         std::set<const Abstract*>& listed) {
        for (PQVariable* member : set.GetMembers()) {
            if (!member) continue;
            const std::string name = path + member->GetName();
            if (PQVariableSet* nested = member->AsSet()) {
                CheckReferences(*nested, name + ".", listed);
            } else if (!WasNamedByFile(*member)) {
                continue;
            } else if (auto* list = dynamic_cast<PQVariableListTemplate<PQVariableAbstractRef>*>(member)) {
                for (const PQVariableAbstractRef& element : list->GetElements())
                    CheckReference(element, member->GetName(), name, true, listed);
            } else if (auto* reference = dynamic_cast<PQVariableAbstractRef*>(member)) {
                CheckReference(*reference, member->GetName(), name, false, listed);
            }
        }
    }

    void CheckReference(const PQVariableAbstractRef& reference, const std::string& variable,
                        const std::string& path, bool inList, std::set<const Abstract*>& listed) {
        // A resource that is missing is said by the resources when it is asked for.
        if (dynamic_cast<const ResourceBasePtr*>(&reference)) return;
        const std::string& kept = reference.GetKeptName();
        const std::string start = *m_File + ": \"" + m_Object->GetName() + "\" " + path + " names \"" + kept + "\"";
        const std::string done = inList ? "; it is left out of the list" : "; it is left empty";
        Abstract* target = ObjectRegistry::Instance().FindLive(reference.GetTarget());
        if (!target) {
            const int state = reference.GetState();
            if ((state == PQVariableAbstractRef::STATE_WAITING || state == PQVariableAbstractRef::STATE_ORPHANED) &&
                !kept.empty() && kept != "_NULL_" && kept != "_DELETED_OBJECT_")
                Say(start + ", which is not in the level" + done);
            return;
        }
        for (const ExpectedTarget& expected : kExpectedTargets) {
            if (variable != expected.variable || !expected.owner(m_Object)) continue;
            if (expected.target(target)) {
                if (Is<Objective>(m_Object)) listed.insert(target);
            } else {
                Say(start + ", which is not " + expected.what + done);
            }
            return;
        }
    }

    void Say(const std::string& line) {
        if (++m_Lines <= kMostLines) std::fprintf(stderr, "%s\n", line.c_str());
    }

    void Finish() {
        if (m_Lines > kMostLines)
            std::fprintf(stderr, "... and %d more such lines about the level's objects\n", m_Lines - kMostLines);
    }

    Abstract* m_Object = nullptr;
    const std::string* m_File = nullptr;
    int m_Lines = 0;
};

void CheckReflected(const std::vector<Abstract*>& loaded) {
    Checker().Run(loaded);
}

}  // namespace

ScopedLevelDataCheck::ScopedLevelDataCheck() : m_Previous(SetReflectedCheck(&CheckReflected)) {
    g_Unplayable.clear();
}

void ScopedLevelDataCheck::Skip() {
    SetReflectedCheck(m_Previous);
}

ScopedLevelDataCheck::~ScopedLevelDataCheck() {
    SetReflectedCheck(m_Previous);
}

const std::string& ScopedLevelDataCheck::GetUnplayable() const {
    return g_Unplayable;
}
