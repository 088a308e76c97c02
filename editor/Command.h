// Editor commands: data objects that change the world and know how to take the change back.
// Each one performs itself (Execute), reverts itself (Undo) and applies itself again (Redo);
// executing a command that is not transient hands it to the one CommandHistory, which owns it
// from then on. Five kinds do work (build an object of a class, build one into a package,
// delete an object keeping what rebuilds it, store an object's property values to put them
// back later); CmdEmpty marks the two ends of a chain, and the transient CmdUndo and CmdRedo
// step the history when executed.
//
// No builder is registered for any command class: the editor makes them in code, never a
// script.
#pragma once

#include <cstdint>
#include <string>

#include "core/Abstract.h"
#include "core/InternedName.h"
#include "core/PQEnumTable.h"
#include "core/PQVariableAbstractRef.h"

class Package;
class PQVariableSet;

// Where a command stands in a chain. Only the start and the end mean anything to the history
// (they frame a chain undone and redone in one step); the others are single steps alike.
enum eChainStatus : int32_t {
    CHAIN_UNCHAINED,
    CHAIN_CHAINSTART,
    CHAIN_CHAINED,
    CHAIN_CHAINEND,
    CHAIN_UNKNOWN,
};
PQ_ENUM_TABLE(eChainStatus);

class Command : public Abstract {
public:
    // The result codes.
    static constexpr int32_t kResultOk = 0;
    static constexpr int32_t kResultNoClass = 2;  // the class to build has no builder

    explicit Command(eChainStatus chain);
    ~Command() override = 0;

    // "Command" (the display name) and "Chained" (the chain status, by value name).
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    virtual void Execute() = 0;
    virtual void Undo() {}
    virtual void Redo() {}

    // Hands the command to the history unless it is transient.
    void Record();

    int32_t GetResult() const { return m_Result; }
    const std::string& GetDisplayName() const { return m_DisplayName; }
    eChainStatus GetChainStatus() const { return m_Chain; }
    bool IsTransient() const { return m_Transient != 0; }

protected:
    int32_t m_Result = kResultOk;
    std::string m_DisplayName = "<unknown>";
    eChainStatus m_Chain;
    uint8_t m_Transient = 0;
};

// Builds an object of a class; undoing deletes it, redoing makes it again under the same name.
class CommandBuild : public Command {
    PQ_DECLARE_CLASS(CommandBuild)

public:
    CommandBuild(InternedName classKey, eChainStatus chain);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void Execute() override;  // Build, then Record
    void Undo() override;
    void Redo() override;

    // Makes the object; the outcome is in the result code and the reference.
    void Build();
    // The object just built by Build (not by Redo).
    virtual void OnBuilt(Abstract* object);

    const PQVariableAbstractRef& GetBuilt() const { return m_Built; }
    const InternedName& GetClassToBuild() const { return m_ClassKey; }

protected:
    // The built object, by name: it waits for an object of that name while the build is undone.
    PQVariableAbstractRef m_Built;
    InternedName m_ClassKey;
};

// A build whose object goes into a named package (the default package for none).
class CommandBuildPackage : public CommandBuild {
    PQ_DECLARE_CLASS(CommandBuildPackage)

public:
    CommandBuildPackage(InternedName classKey, Package* package, eChainStatus chain);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // A game object moves into the package; any other object stays where it is.
    void OnBuilt(Abstract* object) override;

    const InternedName& GetPackageName() const { return m_PackageName; }

private:
    InternedName m_PackageName;
};

// Deletes an object, keeping its class, name and a copy of its properties to rebuild it.
class CommandDelete : public Command {
    PQ_DECLARE_CLASS(CommandDelete)

public:
    CommandDelete(Abstract* object, eChainStatus chain);
    ~CommandDelete() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void Execute() override;  // deletes the object, then Record
    void Undo() override;     // rebuilds it under its old name with its old values
    void Redo() override;     // deletes it again

    const PQVariableSet* GetStoredSet() const { return m_Stored; }

private:
    PQVariableAbstractRef m_Object;
    InternedName m_ClassKey;
    PQVariableSet* m_Stored = nullptr;  // owned
    std::string m_ObjectName;
};

// Captures an object's property values when executed; undoing or redoing puts them back.
class CommandStoreAbstractState : public Command {
    PQ_DECLARE_CLASS(CommandStoreAbstractState)

public:
    CommandStoreAbstractState(Abstract* object, eChainStatus chain);
    ~CommandStoreAbstractState() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    // Writes the two Command properties only: the stored reference and set keep what they hold.
    void WriteVariables() override;

    void Execute() override;  // Record, then capture
    void Undo() override;     // puts the captured values back
    void Redo() override;     // the same

    const PQVariableSet* GetStoredSet() const { return m_Stored; }

private:
    void PutBack();

    PQVariableAbstractRef m_Object;
    PQVariableSet* m_Stored = nullptr;  // owned; none until the first capture
};

// The delimiter of a chain's two ends, and the history's first entry.
class CmdEmpty : public Command {
    PQ_DECLARE_CLASS(CmdEmpty)

public:
    explicit CmdEmpty(eChainStatus chain);
    void Execute() override { Record(); }
};

// Transient: executing it undoes one step of the history; it declares no property at all.
class CmdUndo : public Command {
    PQ_DECLARE_CLASS(CmdUndo)

public:
    explicit CmdUndo(eChainStatus chain);
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void Execute() override;
};

// Transient: executing it redoes one step of the history.
class CmdRedo : public Command {
    PQ_DECLARE_CLASS(CmdRedo)

public:
    explicit CmdRedo(eChainStatus chain);
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void Execute() override;
};
