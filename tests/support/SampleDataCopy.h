// A copy of the sample installation (data/ of the source tree) in a fresh temporary folder,
// removed with the test. Loading or running a level may write into its installation (compiled
// terrain, settings, logs): tests that do so work on a copy, so the source tree never changes
// under a test run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

class SampleDataCopy {
public:
    // The installation in the source tree; read it, never hand it to a run that may write.
    static std::string Source() { return std::string(ENGINE_SOURCE_DIR) + "/data"; }

    explicit SampleDataCopy(const std::string& prefix = "sampledata") : m_Folder(prefix) {
        std::error_code ec;
        std::filesystem::copy(Source(), m_Folder.Path(), std::filesystem::copy_options::recursive, ec);
        if (ec) ADD_FAILURE() << "cannot copy the sample installation: " << ec.message();
    }
    SampleDataCopy(const SampleDataCopy&) = delete;
    SampleDataCopy& operator=(const SampleDataCopy&) = delete;

    const std::string& Path() const { return m_Folder.Path(); }

private:
    TempFolder m_Folder;
};
