// The compiled model file around the records: the variant names, when the compiled file is
// current, the file's layout with its detail levels, old render materials set aside under
// numbered names, and render instances handed on by position.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/FileManager.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/CompiledModelFile.h"
#include "models/CompiledModelRecords.h"
#include "render/models/RenModelInstance.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "tests/models/model_import_support.h"

namespace {

using modeltest::HullText;
using modeltest::Import;
using modeltest::ModelFixture;

// Files by name with their times; a missing one has none.
class TimedFiles : public FileDataSource {
public:
    bool Exists(const std::string& name) override { return times.count(name) != 0; }
    // Zero stands for a missing file. Put stamps each entry with 1, so a file entered through it
    // can't be mistaken for an absent one.
    uint64_t GetFileTime(const std::string& name) override {
        auto found = times.find(name);
        return found == times.end() ? 0 : found->second;
    }
    // Looks in contents, while Exists and GetFileTime look in times. A name must stand in both
    // maps to be a consistent file, which Put sees to. An unknown name gives a default-constructed
    // reader.
    FileReader Open(const std::string& name) override {
        auto found = contents.find(name);
        if (found == contents.end()) return FileReader();
        return FileReader::FromBytes(std::vector<uint8_t>(found->second.begin(), found->second.end()));
    }
    void Put(const std::string& name, const std::string& text) {
        contents[name] = text;
        times[name] = 1;
    }
    std::map<std::string, uint64_t> times;
    std::map<std::string, std::string> contents;
};

// Six letters, B to G, times two extensions make twelve names. A letter's ".PQX" name stands at
// twice its distance from B and its ".x" name right after: G is 5 away, so its ".x" name is at 2 *
// 5 + 1 = 11. Just the last extension is replaced; the dot inside "Cairn.stone" stays.
TEST(CompiledModelFileTest, VariantNamesPerLetterPqxFirst) {
    const std::vector<std::string> names = modelfile::VariantNames("Models\\Cairn.stone.x");
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[0], "Models\\Cairn.stone_B.PQX");
    EXPECT_EQ(names[1], "Models\\Cairn.stone_B.x");
    EXPECT_EQ(names[11], "Models\\Cairn.stone_G.x");
}

TEST(CompiledModelFileTest, TheSourcesAreTheFileAndEveryVariantName) {
    const compiledfiles::Sources sources = modelfile::CompiledSources("Models\\Cairn.stone.x");
    // The source itself plus the twelve variant names. Each variant stands one place later than in
    // VariantNames, and names are listed whether or not such files exist.
    ASSERT_EQ(sources.files.size(), 13u);
    EXPECT_EQ(sources.files[0], "Models\\Cairn.stone.x");
    EXPECT_EQ(sources.files[1], "Models\\Cairn.stone_B.PQX");
    EXPECT_FALSE(sources.hasSignature);
}

TEST_F(ModelFixture, FileHoldsBaseAndVariantsAndReadsThemBackAsADetailList) {
    ResourceShaderMap map;
    auto source = Import(HullText());
    RenModel* base = source->BuildRenModel(false, &map, true);
    RenModelDetailSet set;
    set.Add(base);
    for (const char* name : {"models\\hull_B.x", "models\\hull_D.x"}) {
        // Each variant is built with its own copy, so whatever its build enters stays out of the
        // map that is written below and compared with the file's prefix.
        ResourceShaderMap copy = map;
        set.Add(Import(HullText(), name)->BuildRenModel(false, &copy, false));
    }
    FileWriter writer;
    // Only the base is passed. The writer reaches the two variants through the detail set that the
    // base was added to.
    ASSERT_TRUE(modelfile::WriteCompiledModel(writer, map, *base));
    const std::vector<uint8_t> bytes = writer.TakeBytes();
    // The variant count stands after the base record: two.
    FileWriter head;
    // Builds the expected start of the file from the single record writers: header, resource map,
    // base record. Its size then gives the offset of the variant count.
    WriteCompiledAssetHeader(head, "QMM", 1, 16);
    WriteResourceRefMap(head, map);
    WriteRenModelRecord(head, *base, map);
    // Guards the index below, and asks for more than the four bytes of the count, since variant
    // records must follow it.
    ASSERT_GT(bytes.size(), head.Size() + 4);
    EXPECT_EQ(bytes[head.Size()], 2);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(head.Size())), head.GetBytes());

    FileReader reader = FileReader::FromBytes(bytes);
    // One reader goes through the file in the order it was written: header, map, models. Each step
    // has to stop exactly where the next begins, which the end check after the models confirms.
    ASSERT_TRUE(modelfile::ReadCompiledHeader(reader));
    ResourceShaderMap read;
    ASSERT_TRUE(ReadResourceRefMap(reader, read, false));
    std::unique_ptr<RenModelDetailSet> detail;
    std::unique_ptr<RenModel> model(modelfile::ReadCompiledModels(reader, read, false, detail));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->GetCount(), 3u);
    // The returned model and the first level are the same object, so for the moment it has two
    // owners.
    EXPECT_EQ(detail->Get(0), model.get());
    // Without this the base would be deleted twice, by DeleteAll and by the unique_ptr.
    model.release();  // the list owns every level
    detail->DeleteAll();
    set.DeleteAll();
    // The maps go last because the models' parts draw with shaders belonging to the maps'
    // resources.
    ReleaseShaderMap(read);
    ReleaseShaderMap(map);
}

TEST(CompiledModelFileTest, HeaderOfAnotherVersionIsRefused) {
    // Tag, zero byte, major and minor version, then one more byte. That last byte matters: a
    // complete header with no data after it counts as refused.
    for (const auto& [bytes, accepted] : std::vector<std::pair<std::vector<uint8_t>, bool>>{
             {{'Q', 'M', 'M', 0, 1, 16, 0}, true},
             {{'Q', 'M', 'M', 0, 1, 15, 0}, false},
             {{'Q', 'M', 'T', 0, 1, 16, 0}, false},
             {{'Q', 'M', 'M', 0, 1, 16}, false},  // nothing follows
             {{}, false},
         }) {
        FileReader reader = FileReader::FromBytes(bytes);
        EXPECT_EQ(modelfile::ReadCompiledHeader(reader), accepted);
        if (!accepted) {
            // A refusal puts the reader back at the start, even where the whole tag could be read.
            EXPECT_EQ(reader.Tell(), 0u);
        }
    }
}

TEST_F(ModelFixture, OldMaterialsTakeTheOldNameOrTheNumberedForm) {
    auto* first = new ResourceShaderPhong();
    auto* second = new ResourceShaderPhong();
    auto* squatter = new ResourceShaderPhong();
    ASSERT_TRUE(first->SetName("Shader_cairn_Stone"));
    ASSERT_TRUE(second->SetName("Shader_cairn_Moss"));
    ASSERT_TRUE(squatter->SetName("OLD_MODEL_MATERIAL_Shader_cairn_Moss"));
    // Neither this resource nor the squatter is put in the map, yet both names count as taken: the
    // search for a free name looks beyond the map's own entries.
    auto* taken = new ResourceShaderPhong();
    ASSERT_TRUE(taken->SetName("OLD_MODEL_MATERIAL__1_Shader_cairn_Moss"));
    ResourceShaderMap map;
    map["Stone"].Set(first);
    map["Moss"].Set(second);
    modelfile::SetAsideOldMaterials(map);
    EXPECT_EQ(first->GetName(), "OLD_MODEL_MATERIAL_Shader_cairn_Stone");
    // The plain form is held by the squatter and number 1 by the other resource, so 2 is the first
    // free number. Stone's plain form was free and needs none.
    EXPECT_EQ(second->GetName(), "OLD_MODEL_MATERIAL__2_Shader_cairn_Moss");
}

TEST_F(ModelFixture, InstancesAreHandedOnByPositionThePastTheEndToTheLast) {
    // Old: three levels with one instance each; new: two levels.
    std::vector<std::unique_ptr<RenModel>> oldModels, newModels;
    RenModelDetailSet oldSet, newSet;
    for (int i = 0; i < 3; ++i) {
        oldModels.push_back(std::make_unique<RenModelRigid>());
        oldSet.Add(oldModels.back().get());
    }
    for (int i = 0; i < 2; ++i) {
        newModels.push_back(std::make_unique<RenModelRigid>());
        newSet.Add(newModels.back().get());
    }
    std::vector<std::unique_ptr<RenModelInstance>> instances;
    for (int i = 0; i < 3; ++i) {
        instances.push_back(std::make_unique<RenModelInstance>());
        instances.back()->SetModel(oldModels[size_t(i)].get());
    }
    // Only the first levels are passed; the others are found through their detail sets. Old level
    // 0 goes to new 0, 1 to 1, and 2, having no counterpart, to the last, which is 1. That gives
    // one and two instances.
    modelfile::HandOverInstances(oldModels[0].get(), newModels[0].get());
    EXPECT_EQ(newModels[0]->GetInstances().size(), 1u);
    EXPECT_EQ(newModels[1]->GetInstances().size(), 2u);
    for (auto& model : oldModels) EXPECT_TRUE(model->GetInstances().empty());

    // Only the old one has a list: everything to the new model.
    RenModelRigid single;
    modelfile::HandOverInstances(newModels[0].get(), &single);
    // The one instance of the first level and the two of the second are gathered on the model
    // without a list.
    EXPECT_EQ(single.GetInstances().size(), 3u);
    // Neither: the old model's own.
    RenModelRigid other;
    modelfile::HandOverInstances(&single, &other);
    EXPECT_EQ(other.GetInstances().size(), 3u);
    // The model now holding the instances is declared after them and so destroyed first; detaching
    // keeps them from pointing at a dead model.
    for (auto& instance : instances) instance->SetModel(nullptr);
    // Clear and not DeleteAll, because the vectors of unique_ptr own these levels.
    oldSet.Clear();
    newSet.Clear();
}

TEST_F(ModelFixture, SavedWholeAtItsPathAndNeverWithoutOne) {
    ResourceShaderMap map;
    std::unique_ptr<RenModel> base(Import(HullText())->BuildRenModel(false, &map, true));
    std::string error;
    std::vector<uint8_t> bytes;
    // Starts at a value other than the expected one, so that kNowhere below must have been set by
    // the call.
    compiledfiles::WrittenTo where = compiledfiles::WrittenTo::kInstallation;
    // Without a path (a source outside the data root) the model is compiled, and written nowhere.
    EXPECT_TRUE(modelfile::SaveCompiledModel("", {}, map, *base, bytes, where, error));
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(where, compiledfiles::WrittenTo::kNowhere);
    const char* run = std::getenv("TOLVENAR_RUNTIME_DIR");
    // The process id keeps test runs going on at the same time out of each other's folders. The
    // folder isn't created here, so saving has to make it.
    const std::filesystem::path folder =
        std::filesystem::path(run ? run : "/tmp") / ("compiled_" + std::to_string(::getpid())) / "CompiledAssets";
    const std::string path = (folder / "hull.qmm").string();
    ASSERT_TRUE(modelfile::SaveCompiledModel(path, {}, map, *base, bytes, where, error)) << error;
    EXPECT_EQ(where, compiledfiles::WrittenTo::kInstallation);
    FileWriter expected;
    // The returned bytes, the file on disk and a direct write must all agree.
    ASSERT_TRUE(modelfile::WriteCompiledModel(expected, map, *base));
    EXPECT_EQ(bytes, expected.GetBytes());
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), expected.GetBytes());
    // Removes the process's whole folder, one above CompiledAssets. It must happen before the
    // failing save, or the file saved earlier would still be there for the existence check.
    std::filesystem::remove_all(folder.parent_path());
    // A model without source data (one read from a file) cannot be compiled: nothing is made.
    RenModelRigid empty;
    EXPECT_FALSE(modelfile::SaveCompiledModel(path, {}, map, empty, bytes, where, error));
    EXPECT_FALSE(std::filesystem::exists(path));
    ReleaseShaderMap(map);
}

TEST_F(ModelFixture, VariantsBAndDGiveTheListBaseBD) {
    TimedFiles files;
    FileManager::Instance().SetDataSource(&files);
    const std::string triangle = "xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
    files.Put("models\\hull.x", HullText());
    files.Put("models\\hull_B.x", triangle);
    files.Put("models\\hull_D.PQX", triangle);
    files.Put("models\\hull_D.x", HullText());  // the ".PQX" one comes first
    files.Put("models\\hull_E.x", "xof 0303txt 0032\nMesh M { 3; 0;0;0;; }");  // damaged: skipped
    ResourceShaderMap map;
    bool fromProperties = true;
    std::unique_ptr<RenModelDetailSet> detail;
    std::string error;
    std::unique_ptr<RenModel> base(
        modelfile::ImportSources("models\\hull.x", map, false, nullptr, fromProperties, detail, &error));
    ASSERT_NE(base, nullptr) << error;
    ASSERT_NE(detail, nullptr);
    // The base, B and D. The damaged E neither adds a level nor fails the import.
    ASSERT_EQ(detail->GetCount(), 3u);
    EXPECT_EQ(detail->Get(0), base.get());
    EXPECT_EQ(detail->Get(1)->GetSourceMainMesh()->GetVertexCount(), 3u);
    // D follows B directly although C is missing, so a level's position doesn't tell its letter.
    // Three vertices are the triangle's, from the ".PQX" file.
    EXPECT_EQ(detail->Get(2)->GetSourceMainMesh()->GetVertexCount(), 3u);
    EXPECT_TRUE(fromProperties);  // no stamp: the properties keep the materials
    EXPECT_EQ(map.count("metal"), 1u);
    FileWriter writer;
    ASSERT_TRUE(modelfile::WriteCompiledModel(writer, map, *base));
    base.release();
    // Deletes the levels, but detail still points at the list object. The null expected after the
    // next import is therefore that call's doing.
    detail->DeleteAll();

    // A stamped source dictates its materials: the map starts empty and the flag clears.
    files.Put("models\\stamped.x", HullText(modeltest::kStampHeader));
    auto* stale = new ResourceShaderPhong();
    ASSERT_TRUE(stale->SetName("Stale"));
    map.clear();
    map["Old"].Set(stale);
    std::unique_ptr<RenModel> stamped(
        modelfile::ImportSources("models\\stamped.x", map, false, nullptr, fromProperties, detail, &error));
    ASSERT_NE(stamped, nullptr);
    // With no variant files the list is left null; there is no list of one.
    EXPECT_EQ(detail, nullptr);
    EXPECT_FALSE(fromProperties);
    EXPECT_EQ(map.count("Old"), 0u);
    EXPECT_EQ(map.count("Metal"), 1u);
    // A missing source gives nothing; a damaged one says why.
    EXPECT_EQ(modelfile::ImportSources("models\\none.x", map, false, nullptr, fromProperties, detail, &error), nullptr);
    files.Put("models\\wreck.x", "xof 0303txt 0032\nMesh M { 9; }");
    // Emptied so that the file name found below can only come from this import.
    error.clear();
    EXPECT_EQ(modelfile::ImportSources("models\\wreck.x", map, false, nullptr, fromProperties, detail, &error), nullptr);
    EXPECT_NE(error.find("wreck.x"), std::string::npos);
    ReleaseShaderMap(map);
    // The manager outlives this test while the data source is a local, so it has to be taken out
    // before the function ends.
    FileManager::Instance().SetDataSource(nullptr);
}

}  // namespace
