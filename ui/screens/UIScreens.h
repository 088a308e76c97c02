// The menu screens built as screen objects, offered to the interface manager, which makes them
// in CreateScreens in the order of its screen table.
#pragma once

#include <cstdint>
#include <memory>

class UIScreen;

// The screen of that id for the build (the demonstration one or the full one), or none while it
// is not built.
std::unique_ptr<UIScreen> OfferUIScreen(int32_t id, bool demo);
// Installs OfferUIScreen as the manager's screen offer (UIManager::SetScreenOffer).
void InstallUIScreens();
