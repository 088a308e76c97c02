/*
 * Runs the menus: it owns the screens, the dialog, the fonts, the interface sounds and the
 * backdrop movie, and steps and draws them frame by frame. Calls such as CloseUI and StartLevel
 * mostly leave bits in requests, which Update and the methods it calls serve later. A screen
 * passes from entering to active to leaving; FinishLeaving then swaps in the next one and, if a
 * close was asked for, ServeClose hides the interface and does what was to follow it. Drawing is
 * queued as bare pointers, which Render flushes as quads, then texts, then the cursor.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <cstdio>

#include "audio/APPooledStreamingManager.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/MusicManager.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameTime.h"
#include "packages/FileSystem.h"
#include "packages/ScriptLoader.h"
#include "platform/gfx/Gfx.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureHandle.h"
#include "resources/ResourceStringTable.h"
#include "ui/UIDialog.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIQuad.h"
#include "ui/UIScreen.h"
#include "ui/UIUnlockableExtra.h"
#include "ui/UIVideo.h"
#include "ui/UIWidgetText.h"

namespace {

// A function-local static is made on first use, so an offer can be set before there is a manager,
// and it outlives any one manager.
UIManager::ScreenOffer& OfferSlot() {
    static UIManager::ScreenOffer offer;
    return offer;
}

const HookDeclaration kOfferHook{"ui/UIManager.h:SetScreenOffer", &OfferSlot};

constexpr uint32_t kOpaqueBlack = 0xFF000000;
// Where the status line stands: 0.7 and 0.95 of the interface space.
constexpr float kStatusX = 716.8f, kStatusY = 729.6f, kStatusScale = 0.75f;
constexpr uint32_t kStatusFlags = 0x51;
constexpr size_t kMissKeyCharacters = 253;

// Null for a quad without a texture and also for one with a still picture, since the cast fails
// for other texture kinds.
RenTextureVideoResource* VideoOf(const UIQuad& quad) {
    const TextureHandle* handle = quad.GetTexture();
    return handle ? dynamic_cast<RenTextureVideoResource*>(handle->GetTexture()) : nullptr;
}

gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

}  // namespace

// The order matters: LoadResources uses a name's place here as the index into sounds and
// instances, so it has to match the Sound enumeration.
const char* const UIManager::kSoundNames[kSoundCount] = {"MusicUI",       "SndUIClick",    "SndUIBeep",
                                                         "SndUIPositive", "SndUINegative", "SndUITransition"};

UIManager::UIManager() {
    m_Timer.Start();
}

UIManager::~UIManager() {
    // The sound handles are emptied last, because returning an instance may still need the
    // resource its handle refers to.
    ReleaseResources();
    ReleaseStringTable();
    for (auto& sound : sounds) sound.SetByName(std::string());
}

void UIManager::SetScreenOffer(ScreenOffer offer) {
    OfferSlot() = std::move(offer);
}

// The demo gets 17 ids and the full game 29, the last ten being common to both. No id comes twice
// in either list. Screens are made in this order.
std::vector<int32_t> UIManager::ScreenTable(bool demo) {
    std::vector<int32_t> ids = demo ? std::vector<int32_t>{2, 7, 16, 26, 30, 31, 32}
                                    : std::vector<int32_t>{2, 7, 8, 9, 16, 21, 24, 25, 27, 28, 14, 15, 23, 33, 5, 26, 29,
                                                           6, 10};
    for (const int32_t id : {19, 20, 22, 4, 3, 12, 11, 13, 17, 18}) ids.push_back(id);
    return ids;
}

// ---- Start-up and shut-down ------------------------------------------------------------------

void UIManager::LoadStringTable() {
    const std::string folder = uihost::ScriptsFolder();
    if (!folder.empty()) {
        const std::string path = folder + kStringTableScript;
        if (FileSystem::HasFile(path)) {
            LoadScriptFile(path);
            ReflectLoadedObjects(true);
            // Emptied once its objects have been reflected, so they are not left in the list for
            // the next script, such as the audio script in LoadResources.
            LoadedObjectList().clear();
        }
    }
    // Looked up by name whether or not the script was loaded just now, so a table that is already
    // registered serves too.
    auto* table = ObjectRegistry::Instance().FindLiveAs<ResourceStringTable>(
        ObjectRegistry::Instance().FindByName(kStringTableName));
    // Loading again with the same table returns here; otherwise a second reference would be taken
    // that ReleaseStringTable gives back only once.
    if (!table || table == GetStringTable()) return;
    ReleaseStringTable();
    table->AddRef();
    m_StringTable = table;
}

// The stored pointer is checked against the registry at each use, so a table that has since gone
// reads as null and is not touched.
ResourceStringTable* UIManager::GetStringTable() const {
    return ObjectRegistry::Instance().FindLiveAs<ResourceStringTable>(m_StringTable);
}

void UIManager::ReleaseStringTable() {
    if (ResourceStringTable* table = GetStringTable()) table->Release();
    m_StringTable = nullptr;
}

void UIManager::LoadResources() {
    CreateRenderBuffers();
    input = std::make_unique<UIInput>();
    cursor = std::make_unique<UICursor>();
    // The pointer starts where the new input starts, so the two agree before the first frame.
    cursor->SetPosition(UIInput::kStartX, UIInput::kStartY);
    // Fonts that already exist are kept when this is called again, while the input and the cursor
    // are always made anew.
    if (!m_Fonts[0]) m_Fonts[0] = std::make_unique<RenFont>("font01.dds", "font01.dat");
    if (!m_Fonts[1]) m_Fonts[1] = std::make_unique<RenFont>("font02.dds", "font02.dat");
    const std::string folder = uihost::ScriptsFolder();
    if (!folder.empty() && FileSystem::HasFile(folder + kAudioScript)) {
        LoadScriptFile(folder + kAudioScript);
        ReflectLoadedObjects(true);
        LoadedObjectList().clear();
    }
    for (int sound = 0; sound < kSoundCount; ++sound) {
        // The old instance goes back before the handle takes its new name, because the handle's
        // old resource may be the one that has to destroy it. This also leaves the slot null if
        // the name finds nothing; PlayEffect and StartMusic try again later.
        ReturnInstance(static_cast<Sound>(sound));
        sounds[sound].SetByName(kSoundNames[sound]);
        if (ResourceSound* resource = sounds[sound].Get()) instances[sound] = resource->CreatePlayable();
    }
}

void UIManager::CreateScreens() {
    DeleteScreens();
    const bool demo = uihost::DemoMode();
    const ScreenOffer offer = OfferSlot();
    for (const int32_t id : ScreenTable(demo)) {
        // Without an offer, or when the offer returns nothing for an id, AddScreen ignores the
        // null. The id then simply has no screen, and CanGoTo says so.
        AddScreen(offer ? offer(id, demo) : nullptr);
    }
}

void UIManager::AddScreen(std::unique_ptr<UIScreen> screen) {
    if (!screen) return;
    screen->Init();
    // Ownership passes to the list of bare pointers, whose entries DeleteScreens deletes.
    screens.push_back(screen.release());
}

void UIManager::DeleteScreens() {
    // The history and the current screen point into the list, so they are cleared before the
    // screens are deleted.
    history.clear();
    // Without a last Leave: the run is ending, or the screens are made again.
    current = nullptr;
    for (UIScreen* screen : screens) delete screen;
    screens.clear();
}

void UIManager::ReleaseResources() {
    // Instances are returned first, while the sound handles still name their resources.
    for (int sound = 0; sound < kSoundCount; ++sound) ReturnInstance(static_cast<Sound>(sound));
    ReleaseRenderBuffers();
    DeleteDialog();
    StopBackdropVideo();
    DeleteScreens();
    // The queues do not own their entries, which may belong to the screens just deleted, so they
    // are emptied undrawn.
    quadList.clear();
    textList1.clear();
    textList2.clear();
    state = kStateEntering;
    // Requests still waiting are dropped, so a close or a level start asked for earlier is not
    // served after a reload.
    requests = 0;
    target = 0;
    visible = false;
    messageBox = nullptr;
    cursor.reset();
    input.reset();
    for (auto& font : m_Fonts) font.reset();
}

void UIManager::CreateRenderBuffers() {
    if (!vertexBuffer)
        vertexBuffer = std::make_unique<RenVertexBuffer>(sizeof(UIVertex), 4 * kQuadsPerLock,
                                                         gfx::kUsageDynamic | gfx::kUsageWriteOnly,
                                                         UIQuad::kVertexFormat, gfx::kPoolDefault);
    if (!indexBuffer) {
        indexBuffer = std::make_unique<RenIndexBuffer>(6, gfx::kUsageWriteOnly, gfx::kPoolManaged);
        if (auto* indices = static_cast<uint16_t*>(indexBuffer->Lock(0))) {
            // Two triangles, 0-1-2 and 2-3-0. These six indices serve every quad, since DrawQuads
            // moves the base vertex instead.
            const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
            std::copy(std::begin(quad), std::end(quad), indices);
            indexBuffer->Unlock();
        }
    }
}

void UIManager::ReleaseRenderBuffers() {
    vertexBuffer.reset();
    indexBuffer.reset();
}

// ---- Screens ----------------------------------------------------------------------------------

void UIManager::NoteUnknownScreen(int id) {
    // The insertion succeeds only the first time, so each missing id is reported once, however
    // often it is asked for.
    if (m_UnknownScreensSaid.insert(id).second)
        std::fprintf(stderr, "Interface: no screen %d is built; the interface stays as it is\n", id);
}

bool UIManager::CanGoTo(int id) const {
    return FindScreen(id) != nullptr;
}

// An id of 0 opens the interface on whatever screen is current. An unknown id changes nothing at
// all, because the test comes before the request is set.
void UIManager::ShowScreen(int id) {
    UIScreen* screen = nullptr;
    if (id != 0) {
        screen = FindScreen(id);
        // Showing no screen would strand a visible interface on an empty frame.
        if (!screen) {
            NoteUnknownScreen(id);
            return;
        }
    }
    // Open and close cancel each other, so the later of the two calls wins.
    requests = (requests & ~kRequestClose) | kRequestOpen;
    // The front end's backdrop movie is opened with the request, not by the frame that serves
    // it: opening the file and its decoder takes many times a menus frame's whole work.
    CreateBackdropVideo();
    if (id != 0) {
        // The open request is already set, so SetCurrentScreen leaves the backdrop and the music
        // alone; Update sees to both when it serves the request.
        SetCurrentScreen(screen, true);
        target = 0;
    }
}

// Nothing is hidden yet. The current screen first plays its way out over the coming updates, and
// then FinishLeaving calls ServeClose, which also shows the screen named here.
void UIManager::CloseUI(int id) {
    requests = (requests & ~kRequestOpen) | kRequestClose;
    state = kStateLeaving;
    if (id != 0) {
        pendingScreen = id;
        requests |= kRequestPendingScreen;
    }
}

void UIManager::StartLevel(const std::string& name, int id) {
    CloseUI(id);
    levelName = name;
    requests |= kRequestLoadLevel;
}

void UIManager::ExitGame() {
    CloseUI(0);
    levelName.clear();
    // Both bits are set, so ServeClose finishes the session in its level branch before it reaches
    // the one that quits.
    requests |= kRequestLoadLevel | kRequestExit;
}

void UIManager::GoBack() {
    if (UIScreen* top = PeekScreenHistory()) {
        // The history is only read here. FinishLeaving sees that the target is the newest entry
        // and takes it off, so a second call before then asks for the same screen.
        target = top->GetId();
        state = kStateLeaving;
    }
    if (input) {
        // The cursor takes over the input's position before the input is reset.
        if (cursor) cursor->SetPosition(input->cursorX, input->cursorY);
        input->Reset();
    }
}

UIScreen* UIManager::FindScreen(int id) const {
    for (UIScreen* screen : screens)
        if (screen->GetId() == id) return screen;
    return nullptr;
}

void UIManager::PushScreenHistory(UIScreen* screen) {
    // The newest entry is at the front, which is where Peek and Pop look.
    history.push_front(screen);
}

UIScreen* UIManager::PopScreenHistory() {
    if (history.empty()) return nullptr;
    UIScreen* top = history.front();
    history.pop_front();
    return top;
}

UIScreen* UIManager::PeekScreenHistory() const {
    return history.empty() ? nullptr : history.front();
}

int UIManager::GetCurrentScreenId() const {
    return current ? current->GetId() : 0;
}

void UIManager::SetCurrentScreen(UIScreen* screen, bool leaveOld) {
    if (current) {
        UIScreen* old = current;
        // A screen that leaves is no longer current, whatever its Leave asks of the manager.
        current = nullptr;
        // The old screen is still used after its Leave, for its id, so a screen must not be
        // deleted from within its own Leave.
        if (leaveOld) old->Leave();
        previous = old->GetId();
    }
    // Set before Enter, so a screen that calls the manager while entering already finds itself
    // current.
    current = screen;
    if (!screen) return;
    screen->Enter();
    if (backdrop && !(requests & kRequestOpen)) ShowBackdropFor(screen);
    // With a request waiting the music is left as it is: Update sets it when opening and
    // ServeClose stops it when closing.
    if (requests == 0) {
        if (screen->playMusic)
            StartMusic();
        else
            StopMusic();
    }
}

void UIManager::SetDialog(UIDialog* newDialog) {
    // The manager takes ownership; a dialog that was still up is destroyed, and null just leaves
    // none.
    dialog.reset(newDialog);
}

void UIManager::DeleteDialog() {
    dialog.reset();
}

void UIManager::AddMessageLine(const std::wstring& text) {
    if (messageBox) messageBox->AddLine(text);
}

// ---- Frame ------------------------------------------------------------------------------------

void UIManager::Update() {
    const float now = static_cast<float>(m_Timer.GetElapsedSeconds());
    const float seconds = now - lastTime;
    lastTime = now;
    Update(seconds);
}

// One step of the interface. It serves an open request, lets the dialog or else the current
// screen's state run, and resets the input last, after everything in the frame has read it.
void UIManager::Update(float seconds) {
    ++m_Updates;
    frameDelta = seconds;
    if (requests & kRequestOpen) {
        visible = true;
        requests &= ~kRequestOpen;
        state = kStateEntering;
        DeleteDialog();
        // The interface's own sounds are front-end sounds and go on.
        AudioManager::Instance().SetEffectsMuted(true);
        AudioManager::Instance().SetMusicMuted(true);
        if (current && current->playMusic)
            StartMusic();
        else
            StopMusic();
        CreateBackdropVideo();
        // Needed here because SetCurrentScreen skipped the backdrop while the open request was
        // waiting.
        if (backdrop && current) ShowBackdropFor(current);
    }
    // Called in every update, it returns at once while the music plays, so music that has ended or
    // could not start before is started again.
    StartMusic();
    // Without a screen there is no transition to wait for, so all requests are dropped and none is
    // served later.
    if (!current) {
        requests = 0;
        return;
    }
    if (backdrop && current->showVideo) backdrop->Update();
    bool runStates = true;
    if (dialog) {
        const int32_t result = dialog->Update();
        // 0 means the question is still open, and the screen behind stands still meanwhile.
        if (result == 0) {
            runStates = false;
        } else {
            // The dialog goes before the screen hears the result, because the screen may set a new
            // one in its answer, and deleting afterwards would remove that one.
            DeleteDialog();
            current->OnDialogResult(result);
            // The screen may run in this same frame, so the input that answered the dialog is
            // reset before it does.
            if (input) input->Reset();
            // A screen that asks its next question at once keeps waiting.
            if (dialog) runStates = false;
        }
    }
    if (runStates) {
        switch (state) {
            case kStateActive: {
                const int32_t next = current->Update();
                // Read after the screen's update, which may itself have changed the history.
                UIScreen* top = PeekScreenHistory();
                // Going back takes precedence over the screen the update asked for. With an empty
                // history the back input does nothing here.
                if (input && input->back && top) {
                    target = top->GetId();
                    state = kStateLeaving;
                } else if (next > 0 && state == kStateActive) {
                    // Tested before leaving, so an id without a screen keeps the present one
                    // active.
                    if (CanGoTo(next)) {
                        target = next;
                        state = kStateLeaving;
                    } else {
                        NoteUnknownScreen(next);
                    }
                } else if (next > 0) {
                    // The screen closed the interface in its update and names the screen after.
                    target = next;
                }
                break;
            }
            case kStateEntering:
                // Called once per update until it returns true; the screen's own Update first runs
                // in the update after that.
                if (current->TransitionIn()) state = kStateActive;
                break;
            case kStateLeaving:
                if (current->TransitionOut()) FinishLeaving();
                break;
            default:
                break;
        }
    }
    if (cursor && input) cursor->SetPosition(input->cursorX, input->cursorY);
    if (input) input->Reset();
}

// If the history holds screen 7 on top and the target is 7, this is a step back: 7 is taken off
// and the leaving screen is not remembered. For another target the leaving screen is pushed, if
// its id is high enough, and the target is looked up; 0 gives no screen.
void UIManager::FinishLeaving() {
    UIScreen* next = nullptr;
    UIScreen* top = PeekScreenHistory();
    if (top && top->GetId() == target) {
        next = PopScreenHistory();
    } else {
        if (current && current->GetId() >= UIScreen::kFirstRememberedScreen) PushScreenHistory(current);
        next = target ? FindScreen(target) : nullptr;
    }
    SetCurrentScreen(next, true);
    target = 0;
    state = kStateEntering;
    // Served only now, when the old screen has played its way out and had its Leave.
    if (requests & kRequestClose) ServeClose();
}

void UIManager::ServeClose() {
    requests &= ~kRequestClose;
    visible = false;
    DeleteDialog();
    if (input) input->Reset();
    // The game is set running again only when a session clock exists and stands paused.
    if (GameTime* clock = GameTime::GetSessionClock(); clock && clock->IsPaused()) uihost::SetGamePaused(false, false);
    StopEffectSounds();
    StopMusic();
    // The game's sounds come back only on a close within a game that has not asked to keep them as
    // they are. Any other close leaves them muted and spends the flag, so it holds for one close.
    if (mode == kModeInGame && !keepGameAudio) {
        AudioManager::Instance().SetEffectsMuted(false);
        AudioManager::Instance().SetMusicMuted(false);
    } else {
        keepGameAudio = false;
    }
    if (requests & kRequestLoadLevel) {
        // Shown first, because this frame stays up while the session is finished below.
        ShowStatusText(GetUIText("UI_LOADING"));
        APPooledStreamingManager::Instance().StopAll();
        // The name is handed over before the session ends and is cleared only afterwards.
        uihost::SetNextLevelName(levelName);
        uihost::FinishSession();
        levelName.clear();
        requests &= ~kRequestLoadLevel;
    }
    if (requests & kRequestExit) {
        ShowStatusText(GetUIText("UI_EXIT"));
        APPooledStreamingManager::Instance().StopAll();
        uihost::Quit();
        requests &= ~kRequestExit;
    }
    // The closed interface's backdrop goes before the screen that follows opens its own.
    StopBackdropVideo();
    if (requests & kRequestPendingScreen) {
        // This only sets a new open request and the current screen; the next update makes the
        // interface visible. An unknown id leaves it closed.
        ShowScreen(pendingScreen);
        pendingScreen = 0;
        requests &= ~kRequestPendingScreen;
    }
}

void UIManager::Render() {
    // Movie textures are brought up to date before anything drawn below can use them, and also
    // while a movie plays.
    VideoTextureList::Instance().UpdateAll();
    bool cursorShown = true;
    if (current && !moviePlaying) {
        cursorShown = current->showCursor;
        if (backdrop && current->showVideo) backdrop->Draw();
        // A dialog is drawn in place of the screen, not over it; the backdrop stays behind either.
        if (dialog)
            dialog->Draw();
        else
            current->Draw();
    }
    // Everything queued so far is drawn as quads first and texts second, so a text lies over any
    // quad of the screen, whatever the order they were queued in.
    DrawQueuedQuads();
    DrawQueuedTexts();
    if (!moviePlaying && cursorShown && cursor) {
        // The pointer lies on top of everything.
        cursor->Draw();
        DrawQueuedQuads();
    }
}

// ---- Drawing ----------------------------------------------------------------------------------

void UIManager::QueueQuad(UIQuad* quad) {
    // Only the pointer is kept, so the quad has to live, with its final values, until
    // DrawQueuedQuads has run.
    if (quad) quadList.push_back(quad);
}

void UIManager::QueueText(TextElement* text, bool firstFont) {
    // The text itself is not copied and has to live until DrawQueuedTexts.
    if (text) (firstFont ? textList1 : textList2).push_back(text);
}

RenFont* UIManager::GetFont(int index) const {
    // Null for any index but 0 and 1, and also before the fonts are loaded.
    return index >= 0 && index < 2 ? m_Fonts[index].get() : nullptr;
}

void UIManager::BeginUIRenderStates() {
    gfx::Device* device = Device();
    ReleaseRenderGlobals();
    if (!device) return;
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    Set2DTransforms();
    device->SetFVF(UIQuad::kVertexFormat);
    if (vertexBuffer) vertexBuffer->Set(0);
    if (indexBuffer) indexBuffer->Set();
    device->SetRenderState(gfx::kRsLighting, 0);
    device->SetRenderState(gfx::kRsCullMode, gfx::kCullCcw);
    device->SetRenderState(gfx::kRsAlphaBlendEnable, 1);
    device->SetRenderState(gfx::kRsSrcBlend, gfx::kBlendSrcAlpha);
    device->SetRenderState(gfx::kRsDestBlend, gfx::kBlendInvSrcAlpha);
    // Colour and alpha are the texture's times the vertex's, so a white opaque vertex shows the
    // picture unchanged and a lower vertex alpha fades it.
    device->SetTextureStageState(0, gfx::kTssColorOp, gfx::kTopModulate);
    device->SetTextureStageState(0, gfx::kTssColorArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, gfx::kTssColorArg2, gfx::kTaDiffuse);
    device->SetTextureStageState(0, gfx::kTssAlphaOp, gfx::kTopModulate);
    device->SetTextureStageState(0, gfx::kTssAlphaArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, gfx::kTssAlphaArg2, gfx::kTaDiffuse);
    // Disabling stage 1 ends the chain, so texture stages left over from other drawing add
    // nothing.
    device->SetTextureStageState(1, gfx::kTssColorOp, gfx::kTopDisable);
    device->SetTextureStageState(1, gfx::kTssAlphaOp, gfx::kTopDisable);
    // Only the depth is cleared; what has been drawn in the frame so far stays.
    device->Clear(0, nullptr, gfx::kClearZBuffer, 0, 0.0f, 0);
    // Nothing of this pass is bound yet: its first quad binds its texture.
    m_PassTexture = nullptr;
    m_PassTextureBound = false;
}

// Expects BeginUIRenderStates to have been called first, since that binds the two buffers and
// starts the record of the bound texture.
void UIManager::DrawQuads(const UIQuad* const* quads, size_t count) {
    gfx::Device* device = Device();
    if (!device || !vertexBuffer) return;
    // Each quad still draws on its own, in order, from its own four vertices of the buffer; the
    // buffer takes the vertices of a run of them in one lock. A lock that discards the buffer
    // for every quad had the driver put a fresh buffer under each draw.
    const UIQuad* run[kQuadsPerLock];
    size_t next = 0;
    // Leaves next on a quad that has a texture or at the end. It runs before each run and after
    // each quad, so quads without a texture use no room in the buffer and a lock is never taken
    // for nothing.
    const auto skipUndrawn = [&] {
        while (next < count && !quads[next]->GetTexture()) ++next;
    };
    for (skipUndrawn(); next < count; skipUndrawn()) {
        auto* vertices = static_cast<UIVertex*>(vertexBuffer->Lock(gfx::kLockDiscard));
        if (!vertices) {
            ++next;  // a lock that failed loses the quad it was for
            continue;
        }
        size_t filled = 0;
        for (; next < count && filled < kQuadsPerLock; skipUndrawn()) {
            quads[next]->WriteVertices(vertices + 4 * filled);
            // The run is remembered apart from the list because skipped quads shift the places: of
            // three quads with the middle one untextured, the third gets slot 1.
            run[filled++] = quads[next++];
        }
        // Unlocked before the draws below, which read the vertices just written.
        vertexBuffer->Unlock();
        for (size_t i = 0; i < filled; ++i) {
            // Quads of one picture in a row bind it once.
            gfx::BaseTexture* texture = run[i]->GetTexture()->GetDeviceTexture();
            // The flag is kept beside the pointer because a device texture can itself be null;
            // comparing pointers alone would then skip the first binding of the pass.
            if (!m_PassTextureBound || texture != m_PassTexture) {
                device->SetTexture(0, texture);
                m_PassTexture = texture;
                m_PassTextureBound = true;
            }
            // For the third quad of a run i is 2, so the base vertex is 8 and the indices 0 to 3
            // reach vertices 8 to 11.
            device->DrawIndexedPrimitive(gfx::kPtTriangleList, static_cast<int32_t>(4 * i), 0, 4, 0, 2);
        }
    }
}

void UIManager::DrawQueuedQuads() {
    // An empty queue leaves the device's states untouched.
    if (!quadList.empty()) {
        BeginUIRenderStates();
        DrawQuads(quadList.data(), quadList.size());
    }
    // The renderer keeps no texture bindings of its own to forget after these.
    quadList.clear();
}

void UIManager::DrawQueuedTexts() {
    if (!textList1.empty() || !textList2.empty()) {
        Set2DRenderState();
        // The place in this array is also the font's index: the first list is drawn in font 0, the
        // second in font 1.
        std::vector<TextElement*>* lists[2] = {&textList1, &textList2};
        for (int font = 0; font < 2; ++font) {
            RenFont* renFont = m_Fonts[font].get();
            // The texts of a missing font are not drawn, yet they are dropped with the rest below
            // and do not pile up over the frames.
            if (!renFont || lists[font]->empty()) continue;
            renFont->BeginBatch();
            for (const TextElement* text : *lists[font]) renFont->DrawTextRecord(*text);
            renFont->EndBatch();
        }
        Reset2DRenderState();
    }
    textList1.clear();
    textList2.clear();
}

// Presents a whole frame of its own, outside Render, for work that holds up the normal frames.
// Without the font, or if the scene cannot begin, the black frame is still presented; without a
// device nothing happens.
void UIManager::ShowStatusText(const std::wstring& text) {
    RenderDevice* renderer = RenderDevice::Existing();
    gfx::Device* device = renderer ? renderer->GetDevice() : nullptr;
    if (!device) return;
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, kOpaqueBlack, 1.0f, 0);
    RenFont* font = m_Fonts[kSecondFont].get();
    if (font && !gfx::Failed(device->BeginScene())) {
        TextElement line;
        line.Init(text + L"...", kStatusX, kStatusY, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, kStatusScale, kStatusFlags);
        Set2DRenderState();
        font->BeginBatch();
        font->DrawTextRecord(line);
        font->EndBatch();
        Reset2DRenderState();
        device->EndScene();
    }
    renderer->Present();
}

// ---- Sounds -----------------------------------------------------------------------------------

void UIManager::ReturnInstance(Sound sound) {
    AudioPlayable* instance = instances[sound];
    // The slot is emptied first, so it holds no old pointer whichever way the method returns.
    instances[sound] = nullptr;
    if (!AudioPlayable::FindLive(instance)) return;
    // The resource that made the instance is asked first, since the handle may refer to another
    // one by now.
    if (ResourceSound* maker = instance->GetCreator())
        maker->DestroyPlayable(instance);
    else if (ResourceSound* resource = sounds[sound].Get())
        resource->DestroyPlayable(instance);
}

void UIManager::StartMusic() {
    if (current && !current->playMusic) return;
    // A reference to the slot, so an instance made below stays there for the next call and for
    // StopMusic.
    AudioPlayable*& music = instances[kMusic];
    // An instance that no longer lives is forgotten, so that a new one is made in its place.
    if (!AudioPlayable::FindLive(music)) music = nullptr;
    if (!music)
        if (ResourceSound* resource = sounds[kMusic].Get()) music = resource->CreatePlayable();
    if (!music) return;
    music->SetFrontEndSound(true);
    // In a game the music is made ready and marked but not started here.
    if (music->IsPlaying() || mode == kModeInGame) return;
    // The flag is spent on a start that would happen: this is called every frame, and spending
    // it on a start that could not happen (in a game) would lose it before the close it is for.
    if (keepGameAudio) {
        keepGameAudio = false;
        return;
    }
    AudioPlayableManager::Instance().Play(music, kMusicPlayFlags, nullptr, 1);
}

int32_t UIManager::PlayMusicInstance() {
    AudioPlayable* music = AudioPlayable::FindLive(instances[kMusic]);
    // Unlike StartMusic this makes no instance and looks at neither the screen nor the mode; 0
    // means there was nothing to play.
    return music ? AudioPlayableManager::Instance().Play(music, kMusicPlayFlags, nullptr, 0) : 0;
}

void UIManager::StopMusic() {
    if (AudioPlayable* music = AudioPlayable::FindLive(instances[kMusic])) AudioPlayableManager::Instance().Stop(music);
}

void UIManager::StopEffectSounds() {
    // Begins past the music's slot, so the effects can be stopped while the music plays on.
    for (int sound = kClick; sound < kSoundCount; ++sound)
        if (AudioPlayable* instance = AudioPlayable::FindLive(instances[sound]))
            AudioPlayableManager::Instance().Stop(instance);
}

void UIManager::StopSounds(bool release) {
    StopEffectSounds();
    StopMusic();
    // Instances are handed back only after everything has been stopped.
    if (release)
        for (int sound = 0; sound < kSoundCount; ++sound) ReturnInstance(static_cast<Sound>(sound));
    AudioManager::Instance().FlushStreams();
}

int32_t UIManager::PlayEffect(Sound sound) {
    // As with the music, a lost instance is made anew in its slot. When the sound has no resource,
    // 0 is returned and nothing plays.
    AudioPlayable*& instance = instances[sound];
    if (!AudioPlayable::FindLive(instance)) instance = nullptr;
    if (!instance)
        if (ResourceSound* resource = sounds[sound].Get()) instance = resource->CreatePlayable();
    if (!instance) return 0;
    // Heard while the game's groups are muted behind the menus.
    instance->SetFrontEndSound(true);
    return AudioPlayableManager::Instance().Play(instance, kEffectPlayFlags, nullptr, 1);
}

int32_t UIManager::PlayClickSound() {
    return PlayEffect(kClick);
}
int32_t UIManager::PlayBeepSound() {
    return PlayEffect(kBeep);
}
int32_t UIManager::PlayPositiveSound() {
    return PlayEffect(kPositive);
}
int32_t UIManager::PlayNegativeSound() {
    return PlayEffect(kNegative);
}
void UIManager::PlayTransitionSound() {
    PlayEffect(kTransition);
}

// ---- Movies -----------------------------------------------------------------------------------

std::vector<std::string> UIManager::IntroMovieNames(bool demo) {
    const std::string folder = UserInterfaceFolderPath();
    std::vector<std::string> names = {folder + "orvanta_logo.avi", folder + "corporate.avi",
                                      uihost::LocalisedMoviesFolder() + "tessarine_logo.avi",
                                      folder + "pellucor_logo.avi"};
    if (!demo) names.push_back(folder + "tolvenar_title.avi");
    return names;
}

void UIManager::PlayIntroMovies() {
    if (uihost::SkipMovies()) return;
    PlayMovies(IntroMovieNames(uihost::DemoMode()));
    history.clear();
}

// Returns only when the player is done or the program is to quit. Meanwhile it runs a loop of its
// own, so the sounds, the music and the window's messages have to be served in it. The menu music
// is not restarted here; the next Update does that.
void UIManager::PlayMovies(const std::vector<std::string>& files) {
    if (current) {
        StopEffectSounds();
        StopMusic();
        if (current->showVideo)
            if (RenTextureVideoResource* video = BackdropVideo()) video->Stop();
    }
    auto player = std::make_unique<UIVideo>();
    ShowStatusText(GetUIText("UI_LOADING"));
    GameTime* clock = GameTime::GetSessionClock();
    // Remembers whether the pause is ours, so a clock that was already paused stays paused
    // afterwards.
    const bool pausedHere = clock && !clock->IsPaused();
    if (pausedHere) clock->SetPaused(true);
    movieQueue.insert(movieQueue.end(), files.begin(), files.end());
    // A closed window ends the loop: nobody is there to watch or skip.
    while (!uihost::QuitRequested() && player->Update()) {
        AudioManager::Instance().Update();
        MusicManager::Instance().Update();
        uihost::PumpMessages();
        player->Render();
    }
    // Read before the player is destroyed below.
    m_LastOpened = player->GetOpenedCount();
    m_LastSkipped = player->GetSkippedCount();
    ShowStatusText(GetUIText("UI_LOADING"));
    player.reset();
    if (pausedHere)
        if (GameTime* still = GameTime::GetSessionClock()) still->SetPaused(false);
    if (input) input->Reset();
    if (current && current->showVideo)
        if (RenTextureVideoResource* video = BackdropVideo()) {
            video->loop = 1;
            video->Play();
        }
}

RenTextureVideoResource* UIManager::BackdropVideo() const {
    return backdrop ? VideoOf(backdrop->GetQuad()) : nullptr;
}

void UIManager::ShowBackdropFor(const UIScreen* screen) {
    RenTextureVideoResource* video = BackdropVideo();
    if (!video || !screen) return;
    if (screen->showVideo) {
        video->loop = 1;
        // A movie that is already running is left to run, so moving between two screens that show
        // it does not start it again.
        if (!video->playing) video->Play();
    } else if (video->playing) {
        video->Stop();
    }
}

void UIManager::CreateBackdropVideo() {
    // Front end only, and one at a time: ShowScreen and Update both call this, and the second call
    // finds the work done.
    if (mode != kModeFrontEnd || backdrop) return;
    const std::string path = UserInterfaceFolderPath() + kBackdropMovieName;
    // Without the movie there is no backdrop (not a full-screen missing picture).
    if (!FileSystem::HasFile(path)) return;
    backdrop = std::make_unique<UIWidgetTexturedQuad>(UIScreen::kVersionLineId);
    UIQuad& quad = backdrop->GetQuad();
    quad.SetTexture(path);
    quad.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    // The full-screen rectangle stands unless the movie's size is known below.
    quad.SetRect(0.0f, 0.0f, 1024.0f, 768.0f, 0.0f);
    if (RenTextureVideoResource* video = BackdropVideo()) {
        const float vw = static_cast<float>(video->GetWidth()), vh = static_cast<float>(video->GetHeight());
        const float tw = static_cast<float>(quad.TextureWidth()), th = static_cast<float>(quad.TextureHeight());
        if (vw > 0.0f && vh > 0.0f && tw > 0.0f && th > 0.0f) {
            // The movie fills only part of its texture and keeps its shape. For 1280 by 720 in a
            // texture of 2048 by 1024, u is 0.625, v is about 0.703 and h is 576, so the quad runs
            // from y = 96 to 672, centred on 384.
            const float u = vw / tw, v = vh / th, h = vh * 1024.0f / vw;
            quad.SetRect(0.0f, 384.0f - h / 2.0f, 1024.0f, 384.0f + h / 2.0f, 0.0f);
            quad.SetTexCoords(0.0f, 0.0f, u, 0.0f, u, v, 0.0f, v);
        }
        video->loop = 1;
        // Left stopped; ShowBackdropFor starts it for a screen that wants it.
        video->Stop();
    }
    backdrop->FinishSetup();
}

void UIManager::StopBackdropVideo() {
    // Stopped while the backdrop still exists, since the video is reached through its quad.
    if (RenTextureVideoResource* video = BackdropVideo()) video->Stop();
    backdrop.reset();
}

// ---- Extras -----------------------------------------------------------------------------------

void UIManager::AddUnlockableExtra(UIUnlockableExtra* extra) {
    // The list does not own its extras, so one must be removed before it is destroyed.
    if (extra) extras.push_back(extra);
}

void UIManager::RemoveUnlockableExtra(UIUnlockableExtra* extra) {
    if (!extra) return;
    const auto found = std::find(extras.begin(), extras.end(), extra);
    // Takes out one entry only; an extra that was added twice stays in once.
    if (found != extras.end()) extras.erase(found);
}

UIUnlockableExtra* UIManager::FindUnlockableExtra(int32_t id) const {
    for (UIUnlockableExtra* extra : extras)
        if (extra->GetExtraId() == id) return extra;
    return nullptr;
}

void UIManager::CollectExtras(std::vector<int32_t>& out, int32_t levelId, int32_t rule) const {
    // A rule outside the range collects nothing. The results are added to what out already holds.
    if (rule < UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE || rule > UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_HARD) return;
    for (const UIUnlockableExtra* extra : extras) {
        const int32_t how = extra->GetHow();
        // A higher rule also takes in the extras of the rules below it; a how of 0 or less is
        // never collected.
        if (extra->GetUnlockingLevelId() == levelId && how >= 1 && how <= rule) out.push_back(extra->GetExtraId());
    }
}

// ---- Texts ------------------------------------------------------------------------------------

std::wstring GetUIText(const std::string& key) {
    UIManager* manager = UIManager::FindInstance();
    // Without a manager or a live table the key itself is shown in brackets, UI_EXIT as [UI_EXIT],
    // so callers always get something to draw.
    if (ResourceStringTable* table = manager ? manager->GetStringTable() : nullptr) return table->Lookup(InternedName(key));
    std::wstring missing = L"[";
    const size_t shown = std::min(key.size(), kMissKeyCharacters);
    // Going through unsigned char keeps a byte above 127 from turning negative and widening to a
    // different character: 0xE9 becomes 0x00E9.
    for (size_t i = 0; i < shown; ++i) missing += static_cast<wchar_t>(static_cast<unsigned char>(key[i]));
    return missing + L"]";
}

std::string GetBackdropTextureName(int kind) {
    // Any kind other than 1 gets the generic backdrop.
    return UserInterfaceFolderPath() + (kind == 1 ? "bdrop_score.dds" : "bdrop_generic.dds");
}
