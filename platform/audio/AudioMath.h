// The arithmetic both backends share: attenuations to gains, distance gain, where a 3-D source
// sits left or right of the listener, and the Doppler shift. Inputs are checked values (finite,
// in range); the answers are finite.
#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace snd {

// 10^(hundredths / 2000); kVolumeMin and below give 0.
double AttenuationGain(int32_t hundredths);

// A pan's factor per side: left 10^(min(0, -pan) / 2000), right 10^(min(0, pan) / 2000); the far
// side of a pan at an end is silent.
void PanGains(int32_t pan, double& left, double& right);

// min / (min + rolloff x (clamp(d, min, max) - min)); a maximum below the minimum counts as the
// minimum.
double DistanceGain(double distance, double minDistance, double maxDistance, double rolloff);

// The speeds along the line between listener and source are held between minus the speed of
// sound and half of it, so the shift stays within two octaves either way.
inline constexpr double kDopplerMinPitch = 0.25;
inline constexpr double kDopplerMaxPitch = 4.0;

// How a 3-D source is heard.
struct Spatial {
    double gain = 1.0;   // distance gain
    double left = 1.0;   // side factors, min(1, 1 - p) and min(1, 1 + p)
    double right = 1.0;
    double p = 0.0;      // the unit direction's part along the listener's right axis (top x front)
    double pitch = 1.0;  // Doppler
    double distance = 0.0;
};

// The Doppler shift follows the usual formula
//     f' = f (c - vls) / (c - vss),  c = kSpeedOfSound / distanceFactor,
// vls and vss the listener's and the source's speeds towards each other along the line between
// them, times the Doppler factor.
// Mode 0: from the listener's place and axes; mode 1: the source's values are already relative
// to the listener (its place at the origin, its velocity 0, right along +x); mode 2: gain 1,
// centred, no shift.
Spatial Spatialize(const Buffer3DParams& source, const ListenerParams& listener);

bool IsFinite(const Vec3& v);

}  // namespace snd
