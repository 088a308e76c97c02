// One input for every save-game reader: the bytes are taken as a ".SAV" record and as the
// session's state file, both as they stand and compressed as text (so that the text reader,
// past the file checks, sees them too). Nothing may crash or reach outside the "Saves" folder.
//
// Before the first call: a current session, the save-game manager's "Saves" folder and a host
// with a current profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "game/GameSession.h"
#include "game/SaveGameManager.h"
#include "packages/CompressedScript.h"
#include "platform/os/Os.h"

inline void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void RunSaveFuzzBody(const std::string& savesFolder, const std::string& profileName,
                            const uint8_t* data, size_t size) {
    SaveGameManager* saves = SaveGameManager::Instance();
    GameSession* session = GameSession::GetCurrent();
    const std::string record = savesFolder + "/Fuzz.SAV";
    const std::string state = savesFolder + "/FuzzState";
    const std::string text = savesFolder + "/FuzzText";

    // The record: the first 160 bytes (fewer make a short record).
    WriteFuzzFile(record, data, size < SaveGameInfo::kSize ? size : SaveGameInfo::kSize);
    SaveGameInfo info;
    saves->GetSaveInfo("Fuzz", info);
    saves->ReadSaveInfo(info, "Fuzz.SAV");
    saves->EnumerateSaves(profileName);
    saves->LoadLatestSave();

    // The state file: the bytes as they are, then as the text of a sound compressed file.
    if (session) {
        WriteFuzzFile(state, data, size);
        session->ReadStateFile(state);
        WriteFuzzFile(text, data, size);
        if (CompressScriptFile(text, state)) session = GameSession::GetCurrent();
        if (session) session->ReadStateFile(state);
    }

    saves->DeleteAllSaves(profileName);
    for (const std::string& path : {record, state, text}) plat::DeleteFile(path);
}
