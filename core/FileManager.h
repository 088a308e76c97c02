// The program-wide service through which compiled binary data is read and written: readers
// over whole files, existence and age tests, the "CompiledAssets\" path of a source file,
// folder creation, deletion, and the one output stream through which compiled files are
// written (one at a time).
//
// Files are found through a FileDataSource: the package layer installs the file system (packs
// and disk in the current source order) with InstallDataSource before main; without one,
// files are read from disk.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "core/FileReader.h"

class DirectoryNode;

// What the file manager needs of the file system.
class FileDataSource {
public:
    virtual ~FileDataSource() = default;
    virtual bool Exists(const std::string& name) = 0;
    // Last-write time in 100-ns units since 1601; 0 for a file that is not found.
    virtual uint64_t GetFileTime(const std::string& name) = 0;
    // A reader over the whole file; a reader with no data for a missing file.
    virtual FileReader Open(const std::string& name) = 0;
};

// Refers to the file manager's output stream between OpenForWrite and CloseWrite.
class FileWriteHandle {
public:
    explicit FileWriteHandle(std::ostream& stream) : m_Stream(stream) {}
    std::ostream& GetStream() { return m_Stream; }

private:
    std::ostream& m_Stream;
};

class FileManager {
public:
    static FileManager& Instance();
    static void DestroyInstance();

    virtual ~FileManager();

    // The source every file manager starts with, also one made again after DestroyInstance;
    // the living one switches to it too. Not owned; it must outlive the file managers.
    static void InstallDataSource(FileDataSource* source);
    // This file manager's source. Not owned; null returns to reading from disk.
    void SetDataSource(FileDataSource* source) { m_Source = source; }
    FileDataSource* GetDataSource() const { return m_Source; }
    // The application's globals and current level folders, below which compiled assets go.
    void SetCompiledAssetFolders(const DirectoryNode* globals, const DirectoryNode* level);
    const DirectoryNode* GetCompiledAssetGlobalsFolder() const { return m_GlobalsFolder; }

    std::unique_ptr<FileReader> OpenReader(const std::string& name);
    bool FileExists(const std::string& name);
    // True when a was written at the same time as b or later; a missing file has time 0.
    bool IsNewer(const std::string& a, const std::string& b);

    // Deletes a file below the data root; paths outside it are refused (false).
    bool DeleteFile(const std::string& path);
    // Creates the folders of path below the data root's full path, which path begins with.
    // Paths that leave the data root create nothing.
    void CreateFolders(const std::string& path);

    // Opens the output stream on path (truncating). A failed open, or a path outside the data
    // root, leaves the stream failed: IsWriteStreamGood tells. A second open before CloseWrite
    // is not supported; it closes the earlier file.
    std::unique_ptr<FileWriteHandle> OpenForWrite(const std::string& path);
    bool IsWriteStreamGood() const;
    void CloseWrite(std::unique_ptr<FileWriteHandle> handle);

    // The compiled file of an object defined in a source file: the source's folder below the
    // data root, mirrored under "CompiledAssets\" of the globals or level folder, then the
    // object name, "." and the extension. Empty when the source is not below the data root.
    std::string CompileAssetPath(const std::string& source, const std::string& package,
                                 const std::string& objectName, const std::string& extension);
    // The same for the source file itself: its name up to its last '.', then the extension.
    std::string GetCompiledAssetPath(const std::string& source, const std::string& package,
                                     const std::string& extension);

private:
    FileManager();
    std::string CompiledPath(const std::string& base, const std::string& package,
                             const std::string& extension) const;

    std::ofstream m_Output;
    FileDataSource* m_Source = nullptr;
    const DirectoryNode* m_GlobalsFolder = nullptr;
    const DirectoryNode* m_LevelFolder = nullptr;
};
