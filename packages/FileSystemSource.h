// The file manager's way to the file system: readers, existence and ages of files are taken
// from the packs and the disk in the file system's current source order.
//
// The package layer installs this source into the file manager before main (every library is
// linked whole), so compiled data is found wherever the file system finds it.
#pragma once

#include <cstdint>
#include <string>

#include "core/FileManager.h"
#include "core/FileReader.h"
#include "packages/File.h"

class FileSystemDataSource : public FileDataSource {
public:
    bool Exists(const std::string& name) override;
    uint64_t GetFileTime(const std::string& name) override;
    FileReader Open(const std::string& name) override;
};

// The one source that the package layer installs.
FileSystemDataSource& TheFileSystemDataSource();

// A reader over a held file's data block; the reader keeps its own reference, so the data
// stays loaded while the reader lives. No file, or a file whose data could not be read,
// gives a reader with no data.
FileReader MakeFileReader(const FileDataRef& file);
