/*
 * Keeps the one settings object and moves its values between members and properties. The key
 * tables of the header are expanded here twice: into name lists that tell declared keys from
 * unknown ones, and into properties bound to the members. Reading runs from the property set into
 * the members through ReadVariables, which also copies unknown keys into m_UnknownKeys;
 * DeclareVariables puts clones of them back whenever it fills a set. Setters change the member, so
 * WriteVariables has to run before the set is written out. A few getters answer through s_Queries
 * instead of giving back the plain member.
 */
#include "app/Settings.h"

#include <cstring>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "game/PlayerProfile.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/os/Os.h"

namespace {

Settings* s_Settings = nullptr;
SettingsQueries s_Queries;

// The tuning values follow the current player's difficulty from the first lookup on.
struct DifficultyProviderInstaller {
    DifficultyProviderInstaller() {
        // Runs during static initialisation, before main. Just the function's address is handed
        // over, so no settings object is made here.
        TuningDataManager::SetDifficultyProvider(&GetCurrentPlayerDifficulty);
    }
};
const DifficultyProviderInstaller s_DifficultyProviderInstaller;

// A property of the key's type, bound to its member.
template <class Variable, class T>
PQVariable* MakeBound(const char* name, T* field) {
    // The raw pointer goes to the caller, which adds it to a group. The field must stay at its
    // address while the variable is bound; members of the heap-made singleton do.
    auto* variable = new Variable(name);
    variable->Bind(field);
    return variable;
}
// The overload is chosen by the member's type. A table entry of a type without an overload here
// does not compile, so a new key type needs one of its own.
PQVariable* MakeProperty(const char* name, int32_t* field) {
    return MakeBound<PQVariableInt>(name, field);
}
PQVariable* MakeProperty(const char* name, uint32_t* field) {
    return MakeBound<PQVariableUInt>(name, field);
}
PQVariable* MakeProperty(const char* name, float* field) {
    return MakeBound<PQVariableFloat>(name, field);
}
PQVariable* MakeProperty(const char* name, bool* field) {
    return MakeBound<PQVariableBool>(name, field);
}
PQVariable* MakeProperty(const char* name, std::string* field) {
    return MakeBound<PQVariableString>(name, field);
}

// X and XG entries are treated alike here: a key with its own getter is still a stored key and
// must be in the lists.
#define SETTINGS_KEY_NAME(T, Name, Default) #Name,
const char* const kGraphicsKeys[] = {SETTINGS_GRAPHICS_KEYS(SETTINGS_KEY_NAME, SETTINGS_KEY_NAME)};
const char* const kAudioKeys[] = {SETTINGS_AUDIO_KEYS(SETTINGS_KEY_NAME, SETTINGS_KEY_NAME)};
const char* const kPerformanceKeys[] = {
    SETTINGS_PERFORMANCE_KEYS(SETTINGS_KEY_NAME, SETTINGS_KEY_NAME)};
const char* const kGameplayKeys[] = {SETTINGS_GAMEPLAY_KEYS(SETTINGS_KEY_NAME, SETTINGS_KEY_NAME)};
const char* const kOtherKeys[] = {SETTINGS_OTHER_KEYS(SETTINGS_KEY_NAME, SETTINGS_KEY_NAME)};
// Both editor tables belong to the one "Editor" group. Without the synced keys, EditorLIWWidth
// would count as unknown, be kept in m_UnknownKeys and be added to the group a second time.
const char* const kEditorKeys[] = {
    SETTINGS_EDITOR_KEYS(SETTINGS_KEY_NAME, SETTINGS_KEY_NAME)
        SETTINGS_EDITOR_SYNCED_KEYS(SETTINGS_KEY_NAME, SETTINGS_KEY_NAME)};
#undef SETTINGS_KEY_NAME

struct Group {
    const char* name;
    const char* const* keys;
    size_t count;
};
template <size_t N>
constexpr Group MakeGroup(const char* name, const char* const (&keys)[N]) {
    // N is deduced from the array, so the count follows the table when keys are added or removed.
    return {name, keys, N};
}
// The order is fixed by position: DeclareVariables fills groups[0] to groups[5] with the matching
// tables, so a group moved here must move there too.
const Group kGroups[] = {
    MakeGroup("Graphics", kGraphicsKeys),
    MakeGroup("Audio", kAudioKeys),
    MakeGroup("Performance", kPerformanceKeys),
    MakeGroup("Gameplay", kGameplayKeys),
    MakeGroup("Other", kOtherKeys),
    MakeGroup("Editor", kEditorKeys),
};

const Group* FindGroup(const std::string& name) {
    for (const Group& group : kGroups)
        if (name == group.name) return &group;
    return nullptr;
}

bool GroupDeclares(const Group& group, const std::string& key) {
    for (size_t i = 0; i < group.count; ++i)
        if (key == group.keys[i]) return true;
    return false;
}

}  // namespace

// Hands back the one settings object, so that every Settings block read from any file
// updates it in place.
class SettingsBuilder : public Builder {
public:
    SettingsBuilder() : Builder(Settings::StaticClassKey()) {}
    Abstract* Create() const override { return Settings::Instance(); }
    bool HandsBackSharedObject() const override { return true; }
};

namespace {
const SettingsBuilder s_SettingsBuilder;
}  // namespace

Settings* Settings::Instance() {
    // s_Settings is assigned after the constructor returns. Until then FindInstance answers null,
    // and a call to Instance from inside the constructor would start a second construction.
    if (!s_Settings) s_Settings = new Settings();
    return s_Settings;
}

Settings* Settings::FindInstance() {
    return s_Settings;
}

void Settings::DestroyInstance() {
    Settings* settings = s_Settings;
    // Cleared before the delete, so whatever asks FindInstance while the profiles are being
    // destroyed gets null and not a half-destroyed object.
    s_Settings = nullptr;
    delete settings;
}

void Settings::SetQueries(const SettingsQueries& queries) {
    s_Queries = queries;
}

Settings::Settings() : Abstract(false) {
    SetName(kObjectName);
}

Settings::~Settings() {
    ClearProfiles();
    // For a deletion that does not come through DestroyInstance, which has already cleared the
    // pointer by now.
    if (s_Settings == this) s_Settings = nullptr;
}

// ---- Properties -------------------------------------------------------------------------------

void Settings::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    // Unknown keys of a file join the groups they came in (and the set itself), so that the
    // reader's merge keeps them and the next write carries them on.
    set->SetAcceptsNewMembers(true);
    PQVariableSet* groups[std::size(kGroups)];
    for (size_t i = 0; i < std::size(kGroups); ++i) {
        groups[i] = new PQVariableSet(kGroups[i].name);
        groups[i]->SetAcceptsNewMembers(true);
        set->Add(groups[i]);
    }
// The macro adds to whatever the local variable group points at, which is why it is set anew
// before each table.
#define SETTINGS_DECLARE(T, Name, Default) group->Add(MakeProperty(#Name, &m_##Name));
    PQVariableSet* group = groups[0];
    SETTINGS_GRAPHICS_KEYS(SETTINGS_DECLARE, SETTINGS_DECLARE)
    group = groups[1];
    SETTINGS_AUDIO_KEYS(SETTINGS_DECLARE, SETTINGS_DECLARE)
    group = groups[2];
    SETTINGS_PERFORMANCE_KEYS(SETTINGS_DECLARE, SETTINGS_DECLARE)
    group = groups[3];
    SETTINGS_GAMEPLAY_KEYS(SETTINGS_DECLARE, SETTINGS_DECLARE)
    group = groups[4];
    SETTINGS_OTHER_KEYS(SETTINGS_DECLARE, SETTINGS_DECLARE)
    group = groups[5];
    SETTINGS_EDITOR_KEYS(SETTINGS_DECLARE, SETTINGS_DECLARE)
    SETTINGS_EDITOR_SYNCED_KEYS(SETTINGS_DECLARE, SETTINGS_DECLARE)
#undef SETTINGS_DECLARE

    for (const auto& [groupName, variable] : m_UnknownKeys) {
        // An empty group name stands for the top level, where the set itself is the target.
        PQVariableSet* target = set;
        if (!groupName.empty()) target = set->FindAs<PQVariableSet>(groupName);
        // A clone is added so that m_UnknownKeys keeps its own copy for the next time the set is
        // declared.
        if (target) target->Add(variable->Clone());
    }
    // Comes last, when every declared key has its property, so that the new properties take the
    // members' present values.
    WriteVariables();
}

void Settings::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Store();
    KeepUnknownKeys(*set);
    // A file may carry another "__GUID"; the settings keep their own name wherever they came
    // from (the reader renames the object it was handed before it reflects it).
    SetName(kObjectName);
}

void Settings::WriteVariables() {
    GetVariableSet()->Fetch();
}

void Settings::KeepUnknownKeys(PQVariableSet& set) {
    auto keep = [this](const std::string& groupName, const PQVariable& variable) {
        for (auto& [name, kept] : m_UnknownKeys) {
            if (name == groupName && kept->GetName() == variable.GetName()) {
                // A key met again takes the newer value but keeps its place in the order. If one
                // file has Foo 1 in "Audio" and a later one Foo 2, one entry remains, with 2. The
                // same name in another group is a separate entry.
                kept.reset(variable.Clone());
                return;
            }
        }
        m_UnknownKeys.emplace_back(groupName, std::unique_ptr<PQVariable>(variable.Clone()));
    };
    // The reader adds a file's new members in reverse file order; walking back keeps the
    // file's own order for keys seen the first time.
    const std::vector<PQVariable*>& members = set.GetMembers();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        const PQVariable& member = **it;
        const Group* group = FindGroup(member.GetName());
        const auto* groupSet = dynamic_cast<const PQVariableSet*>(&member);
        // A member counts as a group only when both its name and its type fit. A plain value
        // called "Audio", or a whole set with an unknown name, is kept as one piece at the top
        // level.
        if (!group || !groupSet) {
            keep(std::string(), member);
            continue;
        }
        const std::vector<PQVariable*>& keys = groupSet->GetMembers();
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            if (!GroupDeclares(*group, (*key)->GetName())) keep(group->name, **key);
        }
    }
}

void Settings::SetEditorProperty(const char* name, float value) {
    PQVariableSet* set = FindVariableSet();
    if (!set) return;  // made from the members when it is next needed
    auto* editor = set->FindAs<PQVariableSet>("Editor");
    if (!editor) return;
    // Touches this one property, so changes waiting in other members are not written along with
    // it.
    if (auto* property = editor->FindAs<PQVariableFloat>(name)) property->SetValue(value);
}

void Settings::SetEditorLIWWidth(float value) {
    m_EditorLIWWidth = value;
    SetEditorProperty("EditorLIWWidth", value);
}

void Settings::SetEditorLIWHeight(float value) {
    m_EditorLIWHeight = value;
    SetEditorProperty("EditorLIWHeight", value);
}

// ---- Getters that consult others ------------------------------------------------------------

int32_t Settings::GetEffectQuality() const {
    // AdaptivePerformance starts at 2, so with the defaults this gives 3 although the stored key
    // is 1. The member is unchanged, and it is the member that gets saved.
    return m_AdaptivePerformance != 0 ? 3 : m_EffectQuality;
}

int32_t Settings::GetModelDetail() const {
    return m_AdaptivePerformance != 0 ? 3 : m_ModelDetail;
}

int32_t Settings::GetDetailThreshold() const {
    switch (GetModelDetail()) {
        case 0:
            return 30;
        case 1:
            return 10;
        case 2:
            return 2;
        default: {
            // A factor of 0.33 gives 9.9, cut to 9, so 11; with no query installed the result is
            // 2. Adaptive performance leads here, since GetModelDetail then answers 3.
            const float factor = s_Queries.adaptiveFactor ? s_Queries.adaptiveFactor() : 0.0f;
            return 2 + static_cast<int32_t>(30.0f * factor);
        }
    }
}

int32_t Settings::GetSubtitles() const {
    const bool demo = s_Queries.demoMode && s_Queries.demoMode();
    return demo ? 0 : m_Subtitles;
}

int32_t Settings::GetGraphicsClipPlanes() const {
    const int planes = s_Queries.userClipPlanes ? s_Queries.userClipPlanes() : 0;
    return planes >= 6 ? m_GraphicsClipPlanes : 0;
}

// ---- Folders ------------------------------------------------------------------------------

bool Settings::CreateFolders(const std::string& profiles, const std::string& saves,
                             const std::string& settings) {
    for (const std::string* folder : {&profiles, &saves, &settings}) {
        const std::string path = plat::ResolvePath(*folder);
        if (plat::FileExists(path) || plat::FolderExists(path)) continue;
        // Only Failed stops the loop; any other result counts as success. Folders made before a
        // failure stay.
        if (plat::CreateFolderTree(path) == plat::CreateFolderResult::Failed) return false;
    }
    return true;
}

// ---- Profiles -----------------------------------------------------------------------------

int GetCurrentPlayerDifficulty() {
    // Asked by every tuning lookup, also of objects made before the settings are read or
    // destroyed after they are gone: the question makes no settings of its own.
    const Settings* settings = Settings::FindInstance();
    const PlayerProfile* profile = settings ? settings->GetProfile(0) : nullptr;
    return profile ? profile->GetDifficulty() : PlayerProfile::DIFFICULTY_NORMAL;
}
