/*
 * Lays out the display-mode dialog, runs a message loop of its own and hands the player's choice
 * back through two references. Run registers the template, constructs the dialog and pumps
 * messages; OnMessage sends OK through Accept and Cancel or a close straight to Finish, which
 * writes both indices and deletes the object. Run therefore checks that the dialog is still alive
 * instead of trusting its pointer. The adapter and mode lists and the saving of a profile go
 * through the replaceable host, while shadows and the texture divider are read from and written to
 * the settings directly.
 */
#include "app/ScreenModeSelect.h"

#include <cstdlib>
#include <limits>

#include "app/Settings.h"
#include "app/window/Controls.h"
#include "game/PlayerProfile.h"
#include "platform/os/Os.h"
#include "platform/window/NativeControls.h"
#include "render/device/RenderDevice.h"

namespace {

// The render device's lists; a changed profile is saved through the settings' profile list.
class DeviceScreenModeHost : public ScreenModeHost {
public:
    std::vector<std::string> GetAdapterDescriptions() override {
        RenderDevice& device = RenderDevice::Instance();
        std::vector<std::string> names;
        // Names are added in adapter order, so a position in this list is also the adapter's
        // index.
        for (int i = 0; i < device.GetAdapterCount(); ++i) names.push_back(device.GetAdapterDescription(i));
        return names;
    }
    int32_t GetCurrentAdapter() override { return RenderDevice::Instance().GetCurrentAdapter(); }
    std::vector<std::string> GetCurrentModeNames() override {
        RenderDevice& device = RenderDevice::Instance();
        std::vector<std::string> names;
        device.GetModeNames(device.GetCurrentAdapter(), names);
        return names;
    }
    int32_t GetCurrentMode() override { return RenderDevice::Instance().GetCurrentModeIndex(); }
    void SaveProfile(PlayerProfile& profile) override {
        Settings::Instance()->GetProfileList().SaveProfile(&profile);
    }
};

ScreenModeHost* g_Host = nullptr;

// The device-backed host is built at the first call and takes over whenever no other host is set.
ScreenModeHost& Host() {
    static DeviceScreenModeHost device;
    return g_Host ? *g_Host : device;
}

constexpr uint32_t kLabelStyle = 16385;  // centred, ending in an ellipsis
constexpr int32_t kLeft = 10;
constexpr int32_t kBannerHeight = 64;
constexpr int32_t kRowHeight = 26;
constexpr int32_t kLabelWidth = 130;
constexpr int32_t kFieldLeft = kLeft + kLabelWidth + 10;
constexpr int32_t kFieldWidth = 200;
constexpr int32_t kSensitivityLow = 1, kSensitivityHigh = 10, kSensitivityDefault = 5;
constexpr int32_t kShadowsOn = 5;
const char* const kBannerFile = "Textures\\banner.bmp";

// A decimal integer as typed: leading blanks and a sign, digits up to the first other
// character; values beyond 32 bits are held at the limit.
int32_t ReadInteger(const std::string& text) {
    // Text without digits gives 0. strtoll itself stops at the 64-bit limits, so even a 30-digit
    // entry arrives here as a huge value and the checks below catch it.
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

void SetScreenModeHost(ScreenModeHost* host) {
    g_Host = host;
}

void ScreenModeSelect::RegisterTemplate() {
    plat::DialogTemplate t;
    t.className = "PQDialog";
    t.caption = "Select Display Mode";
    t.style = 0x84C802C8;
    t.x = 0;
    t.y = 0;
    t.cx = 250;
    t.cy = 215;
    t.fontSize = 8;
    t.fontName = "MS Shell Dlg";
    // The two button ids are the ones OnMessage compares a command with.
    t.items.push_back({"BUTTON", "OK", static_cast<uint16_t>(plat::kIdOk), 192, 180, 50, 14,
                       plat::kStyleVisible | plat::kStyleTabStop | plat::kButtonStyleDefPush});
    t.items.push_back({"BUTTON", "Cancel", static_cast<uint16_t>(plat::kIdCancel), 192, 198, 50, 14,
                       plat::kStyleVisible | plat::kStyleTabStop | plat::kButtonStylePush});
    plat::RegisterDialogResource(kTemplate, t);
}

int32_t ScreenModeSelect::ClampTextureDivider(int32_t value) {
    // For example 0 becomes 1, 3 stays 3 and 5 becomes 8.
    if (value <= 1) return 1;
    if (value > 4) return 8;
    return value;
}

void ScreenModeSelect::Run(const std::string& title, Window* parent, int32_t& adapter, int32_t& mode) {
    // Must come before the construction, which passes kTemplate to the Dialog base.
    RegisterTemplate();
    auto* dialog = new ScreenModeSelect(title, parent, adapter, mode);
    // Copied now because the dialog may be gone after any pumped message, while the copy can still
    // be tested.
    plat::WindowHandle handle = dialog->GetHandle();
    // The dialog deletes itself when its window closes; the wait ends when nothing more can come.
    while (handle && plat::IsNativeWindow(handle) && IsLiveWindow(dialog)) {
        if (PumpMessages()) break;
        // The pump may just have closed the dialog; waiting without this second check could block
        // with no window left to send a message.
        if (!plat::IsNativeWindow(handle) || !IsLiveWindow(dialog)) break;
        if (plat::QueuedMessageCount() == 0 && !plat::WaitNativeMessage()) break;
    }
    // Ended by a quit message, or never shown: nothing else would delete it.
    if (IsLiveWindow(dialog) || !handle) delete dialog;
}

ScreenModeSelect::ScreenModeSelect(const std::string& title, Window* parent, int32_t& adapter, int32_t& mode)
    : Dialog(kTemplate, parent, true), m_Adapter(adapter), m_Mode(mode) {
    if (!title.empty()) SetText(title);
    // Both members refer to the caller's variables, so the current index replaces a -1 there as
    // well, before the lists select it.
    if (m_Adapter == -1) m_Adapter = Host().GetCurrentAdapter();
    if (m_Mode == -1) m_Mode = Host().GetCurrentMode();
    // Without a window no controls are made, and Run deletes the dialog because its handle is
    // null.
    if (!GetHandle()) return;
    AddControls();
    Show();
}

void ScreenModeSelect::AddControls() {
    int32_t y = 0;
    // Starts with zero width and gets the picture's size only once the bitmap has loaded. The rows
    // below are spaced by kBannerHeight whatever the picture's height.
    m_Banner = new StaticPicture(this, {kLeft, y, kLeft, y + kBannerHeight}, plat::kStaticBitmap);
    m_BannerImage = plat::LoadBitmapFile(plat::ResolvePath(kBannerFile));
    int32_t width = 0, height = 0;
    if (m_BannerImage && plat::GetImageSize(m_BannerImage, width, height)) {
        m_Banner->SendMessage(plat::stm::SetImage, 0, reinterpret_cast<plat::LParam>(m_BannerImage));
        m_Banner->SetPosition({kLeft, y, kLeft + width, y + height}, nullptr, plat::kPosNoZOrder);
    }
    y += kBannerHeight + 8;

    // Both helpers capture y by reference, so each call lands on the current row. The first row
    // has y = 64 + 8 = 72: its label spans 72 to 92 and its field 72 to 94, starting at x = 10 +
    // 130 + 10 = 150.
    auto label = [&](const char* text) {
        return new StaticText(this, {kLeft, y, kLeft + kLabelWidth, y + kRowHeight - 6}, text, kLabelStyle);
    };
    auto fieldAt = [&] { return plat::WinRect{kFieldLeft, y, kFieldLeft + kFieldWidth, y + kRowHeight - 4}; };

    m_AdapterLabel = label("Display Adapter");
    m_AdapterList = new ComboBox(this, fieldAt(), "", Host().GetAdapterDescriptions(), 0);
    m_AdapterList->SetSelection(m_Adapter);
    y += kRowHeight;

    m_ModeLabel = label("Display Mode");
    m_ModeList = new ComboBox(this, fieldAt(), "", Host().GetCurrentModeNames(), 0);
    m_ModeList->SetSelection(m_Mode);
    y += kRowHeight;

    Settings* settings = Settings::Instance();
    m_Shadows = new CheckBox(this, {kLeft, y, kLeft + kLabelWidth, y + kRowHeight - 6}, "Shadows",
                             settings->GetShadows() != 0);
    y += kRowHeight;

    m_TextureLabel = label("Texture Divider");
    m_TextureDivider = new EditBoxInteger(this, {kFieldLeft, y, kFieldLeft + 60, y + kRowHeight - 4},
                                          std::to_string(ClampTextureDivider(settings->GetTextureQuality())));
    y += kRowHeight;

    // With no profile the slider stays null, which Accept checks before reading it.
    if (PlayerProfile* profile = settings->GetProfile(0)) {
        m_MouseLabel = label("Mouse Sensitivity");
        m_MouseSensitivity = new Slider(this, fieldAt());
        m_MouseSensitivity->SetRange(kSensitivityLow, kSensitivityHigh);
        int32_t sensitivity = profile->GetMouseSensitivity();
        // A stored value outside 1 to 10 falls back to the middle, not to the nearest end: 11
        // shows as 5.
        if (sensitivity < kSensitivityLow || sensitivity > kSensitivityHigh) sensitivity = kSensitivityDefault;
        m_MouseSensitivity->SetPosition(sensitivity);
    }
}

ScreenModeSelect::~ScreenModeSelect() {
    // The image belongs to the dialog, not to the banner control that shows it.
    if (m_BannerImage) plat::DeleteImage(m_BannerImage);
}

// Returning true marks a message as handled. Finish deletes this object, so each branch that
// reaches it returns at once without touching a member.
bool ScreenModeSelect::OnMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult* result) {
    if (message == plat::msg::Close) {
        Finish(kClosed, kClosed);
        return true;
    }
    if (message == plat::msg::ParentNotify) {
        // The low word names the event; only a child's creation matters, and lParam then carries
        // the new child's handle. This gives the controls the dialog's font as they are made.
        if (plat::LowWord(wParam) != plat::msg::Create) return false;
        auto child = reinterpret_cast<plat::WindowHandle>(static_cast<uintptr_t>(lParam));
        plat::SendNativeMessage(child, plat::msg::SetFont, reinterpret_cast<plat::WParam>(GetFont()), 0);
        return true;
    }
    if (message != plat::msg::Command) return Dialog::OnMessage(message, wParam, lParam, result);
    auto sender = reinterpret_cast<plat::WindowHandle>(static_cast<uintptr_t>(lParam));
    uint32_t id = plat::LowWord(wParam);
    // The check box is recognised by its window, not by an id. The null tests cover commands that
    // arrive before the box exists or that carry no window.
    if (m_Shadows && sender && sender == m_Shadows->GetHandle()) {
        Settings* settings = Settings::Instance();
        // The click changes the setting immediately: 0 becomes 5 and any other value becomes 0.
        // The box is then set from the stored value.
        settings->SetShadows(settings->GetShadows() == 0 ? kShadowsOn : 0);
        m_Shadows->SetCheck(settings->GetShadows() != 0);
        return true;
    }
    if (id == static_cast<uint32_t>(plat::kIdOk)) {
        Accept();
        return true;
    }
    if (id == static_cast<uint32_t>(plat::kIdCancel)) {
        Finish(kCancelled, kCancelled);
        return true;
    }
    return Dialog::OnMessage(message, wParam, lParam, result);
}

void ScreenModeSelect::Accept() {
    Settings* settings = Settings::Instance();
    settings->SetShadows(m_Shadows->IsChecked() ? kShadowsOn : 0);
    // Empty text reads as 0 and is stored as 1; "6x" reads as 6 and is stored as 8.
    settings->SetTextureQuality(ClampTextureDivider(ReadInteger(m_TextureDivider->GetText())));
    if (PlayerProfile* profile = settings->GetProfile(0); profile && m_MouseSensitivity) {
        profile->SetMouseSensitivity(m_MouseSensitivity->GetPosition());
        Host().SaveProfile(*profile);
    }
    // Must stay last: both selections are read before the call, which destroys the dialog.
    Finish(m_AdapterList->GetSelection(), m_ModeList->GetSelection());
}

// The indices are written, then the dialog deletes itself with its window.
void ScreenModeSelect::Finish(int32_t adapter, int32_t mode) {
    m_Adapter = adapter;
    m_Mode = mode;
    delete this;
}
