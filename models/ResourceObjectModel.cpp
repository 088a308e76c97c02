/*
 * Keeps a model resource: its property set, the render model or detail levels loaded for it, and
 * the materials, collision data, animation sets and component sets that belong to it. Properties
 * arrive through ReadVariables, which collects what changed and calls Load at most once. Load
 * prefers the compiled file, falls back to importing the source, and then reads the imported model
 * back from its compiled bytes. While render models are swapped, their instances are moved to a
 * placeholder or straight to the successor, so moving has to come before releasing. A registry of
 * all living models lets sets and component links be updated across models.
 */
#include "models/ResourceObjectModel.h"

#include <iostream>
#include <set>

#include "core/Builder.h"
#include "core/FileManager.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "models/CompiledModelFile.h"
#include "models/CompiledModelRecords.h"
#include "models/CompiledTerrain.h"
#include "models/ModelTerrain.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ShaderParams.h"
#include "models/XFileModel.h"
#include "packages/CompiledFiles.h"
#include "platform/os/Os.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/RenShader.h"
#include "render/shaders/ResourceShader.h"
#include "render/textures/RenTextureResource.h"
#include "world/CollisionPolygonData.h"
#include "world/WorldObjectContext.h"

PQ_REGISTER_BUILDER(ResourceObjectModel, 1);

namespace {

const char* const kResourceObjectModelFileName = "FileName";
const char* const kShadowGeneration = "Shadow Generation";
const char* const kAnimated = "Animated";
const char* const kMaterials = "Materials";
const char* const kPhysicalMaterials = "PhysicalMaterials";
const char* const kDefaultPhysicalMaterial = "DefaultPhysicalMaterial";
const char* const kCollidableResource = "CollidableResource";
const char* const kAnimationSets = "Animation Sets";
const char* const kModelType = "Model Type";
const char* const kRenderMode = "Render Mode";
const char* const kBaseModel = "Base_Model_AnimSets";
const char* const kComponentSets = "ComponentSets";
// The text searched for is a part of the info's name, not the whole of it, see ReadCollidableInfo.
const char* const kDefaultCollidable = "CollidableInfo_DEFAULT";
const char* const kTakenOverCollidable = "CollidableInfo_00";
// As the default physical material this text asks for no material at all, while an empty text asks
// for the global default.
const char* const kNull = "_NULL_";

using ShadowVariable = PQVariableEnum<RenModel::eModelShadowGen>;
using TypeVariable = PQVariableEnum<eRenModelType>;

// Every model, so that a set being destroyed can leave all of them.
std::set<ResourceObjectModel*>& AllModels() {
    // Built on the first call, so a model constructed during static initialisation still finds the
    // set ready.
    static std::set<ResourceObjectModel*> models;
    return models;
}

// The first ModelTerrain of the world tree below the context that shows the model.
bool TreeHasTerrainOf(const WorldObjectContext* context, const ResourceObjectModel* model) {
    // The context's own objects are tried before its children, and the search stops at the first
    // match. The context must not be null; the caller checks the root.
    for (WorldObject* object : context->GetObjects()) {
        auto* terrain = dynamic_cast<ModelTerrain*>(object);
        if (terrain && terrain->GetModel() == model) return true;
    }
    for (const WorldObjectContext* child : context->GetChildren())
        if (TreeHasTerrainOf(child, model)) return true;
    return false;
}

// The live object of the name, as a reference set from the text would find it.
Abstract* NamedObject(const std::string& name) {
    // No name, an unknown name and a name whose object is not live all give null, so callers need
    // a single test.
    if (name.empty()) return nullptr;
    ObjectRegistry& registry = ObjectRegistry::Instance();
    return registry.FindLiveAs<Abstract>(registry.FindByName(name));
}

}  // namespace

ResourceObjectModel::ResourceObjectModel() {
    m_KeyName = InternedName("Model");
    AllModels().insert(this);
}

ResourceObjectModel::~ResourceObjectModel() {
    // Leaving the registry comes first, so that the walks over all models made during the teardown
    // no longer meet this one.
    AllModels().erase(this);
    ResourceObjectModel::Unload();
    DropAnimationSets();
    // Unload releases the render model only when there is a file name, so a model given in memory
    // is freed here. After a release the pointer is null, which makes the second call harmless.
    ReleaseRenderModel();
    DeleteCollisionData();
    m_PartTable.clear();
}

// A set registered with several models belongs to the first of them that is destroyed: it
// leaves every other model before it goes, so that it is destroyed once.
void ResourceObjectModel::DropAnimationSets() {
    // The pointers are copied out and the map is emptied before anything is deleted, so this model
    // holds no pointer to a set that is going away.
    std::vector<ResourceObjectAnimationSet*> owned;
    for (auto& [key, set] : m_AnimationSets)
        if (set) owned.push_back(set);
    m_AnimationSets.clear();
    // One set can stand under two keys, its role key and its own name; the std::set reduces that
    // to one delete.
    std::set<ResourceObjectAnimationSet*> unique(owned.begin(), owned.end());
    for (ResourceObjectAnimationSet* set : unique) {
        // A set that is no longer live in the registry is skipped, since its pointer must not be
        // followed.
        if (!ObjectRegistry::Instance().FindLiveAs<ResourceObjectAnimationSet>(set)) continue;
        ForgetAnimationSet(set);
        delete set;
    }
}

void ResourceObjectModel::ForgetAnimationSet(ResourceObjectAnimationSet* set) {
    for (ResourceObjectModel* model : AllModels()) {
        // The set is removed under each key it has, not just the first. Erase returns the next
        // iterator, so the loop steps forward itself only when nothing was erased.
        for (auto it = model->m_AnimationSets.begin(); it != model->m_AnimationSets.end();) {
            if (it->second == set)
                it = model->m_AnimationSets.erase(it);
            else
                ++it;
        }
    }
}

// ---- Properties -----------------------------------------------------------------------------

void ResourceObjectModel::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableFileName(kResourceObjectModelFileName));
    set->Add(new ShadowVariable(kShadowGeneration, RenModel::ALL_MATERIALS_SHADOW));
    // The member starts equal to the property's default, so ReadVariables sees a change only when
    // the property holds something else.
    m_ShadowGeneration = RenModel::ALL_MATERIALS_SHADOW;
    set->Add(new PQVariableBool(kAnimated, m_Animated));
    set->Add(new PQVariableSet(kMaterials));
    set->Add(new PQVariableSet(kPhysicalMaterials));
    set->Add(new PQVariableAbstractRef(kDefaultPhysicalMaterial));
    auto* collidable = new PQVariableAbstractRef(kCollidableResource);
    collidable->FromString(kDefaultCollidable, true);
    set->Add(collidable);
    set->Add(new PQVariableListAbstractRef(kAnimationSets));
    set->Add(new TypeVariable(kModelType, RENMODELTYPE_GENERIC));
    auto* renderMode = new PQVariableEnum<eShaderRenderMode>(kRenderMode);
    renderMode->FromString("Normal", true);
    renderMode->SetWriteFlag(false);
    set->Add(renderMode);
    set->Add(new PQVariableAbstractRef(kBaseModel));
    set->Add(new PQVariableListAbstractRef(kComponentSets));
}

void ResourceObjectModel::ReadVariables() {
    // Collects whether shadow generation, animation flag, file name or render materials changed.
    // These are the inputs that need a reload; the properties read after the reload do not set it.
    bool changed = false;
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* shadow = set->FindAs<ShadowVariable>(kShadowGeneration); shadow && shadow->Get() != m_ShadowGeneration) {
        m_ShadowGeneration = shadow->Get();
        // The current render model learns it before any reload below.
        if (m_RenderModel) m_RenderModel->SetShadowGeneration(m_ShadowGeneration);
        changed = true;
    }
    // A new type needs no reload: ApplyModelType at the end sets it on the render models that
    // exist by then.
    if (auto* type = set->FindAs<TypeVariable>(kModelType)) m_ModelType = type->Get();
    if (auto* animated = set->FindAs<PQVariableBool>(kAnimated)) {
        if (animated->Get() != m_Animated) changed = true;
        m_Animated = animated->Get();
    }
    if (auto* file = set->FindAs<PQVariableFileName>(kResourceObjectModelFileName)) {
        const std::string text = file->ToString();
        if (text != m_FileName) {
            changed = true;
            m_FileName = text;
            // The parsed source belongs to the old path; GetXFileModel makes a new one when it is
            // next asked for.
            m_XFileModel.reset();
        }
        // The path is worked out on each read, even when the text is the same. An empty text gives
        // an empty path, which GetXFileModel and GetCompiledPath take as no source.
        m_FilePath = text.empty() ? std::string() : file->GetFullPath();
    }
    // When the materials come from the model's own file instead, the property only mirrors them
    // and is not read back.
    if (m_MaterialsFromProperties) ReadMaterials(set->FindAs<PQVariableSet>(kMaterials), changed);
    // One reload, however many of the properties above changed.
    if (changed && m_bLoaded) Load();

    if (ReadPhysicalMaterials(set->FindAs<PQVariableSet>(kPhysicalMaterials))) {
        // Collision polygons are generated with the physical materials looked up at that moment,
        // so they are dropped here and made again on the next GetCollisionData.
        DeleteCollisionData();
        // A terrain piece showing this model was cut with the old materials.
        WorldObjectContext* root = WorldObjectContext::GetRoot();
        if (root && TreeHasTerrainOf(root, this)) CompiledTerrain::Instance().DeleteFiles();
    }

    // Three cases: an empty text takes the global default material, "_NULL_" takes none, and
    // another text takes whatever object the reference resolves to.
    if (auto* material = set->FindAs<PQVariableAbstractRef>(kDefaultPhysicalMaterial)) {
        const std::string text = material->ToString();
        if (text.empty())
            m_DefaultMaterial.SetObject(GlobalDefaultMaterial());
        else if (text == kNull)
            m_DefaultMaterial.SetObject(nullptr);
        else
            m_DefaultMaterial.SetObject(material->GetTargetAs<ResourceObject>());
    }

    ReadCollidableInfo(set);

    if (auto* list = set->FindAs<PQVariableListAbstractRef>(kAnimationSets)) {
        // The map is rebuilt from the list alone, so a set that has been taken off the list is no
        // longer registered here.
        m_AnimationSets.clear();
        // Copies: registering may append to the list.
        std::vector<Abstract*> targets;
        for (const PQVariableAbstractRef& element : list->GetElements()) targets.push_back(element.GetTarget());
        // The flags say: a second set with a taken role key is kept under its own name, packages
        // stay as they are, and nothing is recorded, as the names come from the list itself.
        for (Abstract* target : targets)
            AddAnimationSet(dynamic_cast<ResourceObjectAnimationSet*>(target), false, false, false);
    }

    // An unresolved reference clears the base. The pointer kept is a plain one, which is why
    // GetBaseModel asks the registry before handing it out.
    if (auto* base = set->FindAs<PQVariableAbstractRef>(kBaseModel)) {
        auto* model = base->GetTargetAs<ResourceObjectModel>();
        if (!model)
            m_BaseModel = nullptr;
        else if (model != this)
            m_BaseModel = model;
        // The model as its own base changes nothing.
    }

    ReadComponentSets(set);

    m_bPropertiesRead = true;
    // Runs after the possible reload, so that render models made by it also get the type.
    ApplyModelType(m_ModelType);
}

void ResourceObjectModel::ReadComponentSets(PQVariableSet* set) {
    auto* list = set->FindAs<PQVariableListAbstractRef>(kComponentSets);
    if (!list) return;
    std::vector<std::string> names;
    for (const PQVariableAbstractRef& element : list->GetElements()) names.push_back(element.ToString());
    // An unchanged list returns early, which keeps the held sets loaded instead of dropping and
    // loading them again. Order counts: "A, B" against "B, A" is a change.
    bool same = names.size() == m_ComponentSets.size();
    for (size_t i = 0; same && i < names.size(); ++i) same = m_ComponentSets[i]->GetKeptName() == names[i];
    if (same) return;
    m_ComponentSets.clear();
    for (const std::string& name : names) {
        // Holding a set loads it; the model itself is no set of its own.
        auto reference = std::make_unique<ResourcePtr<ResourceObjectModel>>();
        // The model's own name leaves an empty reference in its place, so later sets keep their
        // index: for the list A, itself, B, index 1 is null and B stays at 2.
        if (name != GetName()) reference->SetByName(name);
        m_ComponentSets.push_back(std::move(reference));
    }
    LinkComponentSets();
}

ResourceObjectModel* ResourceObjectModel::GetComponentSetModel(size_t index) const {
    // An index past the end and a reference that holds nothing both give null.
    return index < m_ComponentSets.size() ? m_ComponentSets[index]->Get() : nullptr;
}

void ResourceObjectModel::LinkComponentSets() {
    // Without a render model there are no levels and nothing is linked; Load and the
    // SetRenderModel functions link again once there is one.
    const std::vector<RenModel*> levels = GetDetailModels();
    for (size_t level = 0; level < levels.size(); ++level) {
        std::vector<RenModel*> sets;
        for (const auto& reference : m_ComponentSets) {
            const ResourceObjectModel* model = reference->Get();
            const std::vector<RenModel*> theirs = model ? model->GetDetailModels() : std::vector<RenModel*>();
            // A set with fewer levels repeats its last one: with four levels here and two there,
            // levels 0, 1, 2, 3 get 0, 1, 1, 1. A set without models gives null, so positions
            // still match the list.
            sets.push_back(theirs.empty() ? nullptr : theirs[std::min(level, theirs.size() - 1)]);
        }
        levels[level]->SetComponentSets(std::move(sets));
    }
}

void ResourceObjectModel::ReadMaterials(PQVariableSet* materials, bool& changed) {
    if (!materials) return;
    for (PQVariable* member : materials->GetMembers()) {
        // Members read from a script hold their names as text.
        const std::string text = member->ToString();
        Abstract* target = NamedObject(text);
        if (!target) continue;  // a name of nothing leaves its entry alone
        // A key that is not in the map yet gets an entry here, which happens only after the name
        // was found to be a live object.
        auto& entry = m_RenderMaterials[member->GetName()];
        // Objects are compared, not names, so reading the same material again does not cause a
        // reload.
        if (static_cast<Abstract*>(entry.Get()) != target) {
            entry.SetByName(text);
            changed = true;
        }
        // A count of one means this entry is the only counted holder, so the shader is moved to
        // the model's package. A shader that others hold too keeps the package it has.
        if (ResourceShader* shader = entry.Get(); shader && shader->GetRefCount() == 1)
            shader->SetPackage(GetPackage());
    }
}

// Returns whether an entry changed, on which the caller drops the collision data. A name that
// finds no live object leaves its entry alone and does not count as a change.
bool ResourceObjectModel::ReadPhysicalMaterials(PQVariableSet* materials) {
    if (!materials) return false;
    bool changed = false;
    for (PQVariable* member : materials->GetMembers()) {
        Abstract* target = NamedObject(member->ToString());
        if (!target) continue;
        auto& entry = m_PhysicalMaterials[member->GetName()];
        if (!entry) entry = std::make_unique<MaterialRef>();
        if (static_cast<Abstract*>(entry->GetObject()) != target) {
            // Another class leaves the entry holding none.
            entry->SetObject(dynamic_cast<ResourceObject*>(target));
            changed = true;
        }
    }
    return changed;
}

void ResourceObjectModel::ReadCollidableInfo(PQVariableSet* set) {
    auto* reference = set->FindAs<PQVariableAbstractRef>(kCollidableResource);
    if (!reference) return;
    // The result is stored even when the reference resolves to nothing, which clears an info held
    // before.
    m_CollidableInfo.Set(reference->GetTargetAs<ResourceObjectCollidableInfo>());
    ResourceObjectCollidableInfo* info = m_CollidableInfo.Get();
    if (!info || info->GetName().find(kTakenOverCollidable) == std::string::npos) return;
    // A placeholder info is taken over: it becomes this model's own.
    info->SetPackage(GetPackage());
    // With key name "K" and model name "Crate" the info becomes "K_Crate". Once the placeholder
    // text is gone from the name, later reads leave the info as it is.
    info->SetName(info->GetKeyName() + "_" + GetName());
}

// The reverse of ReadVariables: the members are copied into the property set, and the lists are
// cleared and refilled so that entries that are gone do not linger. Load calls this too when the
// materials come from the file.
void ResourceObjectModel::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* file = set->FindAs<PQVariableFileName>(kResourceObjectModelFileName)) file->FromString(m_FileName, true);
    if (auto* shadow = set->FindAs<ShadowVariable>(kShadowGeneration)) shadow->Set(m_ShadowGeneration);
    if (auto* animated = set->FindAs<PQVariableBool>(kAnimated)) animated->SetValue(m_Animated);
    if (auto* materials = set->FindAs<PQVariableSet>(kMaterials)) {
        // Materials that come from the model file are kept under a lock. It is lifted for the
        // refill and put back below, so the two conditions must stay the same.
        if (!m_MaterialsFromProperties) materials->SetLocked(0);
        materials->Clear();
        for (const auto& [name, entry] : m_RenderMaterials) {
            auto* reference = new PQVariableAbstractRef(name);
            reference->Set(entry.Get(), true);
            materials->Add(reference);
        }
        if (!m_MaterialsFromProperties) materials->SetLocked(kVariableValueLocked);
    }
    if (auto* materials = set->FindAs<PQVariableSet>(kPhysicalMaterials)) {
        materials->Clear();
        for (const auto& [name, entry] : m_PhysicalMaterials) {
            auto* reference = new PQVariableAbstractRef(name);
            reference->Set(entry ? entry->GetObject() : nullptr, true);
            materials->Add(reference);
        }
    }
    if (auto* material = set->FindAs<PQVariableAbstractRef>(kDefaultPhysicalMaterial))
        material->Set(m_DefaultMaterial.GetObject(), true);
    if (auto* collidable = set->FindAs<PQVariableAbstractRef>(kCollidableResource))
        collidable->Set(m_CollidableInfo.Get(), true);
    if (auto* list = set->FindAs<PQVariableListAbstractRef>(kAnimationSets)) {
        list->Clear();
        // The list gets the sets in the order of the map's keys, which need not be the order they
        // were registered in.
        for (const auto& [key, animationSet] : m_AnimationSets)
            if (animationSet) list->Append(animationSet->GetName(), true);
    }
    if (auto* base = set->FindAs<PQVariableAbstractRef>(kBaseModel)) base->Set(GetBaseModel(), true);
    if (auto* type = set->FindAs<TypeVariable>(kModelType)) type->Set(m_ModelType);
    if (auto* list = set->FindAs<PQVariableListAbstractRef>(kComponentSets)) {
        list->Clear();
        // The kept name is written rather than the object's, so a set that did not load stays in
        // the list. Empty references are left out: A, itself, B is written as A, B.
        for (const auto& reference : m_ComponentSets)
            if (!reference->GetKeptName().empty()) list->Append(reference->GetKeptName(), true);
    }
}

// ---- Loading --------------------------------------------------------------------------------

namespace {

// Per-instance overrides that drew with an old render material still in use draw with the new
// material of the same key.
void RebindShaderParams(const ResourceShaderMap& oldMap, const ResourceShaderMap& newMap) {
    // Goes by key to find the new material and by render shader to find the overrides. If key
    // "body" had shader S before, each override that draws with S is pointed at the new "body"
    // material. Keys missing from the new map leave their overrides alone.
    for (const auto& [key, pointer] : oldMap) {
        ResourceShader* old = pointer.Get();
        if (!old || old->GetRefCount() == 0 || !old->GetShader()) continue;
        auto found = newMap.find(key);
        if (found == newMap.end() || !found->second) continue;
        // Copied: re-pointing an override may rename it, never add or remove one.
        const std::vector<ShaderParams*> params(ShaderParams::GetRegistry().begin(),
                                                ShaderParams::GetRegistry().end());
        for (ShaderParams* param : params) {
            ResourceShader* shader = param->GetShader();
            if (shader && shader->GetShader() && shader->GetShader() == old->GetShader())
                param->SetShader(found->second.Get());
        }
    }
}

}  // namespace

bool ResourceObjectModel::BuildFromSourceKeepingDraws() {
    // The import draws from the game's one generator (the shaders it makes take phases of
    // their own), and it is a throwaway: the model is read back from its compiled bytes. The
    // generator is put back as it was, so that a start that compiles the model plays on the
    // same numbers as every later start that reads the compiled file.
    const RandomR250Generator before = GlobalRandomR250();
    const bool built = BuildFromSource();
    GlobalRandomR250().Restore(before.GetTable(), before.GetIndex());
    return built;
}

XFileModel* ResourceObjectModel::GetXFileModel() {
    // Made on first use and kept until the file name changes; null when there is no path.
    if (!m_XFileModel && !m_FilePath.empty()) m_XFileModel = std::make_unique<XFileModel>(m_FilePath);
    return m_XFileModel.get();
}

std::string ResourceObjectModel::GetCompiledPath() {
    // An empty result tells LoadCompiledChecked that there is no compiled file to look for.
    if (m_FilePath.empty()) return std::string();
    return FileManager::Instance().CompileAssetPath(m_FilePath, GetPackageName(), GetName(), "qmm");
}

// The outcome follows what the compiled file turns out to be. Current: its model is used. Stale
// with its source present, or missing: the model is built from source, and a failure is reported
// there. Stale without its source: the model is refused. The steps after that run in all of these
// cases, with or without a render model.
void ResourceObjectModel::Load() {
    ++m_LoadCount;
    // A model given in memory has no file name and returns here, with its render model untouched
    // and the loaded flag not set by this call.
    if (m_FileName.empty()) return;
    const std::string compiled = GetCompiledPath();
    // World objects keep a valid render model while the resource reloads.
    if (m_RenderModel) ParkInstances();
    bool loaded = false;
    std::string why;
    const compiledfiles::Found found = LoadCompiledChecked(&why);
    loaded = found == compiledfiles::Found::kCurrent;
    // The parked instances stay on the placeholder, so that the model built from source takes
    // them over instead of their being detached.
    if (!loaded && found != compiledfiles::Found::kMissing) UnloadKeepingRenderModel();
    if (!loaded && found == compiledfiles::Found::kStale &&
        !FileManager::Instance().FileExists(m_FilePath)) {
        // Nothing to make it again from: the file is refused, and said once.
        std::cerr << "Model \"" << GetName()
                  << "\": " << plat::ResolvePath(compiledfiles::PathToRead(compiled)) << " " << why
                  << ", and its source " << plat::ResolvePath(m_FilePath)
                  << " is missing; the model is not loaded\n";
        // Frees the placeholder as well, so the model ends without a render model.
        ReleaseRenderModel();
    } else if (!loaded && BuildFromSourceKeepingDraws()) {
        std::vector<uint8_t> bytes;
        compiledfiles::WrittenTo where = compiledfiles::WrittenTo::kNowhere;
        std::string error;
        const bool compiledOk =
            modelfile::SaveCompiledModel(compiled, modelfile::CompiledSources(m_FilePath),
                                         m_RenderMaterials, *m_RenderModel, bytes, where, error);
        FileWriter records;
        // This branch is for a failed save with an unstorable shader whose mesh records can still
        // be written. Should writing the records fail, the other branch reports the error and
        // drops the model.
        if (!compiledOk && !FirstUnstorableShader(m_RenderMaterials).empty() &&
            modelfile::WriteCompiledModels(records, m_RenderMaterials, *m_RenderModel)) {
            // Its materials hold a shader of a kind with no stored form (the three-texture
            // blend), so the model has no compiled file: its meshes are finished through their
            // records in memory, against the shaders it holds, on every load.
            FileReader reader = FileReader::FromBytes(records.GetBytes());
            // Reads meshes only: the materials from the import stay in the map and the meshes are
            // bound to them.
            if (!ReadModelRecords(reader)) {
                ReleaseRenderModel();
                std::cerr << "Model \"" << GetName() << "\" not loaded: its meshes do not read back\n";
            }
        } else {
            if (!compiledOk) std::cerr << "Model \"" << GetName() << "\" not compiled: " << error << "\n";
            // The model is read from its compiled bytes, as every later load reads it, whether
            // the bytes reached a file or stay in memory (an import is not a finished model).
            // The imported model goes; its instances wait on a placeholder for the model read.
            ParkInstances();
            UnloadKeepingRenderModel();
            // The imported materials go before the read, because the compiled bytes bring their
            // own; the meshes that used them were freed when the instances were parked.
            ReleaseShaderMap(m_RenderMaterials);
            FileReader reader = FileReader::FromBytes(std::move(bytes));
            // The test for a failed save comes first, so bytes that were not completed are not
            // parsed.
            if (!compiledOk || !ReadCompiled(reader)) {
                ReleaseRenderModel();
                std::cerr << "Model \"" << GetName() << "\" not loaded: its compiled file "
                          << plat::ResolvePath(compiled) << " does not read back\n";
            }
        }
    }
    // Set even when no render model came out, so a later property change still triggers a reload.
    // It has to be set this late, because the Unload calls made while reading and building clear
    // it, unload the animation sets and let go of the base model.
    m_bLoaded = true;
    SetAnimationSetsLoaded(true);
    // Holding the base is separate from naming it: Unload drops this hold but keeps the base
    // itself, so the next load can take it again.
    if (m_BaseModelHold.Get() != GetBaseModel()) m_BaseModelHold.Set(GetBaseModel());
    // Without render materials the physical ones stay as they are, as a rebuild would empty the
    // map.
    if (!m_RenderMaterials.empty()) RebuildPhysicalMaterials();
    if (!m_MaterialsFromProperties) WriteVariables();
    m_nMemorySize = m_RenderModel ? int32_t(m_RenderModel->GetMemoryUsage()) : 0;
    ApplyModelType(m_ModelType);
    LinkComponentSetsBothWays();
}

void ResourceObjectModel::LinkComponentSetsBothWays() {
    // This model's sets, and every model that has this one as a set, meet the new render models.
    LinkComponentSets();
    for (ResourceObjectModel* model : AllModels())
        for (const auto& reference : model->m_ComponentSets)
            if (model != this && reference->Get() == this) {
                model->LinkComponentSets();
                // One match is enough, since the call above links all sets of that model at once.
                break;
            }
}

// Also called in the middle of a load, when a new render model is about to take the old one's
// place, so it must not touch materials or properties.
void ResourceObjectModel::Unload() {
    SetAnimationSetsLoaded(false);
    m_bLoaded = false;
    // A model given in memory has nothing to be made again from: it stays.
    if (!m_FileName.empty()) ReleaseRenderModel();
    m_BaseModelHold.Set(nullptr);
}

void ResourceObjectModel::UnloadKeepingRenderModel() {
    // The model and its detail set are hidden for the length of the call, so that Unload finds
    // nothing to delete, and are put back afterwards. Both must be hidden, as the release looks at
    // the detail set first.
    RenModel* model = m_RenderModel;
    std::unique_ptr<RenModelDetailSet> set = std::move(m_DetailSet);
    m_RenderModel = nullptr;
    Unload();
    m_RenderModel = model;
    m_DetailSet = std::move(set);
}

// The instances of all detail levels end up on one empty rigid model. They are moved before the
// release, because the release deletes the models they hang on.
void ResourceObjectModel::ParkInstances() {
    auto* placeholder = new RenModelRigid;
    for (RenModel* model : GetDetailModels()) model->MoveInstancesTo(placeholder);
    ReleaseRenderModel();
    m_RenderModel = placeholder;
}

bool ResourceObjectModel::BuildFromSource() {
    std::unique_ptr<RenModelDetailSet> set;
    std::string error;
    RenModel* model = modelfile::ImportSources(m_FilePath, m_RenderMaterials, m_Animated, GetPackage(),
                                               m_MaterialsFromProperties, set, &error);
    // A model that comes in all the same keeps the source's complaint as a line of its own.
    if (model && !error.empty()) std::cerr << error << "\n";
    // The instances pass from the current model, usually the placeholder of Load, to the new one
    // before the old one is deleted below. When the import failed there is nothing to pass them
    // to, and the old model goes all the same.
    if (model && m_RenderModel) {
        model->SetShadowGeneration(m_ShadowGeneration);
        modelfile::HandOverInstances(m_RenderModel, model);
    }
    Unload();
    ReleaseRenderModel();
    m_RenderModel = model;
    m_DetailSet = std::move(set);
    if (!model) {
        // One line: the model, and the reason its source gave (which names the file).
        std::cerr << "Model \"" << GetName() << "\" not loaded: "
                  << (error.empty() ? "no model in " + plat::ResolvePath(m_FilePath) : error) << "\n";
        return false;
    }
    AddModelUses();
    return true;
}

void ResourceObjectModel::AddModelUses() {
    for (auto& [key, pointer] : m_RenderMaterials)
        if (ResourceShader* material = pointer.Get()) material->AddModelUse();
}

bool ResourceObjectModel::LoadCompiled() {
    return LoadCompiledChecked(nullptr) == compiledfiles::Found::kCurrent;
}

compiledfiles::Found ResourceObjectModel::LoadCompiledChecked(std::string* why) {
    const std::string installed = GetCompiledPath();
    // No path counts as a missing file, not a stale one, so Load goes on to the import.
    if (installed.empty()) return compiledfiles::Found::kMissing;
    std::vector<uint8_t> bytes;
    const compiledfiles::Found found =
        compiledfiles::ReadCurrent(installed, modelfile::CompiledSources(m_FilePath), bytes, why);
    if (found != compiledfiles::Found::kCurrent) return found;
    FileReader reader = FileReader::FromBytes(std::move(bytes));
    if (ReadCompiled(reader)) return found;
    if (why) *why = "does not read";
    // A file that is up to date but cannot be parsed is reported as stale, which sends Load to the
    // source just as an outdated one does.
    return compiledfiles::Found::kStale;
}

bool ResourceObjectModel::ReadCompiled(FileReader& reader) {
    // The compiled file holds its textures' names upper-cased: a missing one is said with the
    // files that name it.
    const std::string compiled = GetCompiledPath();
    const std::string source = plat::ResolvePath(m_FilePath);
    // The namer lives until the function returns, so it covers the whole of Read.
    TextureNamer namer(compiled.empty() ? "the model compiled from " + source
                                        : "the compiled model " + plat::ResolvePath(compiledfiles::PathToRead(compiled)) +
                                              " made from " + source);
    if (!Read(reader)) return false;
    AddModelUses();
    return true;
}

// Both the materials and the models are read before the current render model is touched, so a file
// that breaks off leaves that model standing. Only after a complete read do the instances move
// over and the old model go.
bool ResourceObjectModel::Read(FileReader& reader) {
    if (!modelfile::ReadCompiledHeader(reader) || !reader.HasMore()) return false;
    // The copy holds the old materials (and their counts) until the end; they give their names
    // up to the ones the file brings.
    ResourceShaderMap old = m_RenderMaterials;
    modelfile::SetAsideOldMaterials(old);
    m_RenderMaterials.clear();
    if (!ReadResourceRefMap(reader, m_RenderMaterials, false)) {
        ReleaseShaderMap(old);
        return false;
    }
    for (auto& [key, pointer] : m_RenderMaterials)
        if (ResourceShader* material = pointer.Get()) material->SetPackage(GetPackage());
    std::unique_ptr<RenModelDetailSet> set;
    RenModel* base = modelfile::ReadCompiledModels(
        reader, m_RenderMaterials, m_ShadowGeneration != RenModel::NO_MATERIALS_SHADOW, set);
    if (!base) {
        ReleaseShaderMap(old);
        return false;
    }
    base->SetShadowGeneration(m_ShadowGeneration);
    if (m_RenderModel) modelfile::HandOverInstances(m_RenderModel, base);
    Unload();
    ReleaseRenderModel();
    // Must come before the old map is released: the match needs the old materials with their
    // shaders and reference counts still in place.
    RebindShaderParams(old, m_RenderMaterials);
    ReleaseShaderMap(old);
    m_RenderModel = base;
    m_DetailSet = std::move(set);
    return true;
}

// The counterpart of Read for a stream of bare mesh records: no header, no materials, and no
// overrides to re-point, since the material map stays the same.
bool ResourceObjectModel::ReadModelRecords(FileReader& reader) {
    std::unique_ptr<RenModelDetailSet> set;
    RenModel* base = modelfile::ReadCompiledModels(
        reader, m_RenderMaterials, m_ShadowGeneration != RenModel::NO_MATERIALS_SHADOW, set);
    if (!base) return false;
    base->SetShadowGeneration(m_ShadowGeneration);
    if (m_RenderModel) modelfile::HandOverInstances(m_RenderModel, base);
    Unload();
    ReleaseRenderModel();
    m_RenderModel = base;
    m_DetailSet = std::move(set);
    return true;
}

bool ResourceObjectModel::Write(FileWriter& writer) {
    // Without a render model nothing is written at all.
    if (!m_RenderModel) return false;
    return modelfile::WriteCompiledModel(writer, m_RenderMaterials, *m_RenderModel);
}

void ResourceObjectModel::RebuildPhysicalMaterials() {
    // The result has exactly the keys of the render materials. With render keys "body" and "glass"
    // and physical entries for "body" and "roof", "body" keeps its material, "glass" gets the
    // global default and "roof" is dropped. An entry that holds no object also gets the default.
    PhysicalMaterialMap rebuilt;
    for (const auto& [key, pointer] : m_RenderMaterials) {
        auto found = m_PhysicalMaterials.find(key);
        if (found != m_PhysicalMaterials.end() && found->second && found->second->GetObject()) {
            rebuilt[key] = std::move(found->second);
            continue;
        }
        auto reference = std::make_unique<MaterialRef>();
        reference->SetObject(GlobalDefaultMaterial());
        rebuilt[key] = std::move(reference);
    }
    m_PhysicalMaterials = std::move(rebuilt);
}

// Takes ownership of the model. The one held before is deleted first and its instances are not
// moved, so the argument must not be the model already held.
void ResourceObjectModel::SetRenderModel(RenModel* model) {
    ReleaseRenderModel();
    m_RenderModel = model;
    if (m_RenderModel) m_RenderModel->SetShadowGeneration(m_ShadowGeneration);
    ApplyModelType(m_ModelType);
    LinkComponentSetsBothWays();
}

void ResourceObjectModel::SetRenderModels(std::unique_ptr<RenModelDetailSet> set) {
    ReleaseRenderModel();
    m_DetailSet = std::move(set);
    // Level 0 doubles as the render model, and the set stays its owner. A null set leaves the
    // resource without a model.
    m_RenderModel = m_DetailSet ? m_DetailSet->Get(0) : nullptr;
    if (m_RenderModel) m_RenderModel->SetShadowGeneration(m_ShadowGeneration);
    ApplyModelType(m_ModelType);
    LinkComponentSetsBothWays();
}

void ResourceObjectModel::ReleaseRenderModel() {
    // With a detail set the render model is one of its levels, so deleting it separately would
    // free it twice.
    if (m_DetailSet) {
        m_DetailSet->DeleteAll();
        m_DetailSet.reset();
    } else {
        delete m_RenderModel;
    }
    m_RenderModel = nullptr;
}

std::vector<RenModel*> ResourceObjectModel::GetDetailModels() const {
    std::vector<RenModel*> models;
    // The position in the result is the detail level. A single model counts as level 0, and no
    // model gives an empty list, so callers can loop without a test.
    if (m_DetailSet) {
        for (size_t i = 0; i < m_DetailSet->GetCount(); ++i) models.push_back(m_DetailSet->Get(uint32_t(i)));
    } else if (m_RenderModel) {
        models.push_back(m_RenderModel);
    }
    return models;
}

void ResourceObjectModel::ApplyModelType(eRenModelType type) {
    // Kept even when there are no models yet; Load passes it on to the ones it makes.
    m_ModelType = type;
    for (RenModel* model : GetDetailModels()) model->SetVariant(type);
}

// ---- Materials ------------------------------------------------------------------------------

const ResourceMaterial* ResourceObjectModel::FindPhysicalMaterial(const RenShader* shader) const {
    // The two maps are paired by position, not by key. That relies on both having the same keys in
    // the same order, which RebuildPhysicalMaterials provides; code that changes one map has to
    // keep the other in step.
    auto render = m_RenderMaterials.begin();
    auto physical = m_PhysicalMaterials.begin();
    for (; render != m_RenderMaterials.end() && physical != m_PhysicalMaterials.end(); ++render, ++physical) {
        ResourceShader* material = render->second.Get();
        if (!material) continue;
        if (material->GetShader() == shader) return physical->second ? physical->second->Get() : nullptr;
    }
    return nullptr;
}

CollisionPolygonData* ResourceObjectModel::GetCollisionData() {
    // Generated on first use from level 0 only, then kept until it is deleted or replaced.
    if (!m_CollisionData) {
        m_CollisionData = std::make_unique<CollisionPolygonData>();
        m_CollisionData->GenerateCollisionData(m_RenderModel,
                                               [this](const RenShader* shader) { return FindPhysicalMaterial(shader); });
    }
    return m_CollisionData.get();
}

void ResourceObjectModel::SetCollisionData(std::unique_ptr<CollisionPolygonData> data) {
    // Handing in null empties the cache, so the next GetCollisionData generates the data again.
    m_CollisionData = std::move(data);
}

void ResourceObjectModel::DeleteCollisionData() {
    m_CollisionData.reset();
}

// ---- Animation sets -------------------------------------------------------------------------

ResourceObjectModel* ResourceObjectModel::GetBaseModel() const {
    // The base may have been destroyed since it was set; the registry lookup turns such a pointer
    // into null.
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectModel>(m_BaseModel);
}

ResourceObjectAnimationSet* ResourceObjectModel::FindAnimationSet(const ResourceObjectModel* model,
                                                                  const InternedName& key) {
    // The model's own sets win over those of its base, and the base's over those further up. The
    // visited set ends the walk when bases form a ring, such as A on B on A.
    std::set<const ResourceObjectModel*> seen;
    while (model && seen.insert(model).second) {
        auto it = model->m_AnimationSets.find(key);
        if (it != model->m_AnimationSets.end()) return it->second;
        model = model->GetBaseModel();
    }
    return nullptr;
}

void ResourceObjectModel::AddAnimationSet(ResourceObjectAnimationSet* set, bool keepExisting, bool moveToPackage,
                                          bool recordInList) {
    // A set whose properties have not been read is turned away, since the role key is asked for
    // next.
    if (!set || !set->ArePropertiesRead()) return;
    InternedName key = set->GetRoleKey();
    auto it = m_AnimationSets.find(key);
    if (it != m_AnimationSets.end()) {
        // If "Walk" is held by set A and set B comes with the same role, keepExisting drops B, and
        // without it B is stored under its own name while A keeps the role. Adding A again does
        // nothing.
        if (it->second == set || keepExisting) return;
        key = InternedName(set->GetName());
    }
    m_AnimationSets[key] = set;
    set->SetModel(this);
    if (moveToPackage) set->SetPackage(GetPackage());
    if (!recordInList) return;
    auto* list = GetVariableSet()->FindAs<PQVariableListAbstractRef>(kAnimationSets);
    if (!list) return;
    // The name is compared with each element first, so registering a set that is already listed
    // does not list it twice.
    for (size_t i = 0; i < list->GetCount(); ++i)
        if (list->GetElementText(i) == set->GetName()) return;
    list->Append(set->GetName(), true);
}

void ResourceObjectModel::SetAnimationSetsLoaded(bool loaded) {
    // Copies: a set's load may register sets.
    std::vector<ResourceObjectAnimationSet*> sets;
    for (auto& [key, set] : m_AnimationSets)
        if (set) sets.push_back(set);
    for (ResourceObjectAnimationSet* set : sets) {
        // Loading or unloading one set may bring about the end of another, so each copied pointer
        // is checked just before it is used.
        if (!ObjectRegistry::Instance().FindLiveAs<ResourceObjectAnimationSet>(set)) continue;
        if (loaded)
            set->Load();
        else
            set->Unload();
    }
}

// ---- Part table -----------------------------------------------------------------------------

void ResourceObjectModel::AddPartSlot(int row, const std::string& componentName) {
    if (row < 0) return;
    // Rows that are skipped come into being empty: the first call with row 2 makes three rows, of
    // which 0 and 1 hold nothing.
    if (m_PartTable.size() <= size_t(row)) m_PartTable.resize(size_t(row) + 1);
    for (RenModel* model : GetDetailModels())
        m_PartTable[size_t(row)].push_back(int32_t(model->FindBone(componentName)));
}

bool ResourceObjectModel::GetPartComponent(int row, int column, int32_t& out) const {
    // The output is set before any test, so a negative, unknown or empty row leaves 0 in it.
    out = 0;
    if (row < 0 || size_t(row) >= m_PartTable.size()) return false;
    const std::vector<int32_t>& entries = m_PartTable[size_t(row)];
    if (entries.empty()) return false;
    if (column >= 0 && size_t(column) < entries.size()) {
        out = entries[size_t(column)];
        // Index 0 counts as no component: it is written to the output, but the result is false.
        return out != 0;
    }
    // A column outside the row, negative ones included, gives the last entry as a fallback but
    // still returns false. With entries 4 and 7, column 1 gives 7 and true, column 5 gives 7 and
    // false.
    out = entries.back();
    return false;
}
