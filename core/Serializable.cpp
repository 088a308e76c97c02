/*
 * Both defaults leave object and stream untouched and report failure.
 */
#include "core/Serializable.h"

bool Serializable::Read(FileReader&) {
    return false;
}

bool Serializable::Write(FileWriter&) {
    return false;
}
