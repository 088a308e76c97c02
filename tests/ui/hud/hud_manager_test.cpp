// The HUD manager's growth: the HUD string table read from its script and looked up by key, the
// status box fed by the session's messages and drawn even with the HUD off, and the per-frame
// reset of the bars' edge stacks.
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "resources/ResourceManager.h"
#include "render/scene/RenCamera.h"
#include "render/screen/TextElement.h"
#include "resources/ResourceStringTable.h"
#include "resources/TextLine.h"
#include "tests/render/screen/ScreenFixture.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDManager.h"
#include "ui/TextBox.h"

namespace {

class HUDManagerTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Reset();
        std::filesystem::create_directories(m_Root.Path() + "/strings/lang_english");
        std::filesystem::create_directories(m_Root.Path() + "/Scripts");
        Picture("font02.dds", 256, 256);
        Write("font02.dat", std::string(256, '\7'));
    }
    void TearDown() override {
        HUDManager::DestroyInstance();
        Reset();
        HUDBar::ClearEdgeStacks();
        ScreenFixture::TearDown();
    }
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }

    void Strings(const std::u16string& units) {
        std::ofstream out(m_Root.Path() + "/strings/lang_english/hud.txt", std::ios::binary);
        out.put(char(0xFF)).put(char(0xFE));
        for (char16_t unit : units) out.put(char(unit & 0xFF)).put(char(unit >> 8));
    }
    void Script(const std::string& objectName) {
        std::ofstream(m_Root.Path() + "/Scripts/Global_HUDStringTable.resources")
            << "class_ResourceStringTable:\n{\n\t__GUID: { \"" << objectName
            << "\" }\n\tPackage: { \"Global_HUDStringTable\" }\n\tFilename: { \"hud.txt\" }\n}\n";
    }
    std::string Scripts() const { return m_Root.Path() + "/Scripts/"; }
};

TEST_F(HUDManagerTest, TextsComeFromTheHUDStringTableOnceItIsBound) {
    HUDManager& hud = HUDManager::Instance();
    EXPECT_EQ(hud.GetText("HUD_GO"), L"[HUD_GO]");
    EXPECT_EQ(GetHUDText("HUD_GO"), L"[HUD_GO]");

    // No script yet, then a script whose object has another name: nothing is bound.
    hud.LoadStringTable(Scripts());
    EXPECT_EQ(hud.GetStringTable(), nullptr);
    Strings(u"HUD_GO\tOnward\r\nHUD_WAIT\tHold on\r\n");
    Script("NotTheHUDTable");
    hud.LoadStringTable(Scripts());
    EXPECT_EQ(hud.GetStringTable(), nullptr);

    Script("HUDStringTable");
    hud.LoadStringTable(Scripts());
    ResourceStringTable* table = hud.GetStringTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRefCount(), 1);
    EXPECT_EQ(hud.GetText("HUD_GO"), L"Onward");
    EXPECT_EQ(GetHUDText("HUD_WAIT"), L"Hold on");
    EXPECT_EQ(hud.GetText("HUD_ABSENT"), L"[HUD_ABSENT]");

    // Loading again finds the same table: it is held once.
    hud.LoadStringTable(std::string());
    EXPECT_EQ(hud.GetStringTable(), table);
    EXPECT_EQ(table->GetRefCount(), 1);

    // A table deleted under the HUD is let go; its keys show bracketed again.
    delete table;
    EXPECT_EQ(hud.GetStringTable(), nullptr);
    EXPECT_EQ(hud.GetText("HUD_GO"), L"[HUD_GO]");
    HUDManager::DestroyInstance();
    EXPECT_EQ(GetHUDText("HUD_GO"), L"[HUD_GO]");
}

TEST_F(HUDManagerTest, SessionMessagesShowInTheStatusBoxEvenWithTheHUDOff) {
    HUDManager& hud = HUDManager::Instance();
    hud.AddSessionMessage(L"before the level", 255, 255, 0, 255, 1.0);  // no box yet: kept only
    hud.LoadFont();
    hud.CreateElements();
    TextBoxUserInfo* box = hud.GetStatusBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->left, 409);
    EXPECT_EQ(box->bottom, 38);
    EXPECT_EQ(box->scale, 0.5f);
    EXPECT_EQ(box->font, hud.GetFont());
    EXPECT_TRUE(box->GetLines().empty());

    hud.AddSessionMessage(L"first", 255, 255, 0, 255, 1.0);
    hud.AddSessionMessage(L"saved", 255, 255, 0, 255, 1.0);
    ASSERT_EQ(box->GetLines().size(), 1u);
    EXPECT_EQ(box->GetLines().front()->GetElement()->text, L"saved");
    EXPECT_EQ(hud.GetLastSessionMessage().text, L"saved");

    hud.SetEnabled(false, 0.0f, 1.0f);
    TakeDraws();
    hud.Draw();
    EXPECT_EQ(TakeDraws().size(), 1u);  // the status box alone
    hud.SetEnabled(true, 0.0f, 1.0f);

    // The message's time, then a quarter second of fading.
    hud.Update(1, 0.6f);
    hud.Update(1, 0.6f);
    ASSERT_EQ(box->GetLines().size(), 1u);
    hud.Update(1, 0.3f);
    hud.Update(1, 0.1f);
    EXPECT_TRUE(box->GetLines().empty());

    hud.ReleaseElements();
    EXPECT_EQ(hud.GetStatusBox(), nullptr);
    hud.AddSessionMessage(L"after the level", 255, 255, 0, 255, 1.0);
    hud.ReleaseDeviceResources();
}

TEST_F(HUDManagerTest, EachUpdateStartsTheEdgeStacksAgain) {
    HUDBar::ClearEdgeStacks();
    HUDManager& hud = HUDManager::Instance();
    hud.Update(1, 0.0f);
    EXPECT_EQ(HUDBar::GetLeftStackHeight(), 364.0f);
    EXPECT_EQ(HUDBar::GetRightStackHeight(), 364.0f);
    RenCamera camera;
    camera.MakeCurrent();
    HUDBar bar;
    ScreenSprite background;
    bar.SetSprites(&background, nullptr);
    bar.PlaceAtWorldPoint(-3, 0, 0.5f);
    bar.PlaceAtWorldPoint(-3, 0, 0.5f);
    EXPECT_EQ(HUDBar::GetLeftStackHeight(), 314.0f);
    hud.Update(1);  // timed by the HUD's clock
    EXPECT_EQ(HUDBar::GetLeftStackHeight(), 364.0f);
}

TEST_F(HUDManagerTest, TheUseIconLastsOneFrameAndTheUserInfoBoxShowsOnlyWithTheHUD) {
    HUDManager& hud = HUDManager::Instance();
    hud.SetUseIconVisible(true);
    hud.SetUserInfoText(TextLine(L"before the level", 255, 255, 255, 255, 0.1));  // no box: dropped
    hud.LoadFont();
    hud.CreateElements();
    EXPECT_FALSE(hud.IsUseIconVisible());  // hidden before the first frame
    TextBoxUserInfo* box = hud.GetUserInfoBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->left, 153);
    EXPECT_EQ(box->top, 430);
    EXPECT_EQ(box->right, 870);
    EXPECT_EQ(box->bottom, 652);
    EXPECT_EQ(box->scale, 0.6f);
    EXPECT_TRUE(box->GetLines().empty());

    // Shown for one pass, then hidden again.
    hud.SetUseIconVisible(true);
    hud.Draw();
    EXPECT_EQ(hud.GetUseIconDrawCount(), 1u);
    EXPECT_FALSE(hud.IsUseIconVisible());
    hud.Draw();
    EXPECT_EQ(hud.GetUseIconDrawCount(), 1u);

    hud.SetUserInfoText(TextLine(L"Press to open", 255, 255, 255, 255, 0.1));
    hud.SetUserInfoText(TextLine(L"Press to close", 255, 255, 255, 255, 0.1));
    ASSERT_EQ(box->GetLines().size(), 1u);
    EXPECT_EQ(box->GetLines().front()->GetElement()->text, L"Press to close");
    TakeDraws();
    hud.Draw();
    EXPECT_EQ(TakeDraws().size(), 1u);  // the user-information box's line

    // With the HUD off the box is neither drawn nor aged, and the icon is not drawn.
    hud.SetEnabled(false, 0.0f, 1.0f);
    hud.SetUseIconVisible(true);
    hud.Update(1, 5.0f);
    EXPECT_EQ(box->GetLines().size(), 1u);
    hud.Draw();
    EXPECT_TRUE(TakeDraws().empty());
    EXPECT_EQ(hud.GetUseIconDrawCount(), 1u);
    EXPECT_FALSE(hud.IsUseIconVisible());
    // Back on: a tenth of a second, then the quarter-second fade.
    hud.SetEnabled(true, 0.0f, 1.0f);
    hud.Update(1, 0.1f);
    hud.Update(1, 0.1f);
    ASSERT_EQ(box->GetLines().size(), 1u);
    hud.Update(1, 0.3f);
    hud.Update(1, 0.1f);
    EXPECT_TRUE(box->GetLines().empty());

    hud.ReleaseElements();
    EXPECT_EQ(hud.GetUserInfoBox(), nullptr);
    hud.SetUserInfoText(TextLine(L"after the level", 255, 255, 255, 255, 0.1));
    hud.ReleaseDeviceResources();
}

}  // namespace
