// The package manager's services that the object framework needs after loading. Packages live
// above core (game/objects); the package layer installs its implementation at start-up, and
// core reaches it only through this interface.
//
// The reflecting pass that finishes a batch of loaded objects calls DiscardDeletedPackageObjects
// after its ReadVariables passes and before it sets the registry to phase 2.
#pragma once

class PackageServices {
public:
    virtual ~PackageServices() = default;

    // When the package "DELETEME" exists: destroys every object in it, then deletes every
    // package left empty (the default package stays). True when it existed.
    virtual bool DiscardDeletedObjects() = 0;

    // The installed services, or none. Not owned.
    static void Install(PackageServices* services);
    static PackageServices* Get();
};

// DiscardDeletedObjects on the installed services; false when none is installed.
bool DiscardDeletedPackageObjects();
