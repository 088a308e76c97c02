/*
 * Keeps one running total per part, shared by the whole program. StartFrame clears the totals, Add
 * sums into them and Seconds reads them, so reading comes before the next StartFrame.
 */
#include "core/FrameProfile.h"

namespace frameprofile {

namespace {
bool g_On = false;
double g_Seconds[kPartCount] = {};
}  // namespace

const char* PartName(Part part) {
    static const char* const kNames[kPartCount] = {"ai", "player", "weapons", "rendering", "audio"};
    return part >= 0 && part < kPartCount ? kNames[part] : "";
}

void SetOn(bool on) {
    g_On = on;
}

bool IsOn() {
    return g_On;
}

void Add(Part part, double seconds) {
    if (part >= 0 && part < kPartCount) g_Seconds[part] += seconds;
}

double Seconds(Part part) {
    return part >= 0 && part < kPartCount ? g_Seconds[part] : 0.0;
}

void StartFrame() {
    for (double& s : g_Seconds) s = 0.0;
}

}  // namespace frameprofile
