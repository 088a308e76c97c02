#include "objectives/ObjectiveManager.h"

namespace {

ObjectiveManager*& TheManager() {
    static ObjectiveManager* manager = nullptr;
    return manager;
}

}  // namespace

ObjectiveManager& ObjectiveManager::Instance() {
    if (!TheManager()) TheManager() = new ObjectiveManager;
    return *TheManager();
}

ObjectiveManager* ObjectiveManager::FindInstance() {
    return TheManager();
}

void ObjectiveManager::DestroyInstance() {
    delete TheManager();
    TheManager() = nullptr;
}
