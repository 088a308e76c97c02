#include "world/Atmospherics.h"

#include "core/Builder.h"

namespace {

Atmospherics* g_Instance = nullptr;

constexpr float kHalfBox = 0.2f;

}  // namespace

// Every level entry of the class configures the single object.
class AtmosphericsBuilder : public Builder {
public:
    AtmosphericsBuilder() : Builder(Atmospherics::StaticClassKey()) {}
    Abstract* Create() const override { return Atmospherics::Instance(); }
    bool HandsBackSharedObject() const override { return true; }
};

namespace {
const AtmosphericsBuilder s_AtmosphericsBuilder;
}  // namespace

Atmospherics* Atmospherics::Instance() {
    if (!g_Instance) g_Instance = new Atmospherics;
    return g_Instance;
}

Atmospherics* Atmospherics::Existing() {
    return g_Instance;
}

Atmospherics::Atmospherics() {
    SetStorageClass(STORAGE_INSTANCE);
    SetName("Atmosphere");
    m_Box.Set({-kHalfBox, -kHalfBox, -kHalfBox}, {kHalfBox, kHalfBox, kHalfBox});
    UpdateContext();
    SetActive(false);
}

Atmospherics::~Atmospherics() {
    if (g_Instance == this) g_Instance = nullptr;
}

Vec3 Atmospherics::GetPosition() const {
    AABoundingBox box = m_Box;
    return box.GetCentre();
}
