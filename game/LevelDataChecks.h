// Damage to a level's objects that the text format lets through: the files read, yet the level
// plays differently, or cannot be won at all. Run on the objects of a level's files when they
// are all built, before they read their properties:
//   - a reference naming no object of the level: said, left empty (left out of its list);
//   - a reference to an object of the wrong class where the class is known (objectives and
//     their sub-objectives and actions, the AI's action lists): said, left out;
//   - a sub-objective that no objective lists (its objective was deleted), and a jump to an
//     objective number the level does not have: said, they do nothing;
//   - objective pieces without any objective: the level cannot be won;
//   - a player's place that does not read ("nan", "inf", a number out of range): the player
//     would stand where its class puts it, no place of the level; the level cannot be played.
// Each finding is one line on the error output naming the file and the object. Values that do
// not read (an enumeration's unknown name, "nan") are said by the reader itself, as it reads
// them, and keep their class's value. A load whose files did not read is not checked: it stops
// for its damaged file.
#pragma once

#include <string>

#include "core/TextObjectReader.h"

// Checks the objects of the reflections made during its lifetime.
class ScopedLevelDataCheck {
public:
    ScopedLevelDataCheck();
    ~ScopedLevelDataCheck();
    // The files did not read: the reflections that follow are not checked.
    void Skip();
    ScopedLevelDataCheck(const ScopedLevelDataCheck&) = delete;
    ScopedLevelDataCheck& operator=(const ScopedLevelDataCheck&) = delete;

    // Why the level cannot be played or won, naming the file and the object; empty when it can.
    const std::string& GetUnplayable() const;

private:
    ReflectedCheck m_Previous;
};
