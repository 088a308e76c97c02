// A copy of the sample installation (data/ of the source tree) in a fresh temporary folder,
// removed with the test. Loading or running a level may write into its installation (compiled
// terrain, settings, logs): tests that do so work on a copy, so the source tree never changes
// under a test run.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/TempFolder.h"

class SampleDataCopy {
public:
    // The installation in the source tree; read it, never hand it to a run that may write.
    static std::string Source() { return std::string(ENGINE_SOURCE_DIR) + "/data"; }

    // What a copy starts from: the installation as the source tree holds it (a first load
    // compiles its models and cuts its terrain), or as the game left it after loading each of
    // its levels once (the build's compiled copy), for a test that does not look at that work.
    enum class From { kSource, kCompiled };

    // The build's compiled installation (made before the tests run, named by the tests'
    // environment); empty when there is none, and a compiled copy is then made from the source.
    static std::string Compiled() {
        const char* folder = std::getenv("ENGINE_COMPILED_SAMPLE");
        if (!folder || !*folder || !std::filesystem::exists(std::string(folder) + ".stamp")) return {};
        return folder;
    }

    explicit SampleDataCopy(const std::string& prefix = "sampledata", From from = From::kSource) : m_Folder(prefix) {
        const std::string compiled = from == From::kCompiled ? Compiled() : std::string();
        const std::string source = compiled.empty() ? Source() : compiled;
        std::error_code ec;
        std::filesystem::copy(source, m_Folder.Path(), std::filesystem::copy_options::recursive, ec);
        if (ec) ADD_FAILURE() << "cannot copy the sample installation: " << ec.message();
        if (!compiled.empty()) Relocate(compiled);
    }
    explicit SampleDataCopy(From from) : SampleDataCopy("sampledata", from) {}
    SampleDataCopy(const SampleDataCopy&) = delete;
    SampleDataCopy& operator=(const SampleDataCopy&) = delete;

    const std::string& Path() const { return m_Folder.Path(); }

    // A file of the copy (a path below the installation), read whole (empty when it cannot be
    // read). Through the stream's buffer at once: taken a character at a time by an unoptimised,
    // sanitised test build, the level files that the tests edit, each edit a read, were a second
    // of a suite's run.
    std::string Read(const std::string& file) const {
        std::ifstream in(Path() + "/" + file, std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        return text.str();
    }
    // Every occurrence of `from` in the copy's file becomes `to`; a failure when there is none.
    void Replace(const std::string& file, const std::string& from, const std::string& to) const {
        std::string text = Read(file);
        size_t count = 0;
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size(), ++count)
            text.replace(at, from.size(), to);
        if (count == 0) ADD_FAILURE() << file << " holds no " << from;
        std::ofstream(Path() + "/" + file, std::ios::binary | std::ios::trunc) << text;
    }
    // The player's start weapons in the copy: its first two start slots name these weapon types
    // (the names of the level's files, "AIWT_NONE" for none). The lower type comes to hand.
    void SetPlayerStartWeapons(const std::string& first, const std::string& second) const {
        const std::string file = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
        const std::string slots = "\t\tStartWeapon_Slot_1: { \"AIWT_MORITIA_MK2_CARBINE\" }\n"
                                  "\t\tStartWeapon_Slot_2: { \"AIWT_NONE\" }\n";
        std::string text = Read(file);
        const size_t player = text.find("__GUID: { \"AIPlayer_0001\" }");
        const size_t at = player == std::string::npos ? player : text.find(slots, player);
        if (at == std::string::npos || text.find("\n}", player) < at) {
            ADD_FAILURE() << file << " holds no start weapons of the player's";
            return;
        }
        text.replace(at, slots.size(), "\t\tStartWeapon_Slot_1: { \"" + first + "\" }\n\t\tStartWeapon_Slot_2: { \"" +
                                           second + "\" }\n");
        std::ofstream(Path() + "/" + file, std::ios::binary | std::ios::trunc) << text;
    }
    // The level's opening list runs `action` (an action of the static objects) after all of its
    // own, wherever the list ends; a failure when the copy has no opening list.
    void AppendToOpeningList(const std::string& action) const {
        const std::string file = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic";
        std::string text = Read(file);
        const size_t list = text.find("__GUID: { \"Cinderholt_OpeningList\" }");
        const size_t end = list == std::string::npos ? list : text.find(" ] }", list);
        if (end == std::string::npos) {
            ADD_FAILURE() << file << " holds no opening list";
            return;
        }
        text.insert(end, " , \"" + action + "\"");
        std::ofstream(Path() + "/" + file, std::ios::binary | std::ios::trunc) << text;
    }
    // The level's opening without the wardens' chatter at the well, for a test that listens to
    // the opening's other sounds alone.
    // Once is enough: a copy already silenced is left as it is.
    void SilenceWardensChatter() const {
        const std::string file = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic";
        const std::string start = " , \"Cinderholt_Chatter_Start\"";
        if (Read(file).find(start) != std::string::npos) Replace(file, start, "");
    }
    // The shaft's flare launcher switched off: its flares burn and pop every 1 to 12 s all
    // through the level. Once is enough, as for the chatter.
    void SilenceShaftFlares() const {
        const std::string file = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
        const std::string on = "__GUID: { \"Cinderholt_ShaftFlares\" }\n\tActive: { \"1\" }";
        if (Read(file).find(on) != std::string::npos)
            Replace(file, on, "__GUID: { \"Cinderholt_ShaftFlares\" }\n\tActive: { \"0\" }");
    }
    // The opening without the town's theme, the forge bell, the wardens' chatter and the shaft's
    // flares, which would sound over what a test listens for.
    void SilenceMusicAndBell() const {
        SilenceWardensChatter();
        SilenceShaftFlares();
        Replace("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic",
                "\"Cinderholt_Music_Start\" , \"Cinderholt_ForgeBell_Ring\" , ", "");
    }
    // The level's briefing without its orders, which it would speak before what a test listens for.
    void SilenceBriefingOrders() const {
        Replace("OV/Level_Cinderholt/Scripts/Level_Cinderholt.level",
                "BriefingSpeechResourceName: { \"Cinderholt_Orders_Speech\" }", "BriefingSpeechResourceName: { \"\" }");
    }

    // A line of one of the copy's scripts that names a sound made to play nothing.
    void SilenceSound(const std::string& file, const std::string& line) const {
        Replace(file, line, "Play Sound: { \"\" }");
    }
    // The well's upload without its sounds (its first phase's sound as the muster begins).
    void SilenceWellsUpload() const {
        const char* phases[][2] = {{"INITIALISE", "Init"}, {"MAIN", "Main"}, {"PAUSED", "Paused"},
                                   {"RESET", "Reset"}, {"FINISHED", "Finished"}};
        for (const auto& phase : phases)
            SilenceSound("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances",
                         std::string("HUD_PROGRESS_") + phase[0] + "_Sound: { \"Cinderholt_Upload_" + phase[1] + "\" }");
    }
    // The forge's sparks without the crackle each fit of them starts with.
    void SilenceForgeSparks() const {
        Replace("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances",
                "SoundStart: { \"Cinderholt_AshCrackle_A\" }", "SoundStart: { \"\" }");
    }
    // The ore crate's smouldering fire switched off: its crackle sounds from the level's first
    // frame. Once is enough, as for the chatter.
    void SilenceCrateSmoulder() const {
        const std::string file = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
        const std::string on = "LifeTime: { \"-1\" }\n\tActive: { \"1\" }";
        const std::string crate = "__GUID: { \"Cinderholt_CrateSmoulder\" }";
        std::string text = Read(file);
        const size_t at = text.find(crate);
        const size_t active = at == std::string::npos ? at : text.find(on, at);
        if (active == std::string::npos || text.find("\n}", at) < active) return;
        text.replace(active, on.size(), "LifeTime: { \"-1\" }\n\tActive: { \"0\" }");
        std::ofstream(Path() + "/" + file, std::ios::binary | std::ios::trunc) << text;
    }
    // The shaft mine without its blast, which goes off at the mine's first check.
    void SilenceMinesBlast() const {
        SilenceSound("OV/Level_Cinderholt/Scripts/Level_Cinderholt.resources",
                     "Filename: { \"OV\\\\Level_Cinderholt\\\\Sounds\\\\FX\\\\explode_mine.wav\" }");
    }
    // The level without the wind, the ash, the forge sparks' crackle, the weathervane, its speech
    // and the wardens' chatter, nor the menus' sounds (the briefing's leaving sound) and the
    // game's (the objectives' chime).
    void SilenceAmbienceSpeechAndMenus() const {
        SilenceWardensChatter();
        const std::string instances = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
        const std::string statics = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic";
        for (const char* line : {"Play Sound: { \"Cinderholt_MineWind\" }", "Play Sound: { \"Cinderholt_AshAmbience\" }",
                                 "PlaySound: { \"1\" }"})
            SilenceSound(instances, line);
        SilenceForgeSparks();
        for (const char* line : {"Sound: { \"Cinderholt_Objective_Speech\" }", "Sound: { \"Cinderholt_Briefing_Speech\" }",
                                 "Sound: { \"Cinderholt_Overlook_Remark_Speech\" }",
                                 "Sound: { \"Cinderholt_Scarecrow_Speech\" }"})
            SilenceSound(statics, line);
        std::filesystem::remove(Path() + "/OV/Globals/Scripts/Global_UIAudio.resources");
        std::filesystem::remove(Path() + "/OV/Globals/Scripts/Global_GameAudio.resources");
    }
    // Every sound of the level but the player's own (its steps, its weapons, its pod) and the
    // crate's splinter by the smithy at four seconds of game time, for a test that listens to the
    // player alone.
    void SilenceAllButThePlayer() const {
        SilenceMusicAndBell();
        SilenceBriefingOrders();
        SilenceAmbienceSpeechAndMenus();
        SilenceWellsUpload();
        SilenceMinesBlast();
    }

    // The player's own sounds (landing, steps, the shield's warnings, its drop pod's whistle and
    // burst) taken out of the copy, for a test that listens to the level's sounds alone: the
    // player starts in a pod and drops onto the ground as play begins.
    void SilencePlayer() const {
        std::filesystem::remove(Path() + "/OV/Globals/Scripts/Global_SFXPlayer.resources");
        const std::string pod = "OV/Globals/Scripts/global_aidroppod.resources";
        Replace(pod, "SoundDescentResource: { \"SndDropPodDescent\" }", "SoundDescentResource: { \"\" }");
        Replace(pod, "SoundBurstResource: { \"SndDropPodBurst\" }", "SoundBurstResource: { \"\" }");
    }

private:
    // A compiled file is used only while its record names its sources as they stand: their
    // paths on this system and their times. The copy keeps every file's time, and the records
    // name the copy's own paths in place of the compiled installation's, as the game would have
    // written them had it compiled in the copy.
    void Relocate(const std::string& compiled) const {
        namespace fs = std::filesystem;
        const std::string from = compiled + "/", to = Path() + "/";
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(compiled, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            const std::string relative = it->path().string().substr(from.size());
            const std::string copy = to + relative;
            if (relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".rec") == 0) {
                std::string record = Read(relative);
                for (size_t at = 0; (at = record.find(from, at)) != std::string::npos; at += to.size())
                    record.replace(at, from.size(), to);
                std::ofstream(copy, std::ios::binary | std::ios::trunc) << record;
            }
            std::error_code timeError;
            fs::last_write_time(copy, fs::last_write_time(it->path()), timeError);
            if (timeError) ADD_FAILURE() << "cannot keep the time of " << copy << ": " << timeError.message();
        }
        if (ec) ADD_FAILURE() << "cannot read the compiled installation: " << ec.message();
    }

    TempFolder m_Folder;
};
