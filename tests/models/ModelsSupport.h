// World models for tests: a root context, render models built in memory (boxes and component
// transforms, no device), model resources holding them, and a shader override kind that
// records nothing but its block.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "audio/AudioPlayable.h"
#include "audio/ResourceSound.h"
#include "tests/audio/SilentPlayable.h"
#include "models/ModelAttachedParticles.h"
#include "models/ModelDetailDynamic.h"
#include "models/ResourceObjectAnimation.h"
#include "models/animation/Animation.h"
#include "models/ResourceObjectModel.h"
#include "models/ShaderParams.h"
#include "models/WorldObjectModel.h"
#include "packages/tuning/TuningDataManager.h"
#include "render/shaders/RenShaderParams.h"
#include "resources/ResourceHooks.h"
#include "resources/ResourceManager.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldQueryManager.h"

namespace models_test {

// A render model with given boxes (box 0 the whole model) and component transforms.
class BoxModel : public RenModel {
public:
    BoxModel(std::vector<RenBounds> boxes, std::vector<Matrix44> parts = {},
             std::vector<RenModelBoneInfo> bones = {}) {
        m_Bounds = std::move(boxes);
        m_PartTransforms = std::move(parts);
        m_BoneInfos = std::move(bones);
    }
    bool Initialise(RenMesh*, RenMesh*, ItemList*, const std::vector<Matrix44>&, const std::vector<RenModelBoneInfo>&,
                    const std::vector<RenBounds>*, bool, bool, bool) override {
        return true;
    }
    void BuildShadowVolume(const gfx::VertexElement*) override {}
    void ComputeComponentBounds(uint32_t) override {}
};

// One object of a script: its class, its name and the lines of its properties.
inline std::string ScriptObject(const std::string& kind, const std::string& name, const std::string& body) {
    return "class_" + kind + ":\n{\n\t__GUID: { \"" + name + "\" }\n" + body + "}\n";
}

inline RenBounds Bounds(Vec3 minimum, Vec3 maximum) {
    RenBounds b;
    b.minimum = minimum;
    b.maximum = maximum;
    return b;
}

// A shader resource kind that makes nothing.
class TestShader : public ResourceShader {
    PQ_DECLARE_CLASS(TestShader)
public:
    explicit TestShader(RenShader* shader = nullptr) : ResourceShader(shader) {}
    void CreateRenderShader(bool) override {}
    void LoadTextures() override {}
};

// A shader override kind with a plain block.
class TestShaderParams : public ShaderParams {
    PQ_DECLARE_CLASS(TestShaderParams)
public:
    TestShaderParams() : m_Block(nullptr) {}
    TestShaderParams(const TestShaderParams& other) : ShaderParams(other), m_Block(nullptr) {}
    ShaderParams* Clone() const override { return new TestShaderParams(*this); }
    RenShaderParams* GetRenderParams() override { return &m_Block; }

private:
    RenShaderParams m_Block;
};

// A playable that plays nothing: its status is what the test says, its deaths are counted.
class QuietPlayable : public SilentPlayable3D {
public:
    explicit QuietPlayable(int& deaths) : m_Deaths(deaths) {}
    ~QuietPlayable() override { ++m_Deaths; }

private:
    int& m_Deaths;
};

// A sound whose playables are quiet; they count their deaths in `deaths`.
class QuietSound : public ResourceSound {
    PQ_DECLARE_CLASS(QuietSound)
public:
    AudioPlayable* CreatePlayable() override { return Keep(new QuietPlayable(Deaths())); }
    static int& Deaths() {
        static int deaths = 0;
        return deaths;
    }
};

// A burning system as the particle layer makes one: it remembers what the body sets, and its
// destruction in play calls its body back, as the real one does.
class TestFire : public GameObject, public ModelAttachedParticles {
    PQ_DECLARE_CLASS(TestFire)
public:
    explicit TestFire(int type) : m_Type(type) {}
    ~TestFire() override {
        ModelDetailDynamic* model = GetModel();
        if (!model || ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
        if (m_Type == kFlames && model->GetFlames() == this) model->OnFlamesEnded();
        if (m_Type == kSmoke && model->GetSmoke() == this) model->OnSmokeEnded();
    }
    void SetRateFactor(float factor) override { rate = factor; }
    float GetRateFactor() const override { return rate; }
    void SetLifeTime(float seconds) override { life = seconds; }
    float GetLifeTime() const override { return life; }
    void SetModel(ModelDetailDynamic* model) override {
        m_Model = model;
        if (model) box = model->GetWorldBox();
    }
    ModelDetailDynamic* GetModel() const override {
        return ObjectRegistry::Instance().FindLiveAs<ModelDetailDynamic>(m_Model);
    }
    void SetProcessing(bool on) override { processing = on; }
    AABoundingBox GetParticleWorldBox() const override { return box; }
    Abstract* AsAbstract() override { return this; }

    int m_Type;
    float rate = 1.0f;
    float life = 30.0f;
    bool processing = false;
    AABoundingBox box;

private:
    ModelDetailDynamic* m_Model = nullptr;
};

class ModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        m_Root = new WorldObjectContext;
        m_Root->SetName("Root");
        AABoundingBox box;
        box.Set({-1000, -1000, -1000}, {1000, 1000, 1000});
        m_Root->GetWorldBox() = box;
        WorldObjectContext::SetRoot(m_Root);
    }
    void TearDown() override {
        WorldObjectContextGroup::DeleteAll();
        m_Root->DeleteAllObjects();
        delete m_Root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        Reset();
    }
    static void Reset() {
        // The tuning scripts are resources: a living tuning manager would keep emptied tables.
        TuningDataManager::DestroyInstance();
        ResourceManager::DestroyInstance();
        SetResourceFailureHook(nullptr);
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }

    // Builds and reflects the objects of a script.
    static void Load(const std::string& script) {
        ASSERT_TRUE(LoadScriptText("test.instances", script));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }
    // Gives a property of a loaded object new text, as a later script would; the caller then
    // reads the object again.
    static void SetText(Abstract& object, const std::string& name, const std::string& text) {
        PQVariable* variable = object.GetVariableSet()->Find(name);
        ASSERT_NE(variable, nullptr) << name;
        variable->FromString(text, true);
    }
    // A member of a nested set naming an object.
    static void AddMember(Abstract& object, const std::string& set, const std::string& name, const std::string& text) {
        auto* group = object.GetVariableSet()->FindAs<PQVariableSet>(set);
        ASSERT_NE(group, nullptr) << set;
        group->RemoveByName(name);
        group->Add(new PQVariableString(name, text));
    }
    template <class T>
    static T* Find(const std::string& name) {
        return dynamic_cast<T*>(ObjectRegistry::Instance().FindByName(name));
    }

    // A model with the named animation sets (by role), each with one clip of the length.
    static ResourceObjectModel* ModelWithSets(const std::string& name, const std::vector<std::string>& roles,
                                              float length = 1.0f) {
        ResourceObjectModel* model = MakeModel(name);
        for (const std::string& role : roles) {
            auto* clip = new ResourceObjectAnimation;
            clip->SetName(name + "_" + role + "_Clip");
            clip->GetPlayback().SetLength(length);
            Load(ScriptObject("ResourceObjectAnimationSet", name + "_" + role,
                              "\tAnimation Type: { \"" + role + "\" }\n\tAnimations: { [ \"" + clip->GetName() +
                                  "\" ] }\n\tRef_Model: { \"" + name + "\" }\n"));
        }
        return model;
    }
    // A model resource, named, with a render model of the box.
    static ResourceObjectModel* MakeModel(const std::string& name, RenModel* render = nullptr) {
        auto* model = new ResourceObjectModel;
        model->SetName(name);
        if (render) model->SetRenderModel(render);
        return model;
    }

    WorldObjectContext* m_Root = nullptr;
};

}  // namespace models_test
