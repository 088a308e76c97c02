/*
 * Builds flat integer lists at namespace scope and hands each one to a request object. The order
 * of definition matters: conditions first, then the lists that store their addresses, then the
 * requests that take the lists, because objects initialised at run time within one source file are
 * constructed in the order they are written.
 */
#include "render/textures/TargetRequests.h"

#include "render/device/RenderSettings.h"

bool RTConditional::IsTrue() const { return RenderSettings::ShaderQuality() == 3; }

const RTConditional SoftShadowTargetCondition;
const RTConditional PipelineTargetCondition;

namespace {

// The lists hold plain integers, so a condition travels as its address. The cast is no constant
// expression, so a request defined above such a list could read zeros.
uintptr_t Condition(const RTConditional& condition) { return reinterpret_cast<uintptr_t>(&condition); }

const uintptr_t kAlphaGlow[] = {0, 7, 0, 10, 1, 8, 15};
const uintptr_t kDistort[] = {0, 8, 15};
const uintptr_t kHit[] = {1, 8, 15};
const uintptr_t kSoftShadows[] = {0, 8, 15};
const uintptr_t kSoftShadowsBlur[] = {1, 8, 1, 9, 1, 9, 15};
const uintptr_t kSoftShadowsSM2[] = {1, 3, Condition(SoftShadowTargetCondition), 8,
                                     1, 3, Condition(SoftShadowTargetCondition), 9,
                                     1, 3, Condition(SoftShadowTargetCondition), 9, 15};
const uintptr_t kPostProcessManager[] = {0, 8, 0, 8, 15};
const uintptr_t kPipelineSM2[] = {0, 3, Condition(PipelineTargetCondition), 5, 8,
                                  0, 3, Condition(PipelineTargetCondition), 5, 8, 15};

}  // namespace

namespace TargetRequests {
RenRTRequest AlphaGlow(kAlphaGlow);
RenRTRequest Distort(kDistort);
RenRTRequest Hit(kHit);
RenRTRequest SoftShadows(kSoftShadows);
RenRTRequest SoftShadowsBlur(kSoftShadowsBlur);
RenRTRequest SoftShadowsSM2(kSoftShadowsSM2);
RenRTRequest PostProcessManager(kPostProcessManager);
RenRTRequest PipelineSM2(kPipelineSM2);
}  // namespace TargetRequests
