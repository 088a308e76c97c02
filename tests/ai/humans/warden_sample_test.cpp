// The sample soldier "Warden.x": a skinned body whose bones carry the names the soldiers' code
// looks for, and a clip for each slot the sample level's soldiers play.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "models/XFileModel.h"

namespace {

std::string ReadSample(const std::string& file) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/data/ArtAssets/Globals/Models/" + file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(WardenSampleTest, TheBodyIsSkinnedOnTheBonesTheSoldiersLookFor) {
    const std::string text = ReadSample("Warden.x");
    ASSERT_FALSE(text.empty());
    XFileModel model("ArtAssets\\Globals\\Models\\Warden.x", reinterpret_cast<const uint8_t*>(text.data()),
                     text.size());
    ASSERT_TRUE(model.HasMeshes()) << model.GetError();
    EXPECT_TRUE(model.HasSkin());
    std::vector<std::string> frames;
    std::function<void(XFileFrame*)> walk = [&](XFileFrame* frame) {
        if (!frame) return;
        frames.push_back(frame->m_Name);
        for (XFileFrame* child = frame->m_pFirstChild; child; child = child->m_pSibling) walk(child);
    };
    walk(model.GetRootFrame());
    // The compiler names a skin's bones after its mesh's frame and the bone's frame: the body's
    // skin "Grunt_skin" on "Child_Bip01_Spine" and "Child_Bip01_L_Hand", the gun's "mortia_gun"
    // on "Child" give the bones "Grunt_skin_Child_Bip01_Spine", "Grunt_skin_Child_Bip01_L_Hand"
    // and "mortia_gun_Child" the soldiers look for.
    for (const char* frame : {"Grunt_skin", "mortia_gun", "Child_Bip01_Spine", "Child_Bip01_L_Hand", "Child"})
        EXPECT_NE(std::find(frames.begin(), frames.end(), frame), frames.end()) << frame;
    for (const char* clip : {"Idle", "Attract", "TurnLeft", "TurnRight", "Alert", "FireMid", "FireLeft", "FireRight",
                             "FireUp", "FireDown", "Walk", "Run", "Die", "Hurt", "Salute", "Dropship"}) {
        const std::string bytes = ReadSample(std::string("Warden_") + clip + ".x");
        EXPECT_TRUE(model.ReadAnimationData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, clip))
            << clip << ": " << model.GetError();
    }
}

}  // namespace
