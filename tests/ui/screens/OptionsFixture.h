// The option screens over the front end's fixture, with the settings played by a table of
// numbers by name: what the screens read, what they set and every write of the settings file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/ui/screens/FrontEndFixture.h"
#include "ui/UIQuad.h"
#include "ui/screens/UIScreenOptions.h"
#include "ui/widgets/UIWidgetRadioButton.h"

class OptionsFixture : public FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        UIScreenHooks hooks = MakeHooks();
        hooks.setting = [this](const std::string& name) {
            const auto found = settings.find(name);
            return found == settings.end() ? 0.0 : found->second;
        };
        hooks.setSetting = [this](const std::string& name, double value) { settings[name] = value; };
        hooks.saveSettings = [this](bool profiles) { log.push_back(profiles ? "save settings and profiles" : "save settings"); };
        SetUIScreenHooks(std::move(hooks));
        host.mouseSensitivity = [this] { return static_cast<int>(settings["UIMouseSensitivity"]); };
        SetUIHost(host);
    }

    // The options menu, then its button to the screen: the screen is active, Escape leads back.
    void Open(UIScreenOptions::Button button, int id) {
        Show(UIScreenOptions::kScreenId);
        Click(*Screen<UIScreenOptions>(UIScreenOptions::kScreenId).GetButton(button));
        ASSERT_EQ(FollowTo(), id);
    }
    // A click on the row's left or right arrow, one frame.
    static void Step(const UIWidgetRadioButton& row, bool right) {
        FloatRect bounds;
        (right ? row.rightArrow : row.leftArrow)->GetBounds(bounds);
        PointAt((bounds.left + bounds.right) / 2.0f, (bounds.top + bounds.bottom) / 2.0f);
        Input().select = true;
        Frame(0.05f);
    }
    static std::vector<std::wstring> OptionTexts(const UIWidgetRadioButton& row) {
        std::vector<std::wstring> texts;
        for (const auto& option : row.options) texts.push_back(option.second);
        return texts;
    }
    // The writes of the settings file logged since the last take.
    int TakeSaves() {
        int saves = 0;
        for (const std::string& line : log) saves += line.rfind("save settings", 0) == 0;
        log.clear();
        return saves;
    }

    std::map<std::string, double> settings;
};
