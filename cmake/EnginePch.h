// The standard headers most of the engine's sources include, precompiled once for the build when
// ENGINE_PRECOMPILED_HEADERS is on. Only the standard library belongs here: a source still
// includes what it uses, and the build without this header stays whole.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>
