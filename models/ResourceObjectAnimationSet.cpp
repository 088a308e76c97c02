/*
 * Gathers the clips listed for one role, gives each clip its model and its set, and offers the set
 * to that model. ReadVariables does the wiring and must precede Load, which walks the gathered
 * clips. The clips are held by counted references, while the model is a plain pointer checked
 * through the registry before use.
 */
#include "models/ResourceObjectAnimationSet.h"

#include "core/Builder.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "models/ResourceObjectModel.h"

PQ_REGISTER_BUILDER(ResourceObjectAnimationSet, 0);

namespace {
const char* const kAnimationType = "Animation Type";
const char* const kAnimations = "Animations";
const char* const kModel = "Ref_Model";
}  // namespace

ResourceObjectAnimationSet::ResourceObjectAnimationSet() { m_KeyName = InternedName("AnimationSet"); }

ResourceObjectAnimationSet::~ResourceObjectAnimationSet() {
    // Models that still list it (it was deleted by its package) forget it.
    ResourceObjectModel::ForgetAnimationSet(this);
}

void ResourceObjectAnimationSet::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableString(kAnimationType, m_RoleKey.GetText()));
    set->Add(new PQVariableListAbstractRef(kAnimations));
    set->Add(new PQVariableAbstractRef(kModel));
}

void ResourceObjectAnimationSet::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // The role key is read before AddAnimationSet below, because the model files the set under it.
    if (auto* type = set->FindAs<PQVariableString>(kAnimationType)) m_RoleKey = InternedName(type->Get());
    // A reference that does not resolve leaves the earlier model in place.
    if (auto* model = set->FindAs<PQVariableAbstractRef>(kModel))
        if (auto* target = model->GetTargetAs<ResourceObjectModel>()) m_Model = target;
    m_Animations.clear();
    ResourceObjectModel* model = GetModel();
    if (auto* list = set->FindAs<PQVariableListAbstractRef>(kAnimations))
        for (const PQVariableAbstractRef& element : list->GetElements()) {
            auto* clip = dynamic_cast<ResourceObjectAnimation*>(element.GetTarget());
            if (!clip) continue;
            // The model comes before any loading, since a clip's Load gives up without one. A
            // loaded clip reloads here if its model changes.
            if (model) clip->SetModel(model);
            clip->SetSet(this);
            m_Animations.emplace_back(clip);
        }
    m_bPropertiesRead = !m_Animations.empty();
    // A set that is already loaded may have gained clips, so they are loaded now.
    if (m_bLoaded && model) LoadClips();
    if (model) model->AddAnimationSet(this, true, false, true);
}

void ResourceObjectAnimationSet::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* type = set->FindAs<PQVariableString>(kAnimationType)) type->SetValue(m_RoleKey.GetText());
    if (auto* model = set->FindAs<PQVariableAbstractRef>(kModel)) model->Set(GetModel(), true);
    if (auto* list = set->FindAs<PQVariableListAbstractRef>(kAnimations)) {
        list->Clear();
        // References whose clip is gone are skipped, so they drop out of the written list.
        for (const auto& clip : m_Animations)
            if (clip.Get()) list->Append(clip->GetName(), true);
    }
}

void ResourceObjectAnimationSet::Load() {
    LoadClips();
    // Set even if some clips could not load yet; a later Load tries those again, because LoadClips
    // passes over loaded ones.
    m_bLoaded = true;
    // Three clips give 92 * 3 + 8 = 284.
    m_nMemorySize = int32_t(92 * m_Animations.size() + 8);
}

void ResourceObjectAnimationSet::LoadClips() {
    for (const auto& clip : m_Animations)
        if (ResourceObjectAnimation* animation = clip.Get(); animation && !animation->IsLoaded()) animation->Load();
}

void ResourceObjectAnimationSet::Unload() { m_bLoaded = false; }

ResourceObjectModel* ResourceObjectAnimationSet::GetModel() const {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectModel>(m_Model);
}

void ResourceObjectAnimationSet::SetModel(ResourceObjectModel* model) {
    m_Model = model;
    for (const auto& clip : m_Animations)
        if (ResourceObjectAnimation* animation = clip.Get()) {
            animation->SetModel(model);
            animation->SetSet(this);
        }
}
