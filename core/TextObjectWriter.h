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

// Writes the set as the file (a data name, resolved like any other), whole or not at all: the
// text goes to a temporary file beside the target first, which then replaces the target in one
// step, so a failure or a crash mid-write leaves the old file as it was. False, with the old
// file untouched, no temporary file left and the failure said in one line, when anything fails.
bool WriteObjectsFile(const std::string& path, const ObjectSet& objects);
// The same; the name says it where a caller relies on it.
bool WriteObjectsFileAtomic(const std::string& path, const ObjectSet& objects);

// The same for a file whose name comes from outside the program (a profile or save name typed
// by the player, a name read from data): the name must stay inside the folder. An absolute
// name, or one whose ".." climbs out of the folder, is refused (false) and nothing is written.
bool WriteObjectsFileUnder(const std::string& folder, const std::string& name,
                           const ObjectSet& objects);
