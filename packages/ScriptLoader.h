// Loading text object files through the file system: the file is found by name in the packs
// and on disk in the current source order, and its data block is handed to the text object
// reader (core/TextObjectReader.h), which parses it and builds its objects.
//
// Loaders call LoadScriptFile (or LoadScript on a file they hold) for each file of a load, then
// ReflectLoadedObjects once, then empty LoadedObjectList().
#pragma once

#include <string>

#include "core/TextObjectReader.h"
#include "packages/File.h"

// Parses the held file and builds its objects. False, with nothing built, when the reference
// holds no file or the file's data could not be read; false too when its text does not parse to
// its end, with nothing built or (KeepBeforeDamage) the objects declared before the damage.
bool LoadScript(const FileDataRef& file, ScriptDamage damage = ScriptDamage::RefuseFile);

// Opens the file by name through the file system (FileDataRef::Open) and loads it; false when
// there is no such file.
bool LoadScriptFile(const std::string& name, ScriptDamage damage = ScriptDamage::RefuseFile);

// True when the named file is there, reads, and holds nothing but blanks and line ends (or
// nothing at all): a script that builds nothing, which its loaders say rather than pass.
bool IsBlankScriptFile(const std::string& name);
