// ResourceObjectCollidableInfo: which kind of collision shape the placed instances of a model
// use at each of four distances, and where the distances part. A model names one; each placed
// instance builds its four shapes from it, and collision queries pick a shape by the viewer's
// distance: level 0 below the first range, level 1 below the second, level 2 below the third,
// level 3 beyond. With "Auto_Ranges" each object derives its own ranges from its size instead.
//
// Settings only: no file, nothing to load. Models name these resources
// "CollidableInfo_" followed by the model's name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "resources/ResourceObject.h"
#include "world/Collidable.h"

class ResourceObjectCollidableInfo : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectCollidableInfo)
public:
    static constexpr int kLevelCount = 4;
    static constexpr int kRangeCount = 3;
    // A new resource's values.
    static constexpr std::array<eCollidableType, kLevelCount> kDefaultTypes{
        COLLIDABLE_BONEBOXES, COLLIDABLE_BONEBOXES, COLLIDABLE_BOUNDINGBOX, COLLIDABLE_NONE};
    static constexpr std::array<float, kRangeCount> kDefaultRanges{25.0f, 75.0f, 250.0f};
    static constexpr bool kDefaultAutoRanges = true;

    ResourceObjectCollidableInfo();

    // "Collidable_Types" (four shape kinds, near to far), "Auto_Ranges", "Collidable_Ranges"
    // (three distances). A kind the script leaves out reads as "COLLIDABLE_NONE"; a range or
    // the flag left out keeps the value a new resource has.
    void DeclareVariables() override;
    // Takes the values as given: ranges are neither sorted nor clamped.
    void ReadVariables() override;
    void WriteVariables() override;
    // The prefix under which models name their collidable information.
    std::string GetKeyName() const override { return "CollidableInfo"; }

    // Nothing to load: usable once its properties are read.
    void Load() override { m_bLoaded = true; }
    void Unload() override {}

    // Level 0 (nearest) to 3; COLLIDABLE_NONE outside.
    eCollidableType GetCollidableType(int level) const;
    // Range 0 (between levels 0 and 1) to 2; 0 outside.
    float GetRange(int index) const;
    bool IsAutoRanges() const { return m_AutoRanges; }

private:
    std::array<eCollidableType, kLevelCount> m_Types = kDefaultTypes;
    std::array<float, kRangeCount> m_Ranges = kDefaultRanges;
    bool m_AutoRanges = kDefaultAutoRanges;
};
