#include "ui/UIManager.h"

#include "core/ObjectRegistry.h"
#include "resources/ResourceStringTable.h"

UIManager::~UIManager() {
    ReleaseResources();
}

void UIManager::ShowScreen(int id) {
    if (m_ScreenShowing && m_LastScreen != id) m_History.push_back(m_LastScreen);
    m_LastScreen = id;
    m_ScreenShowing = true;
    m_Active = true;
}

void UIManager::CloseUI(int) {
    m_ScreenShowing = false;
    m_Active = false;
}

void UIManager::LoadStringTable() {
    ReleaseResources();
    auto* table = ObjectRegistry::Instance().FindLiveAs<ResourceStringTable>(
        ObjectRegistry::Instance().FindByName(kStringTableName));
    if (!table) return;
    table->AddRef();
    m_StringTable = table;
}

ResourceStringTable* UIManager::GetStringTable() const {
    return ObjectRegistry::Instance().FindLiveAs<ResourceStringTable>(m_StringTable);
}

void UIManager::ReleaseResources() {
    if (ResourceStringTable* table = GetStringTable()) table->Release();
    m_StringTable = nullptr;
}

void UIManager::PlayMovies(const std::vector<std::string>& movies) {
    m_PlayedMovies.insert(m_PlayedMovies.end(), movies.begin(), movies.end());
}

std::wstring GetUIText(const std::string& key) {
    const std::wstring missing = L"[" + std::wstring(key.begin(), key.end()) + L"]";
    UIManager* manager = UIManager::FindInstance();
    ResourceStringTable* table = manager ? manager->GetStringTable() : nullptr;
    if (!table) return missing;
    const wchar_t* text = table->Lookup(InternedName(key));
    if (text == ResourceStringTable::kNoEntryText) return missing;
    return text;
}
