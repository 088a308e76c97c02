#include "game/objects/GameObject.h"

#include <typeinfo>

#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectPool.h"
#include "game/objects/Package.h"
#include "game/objects/PackageManager.h"

namespace {

const char* const kPackageVariable = "Package";

}  // namespace

GameObject::GameObject() : Abstract(false) {
    PackageManager& manager = PackageManager::Instance();
    m_Package = manager.GetDefaultPackage();
    if (ObjectRegistry::Instance().GetPhase() == PHASE_PACKAGE)
        m_Package = manager.GetCurrentPackage();
    m_Package->AddObject(this);

    if (GameObjectList* list = GameObjectList::GetCurrent()) {
        list->Append(this);
        m_List = list;
    }
}

GameObject::~GameObject() {
    if (m_Package) m_Package->RemoveObject(this);
    // The object is unlinked from the list that holds it, whichever session is current now.
    LeaveList();
}

void* GameObject::operator new(size_t size) {
    return objectpool::Allocate(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

void* GameObject::operator new(size_t size, std::align_val_t alignment) {
    return objectpool::Allocate(size, size_t(alignment));
}

void GameObject::operator delete(void* block, size_t size) {
    objectpool::Release(block, size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

void GameObject::operator delete(void* block, size_t size, std::align_val_t alignment) {
    objectpool::Release(block, size, size_t(alignment));
}

void GameObject::LeaveList() {
    if (m_List) m_List->Remove(this);
    ForgetList();
}

void GameObject::DeclareVariables() {
    GetVariableSet()->Add(new PQVariableString(kPackageVariable));
}

void GameObject::ReadVariables() {
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* variable = set->FindAs<PQVariableString>(kPackageVariable);
    if (!variable) return;
    const std::string& name = variable->Get();
    // Package names are kept in lower case: a name that is exactly the package's own names
    // the package the object is in already (every object of a load reads its name twice).
    if (m_Package && !name.empty() && name == m_Package->GetName()) return;
    SetPackageByName(name.empty() ? PackageManager::Instance().GetDefaultPackage()->GetName()
                                  : name);
}

void GameObject::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    // The package is the first member GameObject's declaration adds, before any of the class's
    // own: that member is asked before the search by name (every declaration of a resource
    // writes its values once it is made).
    static const uint32_t key = PQVariable::NameKey(kPackageVariable);
    PQVariableString* variable = nullptr;
    const std::vector<PQVariable*>& members = set->GetMembers();
    PQVariable* const first = members.empty() ? nullptr : members.front();
    if (first && first->GetNameKey() == key && first->GetName() == kPackageVariable &&
        typeid(*first) == typeid(PQVariableString))
        variable = static_cast<PQVariableString*>(first);
    else
        variable = set->FindAs<PQVariableString>(kPackageVariable);
    if (!variable) return;
    static const std::string none;
    const std::string& package = m_Package ? m_Package->GetName() : none;
    if (variable->Get() != package) variable->SetValue(package);
}

void GameObject::SetPackage(Package* package) {
    if (!package || package == m_Package) return;
    if (m_Package) m_Package->RemoveObject(this);
    m_Package = package;
    m_Package->AddObject(this);
}

void GameObject::SetPackageByName(const std::string& name) {
    SetPackage(PackageManager::Instance().GetPackage(name));
}

std::string GameObject::GetPackageName() const {
    return m_Package ? m_Package->GetName() : std::string();
}
