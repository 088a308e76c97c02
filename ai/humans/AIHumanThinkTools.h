// What the soldier's think code shares: its tuning values by index, the AI's rule readers and a
// few geometry helpers. Internal to ai/humans.
#pragma once

#include <algorithm>
#include <cmath>

#include "ai/AIEntityGeometry.h"
#include "ai/AIHotspot.h"
#include "ai/AIRules.h"
#include "platform/math/Math.h"

namespace humanthink {

// Tuning values of the soldiers' script.
enum : int {
    kSpotInterval = 877,
    kSpotMovingScale = 878,
    kSpotIdleRangeMin = 879,  // then range maximum, chance and cone; the alert four follow
    kSpotAlertRangeMin = 883,
    kSpotTargetTimeout = 887,
    kGrenadeInterval = 888,
    kGrenadeChance = 889,
    kGrenadeRangeMin = 890,
    kGrenadeRangeMax = 891,
    kGrenadeLaunchVel = 892,
    kGrenadeThrowDelay = 893,
    kGrenadeMaxAngle = 894,
    kGrenadeRandomOffset = 895,
    kFireAttractMin = 905,
    kFireAttractMax = 906,
    kRunStepLength = 923,
    kStrengthFirst = 926,  // blast, pierce soft, pierce hard, slash, punch, heat, corrosive, electric, light, sonic
    kBlastLaunchMin = 936,
    kBlastLaunchScale = 937,
    kBlastLaunchStep = 938,
    kBlastLaunchSteps = 939,
    kPunchLaunchMin = 940,
    kSetOnFireMin = 941,
    kBundlesMin = 942,
    kBundlesMax = 943,
    kBundleSpeedY = 944,
    kBundleSpeedXZ = 945,
    kKneelChance = 946,
    kStandChance = 947,
    kKneelMinTime = 948,
    kAttractTurnChance = 949,
    kAttractTurnMin = 950,
    kAttractTurnMax = 951,
    kSpeechThrowGrenade = 958,
    kSpeechWounded = 959,
    kSpeechDying = 960,
    kSpeechManDown = 965,
    kSpeechManDownRadius = 966,
    kSpeechDropship = 967,
    kSpeechFriendlyFire = 968,
    kSpeechFriendlyFireInterval = 969,
    kSpeechCombatCrazy = 970,
    kSpeechCombatCrazyHealth = 971,
    kSpeechManDownPersonal = 983,
    kSpeechBlindedInterval = 991,
    kSpeechBlindedPersonal = 992,
    kTargetBiasFirst = 993,
    kDropshipIgnoreTime = 1015,
    kHandGrenadeCountdown = 1321,
};

inline float Tune(int index) {
    return airules::Tuning(index);
}
using airules::Fraction;
using airules::Now;

using aigeometry::Row;

inline void SetTranslation(Matrix44& m, const Vec3& p) {
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
}

// The horizontal unit direction; false (out untouched) when there is none.
inline bool Flat(const Vec3& v, Vec3& out) {
    const Vec3 f{v.x, 0.0f, v.z};
    const float l = std::sqrt(f.x * f.x + f.z * f.z);
    if (!(l > 1e-6f)) return false;
    out = f / l;
    return true;
}

inline float Heading(const Matrix44& m) {
    return std::atan2(m.m[2][0], m.m[2][2]);
}

// Brought into [-pi, pi]. Headings reach here from levels and saves (a squad's angle), where a
// huge value would never come back by whole turns (adding 2 pi to 1e30 changes nothing): the
// project's one bounded wrap takes it.
inline float WrapAngle(float a) {
    return AIHotspot::WrapAngle(a);
}

}  // namespace humanthink
