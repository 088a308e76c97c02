/*
 * Shows the graphics settings, of which some take effect at once and others wait until the player
 * applies them. Enter selects the stored values and remembers which video mode, texture, model and
 * shader quality count as applied. Update compares the rows with those values to show or hide the
 * apply button, asks before leaving with a change still waiting, and sends other changes straight
 * to the settings, the profile or the HUD. The dialogs answer through OnDialogResult, which
 * applies the video mode first, then the shaders and last the textures. Leave saves the settings
 * once if a row was changed or an apply was made.
 */
#include "ui/screens/UIScreenOptionsGraphics.h"

#include <string>

#include "game/GameSession.h"
#include "game/PlayerProfile.h"
#include "platform/gfx/GfxTypes.h"
#include "render/device/RenderDevice.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/scene/Viewport.h"
#include "render/textures/TextureManager.h"
#include "ui/UIDialog.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetText.h"
#include "ui/hud/HUDManager.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/widgets/UIWidgetRadioButton.h"

namespace {

constexpr float kModeGap = 320.0f, kRowGap = 250.0f;
constexpr float kApplyY = 550.0f, kPromptY = 575.0f, kOptionsGraphicsBackY = 600.0f, kPromptScale = 0.5f;
// The shader quality whose change needs the device reset.
constexpr int32_t kHighShaders = 3;
// An opacity of 0 to 1 in fifths.
constexpr float kOpacityStep = 0.2f;

struct OptionsGraphicsRowSpec {
    const char* label;
    float top;
};
constexpr OptionsGraphicsRowSpec kOptionsGraphicsRows[UIScreenOptionsGraphics::kRowCount] = {
    {"UI_VIDEO_MODE", 225.0f},
    {"UI_TERRAIN_SHADOWS", 250.0f},
    {"UI_MODEL_SHADOWS", 275.0f},
    {"UI_SOFT_SHADOWS", 300.0f},
    {"UI_ADAPTIVE_QUALITY", 325.0f},
    {"UI_MODEL_DETAIL", 350.0f},
    {"UI_EFFECTQUALITY", 375.0f},
    {"UI_DYNAMICLIGHTQUALITY", 400.0f},
    {"UI_TEXTURE_QUALITY", 425.0f},
    {"UI_SHADER_QUALITY", 450.0f},
    {"UI_GRAPHICS_HUD_OPACITY", 475.0f},
    {"UI_GRAPHICS_CROSSHAIR_OPACITY", 500.0f},
};

uiscreens::RowOptions Keyed(std::initializer_list<std::pair<int32_t, const char*>> keys) {
    uiscreens::RowOptions options;
    // The options keep the order in which they are given, which need not be that of the keys: the
    // texture row runs 8, 4, 2, 1.
    for (const auto& [key, text] : keys) options.emplace_back(key, GetUIText(text));
    return options;
}

// The modes of the current adapter the row offers, keyed by their index in its list, and the
// key of the device's current mode (0 when none of them is it).
uiscreens::RowOptions ModeOptions(int32_t& currentKey) {
    uiscreens::RowOptions options;
    currentKey = 0;
    RenderDevice* device = RenderDevice::Existing();
    // Without a device the row has no options and the current key is 0.
    if (!device) return options;
    const gfx::DisplayMode current = device->GetCurrentMode();
    const std::vector<gfx::DisplayMode>& modes = device->GetModes(device->GetCurrentAdapter());
    for (size_t i = 0; i < modes.size(); ++i) {
        const gfx::DisplayMode& mode = modes[i];
        // Modes left out here leave gaps in the keys: if the second of three modes is refused, the
        // row holds the keys 0 and 2. ApplyVideoMode can therefore use a key directly as an index
        // into the device's list.
        if (!UIScreenOptionsGraphics::ModeOffered(mode.width, mode.height, mode.refreshRate)) continue;
        options.emplace_back(static_cast<int32_t>(i),
                             UIScreenOptionsGraphics::ModeText(mode.width, mode.height, mode.refreshRate, mode.format));
        // This is reached only by offered modes, so a current mode that is not offered also leaves
        // the key at 0.
        if (mode == current) currentKey = static_cast<int32_t>(i);
    }
    return options;
}

uiscreens::RowOptions ShaderOptions() {
    uiscreens::RowOptions options;
    const RenPipelineManager& pipelines = RenPipelineManager::Instance();
    const char* texts[] = {"UI_LOW", "UI_MEDIUM", "UI_HIGH"};
    for (int i = 0; i < 3; ++i)
        if (pipelines.GetPipeline(i)) options.emplace_back(i + 1, GetUIText(texts[i]));
    return options;
}

uiscreens::RowOptions OptionsGraphicsRowOptionsOf(int row, int32_t& currentMode) {
    using G = UIScreenOptionsGraphics;
    switch (row) {
        case G::kVideoMode:
            return ModeOptions(currentMode);
        case G::kTerrainShadows:
            return Keyed({{0, "UI_NONE"}, {1, "UI_LOW"}, {2, "UI_HIGH"}});
        case G::kModelShadows:
            // The key 3 is also what the models' shadows add to the terrain's value in the one
            // stored setting.
            return Keyed({{0, "UI_NONE"}, {3, "UI_HIGH"}});
        case G::kSoftShadows:
            return uiscreens::OffOnOptions();
        case G::kAdaptiveQuality:
            return Keyed({{0, "UI_OFF"}, {1, "UI_ADAPTIVE_BESTPERFORMANCE"}, {2, "UI_ADAPTIVE_BESTQUALITY"}});
        case G::kModelDetail:
        case G::kEffectQuality:
            return Keyed({{0, "UI_LOW"}, {1, "UI_MEDIUM"}, {2, "UI_HIGH"}});
        case G::kDynamicLights:
            return Keyed({{0, "UI_NONE"}, {1, "UI_LOW"}, {2, "UI_MEDIUM"}, {3, "UI_HIGH"}, {4, "UI_HIGHEST"}});
        case G::kTextureQuality:
            // Divisors of the pictures' size: 8 the smallest, 1 the full size.
            return Keyed({{8, "UI_ULTRALOW"}, {4, "UI_LOW"}, {2, "UI_MEDIUM"}, {1, "UI_HIGH"}});
        case G::kShaderQuality:
            return ShaderOptions();
        default:
            // Only the two opacity rows are left for this case, with one key for each fifth from 0
            // to 5.
            return uiscreens::NumberOptions(0, 5);
    }
}

int32_t OpacityKey(float modifier) {
    // The cast cuts off the fraction, so the small addition keeps a value stored slightly too low
    // on its step: an opacity just under 0.6 gives nearly 3, and with the addition 3 instead of 2.
    return static_cast<int32_t>(modifier * 5.0f + 0.001f);
}

// The session's main viewport and every view's over the whole of a display of that size.
void ResizeViewports(int width, int height) {
    GameSession* session = GameSession::GetCurrent();
    if (!session) return;
    // A camera entry may be null and is passed over, and the master viewport is set apart from the
    // cameras.
    for (const auto& [name, camera] : session->GetCameras())
        if (camera) camera->Set(0, 0, width, height, 0.0f, 1.0f);
    if (Viewport* master = session->GetMasterViewport()) master->Set(0, 0, width, height, 0.0f, 1.0f);
}

}  // namespace

UIScreenOptionsGraphics::UIScreenOptionsGraphics() : UIScreen(kScreenId) {}

bool UIScreenOptionsGraphics::ModeOffered(uint32_t width, uint32_t height, uint32_t refreshRate) {
    // The limits themselves are allowed at both ends of each range, and a mode must fit all three
    // ranges to be offered.
    return width >= kMinWidth && width <= kMaxWidth && height >= kMinHeight && height <= kMaxHeight &&
           refreshRate >= kMinRefresh && refreshRate <= kMaxRefresh;
}

std::wstring UIScreenOptionsGraphics::ModeText(uint32_t width, uint32_t height, uint32_t refreshRate,
                                               uint32_t format) {
    // A mode of 1024 by 768 at 60 reads "1024 x 768 (32-bit) @ 60Hz". Every format but the one
    // 16-bit format tested here is shown as 32-bit.
    return std::to_wstring(width) + L" x " + std::to_wstring(height) + L" " +
           (format == gfx::kFmtR5G6B5 ? L"(16-bit) " : L"(32-bit) ") + L"@ " + std::to_wstring(refreshRate) + L"Hz";
}

void UIScreenOptionsGraphics::Enter() {
    for (UIWidgetRadioButton*& row : m_Rows) row = nullptr;
    m_Apply = nullptr;
    m_ApplyPrompt = nullptr;
    m_Back = nullptr;
    UIScreen::Enter();
    int32_t id = 1001;
    int32_t currentMode = 0;
    // Making the video mode row also fills currentMode, which is needed for the selection once all
    // the rows exist.
    for (int i = 0; i < kRowCount; ++i) {
        const float gap = i == kVideoMode ? kModeGap : kRowGap;
        m_Rows[i] = Add(uiscreens::MakeOptionRow(id++, kOptionsGraphicsRows[i].label, kOptionsGraphicsRows[i].top, gap, OptionsGraphicsRowOptionsOf(i, currentMode)));
    }
    m_Apply = Add(uiscreens::MakeButton(id++, "UI_APPLY", "UI_SELECT_TO_APPLY", uiscreens::kMenuX, kApplyY, 0));
    m_ApplyPrompt = Add(uiscreens::MakeText(id++, GetUIText("UI_PROMPT_APPLY"), uiscreens::kMenuX, kPromptY, kPromptScale));
    // Apply and its prompt start hidden and disabled, and Update shows them when a change is
    // waiting.
    for (UIWidget* widget : {static_cast<UIWidget*>(m_Apply), static_cast<UIWidget*>(m_ApplyPrompt)}) {
        widget->visible = false;
        widget->SetDisabled(true);
    }
    m_Back = Add(uiscreens::MakeButton(id++, "UI_BACK", "UI_TT_BACK_PREVIOUS_SCREEN", uiscreens::kMenuX, kOptionsGraphicsBackY, 0));
    const std::wstring title = GetUIText("UI_OPTIONS_GRAPHICS");
    AddScreenDecor(id, &title, true, true, true);

    m_Rows[kVideoMode]->SelectByKey(currentMode);
    m_Rows[kModelDetail]->SelectByKey(uiscreens::SettingInt("ModelDetail"));
    m_Rows[kTextureQuality]->SelectByKey(uiscreens::SettingInt("TextureQuality"));
    m_Rows[kShaderQuality]->SelectByKey(uiscreens::SettingInt("ShaderQuality"));
    PlayerProfile* profile = uiscreens::CurrentProfile();
    // The opacities belong to the player's profile and not to the settings, so without a profile
    // these rows stay as they were made.
    if (profile) {
        m_Rows[kHUDOpacity]->SelectByKey(OpacityKey(profile->GetHUDAlphaModifier()));
        m_Rows[kCrosshairOpacity]->SelectByKey(OpacityKey(profile->GetHUDCrosshairAlphaModifier()));
    }
    // One setting holds both shadow rows: terrain none, low or high, each with or without the
    // models' shadows; a value past 5 selects nothing and both rows stay on their first option.
    const int32_t shadows = uiscreens::SettingInt("Shadows");
    // A stored 5 gives 5 % 3 = 2, high terrain shadows, with the models' shadows on; a 1 gives low
    // terrain shadows with the models' off.
    if (shadows >= 0 && shadows <= 5) {
        m_Rows[kTerrainShadows]->SelectByKey(shadows % 3);
        m_Rows[kModelShadows]->SelectByKey(shadows >= 3 ? 3 : 0);
    }
    m_Rows[kSoftShadows]->SelectByKey(uiscreens::SettingInt("SoftShadows") != 0 ? 1 : 0);
    m_Rows[kEffectQuality]->SelectByKey(uiscreens::SettingInt("EffectQuality"));
    m_Rows[kDynamicLights]->SelectByKey(uiscreens::SettingInt("GraphicsDynamicLights"));
    m_Rows[kAdaptiveQuality]->SelectByKey(uiscreens::SettingInt("AdaptivePerformance"));

    // The values are read back from the rows and not from the settings, so a stored value that a
    // row does not offer does not count as a waiting change from the start.
    m_AppliedVideoMode = m_Rows[kVideoMode]->GetSelectedKey();
    m_AppliedTextureQuality = m_Rows[kTextureQuality]->GetSelectedKey();
    m_AppliedModelDetail = m_Rows[kModelDetail]->GetSelectedKey();
    m_AppliedShaderQuality = m_Rows[kShaderQuality]->GetSelectedKey();

    // This is the rule ApplyShadows keeps for later steps, set up here for the stored values.
    if (m_Rows[kTerrainShadows]->GetSelectedKey() == 0) m_Rows[kModelShadows]->SetDisabled(true);
    SetAdaptiveRows();
}

// Called at the end of Enter and after each step of the adaptive row, so the two dependent rows
// always match its choice. They are only disabled and keep their selected keys.
void UIScreenOptionsGraphics::SetAdaptiveRows() {
    // While the renderer chooses the detail itself the two rows it chooses are not offered.
    const bool adaptive = m_Rows[kAdaptiveQuality]->GetSelectedKey() != 0;
    m_Rows[kEffectQuality]->SetDisabled(adaptive);
    m_Rows[kModelDetail]->SetDisabled(adaptive);
}

// Tells whether a row differs from what was last applied in a way that needs the apply button. For
// the shaders only a step to or from high counts: 1 to 2 is not pending, while 2 to 3 and 3 to 1
// are. Model detail is missing here because Update applies it at once.
bool UIScreenOptionsGraphics::ChangePending() const {
    const int32_t shader = m_Rows[kShaderQuality]->GetSelectedKey();
    const bool shaderPending =
        shader != m_AppliedShaderQuality && (shader == kHighShaders || m_AppliedShaderQuality == kHighShaders);
    return m_Rows[kVideoMode]->GetSelectedKey() != m_AppliedVideoMode ||
           m_Rows[kTextureQuality]->GetSelectedKey() != m_AppliedTextureQuality || shaderPending;
}

int32_t UIScreenOptionsGraphics::Update() {
    const int32_t result = UIScreen::Update();
    // Before Enter has made the widgets there is nothing to compare, and ChangePending would
    // follow null rows.
    if (!m_Rows[kVideoMode] || !m_Apply) return result;
    const bool pending = ChangePending();
    // This is worked out anew in each frame, so stepping a row back to its applied value hides the
    // button again.
    for (UIWidget* widget : {static_cast<UIWidget*>(m_Apply), static_cast<UIWidget*>(m_ApplyPrompt)}) {
        widget->visible = pending;
        widget->SetDisabled(!pending);
    }
    UIManager& ui = UIManager::Instance();
    UIInput* input = ui.GetInput();
    // The button on the screen and the back input are treated alike, so neither way out passes by
    // the question.
    if (uiscreens::Activated(m_Back) || (input && input->back)) {
        if (m_Apply->visible) {
            // The manager must not go back by itself: the player is asked first.
            if (input) input->back = false;
            auto* question = new UIDialogYesNo(GetUIText("UI_OPTIONS_GRAPHICS"), kLeaveYes, kLeaveNo);
            // The dialog is handed to the manager and not deleted here. The answer arrives in
            // OnDialogResult, and until then the screen stays.
            ui.SetDialog(question);
            question->AddLine(GetUIText("UI_DLG_WARNCHANGESNOTAPPLIED1"));
            question->AddLine(GetUIText("UI_DLG_WARNCHANGESNOTAPPLIED2"));
            question->AddLine(GetUIText("UI_WISH_TO_CONTINUE"));
        } else {
            ui.GoBack();
        }
        return result;
    }
    if (uiscreens::Activated(m_Apply)) {
        // Pressing apply changes nothing yet: the work is done in OnDialogResult when the
        // confirmed result comes in.
        auto* warning = new UIDialogContinue(GetUIText("UI_OPTIONS_GRAPHICS"));
        ui.SetDialog(warning);
        warning->AddLine(GetUIText("UI_DLG_WARNGRAPHICSCHANGE1"));
        warning->AddLine(GetUIText("UI_DLG_WARNGRAPHICSCHANGE2"));
        return result;
    }
    int changed = -1;
    for (int i = 0; i < kRowCount && changed < 0; ++i)
        if (uiscreens::Changed(m_Rows[i])) changed = i;
    // From here on exactly one row, the first changed one in enum order, is handled.
    if (changed < 0) return result;
    // Set for any step, also one in a row that still waits for apply, so Leave then saves the
    // settings in any case.
    m_SettingsChanged = true;
    const int32_t key = m_Rows[changed]->GetSelectedKey();
    PlayerProfile* profile = uiscreens::CurrentProfile();
    switch (changed) {
        case kVideoMode:
        case kTextureQuality:
            break;  // applied with "UI_APPLY"
        case kModelDetail:
            ApplyModelDetail();
            break;
        case kShaderQuality:
            // The setting is stored at once but m_AppliedShaderQuality is left alone, so
            // ChangePending still sees a step to or from high until it is applied.
            uiscreens::SetSetting("ShaderQuality", key);
            break;
        case kTerrainShadows:
        case kModelShadows:
        case kSoftShadows:
            ApplyShadows();
            break;
        case kHUDOpacity:
            // The profile keeps the value for the player, and the HUD call makes it show now. Key
            // 3 becomes about 0.6, and without a profile only the HUD changes.
            if (profile) profile->SetHUDAlphaModifier(key * kOpacityStep);
            HUDManager::SetHUDAlphaModifier(key * kOpacityStep);
            break;
        case kCrosshairOpacity:
            if (profile) profile->SetHUDCrosshairAlphaModifier(key * kOpacityStep);
            HUDManager::SetCrosshairAlphaModifier(key * kOpacityStep);
            break;
        case kEffectQuality:
            uiscreens::SetSetting("EffectQuality", key);
            break;
        case kDynamicLights:
            uiscreens::SetSetting("GraphicsDynamicLights", key);
            break;
        case kAdaptiveQuality:
            uiscreens::SetSetting("AdaptivePerformance", key);
            // The effect and model rows have to follow at once, as they are open to the player
            // only while the adaptive quality is off.
            SetAdaptiveRows();
            break;
        default:
            break;
    }
    return result;
}

// Folds the two shadow rows into one setting from 0 to 5, the reverse of the split in Enter. High
// terrain shadows are stored as 2 alone and as 2 + 3 = 5 with the models' shadows. The soft
// shadows have their own setting, which is written on each call whichever of the three rows was
// stepped.
void UIScreenOptionsGraphics::ApplyShadows() {
    const int32_t terrain = m_Rows[kTerrainShadows]->GetSelectedKey();
    const int32_t model = m_Rows[kModelShadows]->GetSelectedKey();
    if (terrain == 0) {
        // The models cast no shadow where the terrain casts none.
        uiscreens::SetSetting("Shadows", 0);
        m_Rows[kModelShadows]->SetDisabled(true);
        // The row is also set back to none, so when the terrain's shadows return the models start
        // without theirs.
        m_Rows[kModelShadows]->SelectByKey(0);
    } else if (terrain == 1 || terrain == 2) {
        if (model == 0)
            uiscreens::SetSetting("Shadows", terrain);
        else if (model >= 1 && model <= 3)
            uiscreens::SetSetting("Shadows", terrain + 3);
        // The row may have been disabled while the terrain had no shadows, so it is opened again
        // here.
        m_Rows[kModelShadows]->SetDisabled(false);
    }
    uiscreens::SetSetting("SoftShadows", m_Rows[kSoftShadows]->GetSelectedKey() == 1 ? 1 : 0);
}

void UIScreenOptionsGraphics::ApplyModelDetail() {
    const int32_t key = m_Rows[kModelDetail]->GetSelectedKey();
    if (key == m_AppliedModelDetail) return;
    uiscreens::SetSetting("ModelDetail", key);
    // The applied value is read back from the settings and not copied from the key, so it is the
    // value the settings hold.
    m_AppliedModelDetail = uiscreens::SettingInt("ModelDetail");
}

// Carries out what the player answered in one of this screen's dialogs. A result other than the
// two tested here, such as kLeaveNo, changes nothing and the player stays on the screen.
void UIScreenOptionsGraphics::OnDialogResult(int32_t result) {
    UIManager& ui = UIManager::Instance();
    if (result == kApplyConfirmed) {
        // Sounds, music and the backdrop movie are stopped before the device may be switched or
        // reset. The movie is created and the music played again only after all three steps are
        // through.
        ui.StopEffectSounds();
        ui.StopMusic();
        ui.StopBackdropVideo();
        // The return value is handed on so that one apply resets the device once at most: after a
        // mode switch ApplyShaderQuality does no reset of its own.
        bool resetDone = ApplyVideoMode();
        ApplyShaderQuality(resetDone);
        ApplyTextureQuality();
        m_SettingsChanged = true;
        ui.CreateBackdropVideo();
        ui.PlayMusicInstance();
    } else if (result == kLeaveYes) {
        // The changes that waited for apply are dropped by going back, while those stored at once
        // by Update remain.
        ui.GoBack();
    }
}

bool UIScreenOptionsGraphics::ApplyVideoMode() {
    UIWidgetRadioButton* row = m_Rows[kVideoMode];
    RenderDevice* device = RenderDevice::Existing();
    const int32_t key = row->GetSelectedKey();
    // False tells the caller that no switch was tried. That holds without a device, for a disabled
    // row, and when the chosen mode is already the applied or the current one.
    if (!device || row->disabled || key == m_AppliedVideoMode || key == device->GetCurrentModeIndex()) return false;
    const int adapter = device->GetCurrentAdapter();
    const std::vector<gfx::DisplayMode>& modes = device->GetModes(adapter);
    // The key is an index into the adapter's list as it was when the screen was entered: one
    // that no longer names a mode is not followed.
    if (key < 0 || static_cast<size_t>(key) >= modes.size()) return false;
    // The mode is copied out of the list, so the values passed on below do not depend on the list
    // staying the same during the switch.
    const gfx::DisplayMode chosen = modes[static_cast<size_t>(key)];
    // The viewports get the chosen size before the switch, and the call after it corrects them to
    // the mode the device really ended up in.
    ResizeViewports(static_cast<int>(chosen.width), static_cast<int>(chosen.height));
    // Textures let go of during the switch stay cached, so the level's pictures are not read
    // again from their files.
    TextureManager& textures = TextureManager::Instance();
    // The old purge flag is kept and put back after the switch, so a manager that was not purging
    // before does not start to.
    const bool purge = textures.IsPurgeUnreferenced();
    textures.SetPurgeUnreferenced(false);
    device->SetDisplayMode(nullptr, adapter, static_cast<int>(chosen.width), static_cast<int>(chosen.height),
                           static_cast<int>(chosen.refreshRate), static_cast<int>(chosen.format));
    textures.SetPurgeUnreferenced(purge);
    // The mode in force now: the new one, or the old one when the switch failed.
    const gfx::DisplayMode current = device->GetCurrentMode();
    ResizeViewports(static_cast<int>(current.width), static_cast<int>(current.height));
    // The settings take the mode in force and not the chosen one, so a switch that failed is not
    // saved as if it had worked.
    uiscreens::SetSetting("ScreenXRes", current.width);
    uiscreens::SetSetting("ScreenYRes", current.height);
    uiscreens::SetSetting("ScreenRefreshRate", current.refreshRate);
    uiscreens::SetSetting("ScreenFormat", current.format);
    // The row is moved to the mode in force, and the applied key is taken from the row, so the two
    // agree and the video mode no longer counts as pending.
    row->SelectByKey(device->GetCurrentModeIndex());
    m_AppliedVideoMode = row->GetSelectedKey();
    return true;
}

void UIScreenOptionsGraphics::ApplyShaderQuality(bool& resetDone) {
    const int32_t key = m_Rows[kShaderQuality]->GetSelectedKey();
    // A reset is needed only when high shaders come or go and no mode switch was made in this
    // apply. From 2 to 3 resets, from 1 to 2 does not.
    if (key != m_AppliedShaderQuality && !resetDone &&
        (key == kHighShaders || m_AppliedShaderQuality == kHighShaders)) {
        if (RenderDevice* device = RenderDevice::Existing(); device && device->GetDevice()) {
            // A release and restore of every device object, the programs of the new quality
            // among them.
            if (device->ReleaseForReset()) device->RestoreAfterReset();
        }
        resetDone = true;
    }
    // Taken over in every case, so the shader row stops counting as pending even when no reset was
    // needed here.
    m_AppliedShaderQuality = key;
}

void UIScreenOptionsGraphics::ApplyTextureQuality() {
    const int32_t key = m_Rows[kTextureQuality]->GetSelectedKey();
    if (key == m_AppliedTextureQuality) return;
    // Written and made again even when the device was reset by the same apply: the row must
    // show the quality in force, and the textures made again after the reset are made at it.
    uiscreens::SetSetting("TextureQuality", key);
    TextureManager::Instance().ReloadAll();
    m_AppliedTextureQuality = key;
}

void UIScreenOptionsGraphics::Leave() {
    // Video mode, textures, shaders and the direct settings all share this one save, and clearing
    // the flag keeps the next visit from writing the file without a change.
    if (m_SettingsChanged) {
        uiscreens::SaveSettings(true);
        m_SettingsChanged = false;
    }
    UIScreen::Leave();
}
