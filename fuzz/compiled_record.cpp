// A compiled file with its record, as a compiled model, animation or terrain is taken or
// refused: the input is the record's text, a NUL, then the compiled bytes, whose last byte also
// says whether the sources carry a signature (when odd), and "@/" in the record stands for the data
// root (so that a seed names the sources as they stand). Checked against the record the writer
// makes for the same bytes and sources: the file is taken exactly when its record is that text, and
// then with the bytes as written; a refused file gives no bytes and says why.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/DirectoryNode.h"
#include "fuzz/FuzzSupport.h"
#include "packages/CompiledFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool rooted = [] {
        DataRootNode().SetName(fuzz::Scratch());
        fuzz::WriteFile(fuzz::Scratch() + "/Ember.x", "the model's source");
        std::filesystem::last_write_time(fuzz::Scratch() + "/Ember.x",
                                         std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                             std::chrono::seconds(1700000000))));
        return true;
    }();
    (void)rooted;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    std::string record(input.substr(0, split));
    for (size_t at = record.find("@/"); at != std::string::npos;
         at = record.find("@/", at + fuzz::Scratch().size()))
        record.replace(at, 1, fuzz::Scratch());
    const std::string_view compiled =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    compiledfiles::Sources sources;
    sources.files = {DataRootNode().GetFullPath() + "Ember.x",
                     DataRootNode().GetFullPath() + "Gone.x"};
    sources.hasSignature = !compiled.empty() && (compiled.back() & 1) != 0;
    sources.signature = 0x5EED1E55u;

    // The record the writer makes for these bytes, beside another name (the record names only
    // the sources, never the compiled file).
    const std::string model = DataRootNode().GetFullPath() + "Model.compiled";
    const std::string reference = DataRootNode().GetFullPath() + "Reference.compiled";
    FUZZ_CHECK(compiledfiles::Write(reference, compiled, sources) ==
               compiledfiles::WrittenTo::kInstallation);
    const std::string expected = fuzz::ReadFile(fuzz::Scratch() + "/Reference.compiled.rec");
    FUZZ_CHECK(!expected.empty());

    fuzz::WriteFile(fuzz::Scratch() + "/Model.compiled", compiled);
    fuzz::WriteFile(fuzz::Scratch() + "/Model.compiled.rec", record);
    std::vector<uint8_t> bytes(3, 0xAB);
    std::string why;
    const compiledfiles::Found found = compiledfiles::ReadCurrent(model, sources, bytes, &why);
    FUZZ_CHECK(found != compiledfiles::Found::kMissing);
    FUZZ_CHECK((found == compiledfiles::Found::kCurrent) == (record == expected));
    if (found == compiledfiles::Found::kCurrent) {
        FUZZ_CHECK(bytes.size() == compiled.size());
        FUZZ_CHECK(compiled.empty() ||
                   std::memcmp(bytes.data(), compiled.data(), compiled.size()) == 0);
    } else {
        FUZZ_CHECK(bytes.empty());
        FUZZ_CHECK(!why.empty());
    }
    compiledfiles::Delete(model);
    compiledfiles::Delete(reference);
    return 0;
}
