// Writes the seed inputs of the fuzz targets with the engine's own writers where it has one
// (packs, compressed scripts, tuning scripts) and by hand where it has none.
//   fuzz_make_seeds <corpus folder> <source folder>  (seeds go to <corpus folder>/<target>/)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProfileList.h"
#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "core/Abstract.h"
#include "core/DirectoryNode.h"
#include "core/TextObjectWriter.h"
#include "fuzz/FuzzSupport.h"
#define NET_TEST_CLASSES_HERE
#include "fuzz/NetFuzzSession.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "game/SaveGameManager.h"
#include "packages/CompressedScript.h"
#include "packages/PackBuilder.h"
#include "packages/tuning/TuningDataManager.h"
#include "packages/tuning/TuningDataScript.h"
#include "platform/gfx/TexelCodec.h"
#include "platform/gfx/TextureFile.h"
#include "world/PQColCell.h"

namespace {

// Each seed function builds byte strings in memory, or has the engine write a file in the scratch
// folder and reads it back, then hands the bytes to Put, which stores them under this folder in a
// subfolder named after the target. main sets the path from its first argument before it calls the
// first seed function, since Put joins every output path to it. The seed functions take no results
// from one another; those that use engine singletons destroy them again where a fresh state
// matters. Texts, times and patterns are fixed in the code, not taken from a clock or a random
// source.
std::filesystem::path g_Corpus;

// A seed is replaced when the same target and name come again, so names have to differ within a
// target. That is why the functions number their seeds from a counter or spell the names out.
void Put(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::filesystem::path folder = g_Corpus / target;
    // Does nothing when the folder is already there, so each call can make it without asking
    // first.
    std::filesystem::create_directories(folder);
    // Binary mode keeps line ends as they are: in text mode Windows would turn each \n into \r\n
    // and change packs, pictures and records.
    std::ofstream out(folder / name, std::ios::binary);
    // The length comes from the string and not from a terminator, so zero bytes inside a seed are
    // written too.
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Builds one pack for each asset set, from a single asset up to a mix of kinds 0 to 3 that
// includes an asset with no bytes. All sets go through the same scratch file, so each pack has to
// be read back before the next one is written.
void Packs() {
    struct Asset {
        const char* name;
        std::string data;
        int32_t kind;
    };
    const std::vector<std::vector<Asset>> sets = {
        {{"a.txt", "raw bytes", 0}},
        {{"b\\zip.txt", std::string(300, 'q') + "tail", 1}},
        {{"c\\stream.ogg", "streamed bytes", 2}, {"d\\diskfirst.bin", "df", 3}},
        {{"a\\raw.txt", "raw", 0},
         {"a\\sub\\zip.txt", "compressed compressed compressed", 1},
         {"c\\empty.bin", "", 1},
         {"e\\stream.wav", "on demand", 2},
         {"e\\z.dat", "disk first", 3}},
    };
    // Asset names are joined straight onto this string, so it has to end in a separator. The same
    // string goes to WritePackFile next to the assets, whose full names all begin with it.
    const std::string root = fuzz::Scratch() + "\\";
    int n = 0;
    for (const auto& set : sets) {
        CompiledAssetList assets;
        for (const Asset& a : set) {
            // One byte more than the data keeps the allocation above zero for c\empty.bin, whose
            // size is 0. The true size, without the extra byte, is what the asset is told below.
            uint8_t* block = new uint8_t[a.data.size() + 1];
            std::memcpy(block, a.data.data(), a.data.size());
            // The block is passed on to the asset and not touched again in this function. All
            // assets of a set get the same large number, the base plus n, so the first set has the
            // base itself and the fourth has the base plus 3.
            assets.push_back(new CompiledAssetMemory(root + a.name, block, uint32_t(a.data.size()),
                                                     0x01D0000000000000ull + n, a.kind, 0));
        }
        const std::string path = root + "seed.brsk";
        if (!WritePackFile(path, root, assets, nullptr)) std::fprintf(stderr, "pack %d not written\n", n);
        // n goes up only here, after the assets and the message above have used it. The four packs
        // are therefore written_0 to written_3.
        Put("pack", "written_" + std::to_string(n++), fuzz::ReadFile(fuzz::Scratch() + "/seed.brsk"));
        // The list holds plain pointers made with new above, so they are deleted by hand, and only
        // after the pack has been written from them.
        for (CompiledAsset* a : assets) delete a;
    }
}

// Sends three texts through the engine's compressor: an ordinary object, a single character, and
// 2000 equal characters followed by a comment line. They cover normal input, next to nothing to
// compress, and one very long repeat.
void CompressedScripts() {
    const std::vector<std::string> texts = {
        "class_FuzzProbe:\n{\n\t__GUID: { \"Probe01\" }\n\tHealth: { \"25\" }\n}\n\n",
        "x",
        std::string(2000, 'a') + "\n// comment\n",
    };
    int n = 0;
    for (const std::string& text : texts) {
        // The compressor works from file to file, so the text first has to be put on disk. Both
        // scratch names are reused for each text, which works because the result is read back
        // within the same pass.
        const std::string source = fuzz::WriteScratchFile(
            "seed.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size());
        const std::string target = fuzz::Scratch() + "/seed.cs";
        if (!CompressScriptFile(source, target)) std::fprintf(stderr, "script %d not compressed\n", n);
        Put("compressed_script", "written_" + std::to_string(n++), fuzz::ReadFile(target));
    }
}

// Neighbouring string literals join into one, so the parentheses show which lines form a single
// entry; a comma lost between entries would merge two seeds without an error. In the first entry
// Probe01 and Probe02 name each other as Owner, so the references form a circle. The entries reach
// Put as C strings and would end at a zero byte, so none may hold one.
const char* const kTexts[] = {
    ("class_FuzzProbe:\n{\n\t__GUID: { \"Probe01\" }\n\tHealth: { \"25\" }\n\tCount: { 3 }\n"
    "\tText: { \"two words\" }\n\tActive: { \"1\" }\n\tMode: { \"PROBEMODE_AUTO\" }\n"
    "\tTint: { \"10 20 30 40\" }\n\tPosition:\n\t{\n\t\tx: { \"1\" }\n\t\ty: { \"2.5\" }\n"
    "\t\tz: { \"-3\" }\n\t}\n\tNested:\n\t{\n\t\tx: { 4 }\n\t\tlabel: { \"in\" }\n\t}\n"
    "\tTags: { [ \"a\", \"b c\" ] }\n\tNumbers: { [ 1, 2, 3 ] }\n\tSwitches: { [ 1, 0 ] }\n"
    "\tOwner: { \"Probe02\" }\n\tLinks: { [ \"Probe01\", \"Probe02\" ] }\n"
    "\tFile: { \"OV\\\\Globals\\\\a.txt\" }\n\tFolder: { \"OV\\\\Globals\" }\n}\n\n"
    "class_FuzzProbe:\n{\n\t__GUID: { \"Probe02\" }\n\tOwner: { \"Probe01\" }\n}\n\n"),
    "// a comment\n#include other file\nX: { A: { \"1\" } B: { [ x, y ] } C: { ( \"a\", ( \"b\" ) ) } }\n",
    ("class_StringTable:\n{\n\t__GUID: { \"Strings01\" }\n\tPackage: { \"Global_UI\" }\n"
     "\tFilename: { \"menu.txt\" }\n}\n\n"),
    "X<note>: { \"value\" }\nY: { }\n",
};

// Gives the same texts to two targets, under the same number in both, so that hand_0 of one can be
// compared with hand_0 of the other.
void Texts() {
    int n = 0;
    for (const char* text : kTexts) {
        Put("text_parse", "hand_" + std::to_string(n), text);
        Put("text_roundtrip", "hand_" + std::to_string(n), text);
        ++n;
    }
}

// Mixes three sources: a script file read from the source folder, scripts the manager supplies and
// the text writer lays out, and two hand-written player scripts with extreme numbers.
void TuningScripts(const std::string& source) {
    Put("tuning_script", "sample_global", fuzz::ReadFile(source + "/data/OV/Globals/Scripts/Misc_global_tds.instances"));
    // The manager's own scripts of a few classes and sets, as the writer lays them out.
    TuningDataManager* m = TuningDataManager::Instance();
    int n = 0;
    // Only the first element spells out std::pair. The loop takes the list's element type from it,
    // and the bare braces after it are converted to that type; with bare braces throughout, the
    // type could not be deduced.
    for (auto [set, slot] : {std::pair{TDSTYPE_GLOBALNORMAL, 1}, {TDSTYPE_GLOBALHARD, 7},
                             {TDSTYPE_LEVEL, 12}, {TDSTYPE_GLOBALEASY, 30}}) {
        TuningDataScript* script = m->GetScript(set, slot);
        // A set and slot without a script is passed over before n is raised, so the written_
        // numbers stay without gaps.
        if (!script) continue;
        // A new set for each script, so every seed holds one script and not those of the earlier
        // passes as well.
        ObjectSet objects;
        objects.Add(script);
        std::ostringstream out;
        WriteObjectsText(out, objects);
        Put("tuning_script", "written_" + std::to_string(n++), out.str());
    }
    // Comes after the loop because the script pointers were obtained from this manager and are
    // written out there. The seeds below are plain text and do not need it.
    TuningDataManager::DestroyInstance();
    // The player's body from broken movement values: no radius, heights beyond any level, a
    // slope of 90 degrees (a walkable cosine of nothing).
    Put("tuning_script", "player_body",
        "class_TuningDataScript_Player:\n{\n__GUID: { \"TDS_Player_GlobalNormal\" }\n"
        "\tPackage: { \"global_tds_player\" }\n\tTDS_Type: { \"TDSTYPE_GLOBALNORMAL\" }\n"
        "\tMovement:\n\t{\n\t\tMaxGradient: { \"90\" }\n\t\tSphereRadius: { \"0\" }\n"
        "\t\tHeightStand: { \"1e30\" }\n\t\tHeightDuck: { \"1e30\" }\n\t\tStepHeight: { \"-1e30\" }\n"
        "\t}\n}\n");
    // Falls whose hurting range is empty: the highest height at the lowest.
    Put("tuning_script", "player_fall_heights",
        "class_TuningDataScript_Player:\n{\n__GUID: { \"TDS_Player_GlobalNormal\" }\n"
        "\tPackage: { \"global_tds_player\" }\n\tTDS_Type: { \"TDSTYPE_GLOBALNORMAL\" }\n"
        "\tFall:\n\t{\n\t\tMinHeight: { \"5\" }\n\t\tMaxHeight: { \"5\" }\n\t\tKillPlaneHeight: { \"-1e30\" }\n"
        "\t}\n}\n");
}

// Puts a zero byte after each character, which is little-endian UTF-16 for plain ASCII: "K"
// becomes 4B 00. Text beyond ASCII would need real conversion, because each byte is widened on its
// own. With mark set, the byte order mark FF FE comes first.
std::string Utf16(const std::string& text, bool mark = true) {
    std::string out = mark ? "\xFF\xFE" : "";
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

void StringTables() {
    // Two regular lines, each a key, a tab and a text, ended by \r\n.
    Put("string_table", "hand_0", Utf16("TITLE\tMain menu\r\nQUIT\tLeave the game\r\n"));
    // Irregular lines in a row: one with no tab, a key with an empty text, and a text with an
    // empty key. The regular line after them shows whether reading goes on past such lines.
    Put("string_table", "hand_1", Utf16("A B\r\nKEY\t\r\n\tend\r\nAFTER\tgone\r\n"));
    // Passing false leaves out FF FE, so the data begins directly with 4E 00, the letter N.
    Put("string_table", "hand_2", Utf16("NOMARK\tx\r\n", false));
    // One line with a key of 260 characters and a text of 1030. With the tab and the line end that
    // is 1293 characters, or 2588 bytes including the mark.
    Put("string_table", "hand_3", Utf16(std::string(260, 'K') + "\t" + std::string(1030, 'x') + "\r\n"));
}

// Builds an uncompressed TGA file: an 18-byte header, the pixels, then four bytes for the target
// itself. An 8 x 8 picture at 24 bits has 8 * 8 * 3 = 192 pixel bytes, so the seed is 18 + 192 + 4
// = 214 bytes long. Depth has to be a multiple of 8, because it is divided down to whole bytes.
std::string Tga(uint8_t type, uint16_t w, uint16_t h, uint8_t depth, uint16_t wl, uint16_t hl) {
    std::string out(18, '\0');
    out[2] = char(type);
    // TGA stores its 16-bit sizes low byte first: a width of 8 becomes 08 00. Header bytes not set
    // here stay zero, which means no identification text and no colour map.
    out[12] = char(w & 0xFF), out[13] = char(w >> 8);
    out[14] = char(h & 0xFF), out[15] = char(h >> 8);
    out[16] = char(depth);
    // The count is worked out as size_t, so the product does not overflow int. The values rise in
    // steps of 7 and wrap at 256, which makes neighbouring pixel bytes differ.
    for (size_t i = 0; i < size_t(w) * h * (depth / 8); ++i) out.push_back(char(i * 7));
    // The limits the target takes off the end of the input.
    out.push_back(char(wl >> 8)), out.push_back(char(wl & 0xFF));
    // High byte first, as for the width limit above and the reverse of the sizes in the TGA
    // header. A limit of 2 is written as 00 02.
    out.push_back(char(hl >> 8)), out.push_back(char(hl & 0xFF));
    return out;
}

// In TGA, type 2 is true colour and type 3 is greyscale, so the four seeds cover 24, 32 and 8 bits
// a pixel. The sizes include 3 x 5, where neither side is a power of two.
void Images() {
    Put("tga", "hand_0", Tga(2, 8, 8, 24, 2, 2));
    Put("tga", "hand_1", Tga(2, 4, 2, 32, 1, 1));
    Put("tga", "hand_2", Tga(3, 3, 5, 8, 1, 1));
    Put("tga", "hand_3", Tga(2, 16, 4, 24, 4, 1));
}

// Picture files of each kind the texture reader takes, written by the engine's DDS writer, and
// a packed TGA picture by hand.
void Pictures() {
    struct Picture {
        uint32_t format, width, height, depth, mips, type;
    };
    // Between them the entries cover block-compressed, packed 16-bit, 32-bit, one-channel and
    // float formats, as well as a cube and a volume texture. Some have a single level, others
    // several.
    const Picture pictures[] = {
        {gfx::kFmtA8R8G8B8, 8, 4, 1, 4, gfx::kRTypeTexture},  {gfx::kFmtDxt1, 8, 8, 1, 4, gfx::kRTypeTexture},
        {gfx::kFmtDxt5, 16, 8, 1, 1, gfx::kRTypeTexture},     {gfx::kFmtR5G6B5, 4, 4, 1, 3, gfx::kRTypeTexture},
        {gfx::kFmtA4R4G4B4, 2, 2, 1, 1, gfx::kRTypeTexture},  {gfx::kFmtL8, 4, 4, 1, 1, gfx::kRTypeCubeTexture},
        {gfx::kFmtX8R8G8B8, 4, 2, 2, 2, gfx::kRTypeVolumeTexture},
        {gfx::kFmtA16B16G16R16F, 2, 2, 1, 2, gfx::kRTypeTexture},
    };
    int n = 0;
    for (const Picture& p : pictures) {
        uint64_t bytes = 0;
        // Each level halves every side but never goes below 1, which is what std::max guards. An 8
        // x 4 picture with 4 levels is summed as 8 x 4, 4 x 2, 2 x 1 and 1 x 1; without the guard
        // the last height would be 0.
        for (uint32_t l = 0; l < p.mips; ++l)
            bytes += gfx::LevelSize(p.format, std::max(1u, p.width >> l), std::max(1u, p.height >> l),
                                    std::max(1u, p.depth >> l));
        // A cube has six faces, each with its own full chain of levels. The sum so far covers one
        // face.
        bytes *= p.type == gfx::kRTypeCubeTexture ? 6 : 1;
        std::vector<uint8_t> texels(bytes);
        // A fixed pattern that starts 3, 32, 61 and wraps at 256, so the texels are not uniform
        // and are the same in every run.
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 29 + 3);
        const auto file = gfx::dds::Write(p.format, p.width, p.height, p.depth, p.mips, p.type, texels.data(),
                                          texels.size());
        Put("dds", "written_" + std::to_string(n++), std::string(file.begin(), file.end()));
    }
    // 2 x 2 packed, 32 bits: a run of three and one raw pixel.
    std::string tga(18, '\0');
    // Type 10 is run-length coded true colour. Only the low bytes of width and height are set,
    // since the high bytes are already zero.
    tga[2] = 10;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 32;
    // The descriptor byte gives 8 alpha bits in its low four bits, and 0x20 puts the first row at
    // the top.
    tga[17] = 0x28;
    // A packet byte with the top bit set is a run of its low seven bits plus one: 0x82 gives 2 + 1
    // = 3 copies of the four bytes after it. 0x00 announces one raw pixel, so 3 + 1 fills the 2 x
    // 2 picture. The length 10 is needed because the 0x00 would otherwise end the string.
    tga += std::string("\x82\x10\x20\x30\x40\x00\x50\x60\x70\x80", 10);
    Put("dds", "hand_tga", tga);
}

// Strings with zero bytes inside are built with an explicit length, since a plain conversion from
// a literal would stop at the first zero. When such a literal is edited, its number has to be
// counted again.
void Readers() {
    // The first part is 4 + 6 + 4 = 14 bytes: TAG with its zero, six binary bytes, and "rest".
    // Five more bytes are joined on, for 19 in all.
    Put("file_reader", "hand_0", std::string("TAG\0\x01\x02\x10\x20\x30\x40rest", 14) + "\x03\x02\x05\x07\x06");
    Put("file_reader", "hand_1", std::string(64, '\x11'));
    // 31 is 5 for Glow with its zero, 18 for the second name with its zero, 4 for the bytes 0A 00
    // 00 00 and 4 for "tail".
    Put("shader_record", "hand_0", std::string("Glow\0Lamp_ActualShader\0\x0a\0\0\0tail", 31));
    Put("shader_record", "hand_1", std::string("\0\0\x05\0\0", 5));
    // 11 letters, a zero and 4 letters make 16, so the data stops right after "Hull" with no zero
    // to end that second name.
    Put("shader_record", "hand_2", std::string("ShaderPhong\0Hull", 16));
}

void CommandLines() {
    // A usual line: switches without a value, one with two numbers, and a quoted value with a
    // space in it.
    Put("command_line", "hand_0", "-window -width 800 600 -nomovies -level \"Vellum Pit\"");
    // Odd dashes: a leading space, a switch that looks like a negative number, a dash on its own,
    // the same switch twice in a row, and a last switch with nothing after it.
    Put("command_line", "hand_1", " -5 - -x -x a b -y");
    // Control characters and a byte above 0x7F, which is negative where char is signed, next to
    // otherwise normal words.
    Put("command_line", "hand_2", "\t\x7f\x80word\x01-o v");
}

// A full save's record and a session state, written by the save-game writers.
void SaveGames() {
    SaveGameInfo info;
    info.displayName = "*Harrow Gate 21:04:09 30/11/2025";
    info.fileName = "Harrow Gate 21_04_09 30_11_2025";
    info.profileName = "Mara";
    info.kind = 1;
    info.levelId = 5;
    info.difficulty = 2;
    info.health = 0.75f;
    info.year = 2025;
    uint8_t record[SaveGameInfo::kSize];
    info.ToBytes(record);
    // The record is binary and may hold zero bytes, so its size is given and the array is not
    // treated as a C string.
    Put("save_record", "written_0", std::string(reinterpret_cast<const char*>(record), sizeof record));
    // The second record changes only kind and the file name, now 47 characters long. All other
    // fields keep the values set for the first one.
    info.kind = 0;
    info.fileName = std::string(47, 'n');
    info.ToBytes(record);
    Put("save_record", "written_1", std::string(reinterpret_cast<const char*>(record), sizeof record));

    // Used twice: as it stands for hand_0, and further down as the source of the compressed seed
    // written_0, so both forms hold the same state.
    const std::string text =
        "class_QuickSaveData:\n{\n\t__GUID: { \"State_0001\" }\n\tPackage: { \"default\" }\n"
        "\tGameTime: { \"12.5\" }\n\tMasterViewportOwner: { \"_NULL_\" }\n"
        "\tms_bTorchEnabled: { \"1\" }\n\tQUICKSAVE_ObjectiveManager:\n\t{\n"
        "\t\tm_CurrentObjective: { \"2\" }\n\t}\n\tRegisterManager:\n\t{\n"
        "\t\tNumDestroyedObjects: { \"4\" }\n\t}\n}\n";
    Put("saved_state", "hand_0", text);
    // A scripted camera whose blend set's slots are damaged: an animation id beyond the registry
    // and at its ends, a time beyond a float, inverse durations of -0 and not a number.
    Put("saved_state", "hand_1",
        "class_QuickSaveData:\n{\n\t__GUID: { \"State_0002\" }\n\tPackage: { \"default\" }\n"
        "\tGameTime: { \"40\" }\n\tMasterViewportOwner: { \"Ridge_Eye\" }\n}\n"
        "class_AICamera:\n{\n\t__GUID: { \"Ridge_Eye\" }\n\tAIEntity:\n\t{\n"
        "\t\tQUICKSAVE_AIEntity:\n\t\t{\n\t\t\tm_AnimSet:\n\t\t\t{\n"
        "\t\t\t\tm_AIAnimationBlends_0_:\n\t\t\t\t{\n\t\t\t\t\tAnimIndex: { \"0\" }\n"
        "\t\t\t\t\tm_dTime0: { \"1e38\" }\n\t\t\t\t\tm_dInvDTime: { \"-0\" }\n\t\t\t\t}\n"
        "\t\t\t\tm_AIAnimationBlends_1_:\n\t\t\t\t{\n\t\t\t\t\tAnimIndex: { \"2147483647\" }\n"
        "\t\t\t\t\tm_dInvDTime: { \"nan\" }\n\t\t\t\t\tm_fDBlend: { \"inf\" }\n\t\t\t\t}\n"
        "\t\t\t\tm_AIAnimationBlends_7_:\n\t\t\t\t{\n\t\t\t\t\tAnimIndex: { \"-2147483648\" }\n\t\t\t\t}\n"
        "\t\t\t}\n\t\t\tm_pAggressor: { \"Ridge_Eye\" }\n\t\t\tHasHealthBar: { \"1\" }\n"
        "\t\t\tm_LastPos:\n\t\t\t{\n\t\t\t\tx: { \"nan\" }\n\t\t\t}\n\t\t}\n\t}\n"
        "\tQUICKSAVE_AICamera:\n\t{\n\t\tm_TargetOffset:\n\t\t{\n\t\t\ty: { \"-1e39\" }\n\t\t}\n\t}\n}\n");
    const std::string plain = fuzz::Scratch() + "/state.txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // The compressor on the next line opens the same file and has to find the full text there.
    std::ofstream(plain, std::ios::binary) << text;
    // Source and target are one path, so the plain text is replaced by its compressed form. Unlike
    // in CompressedScripts, the seed is written only when compression succeeds.
    if (CompressScriptFile(plain, plain)) Put("saved_state", "written_0", fuzz::ReadFile(plain));
    // The objective manager's group with object-use lists of unequal length, and a sub-objective
    // whose saved running action belongs to another list.
    // A squad and a soldier whose quick-save members hold values out of range: an unknown special
    // mode, a member id past the squad, an animation id beyond the registry, a speed index below 0.
    Put("saved_state", "hand_3",
        "class_QuickSaveData:\n"
        "{\n"
        "\t__GUID: { \"State_0004\" }\n"
        "\tPackage: { \"default\" }\n"
        "\tGameTime: { \"33\" }\n"
        "\tMasterViewportOwner: { \"_NULL_\" }\n"
        "}\n"
        "class_AISquad:\n"
        "{\n"
        "\t__GUID: { \"Ford_Watch\" }\n"
        "}\n"
        "class_AIHuman:\n"
        "{\n"
        "\t__GUID: { \"Ford_Watcher\" }\n"
        "\tAIEntity:\n"
        "\t{\n"
        "\t\tGroup: { \"Ford_Watch\" }\n"
        "\t\tMemberID: { \"-7\" }\n"
        "\t}\n"
        "\tQUICKSAVE_AIHuman:\n"
        "\t{\n"
        "\t\tm_HumanSpecialMode: { \"AIHSM_UNKNOWN\" }\n"
        "\t\tm_nSquadMemberID: { \"99\" }\n"
        "\t\tm_ePrevMode: { \"AIMODE_DESTROYED\" }\n"
        "\t\tm_pLoopAnim: { \"2147483647\" }\n"
        "\t\tm_pLoopAnimSet: { \"Ford_Watch\" }\n"
        "\t\tm_eLoopAnimStandardPose: { \"STANDARD_POSE_ANIMLOOP\" }\n"
        "\t\tm_pAttachMatrixObject: { \"Ford_Watcher\" }\n"
        "\t\tm_fKneelTimer: { \"nan\" }\n"
        "\t\tm_pTurnToFaceActionList: { [ \"Ford_Watch\" , \"Ford_Nobody\" ] }\n"
        "\t\tm_DelayedSFX_Time: { \"1e308\" }\n"
        "\t\tnMaxSpeed: { \"-5\" }\n"
        "\t\tm_vLastAim:\n"
        "\t\t{\n"
        "\t\t\tx: { \"inf\" }\n"
        "\t\t}\n"
        "\t\tm_mWorldEndAnim: { \"12\" }\n"
        "\t}\n"
        "}\n");
    // A player whose quick-save references name objects of other classes (a camera as its torch,
    // the state record as its drop pod, itself as its ladder, nothing as its grenade), with a
    // reserve beyond any capacity and below 0 and members beyond their ranges.
    Put("saved_state", "player_0",
        "class_QuickSaveData:\n{\n\t__GUID: { \"State_0005\" }\n\tPackage: { \"default\" }\n"
        "\tGameTime: { \"21\" }\n\tMasterViewportOwner: { \"Tarn_Player\" }\n}\n"
        "class_AICamera:\n{\n\t__GUID: { \"Tarn_Eye\" }\n}\n"
        "class_AIPlayer:\n{\n\t__GUID: { \"Tarn_Player\" }\n"
        "\tHuman_Type: { \"AIHUMAN_KELTAN_MEDIC\" }\n"
        "\tAmmoStowed:\n\t{\n\t\tBullet: { \"2147483647\" }\n\t\tGrenade: { \"-5\" }\n\t}\n"
        "\tQUICKSAVE_AIPlayer:\n\t{\n\t\tm_ViewPitch: { \"nan\" }\n"
        "\t\tm_WeaponDesMode: { \"AIWEAPMODE_UNKNOWN\" }\n\t\tm_Vel:\n\t\t{\n\t\t\tx: { \"inf\" }\n\t\t}\n"
        "\t\tm_pFloorObject: { \"State_0005\" }\n\t\tm_FloorObjectBoneNum: { \"-2147483648\" }\n"
        "\t\tm_pLadder: { \"Tarn_Player\" }\n\t\tm_pHandGrenade: { \"Tarn_Nobody\" }\n"
        "\t\tm_pTorch: { \"Tarn_Eye\" }\n\t\tm_pDropPod: { \"State_0005\" }\n"
        "\t\tm_ShieldVal: { \"-1e39\" }\n\t}\n}\n");
    // Two objects stand in ObjectUseGUID but only one value in ObjectUseFlag. Mill_Sub lists only
    // Mill_Wait among its actions, while its saved m_itrAction names Mill_Other, which does exist
    // as an object. Mill_Objective also lists itself among its sub-objectives.
    Put("saved_state", "hand_2",
        "class_QuickSaveData:\n{\n\t__GUID: { \"State_0003\" }\n\tPackage: { \"default\" }\n"
        "\tGameTime: { \"75\" }\n\tMasterViewportOwner: { \"_NULL_\" }\n\tObjectiveManager:\n\t{\n"
        "\t\tCurrentObjective: { \"1\" }\n\t\tObjectUseGUID: { [ \"Mill_Sluice\" , \"Mill_Gate\" ] }\n"
        "\t\tObjectUseFlag: { [ \"1\" ] }\n\t\tObjectsCollected: { [ \"Mill_Key\" ] }\n"
        "\t\tm_GlobalObjectives: { \"Mill_Strings:MILL_HOLD\" }\n\t\tm_TimeElapsed: { \"nan\" }\n\t}\n}\n"
        "class_Objective:\n{\n\t__GUID: { \"Mill_Objective\" }\n\tNumber: { \"1\" }\n"
        "\tSubObjectives: { [ \"Mill_Sub\" , \"Mill_Objective\" ] }\n"
        "\tSuccess:\n\t{\n\t\tActions: { [ \"Mill_Other\" ] }\n\t}\n"
        "\tQUICKSAVE_Objective:\n\t{\n\t\tm_pState: { \"Main\" }\n\t\tm_TimeLeft: { \"-1\" }\n"
        "\t\tm_itrOA: { \"2147483647\" }\n\t\tm_bTriggered: { \"1\" }\n\t}\n}\n"
        "class_SubObjective:\n{\n\t__GUID: { \"Mill_Sub\" }\n\tPositionType: { \"WorldObject\" }\n"
        "\tTrackableObject: { \"Mill_Objective\" }\n\tActions: { [ \"Mill_Wait\" ] }\n"
        "\tQUICKSAVE_SubObjective:\n\t{\n\t\tm_itrAction: { \"Mill_Other\" }\n"
        "\t\tm_bDeRegistedPositionWithHUD: { \"1\" }\n\t}\n}\n"
        "class_ObjectiveActionWaitTillChatScriptFinished:\n{\n\t__GUID: { \"Mill_Wait\" }\n"
        "\tScript: { \"Mill_Sub\" }\n\tQUICKSAVE:\n\t{\n\t\tComplete: { \"1\" }\n\t}\n}\n"
        "class_ObjectiveActionWaitTillChatScriptFinished:\n{\n\t__GUID: { \"Mill_Other\" }\n}\n");
    // The objective action kinds with saved members of other kinds in their group, phases and
    // counts out of range, negative and non-number times, and references to the wrong classes.
    Put("saved_state", "hand_4",
        "class_QuickSaveData:\n{\n\t__GUID: { \"State_0005\" }\n\tPackage: { \"default\" }\n"
        "\tGameTime: { \"20\" }\n\tMasterViewportOwner: { \"_NULL_\" }\n\tObjectiveManager:\n\t{\n"
        "\t\tCurrentObjective: { \"1\" }\n\t}\n}\n"
        "class_Objective:\n{\n\t__GUID: { \"Tarn_Objective\" }\n\tNumber: { \"1\" }\n"
        "\tPreamble:\n\t{\n\t\tActions: { [ \"Tarn_Stay\" , \"Tarn_Tally\" , \"Tarn_Trigger\" ] }\n\t}\n"
        "\tQUICKSAVE_Objective:\n\t{\n\t\tm_pState: { \"Preamble\" }\n\t\tm_itrOA: { \"1\" }\n\t}\n}\n"
        "class_ObjectiveActionStayInVicinity:\n{\n\t__GUID: { \"Tarn_Stay\" }\n\tEntity: { \"Tarn_Objective\" }\n"
        "\tHUD_PROGRESS_MAIN_Sound: { \"Tarn_Tally\" }\n\tQUICKSAVE:\n\t{\n\t\tTriggered: { \"1\" }\n"
        "\t\tCurrentState: { \"HUD_PROGRESS_MAXREALSTATES\" }\n\t\tCurrentPhaseTime: { \"-inf\" }\n"
        "\t\tContinueTime: { \"nan\" }\n\t\tCurrentCount: { \"7\" }\n\t}\n}\n"
        "class_ObjectiveActionKillTally:\n{\n\t__GUID: { \"Tarn_Tally\" }\n\tGroup: { \"Tarn_Stay\" }\n"
        "\tQUICKSAVE:\n\t{\n\t\tTriggered: { \"1\" }\n\t\tCurrentCount: { \"4294967295\" }\n"
        "\t\tTimeLeft: { \"-1\" }\n\t\tGetIsActive: { \"1\" }\n\t}\n}\n"
        "class_ObjectiveActionWaitForTrigger:\n{\n\t__GUID: { \"Tarn_Trigger\" }\n"
        "\tQUICKSAVE:\n\t{\n\t\tGetIsActive: { \"2\" }\n\t\tTimeLeft: { \"1e309\" }\n"
        "\t\tCurrentState: { \"HUD_PROGRESS_MAIN\" }\n\t\tNumBeforeTriggered: { \"-3\" }\n\t}\n}\n");
    // A squad whose quick-save members hold numbers out of range: the next member to leave a
    // dropship past any squad, eight member hot spots for six places, and a history that names
    // the squad itself and a waypoint that does not exist.
    Put("saved_state", "hand_5",
        "class_QuickSaveData:\n{\n\t__GUID: { \"State_0006\" }\n\tPackage: { \"default\" }\n"
        "\tGameTime: { \"12\" }\n\tMasterViewportOwner: { \"_NULL_\" }\n}\n"
        "class_AIWaypoint:\n{\n\t__GUID: { \"Marl_Post\" }\n\tNextWaypoint: { \"Marl_Post\" }\n}\n"
        "class_AIHotspot:\n{\n\t__GUID: { \"Marl_Spot\" }\n}\n"
        "class_AISquad:\n{\n\t__GUID: { \"Marl_Guard\" }\n\tMembers: { [ \"Marl_Sentry\" ] }\n"
        "\tSquad_Mode: { \"AISQUADMODE_DISEMBARK\" }\n\tNext_Waypoint: { \"Marl_Post\" }\n"
        "\tQUICKSAVE_AISquad:\n\t{\n\t\tm_ePrevMode: { \"AISQUADMODE_DISEMBARK\" }\n"
        "\t\tm_fSpeed: { \"nan\" }\n\t\tm_HotSpotList: { [ \"Marl_Spot\" , \"Marl_Guard\" ] }\n"
        "\t\tm_MemberHotSpots: { [ \"Marl_Spot\" , \"Marl_Spot\" , \"_NULL_\" , \"Marl_Spot\" , \"Marl_Spot\" ,"
        " \"Marl_Spot\" , \"Marl_Spot\" , \"Marl_Spot\" ] }\n"
        "\t\tm_dTime1: { \"-1e308\" }\n\t\tm_nNextToDisembark: { \"2147483647\" }\n"
        "\t\tm_pWayPointHistory: { [ \"Marl_Post\" , \"Marl_Guard\" , \"Marl_Nowhere\" , \"Marl_Post\" ] }\n"
        "\t\tm_dLastCheckMemberDistanceTime: { \"inf\" }\n\t}\n}\n"
        "class_AIHuman:\n{\n\t__GUID: { \"Marl_Sentry\" }\n\tAIEntity:\n\t{\n"
        "\t\tGroup: { \"Marl_Guard\" }\n\t\tMemberID: { \"6\" }\n\t}\n"
        "\tQUICKSAVE_AIHuman:\n\t{\n\t\tm_nSquadMemberID: { \"-2147483648\" }\n"
        "\t\tm_nSquadPathSegment: { \"2147483647\" }\n\t}\n}\n");
}

// The objectives' part of the game-state record: five set-up bytes (the inventory items' count,
// which were used where, which of those places count as used, which items are collected, which
// have a model), then the record.
void ObjectiveUseStates() {
    // The braces build a string of exactly five characters, so set-up bytes of zero are kept.
    // hand_2 has all five at zero and still gets them in front of its record.
    auto seed = [](uint8_t count, uint8_t usedAt, uint8_t used, uint8_t collected, uint8_t models,
                   const std::string& record) {
        return std::string{char(count), char(usedAt), char(used), char(collected), char(models)} + record;
    };
    std::string record(32, '\0');
    // Fills two runs of five bytes: 20 to 24 become 0, 1, 0, 1, 0 and 25 to 29 become 1, 0, 0, 1,
    // 0. The different patterns make it visible if the two runs are mixed up. All other bytes stay
    // zero.
    for (size_t i = 0; i < 5; ++i) {
        record[20 + i] = char(i % 2);
        record[25 + i] = char(i % 3 == 0);
    }
    // The masks stay within as many low bits as there are items: 7 items allow up to 0x7f, and 3
    // items in the next seed up to 0x07. This seed keeps all 32 bytes of the record.
    Put("objective_use_state", "hand_0", seed(7, 0x55, 0x11, 0x6c, 0x7f, record));
    // Cut to 29 bytes, which drops byte 29, the last one of the second run. The next seed keeps 30
    // and so ends exactly with that run.
    Put("objective_use_state", "hand_1", seed(3, 0x07, 0x00, 0x07, 0x07, record.substr(0, 29)));
    Put("objective_use_state", "hand_2", seed(0, 0x00, 0x00, 0x00, 0x00, record.substr(0, 30)));
    // Every byte of the record is 0xff, so bytes 20 to 29 hold neither of the values 0 and 1 used
    // in the other seeds.
    Put("objective_use_state", "hand_3", seed(5, 0x1f, 0x1f, 0x00, 0x1f, std::string(30, '\xff')));
}

void SettingsFiles() {
    const std::string folder = fuzz::Scratch() + "/SettingsSeed";
    std::filesystem::create_directories(folder);
    // Saves the settings as they are at the time of the call and returns the bytes of the file.
    // Every call writes to the same folder, so the result has to be taken before the next one.
    auto written = [&] {
        SaveSettings(folder + "\\", false);
        return fuzz::ReadFile(folder + "/" + kSettingsFileName);
    };
    // A seed is one run of bytes, so this marker line divides the user's settings in front of it
    // from the device map behind it.
    const std::string map = "\n--- dev_id.map ---\n";
    // Drops an instance that may already exist, so the defaults seed is written before any of the
    // setters below has run.
    Settings::DestroyInstance();
    Put("settings", "written_defaults", written());
    Settings* settings = Settings::Instance();
    settings->SetScreenXRes(800);
    settings->SetShadows(3);
    settings->SetMusicVolume(0.5f);
    settings->SetLastUsedPlayerProfile("Quillon Ash");
    settings->SetEditorLIWWidth(0.25f);
    Put("settings", "written_changed", written());
    // The map has a comment line, one entry split by a space and one by a comma, all with \r\n
    // ends, so both separators are in the seed.
    Put("settings", "written_changed_with_map",
        written() + map + "# adapters\r\n4318_ALL common.settings\r\n4318_65,4318_65.settings\r\n");
    // The pointer settings must not be used after this; the seeds that follow are plain text and
    // do not need it.
    Settings::DestroyInstance();
    // Unknown keys are carried from the file to the next write.
    Put("settings", "hand_unknown_keys",
        "class_Settings:\n{\n\t__GUID: { \"GlobalSettings\" }\n\tGraphics:\n\t{\n"
        "\t\tScreenXRes: { \"640\" }\n\t\tFutureKey: { \"on\" }\n\t}\n\tLoose: { \"1\" }\n}\n");
    // First runs: no user file, only a map, one line of which would leave the folder.
    Put("settings", "hand_first_run",
        map + "4318_ALL ..\\escape.settings\n4318_ALL common.settings # shared\n\t\n");
    // The settings text breaks off inside the open braces of ScreenXRes, and the marker follows
    // with an empty map behind it.
    Put("settings", "hand_unreadable", "class_Settings:\n{\n\tGraphics: { ScreenXRes: {" + map);
    Settings::DestroyInstance();
}

void Profiles() {
    const std::string folder = fuzz::Scratch() + "/ProfilesSeed";
    std::filesystem::create_directories(folder);
    DataRootNode().SetName(fuzz::Scratch());
    const std::string record = "\n--- record ---\n";
    {
        ProfileList list;
        list.SetProfilesFolder(folder);
        list.CreateProfile("Fennick", false);
        PlayerProfile* profile = list.GetProfile(0);
        // Has to be read before the setters below, so that this seed shows the profile as
        // CreateProfile left it.
        Put("profile", "written_new", fuzz::ReadFile(folder + "/Fennick"));
        profile->SetBindJump(1002, 57);
        profile->SetLastLevelPlayed("Marsh Gate");
        profile->SetHUDAlphaModifier(0.5f);
        profile->UnlockItems({3, 9, 4});
        // GetScore may give null; the profile is then saved without a changed score, and the seed
        // is written all the same.
        if (PlayerScore* score = profile->GetScore()) {
            score->m_TotalCampaignScore = 1450;
        }
        // The changes above are made on the object in memory. Saving has to come before the file
        // is read again for written_played, or that seed would not show them.
        list.SaveProfile(profile);
        SaveGameInfo info;
        info.displayName = "Marsh Gate - day two";
        info.fileName = "Fennick_0003";
        info.profileName = "Fennick";
        info.kind = 1;
        info.levelId = 3;
        info.difficulty = 2;
        info.health = 72.5f;
        info.totalCampaignScore = 1450;
        info.day = 17, info.month = 12, info.year = 2026, info.hour = 11, info.minute = 5;
        uint8_t bytes[SaveGameInfo::kSize];
        info.ToBytes(bytes);
        // One seed carries two inputs: the profile's text, the marker line, then the raw bytes of
        // the save record. The record's score of 1450 matches the one set on the profile.
        Put("profile", "written_played",
            fuzz::ReadFile(folder + "/Fennick") + record + std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
    }
    // A file holding another profile's name, and a record cut short.
    Put("profile", "hand_other_name",
        "class_PlayerProfile:\n{\n\t__GUID: { \"Marrow\" }\n\tProfile:\n\t{\n"
        "\t\tName: { \"Marrow\" }\n\t}\n}\n" + record + std::string(100, 'r'));
}

// Builds square grids of n x n quads, each split into two triangles. n = 1 gives 4 vertices and 2
// triangles, the smallest such grid; n = 3 gives 16 vertices and 18 triangles.
void CollisionCells() {
    for (uint32_t n : {1u, 3u}) {
        const uint32_t vertexCount = (n + 1) * (n + 1), triangleCount = n * n * 2;
        auto vertices = std::make_unique<float[]>(vertexCount * 3);
        auto triangles = std::make_unique<uint32_t[]>(triangleCount * 3);
        for (uint32_t z = 0, v = 0; z <= n; ++z)
            for (uint32_t x = 0; x <= n; ++x, ++v) {
                vertices[v * 3] = float(x);
                // Uneven heights from 0 to 1 in steps of 0.25, so the mesh is not one flat plane:
                // x = 1, z = 0 gives 7 % 5 = 2 and a height of 0.5.
                vertices[v * 3 + 1] = float((x * 7 + z * 3) % 5) * 0.25f;
                vertices[v * 3 + 2] = float(z);
            }
        for (uint32_t z = 0, t = 0; z < n; ++z)
            for (uint32_t x = 0; x < n; ++x, t += 2) {
                // a and b lie on one row of vertices, c and d on the next, which starts n + 1
                // further on. For n = 3, x = 2, z = 1 this gives a = 6, b = 7, c = 10, d = 11.
                const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                // Both triangles share the edge from b to c and turn the same way, so on level
                // ground both normals point towards +y. Swapping two indices in one of them would
                // turn that triangle over.
                const uint32_t quad[6] = {a, c, b, b, c, d};
                // t counts triangles and grows by 2 for each quad, so t * 3 is the place of the
                // quad's first index and the six indices fill two triangles.
                std::memcpy(&triangles[t * 3], quad, sizeof quad);
            }
        PQColCell cell;
        // Both arrays are moved out here and must not be used afterwards; the counts are plain
        // numbers and still serve the material loop.
        cell.SetMesh(std::move(triangles), triangleCount, std::move(vertices), vertexCount, nullptr);
        std::vector<uint32_t> materials(triangleCount);
        // One material for each triangle. Since t is even for the first triangle of a quad, each
        // quad has material 0 on one half and 1 on the other.
        for (uint32_t t = 0; t < triangleCount; ++t) materials[t] = t % 2;
        std::vector<uint8_t> bytes;
        cell.SaveBytes(bytes, materials);
        Put("collision_cell", "written_" + std::to_string(n), std::string(bytes.begin(), bytes.end()));
    }
}

// The network kit's traffic of a short session on its fake: every datagram in one seed, and
// the first few of each end on their own; the handshake's request, accept and refusals.
void NetSeeds() {
    auto bytes = [](const std::vector<netfuzz::Captured>& records) {
        const std::vector<uint8_t> v = netfuzz::Encode(records);
        return std::string(v.begin(), v.end());
    };
    std::vector<netfuzz::Captured> all;
    {
        netfuzz::Session session;
        session.Start(true);
        session.objects[0]->move(5, 6, 7);
        session.Tick(3);
        // The datagrams are copied out because the session, and its list with it, ends with this
        // block.
        all = session.captured;
    }
    Put("net_packet", "session", bytes(all));
    int n = 0;
    for (const netfuzz::Captured& c : all) {
        // Takes the first twelve datagrams in the order they were captured, whichever end sent
        // them; a shorter session simply gives fewer seeds.
        if (n >= 12) break;
        Put("net_packet", "one_" + std::to_string(n++), bytes({c}));
    }
    std::vector<netfuzz::Captured> toServer, toClient;
    for (const netfuzz::Captured& c : all) {
        // The test for empty keeps only the first datagram on channel 0 in this direction, so
        // later ones do not get into the request seed.
        if (c.channel == 0 && c.toServer && toServer.empty()) toServer.push_back(c);  // the request
        if (c.channel == 0 && !c.toServer && toClient.empty()) toClient.push_back(c);  // the accept
    }
    // One byte comes before the datagrams: 0 for those going to the server, 1 for those going to
    // the client. It is built as a count and a character because a literal "\0" would give an
    // empty string.
    Put("net_handshake", "request", std::string(1, '\0') + bytes(toServer));
    Put("net_handshake", "accept", std::string("\x01") + bytes(toClient));
    for (const char* refusal : {"SERVER_FULL", "Wrong password."}) {
        net::PacketStream s;
        s.writeInt(2, 3);
        s.writeString(refusal);
        // Only the bytes up to the stream's position are copied, so the unused rest of its buffer
        // stays out of the seed.
        netfuzz::Captured c{false, 0, std::vector<uint8_t>(s.getBuffer(), s.getBuffer() + s.getBytePosition())};
        // The name depends on the first letter of the text: S gives refusal_full, anything else
        // refusal_text. A third refusal in the list would take one of these names again and
        // replace that seed, so it needs a name of its own.
        Put("net_handshake", std::string("refusal_") + (refusal[0] == 'S' ? "full" : "text"),
            std::string("\x01") + bytes({c}));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Both folders are required, even though only TuningScripts reads from the source folder. Exit
    // code 2 stands for wrong arguments.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <source folder>\n", argv[0]);
        return 2;
    }
    g_Corpus = argv[1];
    Packs();
    CompressedScripts();
    Texts();
    TuningScripts(argv[2]);
    StringTables();
    Images();
    Pictures();
    Readers();
    CommandLines();
    SaveGames();
    ObjectiveUseStates();
    SettingsFiles();
    Profiles();
    CollisionCells();
    NetSeeds();
    return 0;
}
