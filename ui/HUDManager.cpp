#include "ui/HUDManager.h"

namespace {

HUDManager*& TheHUD() {
    static HUDManager* hud = nullptr;
    return hud;
}

}  // namespace

HUDManager& HUDManager::Instance() {
    if (!TheHUD()) TheHUD() = new HUDManager;
    return *TheHUD();
}

void HUDManager::DestroyInstance() {
    delete TheHUD();
    TheHUD() = nullptr;
}

void HUDManager::SetEnabled(bool show, float, float) {
    // Fading comes with the HUD's drawing; until then every change is immediate.
    m_Enabled = show;
}

void HUDManager::AddSessionMessage(const std::wstring& text, int red, int green, int blue,
                                   int alpha, double value) {
    m_LastMessage = {text, red, green, blue, alpha, value};
    ++m_MessageCount;
}
