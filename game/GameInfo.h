// GameInfo: what the menus know of one level before it is loaded: the kind of game it belongs
// to, its number (which save games store), the localised name shown in the menus, its folder
// (which is also the level's name), its preview picture and a few switches. Each level keeps
// one in a ".gameinfo" text object file of its own.
//
// GameInfoManager collects the game infos of the installed levels at start-up into four lists,
// one per kind, each in ascending order of number, and finds them by number or level name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Abstract.h"
#include "core/PQEnumTable.h"
#include "resources/ResourceStringTable.h"

enum eGameInfoType : int32_t {
    GITYPE_SINGLEPLAYER = 0,
    GITYPE_MULTIPLAYER = 1,
    GITYPE_SINGLEPLAYER_EXTRAS = 2,
    GITYPE_MULTIPLAYER_EXTRAS = 3,
    GITYPE_NUM_TYPES = 4,  // the number of kinds, not a kind
};
PQ_ENUM_TABLE(eGameInfoType);

class GameInfo : public Abstract {
    PQ_DECLARE_CLASS(GameInfo)
public:
    GameInfo();
    ~GameInfo() override;

    // "GameInfoType", "ID", "MULTIPLAYERGAMETYPE", "DisplayString", "AllowedInLevelAttack",
    // "PlayableInDemo", then the set "FilesDirs" with "Directory" (locked against edits) and
    // "PreviewImage"; then WriteVariables.
    void DeclareVariables() override;
    // Properties to fields; the directory and the preview image keep only their last path
    // component.
    void ReadVariables() override;
    // Fields to properties; while a level runs, the directory becomes that level's name.
    void WriteVariables() override;

    // The localised name; the key in square brackets when there is no string table.
    std::wstring GetDisplayString() const;

    eGameInfoType GetType() const { return m_Type; }
    void SetType(eGameInfoType type) { m_Type = type; }
    int32_t GetID() const { return m_ID; }
    void SetID(int32_t id) { m_ID = id; }
    int32_t GetMultiplayerGameType() const { return m_MultiplayerGameType; }
    void SetMultiplayerGameType(int32_t type) { m_MultiplayerGameType = type; }
    bool IsAllowedInLevelAttack() const { return m_AllowedInLevelAttack; }
    void SetAllowedInLevelAttack(bool allowed) { m_AllowedInLevelAttack = allowed; }
    bool IsPlayableInDemo() const { return m_PlayableInDemo; }
    void SetPlayableInDemo(bool playable) { m_PlayableInDemo = playable; }
    const std::string& GetDirectory() const { return m_Directory; }
    void SetDirectory(const std::string& directory) { m_Directory = directory; }
    const std::string& GetPreviewImage() const { return m_PreviewImage; }
    void SetPreviewImage(const std::string& image) { m_PreviewImage = image; }
    const ResourcePtr<ResourceStringTable>& GetDisplayText() const { return m_DisplayText; }
    void SetDisplayText(const ResourcePtr<ResourceStringTable>& text) { m_DisplayText = text; }

    // The name of the level that runs now, empty when none does. The game session installs
    // it; a game info written while a level runs names that level.
    using RunningLevelName = std::string (*)();
    static void SetRunningLevelNameSource(RunningLevelName source);

private:
    eGameInfoType m_Type = GITYPE_SINGLEPLAYER_EXTRAS;
    int32_t m_ID = -1;
    ResourcePtr<ResourceStringTable> m_DisplayText;
    bool m_AllowedInLevelAttack = false;
    bool m_PlayableInDemo = false;
    int32_t m_MultiplayerGameType = 0;
    std::string m_Directory;
    std::string m_PreviewImage;
};

class GameInfoManager {
public:
    static GameInfoManager* Instance();  // made empty on first use
    static void DestroyInstance();       // clears and deletes; the next Instance makes a new one

    virtual ~GameInfoManager();

    // Reads "<productFolder><level>\Scripts\<level>.gameinfo" for every level name, through the
    // file system (packs or disk), and files each game info under its kind by ascending ID. A
    // file that cannot be read, a kind outside the four, and a second game info with an ID
    // already listed are skipped, each with a line on the error output. The manager owns the
    // game infos it lists.
    void BuildLevelList(const std::string& productFolder,
                        const std::vector<std::string>& levelNames);

    // In all four lists; null when none has that ID.
    GameInfo* FindByID(int32_t id) const;
    // The game info whose directory is the level name, letter case aside; null when none.
    GameInfo* FindByName(const std::string& levelName) const;
    // Empties the lists and destroys the game infos.
    void Clear();

    // The game infos of one kind, in ascending ID; an empty list for a value outside 0 to 3.
    const std::vector<GameInfo*>& GetList(int type) const;

private:
    GameInfoManager() = default;
    void Add(GameInfo* info);

    std::vector<GameInfo*> m_Lists[GITYPE_NUM_TYPES];
};
