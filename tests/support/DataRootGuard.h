// Points the installation's data root at another folder for as long as the guard lives.
#pragma once

#include <string>

#include "core/DirectoryNode.h"

class DataRootGuard {
public:
    explicit DataRootGuard(const std::string& root) : m_Saved(DataRootNode().GetName()) {
        DataRootNode().SetName(root);
    }
    ~DataRootGuard() { DataRootNode().SetName(m_Saved); }
    DataRootGuard(const DataRootGuard&) = delete;
    DataRootGuard& operator=(const DataRootGuard&) = delete;

private:
    std::string m_Saved;
};
