#include "ui/HUDManager.h"

void HUDManager::SetEnabled(bool show, float, float) {
    // Fading comes with the HUD's drawing; until then every change is immediate.
    m_Enabled = show;
}

void HUDManager::AddSessionMessage(const std::wstring& text, int red, int green, int blue,
                                   int alpha, double value) {
    m_LastMessage = {text, red, green, blue, alpha, value};
    ++m_MessageCount;
}

std::wstring HUDManager::GetText(const std::string& key) const {
    return L"[" + std::wstring(key.begin(), key.end()) + L"]";
}
