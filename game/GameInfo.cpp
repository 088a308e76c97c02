#include "game/GameInfo.h"

#include <algorithm>
#include <cstdio>

#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableLock.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableStringTableEntry.h"
#include "core/PQVariableTemplate.h"
#include "core/StringUtil.h"
#include "core/TextObjectReader.h"
#include "game/GameSession.h"
#include "objectives/ObjectiveManager.h"
#include "packages/FileSystem.h"
#include "packages/ScriptLoader.h"
#include "platform/os/Os.h"

PQ_REGISTER_BUILDER(GameInfo);

PQ_ENUM_NAMES(eGameInfoType, "GITYPE_SINGLEPLAYER", "GITYPE_MULTIPLAYER",
              "GITYPE_SINGLEPLAYER_EXTRAS", "GITYPE_MULTIPLAYER_EXTRAS", "GITYPE_NUM_TYPES");

namespace {

GameInfo::RunningLevelName s_RunningLevelName = nullptr;
const HookDeclaration kRunningLevelHook("game/GameInfo.h:SetRunningLevelNameSource",
                                        [] { return s_RunningLevelName != nullptr; },
    &CountPointerHook<[]() -> auto& { return s_RunningLevelName; }>);

// The text after the last backslash or slash; the whole text when it holds neither.
std::string LastComponent(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool IsGameInfo(const Abstract& object) {
    return dynamic_cast<const GameInfo*>(&object) != nullptr;
}


}  // namespace

// ---- GameInfo ---------------------------------------------------------------------------------

GameInfo::GameInfo() : Abstract(false) {}

GameInfo::~GameInfo() = default;

void GameInfo::SetRunningLevelNameSource(RunningLevelName source) {
    s_RunningLevelName = source;
}

void GameInfo::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eGameInfoType>("GameInfoType"));
    AddBoundVariable(set, "ID", &m_ID);
    AddBoundVariable(set, "MULTIPLAYERGAMETYPE", &m_MultiplayerGameType);
    set->Add(new PQVariableStringTableEntry("DisplayString"));
    AddBoundVariable(set, "AllowedInLevelAttack", &m_AllowedInLevelAttack);
    AddBoundVariable(set, "PlayableInDemo", &m_PlayableInDemo);
    auto* files = new PQVariableSet("FilesDirs");
    // The level's name comes from its file, never from an edit.
    AddBoundVariableAs<PQVariableDirName>(files, "Directory", &m_Directory)->SetLockState(kVariableValueLocked);
    AddBoundVariableAs<PQVariableFileName>(files, "PreviewImage", &m_PreviewImage);
    set->Add(files);
    WriteVariables();
}

void GameInfo::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    if (auto* type = set->FindAs<PQVariableEnum<eGameInfoType>>("GameInfoType"))
        m_Type = type->Get();
    set->Store();
    if (auto* text = set->FindAs<PQVariableStringTableEntry>("DisplayString"))
        m_DisplayText.SetFromEntry(*text);
    m_Directory = LastComponent(m_Directory);
    m_PreviewImage = LastComponent(m_PreviewImage);
}

void GameInfo::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    if (auto* type = set->FindAs<PQVariableEnum<eGameInfoType>>("GameInfoType")) type->Set(m_Type);
    if (s_RunningLevelName) {
        const std::string level = s_RunningLevelName();
        if (!level.empty()) m_Directory = level;
    }
    set->Fetch();
    if (auto* text = set->FindAs<PQVariableStringTableEntry>("DisplayString")) {
        ResourceStringTable* table = m_DisplayText.Get();
        // Without a table the entry can hold no key: it is written empty, as ":".
        const std::string value =
            table ? table->GetName() + ":" + m_DisplayText.GetKey().GetText() : std::string(":");
        text->FromString(value, true);
    }
}

std::wstring GameInfo::GetDisplayString() const {
    return m_DisplayText.GetText();
}

// ---- GameInfoManager --------------------------------------------------------------------------

namespace {
GameInfoManager* s_Manager = nullptr;
}  // namespace

GameInfoManager* GameInfoManager::Instance() {
    if (!s_Manager) s_Manager = new GameInfoManager();
    return s_Manager;
}

void GameInfoManager::DestroyInstance() {
    GameInfoManager* manager = s_Manager;
    s_Manager = nullptr;
    delete manager;
}

GameInfoManager::~GameInfoManager() {
    Clear();
}

void GameInfoManager::BuildLevelList(const std::string& productFolder,
                                     const std::vector<std::string>& levelNames) {
    // The reader's list of built objects may hold another loader's objects; they are set
    // aside so that only the game infos are reflected here, and put back afterwards.
    std::vector<Abstract*> others;
    others.swap(LoadedObjectList());
    // A game info file holds game infos: an object of another class would belong to no one,
    // and a session would retire the running one. Both are left out.
    const ScopedBuildFilter onlyGameInfos(&IsGameInfo);
    const GameSession::FileSessionBlock noSession;
    // An objective registers with the objectives' manager as it is made, and makes the manager
    // when there is none: one made here only for objectives that were left out would hold its
    // chime's waiting reference until the next game ended.
    const bool hadObjectiveManager = ObjectiveManager::FindInstance() != nullptr;
    for (const std::string& level : levelNames) {
        const std::string name = productFolder + level + "\\Scripts\\" + level + ".gameinfo";
        if (!FileSystem::HasFile(name)) continue;
        if (!LoadScriptFile(name)) {
            plat::ReportDamagedFile("Level list", name, "cannot be read",
                                    "the level is not offered");
            continue;
        }
        std::vector<Abstract*> built(LoadedObjectList());
        ReflectLoadedObjects(true);
        LoadedObjectList().clear();
        bool any = false;
        for (Abstract* object : built) {
            if (GameInfo* info = ObjectRegistry::Instance().FindLiveAs<GameInfo>(object)) {
                Add(info);
                any = true;
            }
        }
        // An empty file reads without fault, and the level would vanish without a word.
        if (!any)
            plat::ReportDamagedFile("Level list", name, "holds no game info",
                                    "the level is not offered");
    }
    LoadedObjectList().swap(others);
    if (!hadObjectiveManager && ObjectiveManager::FindInstance()) ObjectiveManager::DestroyInstance();
}

void GameInfoManager::Add(GameInfo* info) {
    for (const std::vector<GameInfo*>& list : m_Lists) {
        if (std::find(list.begin(), list.end(), info) != list.end()) return;  // already listed
    }
    const int type = info->GetType();
    const char* problem = nullptr;
    if (type < 0 || type >= GITYPE_NUM_TYPES) {
        problem = "is of no kind the menus offer";
    } else if (FindByID(info->GetID())) {
        problem = "repeats a level number already listed";
    }
    if (problem) {
        // Save games find their level by number; a second level under one number would make
        // that ambiguous.
        std::fprintf(stderr, "Level list: the game info of \"%s\" (ID %d) %s; it is left out\n",
                     info->GetDirectory().c_str(), info->GetID(), problem);
        delete info;
        return;
    }
    std::vector<GameInfo*>& list = m_Lists[type];
    auto position = std::upper_bound(
        list.begin(), list.end(), info,
        [](const GameInfo* a, const GameInfo* b) { return a->GetID() < b->GetID(); });
    list.insert(position, info);
}

GameInfo* GameInfoManager::FindByID(int32_t id) const {
    for (const std::vector<GameInfo*>& list : m_Lists) {
        for (GameInfo* info : list) {
            if (ObjectRegistry::Instance().FindLive(info) && info->GetID() == id) return info;
        }
    }
    return nullptr;
}

GameInfo* GameInfoManager::FindByName(const std::string& levelName) const {
    for (const std::vector<GameInfo*>& list : m_Lists) {
        for (GameInfo* info : list) {
            if (ObjectRegistry::Instance().FindLive(info) &&
                EqualsNoCase(info->GetDirectory(), levelName))
                return info;
        }
    }
    return nullptr;
}

void GameInfoManager::Clear() {
    for (std::vector<GameInfo*>& list : m_Lists) {
        std::vector<GameInfo*> infos;
        infos.swap(list);
        for (GameInfo* info : infos) delete ObjectRegistry::Instance().FindLiveAs<GameInfo>(info);
    }
}

const std::vector<GameInfo*>& GameInfoManager::GetList(int type) const {
    static const std::vector<GameInfo*> kNone;
    if (type < 0 || type >= GITYPE_NUM_TYPES) return kNone;
    return m_Lists[type];
}
