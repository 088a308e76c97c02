// Helpers for the operating-system layer's tests: a scratch folder and environment overrides.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/TempFolder.h"

namespace ostest {

// A fresh folder below the test's working folder (inside the build tree), removed afterwards.
class ScratchFolder : public TempFolder {
public:
    ScratchFolder() : TempFolder("os_scratch", std::filesystem::current_path()) {}

    // Writes a file (making its folders) below the scratch folder; '/' separated.
    void Write(const std::string& rel, const std::string& content = "x") const {
        std::filesystem::path p = Path() + "/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    void MakeFolder(const std::string& rel) const {
        std::filesystem::create_directories(Path() + "/" + rel);
    }
};

// Sets (or with nullopt unsets) an environment variable for one scope.
class EnvOverride {
public:
    EnvOverride(const char* name, const std::optional<std::string>& value) : m_Name(name) {
        if (const char* old = getenv(name)) m_Old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvOverride() {
        if (m_Old)
            setenv(m_Name.c_str(), m_Old->c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    std::string m_Name;
    std::optional<std::string> m_Old;
};

}  // namespace ostest
