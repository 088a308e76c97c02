// The seam between an enumeration and its name table, light enough for the enumeration's own
// header. Next to the enumeration:
//     enum eDoorState : int32_t { DOORSTATE_CLOSED, ... };
//     PQ_ENUM_TABLE(eDoorState);
// and in the owning folder's source file, at global scope (core/PQVariableEnum.h):
//     PQ_ENUM_NAMES(eDoorState, "DOORSTATE_CLOSED", ...);
// The table is built by its first user, so it is complete whenever anyone asks, whatever order
// the program's static initialisers run in; it is also built once before main.
#pragma once

class PQEnumTable;

// The one table of enumeration E. An enumeration without a PQ_ENUM_TABLE declaration does not
// compile, rather than reading as an empty table at run time.
template <class E>
const PQEnumTable& EnumTableOf() = delete;

#define PQ_ENUM_TABLE(Enum) \
    template <>             \
    const PQEnumTable& EnumTableOf<Enum>()
