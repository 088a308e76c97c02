// WindField: the wind that drives dust, smoke, sprays and the other particle systems. A base wind
// plus a short chain of horizontal layers, each with its own wind at its own height. Once per
// frame the atmospherics object lets the layers wander at random within fixed limits; particle
// systems sample the wind at a point, which adds every layer whose height band holds the point,
// each with a random gust factor.
//
// Random numbers come from the game's R250 generator, time from the session's game clock.
#pragma once

#include <memory>

#include "platform/math/MathTypes.h"

class RandomR250Generator;

class WindLayer {
public:
    WindLayer(const Vec3& wind, float height) : m_Wind(wind), m_Height(height) {}
    // Deletes the rest of the chain, one layer at a time.
    ~WindLayer();
    WindLayer(const WindLayer&) = delete;
    WindLayer& operator=(const WindLayer&) = delete;

    // One step of its x and z when its time has come (Update's work for one layer).
    void Step(float now);

    // Only x and z change over time.
    Vec3 m_Wind;
    float m_Rate = 0.4f;      // size of a random step
    float m_Interval = 5.0f;  // base seconds between steps
    float m_Limit = 4.0f;     // x and z stay within -limit to +limit
    float m_Height;           // world height (y) of the layer
    float m_LastStepTime = 0.0f;
    std::unique_ptr<WindLayer> m_Next;
};

class WindField {
public:
    static constexpr int kDefaultLayerCount = 3;

    // Base wind (0, 0, 2), band half-height 10, and three layers: (0, 0, -1.1) at -25,
    // (0, 0.05, 0) at 0 and (0, 0, 0) at 15.
    WindField();
    ~WindField() = default;
    WindField(const WindField&) = delete;
    WindField& operator=(const WindField&) = delete;

    // Appends the layer at the end of the chain (its own chain is dropped).
    void AddLayer(std::unique_ptr<WindLayer> layer);
    // Once per frame: every layer whose time has come takes a random step, at the session's
    // game time (0 without a session).
    void Update();
    void Update(double now);
    // The base wind plus every layer whose band strictly holds p.y, each times (1 + r), r drawn
    // from the game's generator, or from the one given (cosmetic samples, such as the particles',
    // take theirs from a generator of their own so that they never shift the game's sequence).
    Vec3 SampleWindAtHeight(const Vec3& p) const;
    Vec3 SampleWindAtHeight(const Vec3& p, RandomR250Generator& gusts) const;

    WindLayer* GetFirstLayer() const { return m_Layers.get(); }
    // The layer at that place in the chain, or null.
    WindLayer* GetLayer(int index) const;

    Vec3 m_BaseWind{0.0f, 0.0f, 2.0f};
    float m_BandHalfHeight = 10.0f;

private:
    std::unique_ptr<WindLayer> m_Layers;
};
