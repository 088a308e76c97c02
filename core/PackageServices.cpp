/*
 * Holds one program-wide, non-owning pointer: null until something is installed, replaced by each
 * later Install, and tested before the discard request is forwarded.
 */
#include "core/PackageServices.h"

namespace {

PackageServices*& Installed() {
    static PackageServices* services = nullptr;
    return services;
}

}  // namespace

void PackageServices::Install(PackageServices* services) {
    Installed() = services;
}

PackageServices* PackageServices::Get() {
    return Installed();
}

bool DiscardDeletedPackageObjects() {
    PackageServices* services = Installed();
    return services && services->DiscardDeletedObjects();
}
