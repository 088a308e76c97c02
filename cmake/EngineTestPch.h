// The tests' precompiled header (ENGINE_PRECOMPILED_HEADERS): the test framework and the
// standard headers. A test still includes what it uses.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EnginePch.h"
