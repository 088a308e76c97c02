// UIScreenOptionsGraphics: the graphics options and the two HUD opacities of the current
// profile. Most rows take effect at once. The video mode, the texture quality and a change of
// the shader quality to or from high need the device reset or the textures made again: they
// wait for "UI_APPLY" and its warning, and leaving with such a change pending asks first. The
// settings file is written once, when the screen is left after a change.
#pragma once

#include <cstdint>
#include <string>

#include "ui/UIScreen.h"

class UIWidgetRadioButton;
class UIWidgetStaticText;
class UIWidgetTextButton;

class UIScreenOptionsGraphics : public UIScreen {
public:
    static constexpr int32_t kScreenId = 19;
    enum Row {
        kVideoMode,
        kTerrainShadows,
        kModelShadows,
        kSoftShadows,
        kAdaptiveQuality,
        kModelDetail,
        kEffectQuality,
        kDynamicLights,
        kTextureQuality,
        kShaderQuality,
        kHUDOpacity,
        kCrosshairOpacity,
        kRowCount
    };
    // The answers of the two dialogs: the warning's continue, and leaving without applying.
    static constexpr int32_t kApplyConfirmed = -1;
    static constexpr int32_t kLeaveYes = 1, kLeaveNo = 2;
    // The mode window the video row offers, bounds included.
    static constexpr uint32_t kMinWidth = 640, kMaxWidth = 1600, kMinHeight = 480, kMaxHeight = 1200;
    static constexpr uint32_t kMinRefresh = 60, kMaxRefresh = 85;

    UIScreenOptionsGraphics();

    int32_t Update() override;
    void Enter() override;
    void Leave() override;
    void OnDialogResult(int32_t result) override;

    UIWidgetRadioButton* GetRow(Row row) const { return m_Rows[row]; }
    UIWidgetTextButton* GetApplyButton() const { return m_Apply; }
    UIWidgetStaticText* GetApplyPrompt() const { return m_ApplyPrompt; }
    UIWidgetTextButton* GetBackButton() const { return m_Back; }
    bool HasUnsavedChange() const { return m_SettingsChanged; }
    // The keys last applied of the video mode, texture, model detail and shader rows.
    int32_t GetAppliedVideoMode() const { return m_AppliedVideoMode; }
    int32_t GetAppliedTextureQuality() const { return m_AppliedTextureQuality; }
    int32_t GetAppliedShaderQuality() const { return m_AppliedShaderQuality; }

    // "1024 x 768 (32-bit) @ 60Hz"; "(16-bit)" for the R5G6B5 format.
    static std::wstring ModeText(uint32_t width, uint32_t height, uint32_t refreshRate, uint32_t format);
    static bool ModeOffered(uint32_t width, uint32_t height, uint32_t refreshRate);

private:
    bool ChangePending() const;
    void ApplyShadows();
    void ApplyModelDetail();
    bool ApplyVideoMode();
    void ApplyShaderQuality(bool& resetDone);
    void ApplyTextureQuality();
    void SetAdaptiveRows();

    UIWidgetRadioButton* m_Rows[kRowCount] = {};
    UIWidgetTextButton* m_Apply = nullptr;
    UIWidgetStaticText* m_ApplyPrompt = nullptr;
    UIWidgetTextButton* m_Back = nullptr;
    bool m_SettingsChanged = false;
    int32_t m_AppliedVideoMode = -1;
    int32_t m_AppliedTextureQuality = -1;
    int32_t m_AppliedModelDetail = -1;
    int32_t m_AppliedShaderQuality = -1;
};
