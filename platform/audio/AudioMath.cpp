/*
 * Turns attenuations, distances and 3-D values into plain gain factors and a pitch ratio, in
 * double precision and without keeping state. Spatialize chains the steps: the source's place
 * relative to the listener gives a distance and a unit direction, the distance gives the gain, and
 * the direction gives the side factors and the Doppler shift. Where a division has no usable
 * answer, the helpers return a fixed value.
 */
#include "platform/audio/AudioMath.h"

#include <algorithm>
#include <cmath>

namespace snd {

namespace {

struct D3 {
    double x = 0, y = 0, z = 0;
};

D3 ToD3(const Vec3& v) { return {v.x, v.y, v.z}; }
D3 Sub(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 Scale(const D3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const D3& a) { return std::sqrt(Dot(a, a)); }
D3 Cross(const D3& a, const D3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// toSource is the unit vector from listener to source. With both factors 1, a source coming closer
// at 34.33 gives vss = 34.33 and a pitch of 343.3 / 308.97, about 1.11.
double DopplerPitch(const D3& toSource, const D3& sourceVelocity, const D3& listenerVelocity,
                    double dopplerFactor, double distanceFactor) {
    // Negated comparisons also catch NaN.
    if (!(dopplerFactor > 0.0) || !(distanceFactor > 0.0)) return 1.0;
    const double c = kSpeedOfSound / distanceFactor;
    if (!std::isfinite(c)) return 1.0;
    // Speeds towards each other are positive for the source and negative for the listener.
    const double vss = std::clamp(Dot(sourceVelocity, toSource) * -dopplerFactor, -c, c / 2);
    const double vls = std::clamp(Dot(listenerVelocity, toSource) * -dopplerFactor, -c, c / 2);
    // The clamps keep the divisor at c / 2 or more, so the extremes are 2c / (c / 2) = 4 and (c /
    // 2) / 2c = 0.25.
    const double pitch = (c - vls) / (c - vss);
    return std::isfinite(pitch) ? std::clamp(pitch, kDopplerMinPitch, kDopplerMaxPitch) : 1.0;
}

}  // namespace

double AttenuationGain(int32_t hundredths) {
    if (hundredths <= kVolumeMin) return 0.0;
    if (hundredths >= 0) return 1.0;
    return std::pow(10.0, hundredths / 2000.0);
}

void PanGains(int32_t pan, double& left, double& right) {
    left = AttenuationGain(std::min(0, -pan));
    right = AttenuationGain(std::min(0, pan));
}

double DistanceGain(double distance, double minDistance, double maxDistance, double rolloff) {
    // std::clamp needs its low bound not above its high one.
    const double high = std::max(minDistance, maxDistance);
    const double d = std::clamp(distance, minDistance, high);
    const double denominator = minDistance + rolloff * (d - minDistance);
    if (!(denominator > 0.0)) return 1.0;
    const double gain = minDistance / denominator;
    return std::isfinite(gain) ? std::clamp(gain, 0.0, 1.0) : 0.0;
}

Spatial Spatialize(const Buffer3DParams& source, const ListenerParams& listener) {
    Spatial out;
    if (source.mode == kMode3DDisable) return out;
    D3 relative = ToD3(source.position);
    D3 right{1, 0, 0};
    D3 listenerVelocity;
    if (source.mode != kMode3DHeadRelative) {
        relative = Sub(relative, ToD3(listener.position));
        // Operand order matters: top (0,1,0) and front (0,0,1) give +x, and swapping them would
        // exchange left and right. Parallel vectors give length 0 and leave right at +x.
        const D3 axis = Cross(ToD3(listener.orientTop), ToD3(listener.orientFront));
        const double length = Length(axis);
        if (length > 0.0 && std::isfinite(length)) right = Scale(axis, 1.0 / length);
        listenerVelocity = ToD3(listener.velocity);
    }
    const double distance = Length(relative);
    out.distance = distance;
    out.gain = DistanceGain(distance, source.minDistance, source.maxDistance, listener.rolloffFactor);
    if (distance > 0.0 && std::isfinite(distance)) {
        const D3 toSource = Scale(relative, 1.0 / distance);
        out.p = std::clamp(Dot(toSource, right), -1.0, 1.0);
        out.pitch = DopplerPitch(toSource, ToD3(source.velocity), listenerVelocity, listener.dopplerFactor,
                                 listener.distanceFactor);
    }
    // The near side stays at 1 while the far side fades: p = 0.5 gives left 0.5 and right 1.
    out.left = std::min(1.0, 1.0 - out.p);
    out.right = std::min(1.0, 1.0 + out.p);
    return out;
}

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace snd
