/*
 * Holds one process-wide set of model hooks in a function-local static, made on first use, even
 * during static initialisation; the setter replaces the whole set, dropping earlier hooks.
 */
#include "render/models/RenModelServices.h"

#include "core/HookRegistry.h"

namespace {

RenModelHooks& Hooks() {
    static RenModelHooks hooks;
    return hooks;
}

const HookTableDeclaration<RenModelHooks> kModelHooks(
    "render/models/RenModelServices.h:SetRenModelHooks", &Hooks,
    {
        {"batchedAnims", &RenModelHooks::batchedAnims},
        {"makeShadowVolumeBuilder", &RenModelHooks::makeShadowVolumeBuilder},
    });

}  // namespace

void SetRenModelHooks(RenModelHooks hooks) { Hooks() = std::move(hooks); }
const RenModelHooks& GetRenModelHooks() { return Hooks(); }
