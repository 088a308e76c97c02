// ResourceAmmoPickup: an ammunition pickup as the game names it ("AmmoPickupResource_Bullet_100"):
// the model it shows and how much of each ammunition type it gives. The ammunition bundles, the
// dropped hand grenade and the destructable models' bonus pickups hold one by reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ai/AITypes.h"
#include "resources/ResourceClassPtr.h"

class ResourceAmmoPickup : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceAmmoPickup)
public:
    // Every amount 0, no model, in the package "global_aiammopickup".
    ResourceAmmoPickup();

    // "Model" (the ResourceObjectModel shown) and the set "PickupAmount" of the seven
    // ammunition types from "AIAT_BULLET" to "AIAT_HANDGRENADE"; "AIAT_NONE" has none.
    void DeclareVariables() override;
    // The amounts, then the model by name; the pickup then counts as loaded: it has nothing more.
    void ReadVariables() override;
    void WriteVariables() override;
    std::string GetKeyName() const override { return "AmmoPickupResource"; }
    void Load() override {}
    void Unload() override {}

    // The amount of that ammunition type; 0 for "AIAT_NONE" and for a value outside 0 to 7.
    int32_t GetPickupAmount(int type) const;
    // The model resource while it lives; none when "Model" names nothing of that class.
    ResourceObject* GetModel() const { return m_Model.Get(); }

private:
    ResourceClassPtr m_Model{"ResourceObjectModel"};
    std::array<int32_t, AIAT_NUM> m_Amounts{};
};
