#include "packages/FileSystemSource.h"

#include <memory>

#include "packages/FileSystem.h"

namespace {

// Installed before main; a file manager made later (or again, after a shut-down) picks it up.
[[maybe_unused]] const bool s_SourceInstalled = [] {
    FileManager::InstallDataSource(&TheFileSystemDataSource());
    return true;
}();

}  // namespace

FileSystemDataSource& TheFileSystemDataSource() {
    static FileSystemDataSource source;
    return source;
}

bool FileSystemDataSource::Exists(const std::string& name) {
    return FileSystem::Instance().Exists(name);
}

uint64_t FileSystemDataSource::GetFileTime(const std::string& name) {
    return FileSystem::Instance().GetFileTime(name);
}

FileReader FileSystemDataSource::Open(const std::string& name) {
    FileDataRef file;
    file.Open(name);
    return MakeFileReader(file);
}

FileReader MakeFileReader(const FileDataRef& file) {
    // Zeros in place of data that could not be read would be taken for values.
    if (!file || file->LoadFailed()) return FileReader();
    auto held = std::make_shared<const FileDataRef>(file);
    return FileReader(held, held->Get()->GetData(), held->Get()->GetSize());
}
