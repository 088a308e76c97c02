// ParticleSystemDust: dust kicked up from the ground under a walking creature. Its particles
// rise from a box (the kick-up box) at a rate in particles per second, with a velocity and a
// random variance on it; their look comes from the dust resource of the surface (any resource
// kind a material names). The creature moves the box with itself and changes the rate as it
// walks or stands; a system let go by its creature has its rate set to 0 and its
// delete-when-finished flag, and deletes itself once its last particle has died.
//
// A last-emission time of kEmitNow makes the next frame emit at once, whatever the rate.
// This first form places, moves and ages the motes; their drawing comes with the resource's
// particle types.
#pragma once

#include <cstddef>
#include <vector>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "world/AABoundingBox.h"

class ParticleSystemDust : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemDust)
public:
    static constexpr double kEmitNow = -999.0;
    // How long a mote lives, in seconds.
    static constexpr double kMoteLife = 1.5;
    // At most this many motes live at once in one system; a rate or a burst asks for no more.
    static constexpr size_t kMaxMotes = 512;

    // No resource, rate 0, processed in the particle group; storage class 2.
    ParticleSystemDust();
    ~ParticleSystemDust() override;

    // The box is copied; SetCentre moves it, keeping its size.
    void SetKickupBox(const AABoundingBox& box) { m_KickupBox = box; }
    void SetCentre(const Vec3& centre);
    const AABoundingBox& GetKickupBox() const { return m_KickupBox; }

    // Takes the resource (checked alive at each use) and starts afresh: the motes go.
    void SetDustResource(Abstract* resource);
    // The resource while it lives.
    Abstract* GetDustResource() const;

    // `count` motes at once (bounded by kMaxMotes) with the variance given, the configured
    // variance kept for later emission.
    void KickUpBurst(int count, float variance);

    // Emits for the time passed at the rate, moves and ages the motes; a finished system that
    // is to delete itself queues its deletion once.
    void Process() override;

    // The emission rate; a rate above the one it had makes the next frame emit at once.
    void SetKickupRate(double rate) {
        if (rate > m_KickupRate) m_LastEmission = kEmitNow;
        m_KickupRate = rate;
    }

    size_t GetLiveCount() const { return m_Motes.size(); }
    bool IsDeletionQueued() const { return m_DeletionQueued; }

    Vec3 m_KickupVelocity{0, 1, 0};
    float m_KickupVariance = 0.0f;
    double m_KickupRate = 0.0;
    double m_LastEmission = kEmitNow;
    int m_Variant = 0;
    bool m_DeleteWhenFinished = false;

protected:
    static double Now();
    // `count` motes in the box, at the kick-up velocity with the variance on it.
    void Emit(int count, float variance, double now);

private:
    struct Mote {
        Vec3 position;
        Vec3 velocity;
        double born = 0.0;
    };

    AABoundingBox m_KickupBox;
    Abstract* m_Source = nullptr;  // checked alive before use
    std::vector<Mote> m_Motes;
    bool m_DeletionQueued = false;
};
