/*
 * Feeds text to Add bytewise, unsigned.
 */
#include "core/Hash.h"

// Null adds nothing, like "".
Hash::Hash(const char* text) {
    if (!text) return;
    for (; *text; ++text) Add(static_cast<unsigned char>(*text));
}

// Embedded zeros are added too.
Hash::Hash(const std::string& text) {
    for (char c : text) Add(static_cast<unsigned char>(c));
}
