// The text object reader: parses a file of the text object format and builds its objects.
//
// Loaders call LoadScriptFile or LoadScript (packages/ScriptLoader.h: the file layer above this
// one finds the file and hands its data block to LoadScriptText) for each file of a load, then
// ReflectLoadedObjects once, then empty LoadedObjectList().
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/TextObjectGrammar.h"

class Abstract;
class PQVariableSet;

// What a load does with a text that does not match to its end. Most files are all or nothing
// (a settings or level file half read is worse than none); a global script keeps the objects
// declared whole before the damage, so one damaged object costs only itself and those after it.
enum class ScriptDamage { RefuseFile, KeepBeforeDamage };

// The parse stage: matches the context's whole text and collects its top-level declarations.
// False when the text does not match to its end: the declarations are discarded, or with
// KeepBeforeDamage those completed before the point where matching stopped are kept.
bool ParseScript(ScriptContext& context, ScriptDamage damage = ScriptDamage::RefuseFile);

// The build stage: one object per top-level declaration whose name is a registered class key,
// named by its "__GUID" and given the other declarations as property values. A declaration whose
// class is not registered is skipped; an object whose name is already taken is dropped and the
// living object of that name is left as it was. Built objects join LoadedObjectList().
// A declaration kept for a direct read (see DirectReader) is taken out of the context, and one
// merged into its object's set is freed there and then: either entry is left empty.
void BuildScriptObjects(ScriptContext& context);

// Merges a top-level declaration's properties into an object's variable set with force, as
// BuildScriptObjects does: exactly what making the declarations into parsed variables and
// merging those (PQVariableSet::CopyInto, types unchecked, forced) would do, "__GUID" values
// left out.
void MergeDeclarations(const Decl& object, PQVariableSet& target);

// Parses the text and, when the whole text matched, builds its objects. False when it did not,
// with nothing built (or, with KeepBeforeDamage, only the objects declared before the damage).
// The text may be a data block with trailing zero bytes.
bool LoadScriptText(const std::string& sourceName, std::string_view text,
                    ScriptDamage damage = ScriptDamage::RefuseFile);

// The reflection stage: every loaded object reads its variables into its fields, in two passes
// so that references to objects built later (in this or a later file) are bound by the second.
// Then, when asked, the loaded objects' variable sets are freed; the "DELETEME" package is
// cleared and empty packages are purged (through the hooks below).
void ReflectLoadedObjects(bool freeVariableSets);

// The objects built since their users last emptied the list, in build order. Not owned: an
// object that dies before reflection is passed over.
std::vector<Abstract*>& LoadedObjectList();

// Reading a declaration straight into fields. Most objects of a level name only a property or
// two; for such an object the class may skip the variable set altogether: no set is declared
// at build, and the first reflection reads the kept declaration into the fields instead. A
// class registers this only for declarations whose outcome it can reproduce exactly (what
// declaring its set, merging the declaration with force and reading the variables in both
// passes would do); every other declaration of the class takes the set as before.
// The reflection reads through the set after all when the load keeps its sets, or when
// something made the object's set in between. An object read this way has no set in the second
// pass: the class's ReadVariables must then do nothing, as the base classes' do.
struct DirectReader {
    // At build, before the object is named: whether `read` covers this object and declaration.
    bool (*accepts)(const Abstract& object, const Decl& declaration) = nullptr;
    // At the first reflection of the object, in its place in the loaded list.
    void (*read)(Abstract& object, const Decl& declaration) = nullptr;
    // For a class whose reading does more than take values (a zone files itself in the tree,
    // and the zones read after it change where it goes): the declaration is kept after the
    // first reflection and `read` runs again at the second, in place of ReadVariables, as the
    // set would be read twice. It must read exactly what it read the first time: members the
    // file leaves out take the values a new set holds, not the fields of the moment. When
    // something made the object's set in between, the declaration is merged into that set and
    // ReadVariables reads it. An object whose first reflection comes in the second pass (it was
    // built during it) is read once, as its set would be.
    bool bothPasses = false;
};
// For objects built under the class key ("class_WorldObject"); set at start-up.
void SetDirectReader(const char* classKey, DirectReader reader);

// A loader whose files may hold only some classes keeps the others out with a filter: a newly
// made object that it refuses is deleted at once, before it is named or reads anything, and
// the declaration is skipped as one of a class the reader does not know (a shared object is
// left alone instead). Gives the filter it replaces; none lets every object in.
using BuildFilter = bool (*)(const Abstract& object);
BuildFilter SetBuildFilter(BuildFilter filter);

// A check of what a load read, run by the reflection stage before its passes: every object of
// the files is built and named and holds its properties as the files gave them, and no object
// has read them yet. The loaded list is the reflection's. Gives the check it replaces; none
// checks nothing.
using ReflectedCheck = void (*)(const std::vector<Abstract*>& loaded);
ReflectedCheck SetReflectedCheck(ReflectedCheck check);

// Whether a file named the reference (or list of references) since the last reflection, while
// a check was set: a class's own defaults are no file's doing.
bool WasNamedByFile(const PQVariable& reference);

// The values the files gave that did not read, since the last reflection, while a check was
// set (each said as it was read; the object kept its class's value): the object and the
// property's name, within its block ("Position.x").
struct RefusedValue {
    const Abstract* object;
    std::string variable;
};
const std::vector<RefusedValue>& GetRefusedValues();

// The file the entry of LoadedObjectList() at that index was built from (empty when unknown).
std::string LoadedObjectSource(size_t index);

// Sets a filter for its own lifetime and puts back the one it replaced.
class ScopedBuildFilter {
public:
    explicit ScopedBuildFilter(BuildFilter filter) : m_Previous(SetBuildFilter(filter)) {}
    ~ScopedBuildFilter() { SetBuildFilter(m_Previous); }
    ScopedBuildFilter(const ScopedBuildFilter&) = delete;
    ScopedBuildFilter& operator=(const ScopedBuildFilter&) = delete;
    BuildFilter GetPrevious() const { return m_Previous; }

private:
    BuildFilter m_Previous;
};

// A process-wide word that LoadScriptText sets to 1 before every parse; nothing reads it.
int GetDuplicateNameMode();
void SetDuplicateNameMode(int mode);

// What the reader asks of the layers above it. Each layer sets its own hook with the setter of
// that hook, at start-up, leaving the others as they are: the package layer installs the two
// package steps before main, the application the loading progress later. Each may be empty.
struct ScriptReaderHooks {
    // Moves the loading screen: text, kind, value ("Loading... " and "Reflecting...", 1, 0).
    void (*loadingProgress)(const char* text, int kind, int value) = nullptr;
    // Destroys every object of the package named "DELETEME", when there is one.
    void (*clearDeletePackage)() = nullptr;
    // Deletes every package that holds no object.
    void (*purgeEmptyPackages)() = nullptr;
};
void SetLoadingProgressHook(void (*hook)(const char* text, int kind, int value));
void SetClearDeletePackageHook(void (*hook)());
void SetPurgeEmptyPackagesHook(void (*hook)());
// The hooks as they stand. Setting the whole record replaces every hook: it is meant for
// putting back a record saved with GetScriptReaderHooks, not for installing one hook.
const ScriptReaderHooks& GetScriptReaderHooks();
void SetScriptReaderHooks(const ScriptReaderHooks& hooks);
