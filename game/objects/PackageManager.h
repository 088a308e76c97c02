// The package manager: the single owner of all packages. It makes a package the first time
// its name is asked for (names are kept and compared in lower case), keeps the package
// "default" that receives every object not placed elsewhere, and the current package that
// objects made during load phase 1 join.
//
// At start-up this layer installs its seams into core: entering registry phase 1 makes the
// default package current, and the text reader's reflecting pass clears "DELETEME" and purges
// empty packages through the reader's hooks (ClearDeletePackage and PurgeIfAny, each set on
// its own so that other layers' hooks do not displace them).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "game/objects/Package.h"

class PackageManager {
public:
    static constexpr const char* kDefaultName = "default";
    static constexpr const char* kGlobalName = "global";
    static constexpr const char* kDeleteName = "DELETEME";

    static PackageManager& Instance();      // made on first use
    static PackageManager* FindInstance();  // none when not made
    // Deletes the manager when it exists; the next Instance makes a new one.
    static void DestroyInstance();

    PackageManager(const PackageManager&) = delete;
    PackageManager& operator=(const PackageManager&) = delete;
    // Deletes every package (not the objects, which are left without a package) and forgets
    // the singleton.
    virtual ~PackageManager();

    // The package named by the lower-case form of name, made when there is none.
    Package* GetPackage(const std::string& name);
    // Whether a package named by the lower-case form of name exists; makes nothing.
    bool HasPackage(const std::string& name) const;
    // Deletes every package that holds no object, except the default package.
    void PurgeEmptyPackages();
    // Sets every package's changed flag; global packages only when includeGlobal is set.
    void SetAllChanged(bool value, bool includeGlobal);
    // Appends the names of the changed packages; the list is not emptied first.
    void CollectChangedPackageNames(std::vector<std::string>& names) const;

    // Entering load phase 1: the default package becomes current again.
    void MakeDefaultCurrent() { m_CurrentPackage = m_DefaultPackage; }
    // For tools that build into a chosen package during phase 1; null is ignored. The game's
    // own paths leave the default package current.
    void SetCurrentPackage(Package* package) {
        if (package) m_CurrentPackage = package;
    }
    // The text reader's after-load steps; neither makes a manager. Clear on "DELETEME" when
    // it exists; PurgeEmptyPackages when a manager exists.
    static void ClearDeletePackage();
    static void PurgeIfAny();

    Package* GetDefaultPackage() const { return m_DefaultPackage; }
    Package* GetCurrentPackage() const { return m_CurrentPackage; }
    const std::string& GetGlobalName() const { return m_GlobalName; }
    bool IsGlobalName(const std::string& name) const;
    const std::set<Package*>& GetPackages() const { return m_Packages; }

protected:
    PackageManager();

private:
    Package* FindLowered(const std::string& lowered) const;

    std::set<Package*> m_Packages;  // by identity; the order means nothing
    // The package GetPackage answered last: a load asks for the same few names over and over.
    Package* m_LastFound = nullptr;
    Package* m_CurrentPackage = nullptr;
    Package* m_DefaultPackage = nullptr;
    std::string m_GlobalName = kGlobalName;
};
