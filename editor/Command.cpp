/*
 * Editor actions as objects that can be undone and redone: building an object, deleting one,
 * storing its state, and stepping the history itself. The build, delete and store commands enter
 * themselves in CommandHistory through Record when executed; their Undo and Redo change objects
 * without recording again. They refer to their object by name, so the reference outlives a deleted
 * object and binds to a replacement that takes the same name. Command fields pass through a
 * variable set by way of DeclareVariables, ReadVariables and WriteVariables, where each override
 * calls its base first.
 */
#include "editor/Command.h"

#include "core/Builder.h"
#include "core/PQVariable.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "editor/CommandHistory.h"
#include "game/objects/GameObject.h"
#include "game/objects/PackageManager.h"

PQ_ENUM_NAMES(eChainStatus, "CHAIN_UNCHAINED", "CHAIN_CHAINSTART", "CHAIN_CHAINED", "CHAIN_CHAINEND",
              "CHAIN_UNKNOWN");

namespace {

// Property names shared by the declare, read and write methods, which find a member again by the
// same constant. kBuiltGuid serves both the build and the delete commands.
constexpr const char* kCommand = "Command";
constexpr const char* kChained = "Chained";
constexpr const char* kClassToBuild = "ClassToBuild";
constexpr const char* kBuiltGuid = "BuiltGuid";
constexpr const char* kPackageToUse = "PackageToUse";
constexpr const char* kObjectClass = "ObjectClass";
constexpr const char* kStoredAbstractsGuid = "StoredAbstractsGuid";
constexpr const char* kAbstractVariables = "AbstractVariables";

// The object's set copied into a new one of its own.
PQVariableSet* CloneSet(const PQVariableSet* set) {
    // Null gives null. Otherwise the caller owns the clone; the commands keep it in m_Stored and
    // delete it in their destructors.
    return set ? static_cast<PQVariableSet*>(set->Clone()) : nullptr;
}

// The stored values go into the object's own set (types compared, locked members kept), and the
// object reads them.
void PutValuesBack(Abstract* object, const PQVariableSet* stored) {
    // The object is null when a command's reference finds no living target, and the stored set is
    // null when nothing was captured; either way nothing changes.
    if (!object || !stored) return;
    stored->CopyInto(*object->GetVariableSet(), true, false);
    // CopyInto changes only the set, so without this read the object's fields would keep their
    // present values.
    object->ReadVariables();
}

}  // namespace

// ---- Command ------------------------------------------------------------------------------------

Command::Command(eChainStatus chain) : m_Chain(chain) {}

Command::~Command() = default;

void Command::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableString(kCommand, m_DisplayName));
    set->Add(new PQVariableEnum<eChainStatus>(kChained, m_Chain));
}

// With no set, or with a member missing from it, the fields concerned keep the values they have.
void Command::ReadVariables() {
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableString>(set, kCommand)) m_DisplayName = v->Get();
    // A "Chained" text that names no value was refused by the variable, which kept its value.
    if (auto* v = FindMember<PQVariableEnum<eChainStatus>>(set, kChained)) m_Chain = v->Get();
}

void Command::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableString>(set, kCommand)) v->SetValue(m_DisplayName);
    if (auto* v = FindMember<PQVariableEnum<eChainStatus>>(set, kChained)) v->Set(m_Chain);
}

// A command with a nonzero m_Transient stays out of the history.
void Command::Record() {
    if (m_Transient == 0) CommandHistory::Instance().Add(this);
}

// ---- Building -----------------------------------------------------------------------------------

CommandBuild::CommandBuild(InternedName classKey, eChainStatus chain)
    : Command(chain), m_ClassKey(std::move(classKey)) {
    // Uses the member, not the parameter, which has been moved from by now. For the key
    // "class_WorldObject" the name reads "Build class_WorldObject".
    m_DisplayName = "Build " + m_ClassKey.GetText();
}

void CommandBuild::DeclareVariables() {
    Command::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableString(kClassToBuild, m_ClassKey.GetText()));
    // Declared without a value, unlike the class key above; WriteVariables fills it in from
    // m_Built.
    set->Add(new PQVariableAbstractRef(kBuiltGuid));
}

void CommandBuild::ReadVariables() {
    Command::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableString>(set, kClassToBuild)) m_ClassKey = InternedName(v->Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kBuiltGuid)) m_Built.FromString(v->ToString(), false);
}

void CommandBuild::WriteVariables() {
    Command::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableString>(set, kClassToBuild)) v->SetValue(m_ClassKey.GetText());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kBuiltGuid)) v->FromString(m_Built.ToString(), false);
}

// Takes whatever name the new object came with into m_Built, which is how Undo finds the object
// later. OnBuilt runs last, so an override sees the reference and the result already set, and it
// is not called when the class could not be created.
void CommandBuild::Build() {
    Abstract* object = BuilderRegistry::Instance().CreateByName(m_ClassKey);
    if (!object) {
        m_Result = kResultNoClass;
        return;
    }
    m_Built.FromString(object->GetName(), false);
    m_Result = kResultOk;
    OnBuilt(object);
}

void CommandBuild::OnBuilt(Abstract*) {}

void CommandBuild::Execute() {
    Build();
    Record();
}

void CommandBuild::Undo() {
    // The reference then waits, by name, for the object Redo makes.
    if (Abstract* object = m_Built.GetTargetAs<Abstract>()) delete object;
}

void CommandBuild::Redo() {
    Abstract* object = BuilderRegistry::Instance().CreateByName(m_ClassKey);
    if (!object) return;
    // m_Built still holds the text of the deleted object's name. Giving that name to the new
    // object lets the reference find it, so another Undo can delete it in turn.
    object->SetName(m_Built.ToString());
}

CommandBuildPackage::CommandBuildPackage(InternedName classKey, Package* package, eChainStatus chain)
    : CommandBuild(std::move(classKey), chain) {
    // Null means the default package, and when there is none either, its default name is used.
    // Only the name is kept, so the command does not depend on the package object staying alive.
    const Package* named = package ? package : PackageManager::Instance().GetDefaultPackage();
    m_PackageName = InternedName(named ? named->GetName() : std::string(PackageManager::kDefaultName));
    m_DisplayName += " into package " + m_PackageName.GetText();
}

void CommandBuildPackage::DeclareVariables() {
    CommandBuild::DeclareVariables();
    GetVariableSet()->Add(new PQVariableString(kPackageToUse, m_PackageName.GetText()));
}

void CommandBuildPackage::ReadVariables() {
    CommandBuild::ReadVariables();
    if (auto* v = FindMember<PQVariableString>(FindVariableSet(), kPackageToUse))
        m_PackageName = InternedName(v->Get());
}

void CommandBuildPackage::WriteVariables() {
    CommandBuild::WriteVariables();
    if (auto* v = FindMember<PQVariableString>(GetVariableSet(), kPackageToUse))
        v->SetValue(m_PackageName.GetText());
}

void CommandBuildPackage::OnBuilt(Abstract* object) {
    // Only a GameObject is put in a package; an object of another kind is left as built.
    if (auto* gameObject = dynamic_cast<GameObject*>(object)) gameObject->SetPackageByName(m_PackageName.GetText());
}

// ---- Deleting -----------------------------------------------------------------------------------

CommandDelete::CommandDelete(Abstract* object, eChainStatus chain) : Command(chain) {
    // What Undo needs is copied while the object still lives: class key, name and a clone of its
    // variable set. Changes made to the object between this constructor and Execute are not in the
    // clone. A null object leaves the members at their defaults.
    if (!object) return;
    m_ClassKey = object->GetClassKey();
    m_ObjectName = object->GetName();
    m_DisplayName = "Delete " + m_ObjectName;
    m_Stored = CloneSet(object->GetVariableSet());
    m_Object.FromString(m_ObjectName, false);
}

CommandDelete::~CommandDelete() {
    delete m_Stored;
}

void CommandDelete::DeclareVariables() {
    Command::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableString(kObjectClass, m_ClassKey.GetText()));
    set->Add(new PQVariableAbstractRef(kBuiltGuid));
}

void CommandDelete::ReadVariables() {
    Command::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableString>(set, kObjectClass)) m_ClassKey = InternedName(v->Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kBuiltGuid)) m_Object.FromString(v->ToString(), false);
}

void CommandDelete::WriteVariables() {
    Command::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableString>(set, kObjectClass)) v->SetValue(m_ClassKey.GetText());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kBuiltGuid)) v->FromString(m_Object.ToString(), false);
}

void CommandDelete::Execute() {
    if (Abstract* object = m_Object.GetTargetAs<Abstract>()) delete object;
    Record();
}

// Deletes again whatever object m_Object now names, which after an Undo is the one recreated
// there. It does not call Record, because Execute has already done so.
void CommandDelete::Redo() {
    if (Abstract* object = m_Object.GetTargetAs<Abstract>()) delete object;
}

void CommandDelete::Undo() {
    Abstract* object = BuilderRegistry::Instance().CreateByName(m_ClassKey);
    if (!object) {
        m_Result = kResultNoClass;
        return;
    }
    object->SetName(m_ObjectName);  // a name another object holds leaves the one it has
    // Reads the name back instead of assuming m_ObjectName was accepted. If another object holds
    // that name, the reference follows the recreated object under its own name, and Redo does not
    // delete the other one.
    m_Object.FromString(object->GetName(), false);
    PutValuesBack(object, m_Stored);
    m_Result = kResultOk;
}

// ---- Storing state ------------------------------------------------------------------------------

CommandStoreAbstractState::CommandStoreAbstractState(Abstract* object, eChainStatus chain) : Command(chain) {
    // Only the reference is set here; the state itself is captured by Execute.
    if (!object) return;
    m_DisplayName = "CommandStoreAbstractState " + object->GetName();
    m_Object.FromString(object->GetName(), false);
}

CommandStoreAbstractState::~CommandStoreAbstractState() {
    delete m_Stored;
}

void CommandStoreAbstractState::DeclareVariables() {
    Command::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kStoredAbstractsGuid));
    set->Add(new PQVariableSet(kAbstractVariables));
}

void CommandStoreAbstractState::ReadVariables() {
    Command::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kStoredAbstractsGuid))
        m_Object.FromString(v->ToString(), false);
    if (auto* v = FindMember<PQVariableSet>(set, kAbstractVariables)) {
        // The earlier snapshot is owned here and must be freed before it is replaced. The new one
        // is a clone because the member found belongs to this command's own set, while m_Stored is
        // deleted separately.
        delete m_Stored;
        m_Stored = CloneSet(v);
    }
}

void CommandStoreAbstractState::WriteVariables() {
    Command::WriteVariables();
}

void CommandStoreAbstractState::Execute() {
    Record();
    Abstract* object = m_Object.GetTargetAs<Abstract>();
    if (!object) return;
    // Brings the object's set up to date with its fields before it is cloned; otherwise the
    // snapshot would hold the values last written to the set.
    object->WriteVariables();
    // Execute may run again or follow ReadVariables, so a snapshot may already be held.
    delete m_Stored;
    m_Stored = CloneSet(object->GetVariableSet());
}

// Undo and Redo both apply the same snapshot. If one command stored 1 before an edit and a second
// stored 5 after it, undoing the second and then the first ends at 1, and redoing the first and
// then the second ends at 5.
void CommandStoreAbstractState::PutBack() {
    PutValuesBack(m_Object.GetTargetAs<Abstract>(), m_Stored);
}

void CommandStoreAbstractState::Undo() {
    PutBack();
}

void CommandStoreAbstractState::Redo() {
    PutBack();
}

// ---- Delimiters and history steps ---------------------------------------------------------------

CmdEmpty::CmdEmpty(eChainStatus chain) : Command(chain) {
    m_DisplayName = "Empty";
}

CmdUndo::CmdUndo(eChainStatus chain) : Command(chain) {
    // Makes Record pass this command over, since an undo step entered in the history would itself
    // become something to undo.
    m_Transient = 1;
}

void CmdUndo::Execute() {
    CommandHistory::Instance().Undo();
}

CmdRedo::CmdRedo(eChainStatus chain) : Command(chain) {
    m_Transient = 1;
}

void CmdRedo::Execute() {
    CommandHistory::Instance().Redo();
}
