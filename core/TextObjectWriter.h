// Writing whole files of the text object format: levels, instances, settings, profiles, saves.
// Each object writes its own block (Abstract::WriteText) and each variable its own property
// line; this is the file-level part: the objects of a set one after another at depth 0, each
// block followed by an empty line. Line ends are single line feeds.
#pragma once

#include <ostream>
#include <string>

class ObjectSet;

// Every living object of the set, in the set's order, at depth 0.
void WriteObjectsText(std::ostream& out, const ObjectSet& objects);

// Creates or truncates the file (a data name, resolved like any other) and writes the set.
// False when the file cannot be opened or written.
bool WriteObjectsFile(const std::string& path, const ObjectSet& objects);

// The same, but the set goes to a temporary file beside the target first, which then replaces
// the target in one step: a failure or a crash mid-write leaves the old file whole. False, with
// the old file untouched and no temporary file left, when anything fails.
bool WriteObjectsFileAtomic(const std::string& path, const ObjectSet& objects);

// The same for a file whose name comes from outside the program (a profile or save name typed
// by the player, a name read from data): the name must stay inside the folder. An absolute
// name, or one whose ".." climbs out of the folder, is refused (false) and nothing is written.
bool WriteObjectsFileUnder(const std::string& folder, const std::string& name,
                           const ObjectSet& objects);
