/*
 * Resets each piece of shared particle state in turn, through the reset its owner offers.
 */
#include "particles/systems/ParticleGlobals.h"

#include "core/RandomR250.h"
#include "particles/systems/ParticleCounters.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/ParticleManager.h"

void ResetParticleGlobalsForTests() {
    ResetRandomR250ForTests();
    ReseedParticleRandom();
    ParticleManager::ResetForTests();
    // Assigned in place, so references obtained from Get stay valid and read zeros.
    ParticleCounters::Get() = {};
    ParticleTypeSimpleTexture::ResetClassStateForTests();
    ParticleTypeSimpleTextureLit::ResetClassStateForTests();
    RenPixelShader::ForgetCurrent();
}
