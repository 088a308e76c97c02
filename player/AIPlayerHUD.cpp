// AIPlayer's six HUD items: the health and shield meters and four numbers (the rounds loaded
// in each fire mode of the weapon in hand, the hand grenades carried and the stock of the
// primary mode's ammunition), laid out on the 1024 x 768 virtual screen.
#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "player/AIPlayer.h"
#include "render/screen/TextElement.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDManager.h"

namespace {

// Brace initialisers fill the fields by position, so reordering them would silently change both
// constants: kHealthMeter reads as width 123, height 11, x 21, y 55.
struct MeterLayout {
    int32_t frame[4];
    float width, height;
    float x, y;
};
constexpr MeterLayout kHealthMeter{{346, 36, 134, 12}, 123.0f, 11.0f, 21.0f, 55.0f};
constexpr MeterLayout kShieldMeter{{346, 48, 134, 12}, 120.0f, 14.0f, 23.0f, 30.0f};
constexpr uint32_t kBackgroundBits = 0x44;
constexpr uint32_t kFillBits = 0x24;

struct TextLayout {
    float x, y;
};
constexpr TextLayout kLoadedText{930.0f, 45.0f};
constexpr TextLayout kSecondaryText{880.0f, 35.0f};
constexpr TextLayout kGrenadeText{928.0f, 82.0f};
constexpr TextLayout kStowedText{970.0f, 82.0f};
constexpr float kTextScale = 0.45f;
constexpr uint32_t kTextFlags = 0x12;

// Background and fill take the same frame and size; they differ in anchor bits and colour, the
// background with all four components at 0 and the fill with all at 1. The fraction passed in
// makes a new meter start at the current value instead of waiting for an update.
HUDBar* MakeMeter(HUDManager& hud, const MeterLayout& layout, float fraction) {
    HUDBar* bar = hud.CreateMeter();
    const int32_t* f = layout.frame;
    bar->SetBackgroundFrame(f[0], f[1], f[2], f[3]);
    bar->SetBackgroundSize(layout.width, layout.height);
    bar->SetBackgroundAnchor(kBackgroundBits);
    bar->SetBackgroundColour(0.0f, 0.0f, 0.0f, 0.0f);
    bar->SetFillFrame(f[0], f[1], f[2], f[3]);
    bar->SetFillSize(layout.width, layout.height);
    bar->SetFillAnchor(kFillBits);
    bar->SetFillColour(1.0f, 1.0f, 1.0f, 1.0f);
    bar->SetFillOffset(0.0f, 0.0f);
    bar->SetPosition(layout.x, layout.y, 0.0f);
    bar->SetVisible(true);
    bar->SetFraction(fraction);
    return bar;
}

// The text reads "0" in white until UpdateHUDNumbers writes to it.
HudTextElement* MakeText(HUDManager& hud, const TextLayout& layout) {
    HudTextElement* text = hud.CreateTextElement(false);
    text->Init(L"0", layout.x, layout.y, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, kTextScale, kTextFlags);
    text->SetShown(true);
    return text;
}

}  // namespace

// Can be called repeatedly: items the manager still owns are kept as they are, and only missing
// ones are made.
void AIPlayer::CreateHUD() {
    HUDManager& hud = HUDManager::Instance();
    // An item the manager no longer knows (a manager made since) is made again.
    if (m_pHealthMeter && !hud.OwnsMeter(m_pHealthMeter)) m_pHealthMeter = nullptr;
    if (m_pShieldMeter && !hud.OwnsMeter(m_pShieldMeter)) m_pShieldMeter = nullptr;
    // The list holds the addresses of the members, so the assignment clears the member itself. A
    // stale item is only forgotten, not destroyed, because this manager did not make it.
    for (HudTextElement** text : {&m_pLoadedAmmoText, &m_pSecondaryAmmoText, &m_pGrenadeCountText, &m_pStowedAmmoText})
        if (*text && !hud.OwnsText(*text)) *text = nullptr;
    // The starting fraction reaches new meters only; one that already exists keeps the value it
    // shows.
    if (!m_pHealthMeter) m_pHealthMeter = MakeMeter(hud, kHealthMeter, GetHealth());
    if (!m_pShieldMeter) m_pShieldMeter = MakeMeter(hud, kShieldMeter, m_ShieldVal);
    if (!m_pLoadedAmmoText) m_pLoadedAmmoText = MakeText(hud, kLoadedText);
    if (!m_pSecondaryAmmoText) m_pSecondaryAmmoText = MakeText(hud, kSecondaryText);
    if (!m_pGrenadeCountText) m_pGrenadeCountText = MakeText(hud, kGrenadeText);
    if (!m_pStowedAmmoText) m_pStowedAmmoText = MakeText(hud, kStowedText);
}

// Every pointer ends null whether or not its item was destroyed, so a second call does nothing and
// CreateHUD can build afresh.
void AIPlayer::ReleaseHUDItems() {
    // Items go back only to the manager that handed them out, while it lives.
    HUDManager* hud = HUDManager::FindInstance();
    for (HudTextElement** text : {&m_pStowedAmmoText, &m_pGrenadeCountText, &m_pSecondaryAmmoText, &m_pLoadedAmmoText}) {
        if (*text && hud && hud->OwnsText(*text)) hud->DestroyTextElement(*text);
        *text = nullptr;
    }
    for (HUDBar** meter : {&m_pHealthMeter, &m_pShieldMeter}) {
        if (*meter && hud && hud->OwnsMeter(*meter)) hud->DestroyMeter(*meter);
        *meter = nullptr;
    }
}

void AIPlayer::ReleaseHUD() {
    // This runs before ReleaseHUDItems, while the player's item pointers are still set.
    if (GetMultiplayerMode() != MULTIPLAYER_NONE)
        for (int t = 0; t < kCarriedWeapons; ++t)
            if (AIWeapon* weapon = GetCarriedWeapon(eAIWeaponType(t))) {
                weapon->SetOwner(this, false);
                weapon->UpdateHUD();
            }
    ReleaseHUDItems();
}

// After ReleaseHUD the pointers are already null and this finds nothing to destroy. The player
// must still be valid here, since its pointers are read and cleared.
AIPlayer::HUDItemsOwner::~HUDItemsOwner() {
    player->ReleaseHUDItems();
}

// A null or disowned item is skipped silently, so callers need no check of their own.
void AIPlayer::SetTextNumber(HudTextElement* text, int32_t value) {
    const HUDManager* hud = HUDManager::FindInstance();
    if (text && hud && hud->OwnsText(text)) text->SetNumber(value);
}

// Blanks the item but keeps it, so a later SetTextNumber can fill it again.
void AIPlayer::SetTextEmpty(HudTextElement* text) {
    const HUDManager* hud = HUDManager::FindInstance();
    if (text && hud && hud->OwnsText(text)) text->SetText(std::wstring());
}

void AIPlayer::UpdateHUDNumbers() {
    // Another machine's player seen here keeps no items of this machine's HUD.
    const eMultiplayerMode mode = GetMultiplayerMode();
    // Outside server and client mode this stays null, so the release below cannot happen there.
    MultiplayerNetObject* identity = mode == MULTIPLAYER_SERVER   ? GetNetObject()
                                     : mode == MULTIPLAYER_CLIENT ? GetNetGhost()
                                                                  : nullptr;
    // After a release the text pointers are null, so the writes further down are all skipped.
    if (m_bLocalPlayer && identity && !IsLocalPlayerEntity(this, true)) ReleaseHUDItems();
    AIWeapon* w = GetActiveWeapon();
    // With no weapon in hand the texts keep their last contents.
    if (!m_bLocalPlayer || !w) return;
    const HUDManager* hud = HUDManager::FindInstance();
    // A negative count means no number to show: -1 blanks both the loaded and the stowed text,
    // while 0 is a real count and shows as 0.
    const bool unlimited = w->GetAmmo(0) < 0;
    if (m_pLoadedAmmoText && hud && hud->OwnsText(m_pLoadedAmmoText)) {
        if (unlimited) {
            m_pLoadedAmmoText->SetText(std::wstring());
            m_pLoadedAmmoText->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
        } else {
            m_pLoadedAmmoText->SetNumber(w->GetAmmo(0));
            // The colour is set on both paths because it persists on the item; otherwise yellow
            // would remain after a reload or weapon change.
            if (w->IsLowAmmo())
                m_pLoadedAmmoText->SetColour(1.0f, 1.0f, 0.0f, 1.0f);
            else
                m_pLoadedAmmoText->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
    // The secondary mode is tested by its own count, so it can be blank while the primary shows a
    // number, and the reverse.
    if (w->GetAmmo(1) < 0)
        SetTextEmpty(m_pSecondaryAmmoText);
    else
        SetTextNumber(m_pSecondaryAmmoText, w->GetAmmo(1));
    SetTextNumber(m_pGrenadeCountText, GetAmmo(AIAT_HANDGRENADE));
    // The stock follows the primary mode's ammunition type, so it changes with the weapon in hand;
    // the grenade count does not depend on the weapon.
    if (unlimited)
        SetTextEmpty(m_pStowedAmmoText);
    else
        SetTextNumber(m_pStowedAmmoText, GetAmmo(w->GetAmmoType(0)));
}
