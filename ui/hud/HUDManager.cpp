// The manager's core: its lifecycle, the element registry, the string table, the per-frame pass
// with the sprite batches and the fade, and the saved state. The level's layout, the indicators,
// the text boxes and the markers are in the other HUDManager*.cpp files.
#include "ui/hud/HUDManager.h"

#include <algorithm>
#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "core/GameMode.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "packages/FileSystem.h"
#include "packages/ScriptLoader.h"
#include "platform/gfx/Gfx.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/TextureHandle.h"
#include "resources/ResourceStringTable.h"
#include "resources/TextLine.h"
#include "ui/TextBox.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDDrawState.h"
#include "ui/hud/HUDEffect.h"
#include "ui/hud/HUDHost.h"
#include "ui/hud/ObjectiveMarker.h"

namespace {

// The quick-save group's members.
constexpr const char* kEnabledVariable = "m_bHUDIsEnabled";
// These names are lookup keys: declaring, writing and reading the group must use the same ones,
// and a value stored under an old name is not found after a rename.
constexpr const char* kProgressStateVariable = "m_ProgressState";
constexpr const char* kProgressValueVariable = "m_ProgressValue";
constexpr const char* kObjectiveTimerVariable = "m_bShowObjectiveTimer";
constexpr const char* kFadingVariable = "ms_bHUDDoFade";
constexpr const char* kFadeModifierVariable = "ms_fHUDFadeModifier";
constexpr const char* kFadeStepVariable = "ms_fHUDFadeStep";

// The longest part of a key a bracketed miss shows.
constexpr size_t kMaxBracketedKey = 253;

// Each byte is widened as unsigned, so 0xE9 becomes character 0xE9 and not a negative value. A key
// of 300 bytes gives 255 characters, brackets included.
std::wstring Bracketed(const std::string& key) {
    const size_t length = std::min(key.size(), kMaxBracketedKey);
    std::wstring text(L"[");
    for (size_t i = 0; i < length; ++i) text += static_cast<wchar_t>(static_cast<unsigned char>(key[i]));
    return text + L"]";
}

// A sprite without a texture gives null, which DrawSprites compares and binds like any other
// texture.
gfx::BaseTexture* DeviceTextureOf(const ScreenSprite* sprite) {
    TextureHandle* texture = sprite->GetTexture();
    return texture ? texture->GetDeviceTexture() : nullptr;
}

// Null for a null group; callers test the result, so a variable the group lacks is passed over and
// the others still go through.
template <class T>
PQVariableTemplate<T>* GroupMember(PQVariableSet* group, const char* name) {
    return group ? group->FindAs<PQVariableTemplate<T>>(name) : nullptr;
}

}  // namespace

// The fade, the marker count and the timer blink are static and outlive an instance, hence the
// reset here. The two profile opacity factors are static too but are left alone, so a value set
// before the HUD exists still counts. The string table holder is made here because its users
// dereference it without a test.
HUDManager::HUDManager() : m_StringTable(std::make_unique<ResourcePtr<ResourceStringTable>>()) {
    // A new HUD starts whole: no fade running, no marker counted.
    ms_bHUDDoFade = false;
    ms_fHUDFadeModifier = 1.0f;
    ms_fHUDFadeStep = 1.0f;
    ms_MarkerCount = 0;
    ms_ObjectiveTimerBlink = 0.0f;
}

HUDManager::~HUDManager() {
    DeleteElements();
    m_Markers.clear();
    // Only the bars themselves go here; their two sprites are in m_Sprites and are deleted by the
    // next loop.
    for (HUDBar* meter : m_Meters) delete meter;
    m_Meters.clear();
    for (ScreenSprite* sprite : m_Sprites) delete sprite;
    for (HudTextElement* text : m_Texts) delete text;
    // The boxes and effects go before the font they draw with.
    m_Effects.clear();
}

// ---- The string table ------------------------------------------------------------------------

void HUDManager::LoadStringTable(const std::string& scriptsFolder) {
    if (!scriptsFolder.empty()) {
        // Plain concatenation, so the folder has to bring its own trailing separator.
        const std::string path = scriptsFolder + kStringTableScript;
        if (FileSystem::HasFile(path)) {
            LoadScriptFile(path);
            ReflectLoadedObjects(true);
            LoadedObjectList().clear();
        }
    }
    // The search runs even when no script was read, so a table already registered under that name
    // is picked up as well.
    ObjectRegistry& registry = ObjectRegistry::Instance();
    auto* table = registry.FindLiveAs<ResourceStringTable>(registry.FindByName(kStringTableName));
    // Set holds the new table and gives back the old one, unless it is the one held already.
    if (table) m_StringTable->Set(table);
}

ResourceStringTable* HUDManager::GetStringTable() const { return m_StringTable->Get(); }

std::wstring GetHUDText(const InternedName& key) {
    // Looks for an existing HUD instead of making one, so asking for a text before there is a HUD
    // has no side effect and gives the bracketed key.
    const HUDManager* hud = HUDManager::FindInstance();
    const ResourceStringTable* table = hud ? hud->GetStringTable() : nullptr;
    if (!table) return Bracketed(key.GetText());
    const wchar_t* text = table->Lookup(key);
    if (!text || !*text) return Bracketed(key.GetText());
    return text;
}

// ---- Elements ----------------------------------------------------------------------------------

ScreenSprite* HUDManager::CreateSprite(bool atFront) {
    auto* sprite = new ScreenSprite(UserInterfaceFolderPath() + kAtlasName);
    sprite->scaleX = sprite->scaleY = 1.0f;
    sprite->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    sprite->SetModeBits(ScreenSprite::kCentreX | ScreenSprite::kCentreY);
    sprite->SetShown(true);
    // Insertion at either end returns the sprite's list position, which is kept in the map. List
    // iterators stay valid while other entries come and go, so DestroySprite can unlink a sprite
    // without searching the draw list.
    const auto place = atFront ? m_Sprites.insert(m_Sprites.begin(), sprite) : m_Sprites.insert(m_Sprites.end(), sprite);
    m_SpritePlaces[sprite] = place;
    return sprite;
}

HudTextElement* HUDManager::CreateTextElement(bool atFront) {
    auto* text = new HudTextElement;
    text->SetShown(true);
    const auto place = atFront ? m_Texts.insert(m_Texts.begin(), text) : m_Texts.insert(m_Texts.end(), text);
    m_TextPlaces[text] = place;
    return text;
}

HUDBar* HUDManager::CreateMeter() {
    auto* meter = new HUDBar;
    // The background is created in a statement of its own because the order in which call
    // arguments are evaluated is not fixed. Both sprites go to the end of the list, so the first
    // one made is drawn underneath.
    ScreenSprite* background = CreateSprite(false);
    meter->SetSprites(background, CreateSprite(false));
    m_Meters.insert(meter);
    return meter;
}

void HUDManager::DestroySprite(ScreenSprite* sprite) {
    // Only a sprite the lists hold is deleted: one given back twice, or after the level's
    // release deleted it, is not touched.
    const auto found = m_SpritePlaces.find(sprite);
    if (found == m_SpritePlaces.end()) return;
    // The list entry goes first, since its position is read from the map entry that the next line
    // removes. A null pointer never gets here, as the map has no such key.
    m_Sprites.erase(found->second);
    m_SpritePlaces.erase(found);
    delete sprite;
}

void HUDManager::DestroyTextElement(HudTextElement* text) {
    const auto found = m_TextPlaces.find(text);
    if (found == m_TextPlaces.end()) return;
    m_Texts.erase(found->second);
    m_TextPlaces.erase(found);
    delete text;
}

void HUDManager::DestroyMeter(HUDBar* meter) {
    // Erasing from the set doubles as the ownership test: it gives 0 for an unknown bar, which is
    // then not read. The sprites are fetched from the bar before it is deleted.
    if (!m_Meters.erase(meter)) return;
    DestroySprite(meter->GetBackground());
    DestroySprite(meter->GetFill());
    delete meter;
}

// Compares the address only and never reads the sprite, so it can be asked about a pointer that
// may already have been given back.
bool HUDManager::OwnsSprite(const ScreenSprite* sprite) const { return m_SpritePlaces.count(sprite) != 0; }

bool HUDManager::OwnsText(const HudTextElement* text) const { return m_TextPlaces.count(text) != 0; }

// ---- Showing and fading ----------------------------------------------------------------------

void HUDManager::SetEnabled(bool enabled, bool fade, float step) {
    m_Enabled = enabled;
    ms_bHUDDoFade = fade;
    // Without a fade the modifier and step keep their values, so drawing goes on with the opacity
    // the last fade reached.
    if (!fade) return;
    ms_fHUDFadeStep = step;
    // When enabling, a positive step takes the modifier from 0 to 1: a step of 0.5 needs two
    // seconds. Update moves it only in passes where the HUD is shown.
    ms_fHUDFadeModifier = enabled ? 0.0f : 1.0f;
}

// The setting must be exactly 1; any other value hides the HUD. A menu manager that does not exist
// counts as no menu open.
bool HUDManager::HUDShown() const {
    const UIManager* ui = UIManager::FindInstance();
    return hudhost::HUDSetting() == 1 && m_Enabled && !(ui && ui->IsVisible()) && !hudhost::ConsoleOpen();
}

// ---- Each frame --------------------------------------------------------------------------------

void HUDManager::Update(Player* player) {
    const long double now = m_Clock.GetElapsedSeconds();
    // The difference is taken in long double and narrowed afterwards, so a long-running clock does
    // not cost the small frame step its precision. As m_LastTime begins at 0, the first step is
    // the clock's whole reading.
    const auto step = static_cast<float>(now - m_LastTime);
    m_LastTime = now;
    Update(player, step);
}

void HUDManager::Update(Player* player, float frameStep) {
    m_FrameStep = frameStep;
    // Cleared ahead of the early returns, so a pass that draws no sprites reports 0 and not the
    // previous count.
    m_LastSpriteDraws = 0;
    HUDPlayerView view;
    // A null player, or one for whom no view is given, does not stop the pass; only the markers
    // are skipped.
    const bool hasEntity = player && hudhost::PlayerView(player, view);
    // Another machine's player: its HUD is not this one's.
    if (hasEntity && !view.local) return;

    // Asked once and kept, so the effects and the elements of this pass follow the same answer.
    const bool shown = HUDShown();
    if (shown) UpdateEffects();
    UpdateSubtitleBox(true);
    if (TextBoxUserInfo* status = m_Elements.statusBox) {
        status->Update(m_FrameStep);
        status->Draw();
    }
    // Cleared before the hidden case returns; otherwise a Redraw later on could bring back an icon
    // from an older pass.
    m_UseIconDrawn = false;
    if (!shown) {
        // Nothing is drawn, so nothing asked for the icon this frame shows in the next.
        HideUseIcon();
        return;
    }

    UpdatePickupNotices();
    // A shown board is built again once a second, so joiners and new scores appear.
    if (m_ScoreboardShown) {
        m_ScoreboardTimer += m_FrameStep;
        if (m_ScoreboardTimer > kScoreboardRefresh) {
            ShowScoreboard(false);
            ShowScoreboard(true);
        }
    }
    {
        // In a multiplayer game only the co-operative one keeps the radar.
        const MultiplayerGame* game = MultiplayerGame::GetRunning();
        // The radar setting counts only outside multiplayer: a co-operative game shows the radar
        // even with the setting at 0, and other game types hide it even at 1.
        SetRadarVisible(game ? game->GetGameType() == MultiplayerGame::kCooperative : hudhost::RadarSetting() != 0);
    }
    UpdateWeaponName(hudhost::WeaponNameSetting() != 0);
    HUDBar::ResetEdgeStacks();
    if (hasEntity && ms_MarkerCount >= 1) UpdateMarkers(view);

    // Moves the fade before anything is drawn, so this pass already uses the new value. With a
    // step of 4 and frames of 0.1 s the modifier goes 0, 0.4, 0.8, then 1.2, which is held to 1
    // and ends the fade. A step of 0 changes neither the modifier nor the flag.
    if (ms_bHUDDoFade) {
        ms_fHUDFadeModifier += ms_fHUDFadeStep * m_FrameStep;
        if (ms_fHUDFadeStep > 0.0f && ms_fHUDFadeModifier > 1.0f) {
            ms_fHUDFadeModifier = 1.0f;
            ms_bHUDDoFade = false;
        } else if (ms_fHUDFadeStep <= 0.0f && ms_fHUDFadeModifier < 0.0f) {
            ms_fHUDFadeModifier = 0.0f;
            ms_bHUDDoFade = false;
        }
    }
    if (GetGameMode() == GAMEMODE_LEVELATTACK) UpdateLevelAttack();
    for (ScreenSprite* sprite : m_Sprites) sprite->Update(m_FrameStep);
    // The subtitle and status boxes are absent because they were stepped earlier in the pass;
    // listing them here would age their lines twice. The caption box ages even while it is not
    // drawn.
    for (TextBox* box : {static_cast<TextBox*>(m_Elements.messagesBox), static_cast<TextBox*>(m_Elements.networkBox),
                         static_cast<TextBox*>(m_Elements.userInfoBox), static_cast<TextBox*>(m_Elements.captionBox)})
        if (box) box->Update(m_FrameStep);

    DrawShownElements();
    // Read after drawing and before hiding, as Redraw relies on it to know whether to show the
    // icon again.
    m_UseIconDrawn = m_Elements.useIcon && m_Elements.useIcon->IsDrawn();
    HideUseIcon();
}

void HUDManager::DrawShownElements() {
    // DrawSprites takes the first list entry without a test, so an empty list must not reach it.
    // Sprites come first, texts over them and boxes last.
    if (!m_Sprites.empty()) DrawSprites();
    if (!m_Texts.empty()) DrawTexts();
    // The objectives panel takes the place of the three message boxes; with it up only the caption
    // can appear, and only at a subtitle setting of exactly 1.
    if (m_ObjectivesPanelShown) {
        if (m_Elements.captionBox && hudhost::SubtitlesSetting() == 1) m_Elements.captionBox->Draw();
    } else {
        for (TextBox* box : {static_cast<TextBox*>(m_Elements.messagesBox), static_cast<TextBox*>(m_Elements.networkBox),
                             static_cast<TextBox*>(m_Elements.userInfoBox)})
            if (box) box->Draw();
    }
}

void HUDManager::Redraw() {
    // What this frame's pass drew, drawn again as it stands: nothing ages, moves or is asked
    // for anew, so every part of a picture drawn in pieces shows the same HUD.
    UpdateSubtitleBox(false);
    if (TextBoxUserInfo* status = m_Elements.statusBox) status->Draw();
    if (!HUDShown()) return;
    // The use icon is shown for one pass at a time: the pass hid it again once drawn.
    if (m_UseIconDrawn) m_Elements.useIcon->SetShown(true);
    DrawShownElements();
    // Hidden again so that the next pass shows the icon only if somebody asks for it anew.
    if (m_UseIconDrawn) HideUseIcon();
}

void HUDManager::UpdateSubtitleBox(bool step) {
    TextBoxSubtitles* box = m_Elements.subtitleBox;
    // In these cases the box is neither drawn nor stepped, so its lines do not age meanwhile.
    if (!box || hudhost::DemoBuild() || hudhost::ConsoleOpen() || hudhost::SubtitlesSetting() == 0) return;
    const UIManager* ui = UIManager::FindInstance();
    if (ui && ui->IsVisible()) return;
    // The right edge stays at 870, so the box is 717 wide from 153 and 645 wide when the radar
    // pushes its left edge to 225.
    int32_t left = 153;
    bool drawn = true;
    if (hudhost::HUDSetting() == 1 && m_Enabled) {
        // Beside the radar, and under the objectives panel not at all.
        if (hudhost::RadarSetting() == 1) left = 225;
        drawn = !m_ObjectivesPanelShown;
    }
    box->SetRect(left, box->top, 870, box->bottom);
    // Stepping does not depend on being drawn: lines hidden by the objectives panel still run out.
    if (step) box->Update(m_FrameStep);
    if (drawn) box->Draw();
}

void HUDManager::HideUseIcon() {
    if (m_Elements.useIcon) m_Elements.useIcon->SetShown(false);
}

void HUDManager::DrawSprites() {
    RenderDevice* renderDevice = RenderDevice::Existing();
    gfx::Device* device = renderDevice ? renderDevice->GetDevice() : nullptr;
    // The buffers come from LoadFont; before it, or after ReleaseDeviceResources, no sprite is
    // drawn.
    if (!device || !m_SpriteVertices || !m_SpriteIndices) return;
    BeginHUDScreenElements();
    ScreenVertexDecl().Set();
    m_SpriteVertices->Set(0);
    m_SpriteIndices->Set();

    auto* vertices = static_cast<ScreenVertex*>(m_SpriteVertices->Lock(gfx::kLockDiscard));
    if (vertices) {
        // The first sprite's texture and blend factors are set outright, giving the loop a known
        // state to compare against. From there on only a change costs device calls.
        const ScreenSprite* first = m_Sprites.front();
        gfx::BaseTexture* bound = DeviceTextureOf(first);
        device->SetTexture(0, bound);
        uint32_t sourceBlend = first->sourceBlend, destBlend = first->destBlend;
        device->SetRenderState(gfx::kRsSrcBlend, sourceBlend);
        device->SetRenderState(gfx::kRsDestBlend, destBlend);
        uint32_t vertexCount = 0, triangles = 0;
        // Ends the current batch and opens the next. The buffer is unlocked before it is drawn
        // from, and the discarding lock gives fresh space while the draw just issued keeps its
        // data. Both counts return to 0 because each batch uses the index pattern from its start.
        // The new lock can fail and leave vertices null.
        const auto flush = [&] {
            m_SpriteVertices->Unlock();
            device->DrawIndexedPrimitive(gfx::kPtTriangleList, 0, 0, vertexCount, 0, triangles);
            ++m_LastSpriteDraws;
            vertices = static_cast<ScreenVertex*>(m_SpriteVertices->Lock(gfx::kLockDiscard));
            vertexCount = triangles = 0;
        };
        for (ScreenSprite* sprite : m_Sprites) {
            gfx::BaseTexture* texture = DeviceTextureOf(sprite);
            if (texture != bound) {
                // Quads already written belong to the old texture, so they are drawn before the
                // new one is bound. The blend change below follows the same order.
                if (triangles > 0) flush();
                bound = texture;
                device->SetTexture(0, bound);
            }
            if (sprite->sourceBlend != sourceBlend || sprite->destBlend != destBlend) {
                if (triangles > 0) flush();
                sourceBlend = sprite->sourceBlend;
                destBlend = sprite->destBlend;
                device->SetRenderState(gfx::kRsSrcBlend, sourceBlend);
                device->SetRenderState(gfx::kRsDestBlend, destBlend);
            }
            // The limit is compared with triangles, two to a quad: after 63 quads there are 126,
            // and 126 + 2 reaches 128, so the batch is drawn before a 64th is written.
            if (triangles + 2 >= kQuadCapacity) flush();
            // A lock that fails again mid-list ends the sprites of this frame.
            if (!vertices) break;
            // The alpha is scaled only for the draw and then put back, or it would shrink further
            // every frame. An own alpha of 0.8 with the fade at 0.5 and a profile factor of 0.5
            // draws at 0.2. The failed-lock exit comes before this, so no sprite is left scaled.
            const float own = sprite->alpha;
            const float profile = (sprite->flags & ScreenSprite::kSecondHudFade) ? ms_fCrosshairAlphaModifier
                                                                                  : ms_fHUDAlphaModifier;
            sprite->alpha = own * ms_fHUDFadeModifier * profile;
            // Counts advance only when a quad was written. A sprite that writes none leaves no
            // gap, which keeps the vertices in step with the fixed index pattern.
            if (sprite->Draw(vertices, static_cast<uint16_t>(vertexCount)) > 0) {
                vertexCount += 4;
                triangles += 2;
            }
            sprite->alpha = own;
        }
        // Null means the last lock failed, so there is nothing to unlock or draw. Otherwise the
        // buffer is unlocked even when the final batch is empty.
        if (vertices) {
            m_SpriteVertices->Unlock();
            if (triangles > 0) {
                device->DrawIndexedPrimitive(gfx::kPtTriangleList, 0, 0, vertexCount, 0, triangles);
                ++m_LastSpriteDraws;
            }
        }
    }
    // Back to the plain screen state: no programs, no bindings the renderer believes it holds.
    ReleaseRenderGlobals();
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
}

void HUDManager::DrawTexts() {
    if (!m_Font) return;
    Set2DRenderState();
    m_Font->BeginBatch();
    for (HudTextElement* text : m_Texts) {
        const float own = text->alpha;
        // Texts follow the fade but not the profile's opacity factors, and their own alpha is
        // restored just as for sprites.
        text->alpha = own * ms_fHUDFadeModifier;
        if (text->IsShown()) text->Draw(*m_Font);
        text->alpha = own;
    }
    m_Font->EndBatch();
    Reset2DRenderState();
}

// ---- Level resources -----------------------------------------------------------------------------

void HUDManager::LoadFont() {
    // The buffers and the font are tested separately, so calling this again makes only what is
    // absent.
    if (!m_SpriteVertices) {
        m_SpriteVertices = std::make_unique<RenVertexBuffer>(
            static_cast<uint32_t>(sizeof(ScreenVertex)), kSpriteVertices, gfx::kUsageDynamic | gfx::kUsageWriteOnly, 0,
            gfx::kPoolDefault);
        // Six indices a quad for 128 quads, 768 in all. They are written once here and never
        // change, unlike the vertices, which are rewritten as the sprites are drawn.
        m_SpriteIndices = std::make_unique<RenIndexBuffer>(kQuadCapacity * 6, gfx::kUsageWriteOnly, gfx::kPoolManaged);
        if (auto* indices = static_cast<uint16_t*>(m_SpriteIndices->Lock(0))) {
            for (uint32_t quad = 0; quad < kQuadCapacity; ++quad) {
                // Two triangles share the quad's first and third corners: quad 1 has base 4 and
                // gets 4, 5, 6 and 6, 7, 4. The largest base is 508, well within 16 bits.
                const auto base = static_cast<uint16_t>(4 * quad);
                uint16_t* six = indices + 6 * quad;
                six[0] = base;
                six[1] = static_cast<uint16_t>(base + 1);
                six[2] = static_cast<uint16_t>(base + 2);
                six[3] = static_cast<uint16_t>(base + 2);
                six[4] = static_cast<uint16_t>(base + 3);
                six[5] = base;
            }
            m_SpriteIndices->Unlock();
        }
    }
    if (!m_Font) m_Font = std::make_unique<RenFont>(kFontTexture, kFontWidths);
}

void HUDManager::ReleaseDeviceResources() {
    // The submitted list and the zoom pointer own nothing, so they are emptied before the effects
    // are deleted and cannot be left pointing at one that is gone.
    m_PostProcess.clear();
    if (m_Elements.zoom) m_Elements.zoom = nullptr;
    m_Effects.clear();
    // Boxes left over draw nothing rather than with a font that is gone.
    for (const auto& box : m_TextBoxes) box->font = nullptr;
    m_Font.reset();
    m_SpriteIndices.reset();
    m_SpriteVertices.reset();
}

// ---- Effects -------------------------------------------------------------------------------------

void HUDManager::AddPostProcessEffect(PostProcessEffect* effect) {
    // Only the pointer is kept, so the effect must live until the list is applied or emptied. Null
    // is ignored, and submitting the same effect twice lists it twice.
    if (effect) m_PostProcess.push_back(effect);
}

// ---- Saved state ---------------------------------------------------------------------------------

void HUDManager::DeclareVariables(PQVariableSet* owner) {
    // WriteVariables and ReadVariables do nothing until this group exists in the set. Each
    // variable's type must agree with the one they ask for.
    if (!owner) return;
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableBool(kEnabledVariable));
    group->Add(new PQVariableInt(kProgressStateVariable));
    group->Add(new PQVariableFloat(kProgressValueVariable));
    group->Add(new PQVariableBool(kObjectiveTimerVariable));
    group->Add(new PQVariableBool(kFadingVariable));
    group->Add(new PQVariableFloat(kFadeModifierVariable));
    group->Add(new PQVariableFloat(kFadeStepVariable));
    owner->Add(group);
}

void HUDManager::WriteVariables(PQVariableSet* owner) {
    PQVariableSet* group = owner ? owner->FindAs<PQVariableSet>(kQuickSaveGroup) : nullptr;
    if (!group) return;
    if (auto* v = GroupMember<bool>(group, kEnabledVariable)) v->SetValue(m_Enabled);
    if (auto* v = GroupMember<int32_t>(group, kProgressStateVariable)) v->SetValue(m_ProgressState);
    if (auto* v = GroupMember<float>(group, kProgressValueVariable)) v->SetValue(m_ProgressValue);
    if (auto* v = GroupMember<bool>(group, kObjectiveTimerVariable)) v->SetValue(m_bShowObjectiveTimer);
    if (auto* v = GroupMember<bool>(group, kFadingVariable)) v->SetValue(ms_bHUDDoFade);
    if (auto* v = GroupMember<float>(group, kFadeModifierVariable)) v->SetValue(ms_fHUDFadeModifier);
    if (auto* v = GroupMember<float>(group, kFadeStepVariable)) v->SetValue(ms_fHUDFadeStep);
}

void HUDManager::ReadVariables(PQVariableSet* owner) {
    PQVariableSet* group = owner ? owner->FindAs<PQVariableSet>(kQuickSaveGroup) : nullptr;
    if (!group) return;
    if (auto* v = GroupMember<bool>(group, kEnabledVariable)) m_Enabled = v->Get();
    // The fade is stopped first, so a group without the fading flag leaves no earlier fade
    // running.
    ms_bHUDDoFade = false;
    // The setters are used here instead of plain assignment, so that what they keep on screen
    // follows the restored values.
    if (auto* v = GroupMember<int32_t>(group, kProgressStateVariable)) SetProgressState(v->Get());
    if (auto* v = GroupMember<float>(group, kProgressValueVariable)) SetProgressValue(v->Get());
    if (auto* v = GroupMember<bool>(group, kObjectiveTimerVariable)) ShowObjectiveTimer(v->Get());
    if (auto* v = GroupMember<bool>(group, kFadingVariable)) ms_bHUDDoFade = v->Get();
    // A modifier from a file stays within what a fade can reach; a step that is no number
    // stops the fade where it is.
    if (auto* v = GroupMember<float>(group, kFadeModifierVariable)) ms_fHUDFadeModifier = ClampModifier(v->Get());
    // Read after the flag, because a bad step has to clear the flag just restored. Left in, a step
    // that is not a number would make the modifier one too; neither end test in Update would then
    // hold, and the fade would never finish.
    if (auto* v = GroupMember<float>(group, kFadeStepVariable)) {
        ms_fHUDFadeStep = v->Get();
        if (!std::isfinite(ms_fHUDFadeStep)) {
            ms_fHUDFadeStep = 0.0f;
            ms_bHUDDoFade = false;
        }
    }
}
