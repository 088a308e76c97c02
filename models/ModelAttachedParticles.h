// What a dynamic model needs of the fire and smoke that burn on it. The particle systems live
// above the models; the one that burns on bodies implements this, and the models' hooks make it
// (ModelHooks.h). A model keeps its systems as plain objects and finds this part again with
// AsAttachedParticles, after checking the object alive.
#pragma once

class Abstract;
class AABoundingBox;
class ModelDetailDynamic;

class ModelAttachedParticles {
public:
    // The kinds a model starts on itself.
    static constexpr int kFlames = 0;
    static constexpr int kSmoke = 1;

    virtual ~ModelAttachedParticles() = default;

    // How strongly it emits (1 the resource's own rate).
    virtual void SetRateFactor(float factor) = 0;
    virtual float GetRateFactor() const = 0;
    // Seconds left; it ends by itself when they run out.
    virtual void SetLifeTime(float seconds) = 0;
    virtual float GetLifeTime() const = 0;
    // The body whose boxes emit; none detaches it, so that its end calls nobody back.
    virtual void SetModel(ModelDetailDynamic* model) = 0;
    virtual ModelDetailDynamic* GetModel() const = 0;
    // Starts or stops its per-frame work.
    virtual void SetProcessing(bool active) = 0;
    // Where it burns in the world.
    virtual AABoundingBox GetParticleWorldBox() const = 0;
    // The system as an object.
    virtual Abstract* AsAbstract() = 0;
};

// The attached-particles part of a live object; none for anything else, dead objects included.
ModelAttachedParticles* AsAttachedParticles(const void* object);
