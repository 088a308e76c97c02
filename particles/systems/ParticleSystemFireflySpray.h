// ParticleSystemFireflySpray: the spray a creature spits from a nozzle: while the game time is
// inside its window it throws motes along the nozzle's forward axis from the nozzle's place.
// The nozzle is a matrix the owner keeps and moves (the spray follows it every frame); the
// owner sets the window, and a window of 0.0 to 0.0 stops the spray.
#pragma once

#include <string>
#include <vector>

#include "particles/systems/ParticleSystemDust.h"
#include "particles/resources/ResourceParticleFireflySpray.h"
#include "resources/ResourcePtr.h"

class ParticleSystemFireflySpray : public ParticleSystemDust {
    PQ_DECLARE_CLASS(ParticleSystemFireflySpray)
public:
    // Motes a second while spraying, and their speed along the nozzle.
    static constexpr double kSprayRate = 40.0;
    static constexpr float kSpraySpeed = 25.0f;

    ParticleSystemFireflySpray() = default;
    // The resource by name (taken up when it comes).
    explicit ParticleSystemFireflySpray(const std::string& resourceName);
    const ResourcePtr<ResourceParticleFireflySpray>& GetResourceRef() const { return m_Resource; }

    // Neither is owned; the owner is checked alive, the matrix belongs to it.
    void SetOwner(Abstract* owner) { m_Owner = owner; }
    Abstract* GetOwner() const;
    void SetSourceMatrix(const Matrix44* matrix) { m_Source = matrix; }
    const Matrix44* GetSourceMatrix() const { return m_Source; }
    void SetSprayWindow(double start, double end) {
        m_SprayStart = start;
        m_SprayEnd = end;
    }
    double GetSprayStart() const { return m_SprayStart; }
    double GetSprayEnd() const { return m_SprayEnd; }
    // Whether the game time is inside the window.
    bool IsSpraying() const;

    // Follows the nozzle and sprays inside the window; an owner gone stops it.
    void Process() override;

    // How long a mote lives, in seconds, and how many live at once at most.
    static constexpr double kMoteLife = 1.5;
    static constexpr size_t kMaxMotes = 512;
    size_t GetMoteCount() const { return m_Motes.size(); }

private:
    struct Mote {
        Vec3 position;
        Vec3 velocity;
        double born = 0.0;
    };
    void EmitMotes(int count, double now);

    std::vector<Mote> m_Motes;
    double m_LastEmission = kNever;
    ResourcePtr<ResourceParticleFireflySpray> m_Resource;
    Abstract* m_Owner = nullptr;
    const Matrix44* m_Source = nullptr;
    double m_SprayStart = 0.0;
    double m_SprayEnd = 0.0;
};
