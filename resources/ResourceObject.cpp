#include "resources/ResourceObject.h"

#include "resources/ResourceHooks.h"
#include "resources/ResourceManager.h"

ResourceObject::ResourceObject() {
    SetStorageClass(STORAGE_STATIC_KEPT);
    ResourceManager::Instance().Register(this);
    LeaveList();
}

ResourceObject::~ResourceObject() {
    if (ResourceManager* manager = ResourceManager::FindInstance()) manager->Unregister(this);
}

void ResourceObject::DeclareVariables() {
    GameObject::DeclareVariables();
}

void ResourceObject::ReadVariables() {
    GameObject::ReadVariables();
}

void ResourceObject::WriteVariables() {
    GameObject::WriteVariables();
}

void ResourceObject::CollectAssetFiles(CompiledAssetList&) {}

std::string ResourceObject::GetKeyName() const {
    return m_KeyName.GetText();
}

bool ResourceObject::LoadCompiled() {
    return true;
}

void ResourceObject::AddRef() {
    ++m_nRefCount;
    ResourceManager* manager = ResourceManager::FindInstance();
    if (manager && manager->IsLoadingEnabled() && !m_bLoaded && !m_bLoadFailed) {
        ReportLoadingProgress("Resource Load", 1, 0);
        TryLoad();
    }
}

bool ResourceObject::TryLoad() {
    if (m_bLoaded) return true;
    if (m_bLoadFailed) return false;
    Load();
    if (!m_bLoaded && !m_bLoadsNothing) {
        m_bLoadFailed = true;
        ReportResourceLoadFailure(GetName());
    }
    return m_bLoaded;
}

int ResourceObject::Release() {
    if (m_nRefCount > 0) --m_nRefCount;
    return m_nRefCount;
}
