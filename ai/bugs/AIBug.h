// AIBug: the base of every insect enemy. It says that the entity is a bug, wants humans (the
// player answers HUMAN too) as its targets, carries the gib and gib-splat sounds that the kinds
// name, and owns the glow controllers that fade a bug's glowing materials when it dies.
//
// Everything else is the concrete kind's. The shape every kind keeps:
// - class data shared by all its instances (animations by name, model and effect references,
//   tables built from tuning), counted by a class-wide user count: the first user (the
//   constructor, after it set its model) loads it, the last (the destructor) frees it, so the
//   next first user builds it again;
// - run-time set-up (collision, effects, sounds, tuning) in BuildCollidables and the start of
//   behaviour in StartInPlay; the session runs both at level start and again on every activation
//   in play, so both bear being run more than once.
#pragma once

#include <memory>
#include <vector>

#include "ai/AIEntity.h"
#include "audio/ResourceSound.h"
#include "resources/ResourcePtr.h"

class AudioPlayable;
class AudioPlayable3DExtended;
class GlowShaderController;

class AIBug : public AIEntity {
public:
    // Both sounds empty, no glow controllers; the playables are the kind's to set.
    AIBug();
    // Deletes each glow controller once and lets both sounds go.
    ~AIBug() override;

    // A bug is a bug and an entity; the kinds add their own answers.
    bool IsA(eAITypeID type) const override;
    // 1 for a human (soldier or player), 0 for anything else.
    float GetTargetPriority(AIEntity* other) override;

    // The entity's state into the other; a bug adds nothing of its own.
    void CopyStateTo(AIBug* other) { AIEntity::CopyStateTo(other); }

    // One controller per glowing material of the model (in the model's material order), each
    // started on a pulse from the "from" to the "to" values between the two game times, as the
    // distance still to go: a pulse from 0 to 1 fades the glow from full to nothing. Materials
    // of any other shader are skipped. Every call adds a new set.
    void CreateGlowControllers(double startTime, double endTime, float glowFrom, float glowTo,
                               float emissiveFrom, float emissiveTo);
    size_t GetGlowControllerCount() const { return m_GlowControllers.size(); }
    GlowShaderController* GetGlowController(size_t index) const {
        return index < m_GlowControllers.size() ? m_GlowControllers[index].get() : nullptr;
    }

    ResourcePtr<ResourceSound>& GetGibSound() { return m_GibSound; }
    ResourcePtr<ResourceSound>& GetGibSplatSound() { return m_GibSplatSound; }

protected:
    ResourcePtr<ResourceSound> m_GibSound;
    ResourcePtr<ResourceSound> m_GibSplatSound;
    // The kind's, made from the sounds above in its BuildCollidables and released by it.
    AudioPlayable* m_pGibPlayable = nullptr;
    AudioPlayable* m_pGibSplatPlayable = nullptr;
    AudioPlayable3DExtended* m_pGib3D = nullptr;
    AudioPlayable3DExtended* m_pGibSplat3D = nullptr;

private:
    std::vector<std::unique_ptr<GlowShaderController>> m_GlowControllers;
};
