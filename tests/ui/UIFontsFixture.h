// The recording device with the interface's two fonts in its user-interface folder (16 x 16
// cells, every glyph 8 units wide) and the manager's screens made, so that widgets measure and
// draw their texts as the menus do.
#pragma once

#include <string>

#include "tests/render/screen/ScreenFixture.h"
#include "ui/UIManager.h"

class UIFontsFixture : public ScreenFixture {
protected:
    static constexpr float kGlyph = 8.0f;

    void SetUp() override {
        ScreenFixture::SetUp();
        for (const char* font : {"font01", "font02"}) {
            Picture(std::string(font) + ".dds", 256, 256);
            Write(std::string(font) + ".dat", std::string(256, '\7'));
        }
        UIManager::Instance().CreateScreens();
        ASSERT_NE(UIManager::Instance().GetFont(UIManager::kSecondFont), nullptr);
    }
    void TearDown() override {
        UIManager::DestroyInstance();
        ScreenFixture::TearDown();
    }
};
