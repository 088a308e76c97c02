// The display-mode dialog: the player picks the graphics adapter and the display mode and sets
// shadows, the texture divider and the mouse sensitivity before the game starts. A modal dialog
// of template 192; its other controls are made by code. No path of the game opens it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/window/Dialog.h"
#include "platform/window/NativeGdi.h"

class CheckBox;
class ComboBox;
class EditBoxInteger;
class PlayerProfile;
class Slider;
class StaticPicture;
class StaticText;

// What the dialog lists and where a changed profile goes: the render device's adapters and the
// display modes of its current adapter, as the device names them.
class ScreenModeHost {
public:
    virtual ~ScreenModeHost() = default;
    virtual std::vector<std::string> GetAdapterDescriptions() = 0;
    virtual int32_t GetCurrentAdapter() = 0;
    virtual std::vector<std::string> GetCurrentModeNames() = 0;
    virtual int32_t GetCurrentMode() = 0;
    // The first player profile, its mouse sensitivity changed, is saved.
    virtual void SaveProfile(PlayerProfile& profile) = 0;
};
// Not owned; null restores the render device's lists and the settings' profile list.
void SetScreenModeHost(ScreenModeHost* host);

class ScreenModeSelect : public Dialog {
public:
    static constexpr uint16_t kTemplate = 192;
    static constexpr int32_t kClosed = -1;
    static constexpr int32_t kCancelled = -2;

    // Builds the dialog, shows it and pumps the window messages until its window is gone or a
    // quit message arrives. The indices then hold the chosen adapter and mode (OK), -2 and -2
    // (Cancel) or -1 and -1 (window closed); an index of -1 given is first replaced by the
    // device's current one.
    static void Run(const std::string& title, Window* parent, int32_t& adapter, int32_t& mode);

    // The dialog's template, as the program's resources hold it.
    static void RegisterTemplate();
    // The texture divider kept within what the renderer takes: 1 or less gives 1, more than 4
    // gives 8.
    static int32_t ClampTextureDivider(int32_t value);

    ~ScreenModeSelect() override;
    bool OnMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult* result) override;

    ComboBox* GetAdapterList() const { return m_AdapterList; }
    ComboBox* GetModeList() const { return m_ModeList; }
    CheckBox* GetShadowsBox() const { return m_Shadows; }
    EditBoxInteger* GetTextureDividerEdit() const { return m_TextureDivider; }
    Slider* GetMouseSlider() const { return m_MouseSensitivity; }  // null without a profile
    StaticPicture* GetBanner() const { return m_Banner; }
    plat::ImageHandle GetBannerImage() const { return m_BannerImage; }

private:
    ScreenModeSelect(const std::string& title, Window* parent, int32_t& adapter, int32_t& mode);
    void AddControls();
    void Accept();
    void Finish(int32_t adapter, int32_t mode);

    ComboBox* m_AdapterList = nullptr;  // the controls are owned, as children
    ComboBox* m_ModeList = nullptr;
    StaticText* m_AdapterLabel = nullptr;
    StaticText* m_ModeLabel = nullptr;
    CheckBox* m_Shadows = nullptr;
    StaticText* m_TextureLabel = nullptr;
    EditBoxInteger* m_TextureDivider = nullptr;
    StaticText* m_MouseLabel = nullptr;
    Slider* m_MouseSensitivity = nullptr;
    StaticPicture* m_Banner = nullptr;
    plat::ImageHandle m_BannerImage = nullptr;  // owned
    int32_t& m_Adapter;
    int32_t& m_Mode;
};
