// Putting the interface in a state for tests of the layers that read it: a plain screen shown
// (the interface visible once the manager has updated) or the interface closed.
#pragma once

#include <memory>

#include "ui/UIManager.h"
#include "ui/UIScreen.h"

namespace uitest {

// Shows the screen of that id, made as a plain screen when the manager has none; the interface
// is visible on return.
inline void ShowPlainScreen(int id) {
    UIManager& ui = UIManager::Instance();
    if (!ui.FindScreen(id)) ui.AddScreen(std::make_unique<UIScreen>(id));
    ui.ShowScreen(id);
    ui.Update(0.0f);
}

// Closes the interface and lets the screen fade out: it is hidden on return.
inline void CloseInterface() {
    UIManager& ui = UIManager::Instance();
    if (!ui.GetScreen()) return;
    ui.CloseUI(0);
    for (int update = 0; update < 4 && ui.IsVisible(); ++update) ui.Update(1.0f);
}

}  // namespace uitest
