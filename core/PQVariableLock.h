// A variable's lock states (PQVariable::SetLockState, PQVariableSet::SetLocked). Any lock keeps
// the variable's name, and a locked set cannot be cleared; the value lock also refuses a new value
// (read from a text, merged or assigned) unless the write is forced. The classes keep their
// quick-save groups value-locked and unlock one only while a quick save fills it, so nothing else
// writes into it.
#pragma once

constexpr int kVariableUnlocked = 0;
constexpr int kVariableValueLocked = 2;
