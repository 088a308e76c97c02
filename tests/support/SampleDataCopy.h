// A copy of the sample installation (data/ of the source tree) in a fresh temporary folder,
// removed with the test. Loading or running a level may write into its installation (compiled
// terrain, settings, logs): tests that do so work on a copy, so the source tree never changes
// under a test run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

class SampleDataCopy {
public:
    // The installation in the source tree; read it, never hand it to a run that may write.
    static std::string Source() { return std::string(ENGINE_SOURCE_DIR) + "/data"; }

    explicit SampleDataCopy(const std::string& prefix = "sampledata") : m_Folder(prefix) {
        std::error_code ec;
        std::filesystem::copy(Source(), m_Folder.Path(), std::filesystem::copy_options::recursive, ec);
        if (ec) ADD_FAILURE() << "cannot copy the sample installation: " << ec.message();
    }
    SampleDataCopy(const SampleDataCopy&) = delete;
    SampleDataCopy& operator=(const SampleDataCopy&) = delete;

    const std::string& Path() const { return m_Folder.Path(); }

    // A file of the copy (a path below the installation), read whole.
    std::string Read(const std::string& file) const {
        std::ifstream in(Path() + "/" + file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    // The level's opening without the wardens' chatter at the well, for a test that listens to
    // the opening's other sounds alone.
    // Once is enough: a copy already silenced is left as it is.
    void SilenceWardensChatter() const {
        const std::string file = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic";
        const std::string start = " , \"Cinderholt_Chatter_Start\"";
        if (Read(file).find(start) != std::string::npos) Replace(file, start, "");
    }
    // The opening without the town's theme, the forge bell and the wardens' chatter, which would
    // sound over what a test listens for.
    void SilenceMusicAndBell() const {
        SilenceWardensChatter();
        Replace("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic",
                "\"Cinderholt_Music_Start\" , \"Cinderholt_ForgeBell_Ring\" , ", "");
    }
    // The level's briefing without its orders, which it would speak before what a test listens for.
    void SilenceBriefingOrders() const {
        Replace("OV/Level_Cinderholt/Scripts/Level_Cinderholt.level",
                "BriefingSpeechResourceName: { \"Cinderholt_Orders_Speech\" }", "BriefingSpeechResourceName: { \"\" }");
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

    // The level moved to another name: its folder, its files and the names its scripts give it
    // (the paths of its own files among them).
    void RenameLevel(const std::string& from, const std::string& to) const {
        namespace fs = std::filesystem;
        const fs::path source = fs::path(Path()) / "OV" / from, target = fs::path(Path()) / "OV" / to;
        fs::rename(source, target);
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(target))
            if (entry.is_regular_file()) files.push_back(entry.path());
        for (const fs::path& file : files) {
            std::string name = file.filename().string();
            const size_t at = name.find(from);
            if (at == std::string::npos) continue;
            if (file.parent_path().filename() == "Scripts") {
                std::ifstream in(file, std::ios::binary);
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                in.close();
                for (size_t found = 0; (found = text.find(from, found)) != std::string::npos; found += to.size())
                    text.replace(found, from.size(), to);
                std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
            }
            name.replace(at, from.size(), to);
            fs::rename(file, file.parent_path() / name);
        }
    }

private:
    TempFolder m_Folder;
};
