// The menus' input widgets played by a stream of key, button and pointer events: a screen
// holding an option selector, a text field, a key-binding row and a scroll list (a yes/no dialog
// opened over it on request), on the recording device with the headless keyboard and mouse.
// Each event is two bytes, an operation and its argument:
//   0 a key pressed this frame (scan code)      1 a mouse button pressed this frame (arg % 3)
//   2 the pointer onto a part (arg % 9: the field, the row, the selector's arrows, a list row,
//     the list's page arrows, the dialog's two buttons)
//   3 / 4 the mouse moved on x / y (a signed byte) 5 the frame ends (poll, update, draw)
//   6 a yes/no dialog over the screen              7 the list filled again with arg % 40 rows
//
// Promises, after every frame: the field never holds more characters than its maximum, and its
// text is what an independent model of the typing rules gives from the keys pressed; the list
// keeps its selected row in view (first visible <= selected < first visible + rows shown, and 0
// for both when it is empty); a Return or an Escape pressed while the field or the row holds the
// capture releases it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/input/DirectInput.h"
#include "fuzz/FuzzSupport.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/input/HeadlessInput.h"
#include "platform/input/InputDevice.h"
#include "platform/window/NativeWindow.h"
#include "render/device/RenderDevice.h"
#include "render/screen/ScreenSprite.h"
#include "render/states/FixedRenderObjects.h"
#include "ui/UIDialog.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIScreen.h"
#include "ui/UIWidgetText.h"
#include "ui/widgets/UIWidgetInput.h"
#include "ui/widgets/UIWidgetRadioButton.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace hi = plat::headless_input;

namespace {

constexpr int kMaximum = 12;
constexpr int kReturn = 28, kEscape = 1, kSpace = 57, kBackspace = 14;

// The keys a field types and the characters they give, as the headless keyboard names them.
const std::vector<std::pair<int, wchar_t>>& Typed() {
    static const std::vector<std::pair<int, wchar_t>> keys = [] {
        std::vector<std::pair<int, wchar_t>> out;
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const int letterCodes[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        for (int i = 0; i < 26; ++i) out.emplace_back(letterCodes[i], wchar_t(letters[i]));
        const int digitCodes[] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        for (int i = 0; i < 10; ++i) out.emplace_back(digitCodes[i], wchar_t(L'0' + i));
        return out;
    }();
    return keys;
}

class FuzzScreen : public UIScreen {
public:
    FuzzScreen() : UIScreen(40) {}
    void Enter() override {
        UIScreen::Enter();
        auto selector = std::make_unique<UIWidgetRadioButton>(1001, L"Detail", 81);
        for (int i = 0; i < 4; ++i) selector->AddOption(i, L"Option " + std::to_wstring(i));
        selector->FinishSetup();
        selector->SetLayout(100.0f, 100.0f, 600.0f, 130.0f, 0.0f, 150.0f);
        this->selector = Add(std::move(selector));
        auto field = std::make_unique<UIWidgetTextEdit>(1002, L"Name", 81);
        field->SetLayout(100.0f, 150.0f, 500.0f, 180.0f, 0.0f);
        field->maximumLength = kMaximum;
        field->extraCharacters = true;
        this->field = Add(std::move(field));
        auto row = std::make_unique<UIWidgetBindController>(1003, L"Jump", 81);
        row->SetLayout(100.0f, 200.0f, 600.0f, 230.0f, 0.0f);
        row->SetBindings(57, -1);
        this->row = Add(std::move(row));
        auto list = std::make_unique<UIWidgetVScrollList>(1004);
        list->SetLayout(100.0f, 260.0f, 0.0f, 300.0f, 20.0f, 10);
        this->list = Add(std::move(list));
        Fill(25);
    }
    void Leave() override {
        selector = nullptr;
        field = nullptr;
        row = nullptr;
        list = nullptr;
        UIScreen::Leave();
    }
    void Fill(int rows) {
        list->Clear();
        for (int i = 0; i < rows; ++i) list->AddItem(i, L"Row " + std::to_wstring(i));
    }

    UIWidgetRadioButton* selector = nullptr;
    UIWidgetTextEdit* field = nullptr;
    UIWidgetBindController* row = nullptr;
    UIWidgetVScrollList* list = nullptr;
};

struct World {
    gfx::Ref<gfx::RecordingSystem> system{new gfx::RecordingSystem()};
    plat::WindowHandle window = nullptr;
    DIDevice* keyboard = nullptr;
    DIDevice* mouse = nullptr;
    FuzzScreen* screen = nullptr;
};

World& Setup() {
    static World* world = [] {
        auto* w = new World;
        w->system->Log().SetOn(false);
        gfx::SetSystemFactory([w] { return gfx::Ref<gfx::System>(w->system); });
        SetUserInterfaceFolderSource([] { return fuzz::Scratch() + "/"; });
        CreateFixedRenderObjects();
        RenderDevice& device = RenderDevice::Instance();
        device.CreateD3D();
        device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        hi::Reset();
        hi::SetManualClock(0);
        plat::RegisterWindowClass({"FuzzUIInput", 0, plat::DefaultWindowProc, 0, nullptr, plat::StockBrush::None});
        plat::CreateWindowArgs args;
        args.className = "FuzzUIInput";
        w->window = plat::CreateNativeWindow(args);
        DirectInput::Instance();
        w->keyboard = DirectInputCreateKeyboard(w->window, 0, 256, plat::kKeyboardFormat);
        w->mouse = DirectInputCreateMouse(w->window, 0, 256, plat::kMouseFormat2);
        UIHost host;
        host.keyboard = [w] { return w->keyboard; };
        host.mouse = [w] { return w->mouse; };
        SetUIHost(host);
        UIManager& ui = UIManager::Instance();
        ui.LoadResources();
        auto screen = std::make_unique<FuzzScreen>();
        w->screen = screen.get();
        ui.AddScreen(std::move(screen));
        // The input devices go before the statics that list them: the menus first lose their
        // way to them.
        std::atexit([] {
            SetUIHost(UIHost{});
            DirectInput::DestroyInstance();
        });
        return w;
    }();
    return *world;
}

// The field's typing, worked out on its own from the keys pressed in a frame it edits.
struct FieldModel {
    std::wstring text, saved;

    void Append(const std::wstring& addition) {
        if (text.size() >= size_t(kMaximum)) return;
        text += addition.substr(0, size_t(kMaximum) - text.size());
    }
    // The keys pressed this frame; false once Return or Escape ends the editing.
    bool Frame(const std::set<int>& pressed) {
        bool letter = false;
        for (const auto& [code, character] : Typed())
            if (pressed.count(code)) {
                Append(std::wstring(1, character));
                letter = true;
                break;
            }
        if (!letter) {
            if (pressed.count(kSpace) && !text.empty())
                Append(L" ");
            else if (pressed.count(kBackspace) && !text.empty())
                text.pop_back();
        }
        for (const auto& [code, character] : {std::pair{52, L'.'}, std::pair{51, L','}, std::pair{40, L'\''}})
            if (pressed.count(code)) {
                Append(std::wstring(1, character));
                break;
            }
        if (pressed.count(kReturn)) return false;
        if (pressed.count(kEscape)) {
            text = saved;
            return false;
        }
        return true;
    }
};

// The pointer onto the middle of a quad or a widget.
template <class Part>
void PointAt(const Part& part) {
    FloatRect bounds;
    part.GetBounds(bounds);
    UIInput& input = *UIManager::Instance().GetInput();
    input.cursorX = (bounds.left + bounds.right) / 2;
    input.cursorY = (bounds.top + bounds.bottom) / 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = Setup();
    UIManager& ui = UIManager::Instance();
    UIInput& input = *ui.GetInput();
    input.SetCaptureWidget(nullptr);
    ui.SetDialog(nullptr);
    ui.ShowScreen(40);
    for (int i = 0; i < 4 && ui.GetState() != UIManager::kStateActive; ++i) ui.Update(1.0f);
    FuzzScreen& screen = *world.screen;
    FieldModel model;
    std::set<int> pressed;
    const auto frame = [&] {
        world.keyboard->Update();
        world.mouse->Update();
        const UIWidget* captured = input.GetCaptureWidget();
        const bool fieldEditing = captured == screen.field;
        const bool ended = pressed.count(kReturn) || pressed.count(kEscape);
        const bool wasEditing = screen.field->IsEditing();
        input.Poll();
        if (fieldEditing) model.Frame(pressed);
        ui.Update(1.0f / 30.0f);
        ui.Render();
        // The field began editing in this update: Escape brings this text back.
        if (!wasEditing && screen.field->IsEditing()) model.saved = model.text;
        FUZZ_CHECK(screen.field->text.text.size() <= size_t(kMaximum));
        FUZZ_CHECK(screen.field->text.text == model.text);
        if ((captured == screen.field || captured == screen.row) && ended)
            FUZZ_CHECK(input.GetCaptureWidget() != captured);
        const UIWidgetVScrollList& list = *screen.list;
        if (list.GetRowCount() == 0) {
            FUZZ_CHECK(list.GetFirstVisibleRow() == 0 && list.GetSelection() == 0);
        } else {
            FUZZ_CHECK(list.GetFirstVisibleRow() <= list.GetSelection());
            FUZZ_CHECK(list.GetSelection() < list.GetFirstVisibleRow() + list.GetVisibleRows());
            FUZZ_CHECK(list.GetSelection() < list.GetRowCount());
        }
        // Keys go back up before the next frame's presses.
        for (const int code : pressed) hi::PlayLiveEvent(plat::kDevTypeKeyboard, hi::LiveAction::Release, uint32_t(code), 0);
        for (int button = 0; button < 3; ++button)
            hi::PlayLiveEvent(plat::kDevTypeMouse, hi::LiveAction::Release, uint32_t(button), 0);
        pressed.clear();
    };
    for (size_t at = 0; at + 1 < size; at += 2) {
        const uint8_t op = data[at] % 8, arg = data[at + 1];
        switch (op) {
            case 0:
                // A second press of a key down already is no press of this frame.
                if (arg == 0 || pressed.count(arg)) break;
                hi::PlayLiveEvent(plat::kDevTypeKeyboard, hi::LiveAction::Press, arg, 0);
                pressed.insert(arg);
                break;
            case 1:
                hi::PlayLiveEvent(plat::kDevTypeMouse, hi::LiveAction::Press, arg % 3, 0);
                break;
            case 2: {
                // Moving the pointer by hand while a widget holds the capture would break the
                // capture's own rule (the pointer stands still): only the mouse moves it then.
                if (input.GetCaptureWidget()) break;
                const UIDialogYesNo* dialog = dynamic_cast<const UIDialogYesNo*>(ui.GetDialog());
                switch (arg % 9) {
                    case 0: PointAt(*screen.field->inner); break;
                    case 1: PointAt(*screen.row->frame); break;
                    case 2: PointAt(*screen.selector->leftArrow); break;
                    case 3: PointAt(*screen.selector->rightArrow); break;
                    case 4:
                        input.cursorX = 200.0f;
                        input.cursorY = 264.0f + 20.0f * float((arg / 9) % 10) + 10.0f;
                        break;
                    case 5: PointAt(*screen.list->pageDownArrow); break;
                    case 6: PointAt(*screen.list->pageUpArrow); break;
                    case 7: if (dialog) PointAt(*dialog->GetYesButton()); break;
                    default: if (dialog) PointAt(*dialog->GetNoButton()); break;
                }
                break;
            }
            case 3:
                hi::PlayLiveEvent(plat::kDevTypeMouse, hi::LiveAction::Axis, 0, int8_t(arg));
                break;
            case 4:
                hi::PlayLiveEvent(plat::kDevTypeMouse, hi::LiveAction::Axis, 4, int8_t(arg));
                break;
            case 5:
                frame();
                break;
            case 6:
                if (!ui.GetDialog()) {
                    auto* dialog = new UIDialogYesNo(L"Question", 1, 2);
                    dialog->AddLine(L"A line");
                    ui.SetDialog(dialog);
                }
                break;
            default:
                screen.Fill(arg % 40);
                break;
        }
    }
    frame();
    // The next input starts from a fresh visit.
    input.SetCaptureWidget(nullptr);
    ui.SetDialog(nullptr);
    return 0;
}
