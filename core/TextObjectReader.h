// The text object reader: parses a file of the text object format and builds its objects.
#pragma once

#include "core/TextObjectGrammar.h"

// The parse stage: matches the context's whole text and collects its top-level declarations.
// False (with the declarations discarded) when the text does not match to its end.
bool ParseScript(ScriptContext& context);
