#include "render/models/RenModelServices.h"

#include "core/HookRegistry.h"

namespace {

RenModelHooks& Hooks() {
    static RenModelHooks hooks;
    return hooks;
}

template <auto Member>
bool Installed() {
    return static_cast<bool>(Hooks().*Member);
}

const HookDeclaration kModelHooks[] = {
    {"render/models/RenModelServices.h:SetRenModelHooks.batchedAnims", &Installed<&RenModelHooks::batchedAnims>},
    {"render/models/RenModelServices.h:SetRenModelHooks.makeShadowVolumeBuilder",
     &Installed<&RenModelHooks::makeShadowVolumeBuilder>},
};

}  // namespace

void SetRenModelHooks(RenModelHooks hooks) { Hooks() = std::move(hooks); }
const RenModelHooks& GetRenModelHooks() { return Hooks(); }
