// The weapon box as the sample installation draws it: the player's rounds figures stand on the
// weapon's counter plate and icon, and there they must fall on the dark parts of the sample's
// HUD atlas, not on the magazine's picture or the gun. The HUD adds its sprites over the scene,
// so a texel adds what its alpha lets through of its colour; under a figure that is kept dim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/TextureFile.h"
#include "player/weapons/AIWeaponMoritiaMk2Carbine.h"
#include "player/weapons/AIWeaponMoritiaMk2Shotgun.h"
#include "player/weapons/AIWeaponMoritiaMk2Zoom.h"
#include "player/weapons/AIWeaponMoritiaMk4.h"
#include "player/weapons/AIWeaponRailgun.h"
#include "player/weapons/AIWeaponShotgun.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/device/RenderDevice.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "render/textures/TextureManager.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/render/DeviceFixture.h"

namespace {

using namespace player_test;

const std::string kSampleUI = std::string(ENGINE_SOURCE_DIR) + "/data/ArtAssets/Globals/UserInterface/";

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample's HUD atlas, unpacked: A8R8G8B8 texels, rows top first.
struct Atlas {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> texels;
    // What the texel adds over the scene: its brightest channel through its alpha.
    int Adds(uint32_t x, uint32_t y) const {
        const uint8_t* t = &texels[(size_t{y} * width + x) * 4];  // b, g, r, a
        return std::max({t[0], t[1], t[2]}) * t[3] / 255;
    }
};

class WeaponBoxArtTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // A device of the recording system, so that the atlas is read and the sprites' frames
        // are cut from its size.
        gfx::SetSystemFactory([this] { return gfx::Ref<gfx::System>(m_System); });
        ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
        RenderDevice::Instance().CreateForWindow(kGameWindow);
        HUDManager::DestroyInstance();
        SetUserInterfaceFolderSource([] { return kSampleUI; });
        const std::vector<uint8_t> file = ReadFile(kSampleUI + "hud/hud.tga");
        gfx::ImageFile image;
        std::string error;
        ASSERT_TRUE(gfx::tga::Read(file.data(), file.size(), image, error)) << error;
        m_Atlas.width = image.info.width;
        m_Atlas.height = image.info.height;
        m_Atlas.texels = image.decoded;
        ASSERT_EQ(m_Atlas.texels.size(), size_t{m_Atlas.width} * m_Atlas.height * 4);
        m_Player = MakePlayer("Tesk_Morrow");
        ASSERT_NE(m_Player, nullptr);
        m_Player->CreateHUD();
        // The HUD's own font, the sample's, measured as the HUD draws it.
        m_Font = std::make_unique<RenFont>("font02.dds", "font02.dat");
        const std::vector<uint8_t> picture = ReadFile(kSampleUI + "font02.dds");
        gfx::ImageInfo info;
        ASSERT_TRUE(gfx::GetImageInfoFromFileInMemory(picture.data(), picture.size(), info, error)) << error;
        const std::vector<uint8_t> widths = ReadFile(kSampleUI + "font02.dat");
        m_Font->LoadGlyphMetrics(info.width, info.height, widths.data(), widths.size());
        ASSERT_TRUE(m_Font->HasGlyphTable());
    }
    void TearDown() override {
        m_Font.reset();
        PlayerFixture::TearDown();
        SetUserInterfaceFolderSource(nullptr);
        TextureManager::Instance().SetPurgeUnreferenced(true);
        TextureManager::Instance().PurgeUnused();
        TextureManager::Instance().NameMap().clear();
        TextureManager::Instance().CountMap().clear();
        RenderDevice::DestroyInstance();
        gfx::SetSystemFactory(nullptr);
    }

    // The brightest texel the sprite's current frame shows under the rectangle of the screen
    // (-1 when the rectangle is off the sprite),
    // its rim left out: a text's rectangle is its whole line, taller than its digits, and may
    // reach over a plate's edge line.
    int BrightestUnder(const ScreenSprite& sprite, const FloatRect& text) const {
        FloatRect frame;
        if (!sprite.GetFrame(sprite.currentFrame, frame)) return -1;
        const float left = sprite.x - sprite.width * 0.5f, top = sprite.y - sprite.height * 0.5f;
        constexpr float kRim = 2.0f;
        const float x0 = std::max(text.left, left + kRim), x1 = std::min(text.right, left + sprite.width - kRim);
        const float y0 = std::max(text.top, top + kRim), y1 = std::min(text.bottom, top + sprite.height - kRim);
        if (x0 >= x1 || y0 >= y1) return -1;
        int brightest = 0;
        for (float y = std::floor(y0) + 0.5f; y < y1; y += 1.0f)
            for (float x = std::floor(x0) + 0.5f; x < x1; x += 1.0f) {
                if (x < x0 || y < y0) continue;
                const float u = frame.left + (frame.right - frame.left) * (x - left) / sprite.width;
                const float v = frame.top + (frame.bottom - frame.top) * (y - top) / sprite.height;
                const auto tx = std::min(uint32_t(u * float(m_Atlas.width)), m_Atlas.width - 1);
                const auto ty = std::min(uint32_t(v * float(m_Atlas.height)), m_Atlas.height - 1);
                brightest = std::max(brightest, m_Atlas.Adds(tx, ty));
            }
        return brightest;
    }

    gfx::Ref<gfx::RecordingSystem> m_System{new gfx::RecordingSystem()};
    Atlas m_Atlas;
    AIPlayer* m_Player = nullptr;
    std::unique_ptr<RenFont> m_Font;
};

TEST_F(WeaponBoxArtTest, TheRoundsFiguresFallOnTheDarkPartsOfEveryWeaponsCounterAndIcon) {
    struct Case {
        const char* weapon;
        std::unique_ptr<AIWeapon> made;
    };
    Case cases[] = {
            {"Mk2 carbine", std::make_unique<AIWeaponMoritiaMk2Carbine>()},
            {"Mk2 shotgun rifle", std::make_unique<AIWeaponMoritiaMk2Shotgun>()},
            {"Mk2 sight rifle", std::make_unique<AIWeaponMoritiaMk2Zoom>()},
            {"heavy shotgun", std::make_unique<AIWeaponShotgun>()},
            {"Mk4 rifle", std::make_unique<AIWeaponMoritiaMk4>()},
            {"railgun", std::make_unique<AIWeaponRailgun>()},
    };
    // The widest figures a magazine shows: three digits, in each of the two places.
    std::vector<FloatRect> figures;
    for (HudTextElement* text : {m_Player->m_pLoadedAmmoText, m_Player->m_pSecondaryAmmoText}) {
        ASSERT_NE(text, nullptr);
        TextElement widest = *text;
        widest.text = L"888";
        figures.push_back(m_Font->MeasureText(widest));
        ASSERT_GT(figures.back().right - figures.back().left, 10.0f);
    }
    int overlaps = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        AIWeapon& weapon = *c.made;
        weapon.SetOwner(m_Player, true);
        weapon.CreateHUDSprites();
        for (int s : {0, 1}) {
            ScreenSprite* sprite = weapon.GetHUDSprite(s);
            if (!sprite) continue;
            // The counter's loaded and empty frames alike.
            FloatRect shown;
            for (int frame = 0; sprite->GetFrame(frame, shown); ++frame) {
                sprite->currentFrame = frame;
                for (size_t f = 0; f < figures.size(); ++f) {
                    const int brightest = BrightestUnder(*sprite, figures[f]);
                    if (brightest < 0) continue;
                    ++overlaps;
                    EXPECT_LE(brightest, 64) << "sprite " << s << ", frame " << frame << ", figure " << f;
                }
            }
        }
        weapon.SetOwner(nullptr, false);
    }
    // The figures do stand on the sprites: the loaded one on every counter's two frames, the
    // other on every icon.
    EXPECT_EQ(overlaps, 6 * 3);
}

}  // namespace
