// The menu screens built as screen objects, offered to the interface manager, which makes them
// in CreateScreens.
#pragma once

class UIManager;

// Adds every screen object to the manager, in the order the menus make them.
void OfferUIScreens(UIManager& ui);
// Installs OfferUIScreens as the manager's screen offer (UIManager::SetScreenOffer).
void InstallUIScreens();
