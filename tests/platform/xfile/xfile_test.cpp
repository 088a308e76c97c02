// The X-file text reader: templates by name and GUID, data objects with their names, values,
// children and references, unknown templates kept untyped, and damaged files refused with a
// message that names the file and the byte where reading stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/xfile/XFile.h"

#include <zlib.h>

namespace {

// One sample text runs through the reader in its plain, binary and compressed forms, and the
// resulting object trees are checked against fixed values or against each other. The plain text is
// the reference: the binary form is converted from it, and the compressed forms are packed here
// with zlib from either one. Damaged inputs are small edits of valid ones, each matched to a
// fragment of the message it must cause. Parsing goes through a document that owns its error text
// and reports success as a bool.
bool ParseText(xfile::Document& doc, const std::string& text, const std::string& name = "quarry.x") {
    return doc.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), name);
}

// A raw string, so both backslashes of the texture path and the "//" line reach the reader as they
// stand. The numbers are written in several ways (1e0, .5, -1.0) and with single, doubled and
// mixed separators, which must not produce extra values.
const char* const kSample = R"(xof 0303txt 0032
// a comment
template Stamp {
 <DF5D5095-30DD-412A-B9E6-4E6EFD24A010>
 FLOAT version;
}
template Oddity { <11111111-2222-3333-4444-555555555555> [...] }
Stamp { 1.5; }
Material Slate { 0.5;0.5;0.5;1.0;; 20.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "maps\\slate.tga"; } }
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 2,3,4,1;; }
  Oddity { 7; "x"; }
  Mesh Rock { <AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE>
    3; -1.0;0;0;, 1e0;0;0;, 0;.5;0;;
    1; 3;0,1,2;;
    MeshMaterialList { 1; 1; 0;; { Slate } }
  }
}
)";

TEST(XFileTest, ReadsTemplatesObjectsValuesAndReferences) {
    xfile::Document doc;
    ASSERT_TRUE(ParseText(doc, kSample)) << doc.GetError();
    EXPECT_EQ(doc.GetFloatSize(), 32);
    // Template declarations are not data objects, which leaves Stamp, Slate and Root.
    ASSERT_EQ(doc.GetTopLevel().size(), 3u);
    const xfile::DataObject& stamp = *doc.GetTopLevel()[0];
    // The type follows the GUID in the template declaration, not the name: "Stamp" is declared
    // with the exporter header's GUID.
    EXPECT_EQ(stamp.GetType(), xfile::guids::kExporterHeader);
    EXPECT_EQ(stamp.GetNumbers(), std::vector<double>{1.5});

    const xfile::DataObject& slate = *doc.GetTopLevel()[1];
    EXPECT_EQ(slate.GetType(), xfile::guids::kMaterial);
    EXPECT_EQ(slate.GetName(), "Slate");
    // 4 + 1 + 3 + 3 values; the doubled semicolons add none.
    EXPECT_EQ(slate.GetNumbers().size(), 11u);
    ASSERT_EQ(slate.GetChildren().size(), 1u);
    // Escapes are not resolved: the value still holds two backslashes, each written twice in this
    // literal.
    EXPECT_EQ(slate.GetChildren()[0]->GetStrings(), std::vector<std::string>{"maps\\\\slate.tga"});

    const xfile::DataObject& root = *doc.GetTopLevel()[2];
    EXPECT_EQ(root.GetType(), xfile::guids::kFrame);
    ASSERT_EQ(root.GetChildren().size(), 3u);
    EXPECT_EQ(root.GetChildren()[0]->GetNumbers().size(), 16u);
    // A template the reader knows by its declaration only.
    const xfile::DataObject& odd = *root.GetChildren()[1];
    EXPECT_EQ(odd.GetTemplateName(), "Oddity");
    EXPECT_EQ(odd.GetType().ToString(), "11111111-2222-3333-4444-555555555555");
    const xfile::DataObject& mesh = *root.GetChildren()[2];
    EXPECT_EQ(mesh.GetType(), xfile::guids::kMesh);
    ASSERT_TRUE(mesh.HasId());
    EXPECT_EQ(mesh.GetId().ToString(), "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    // The values come as one flat list: the count 3, three points of three numbers, the face count
    // 1, then 3 and its indices 0, 1, 2. That makes 1 + 9 + 1 + 4 = 15.
    EXPECT_EQ(mesh.GetNumbers(), (std::vector<double>{3, -1, 0, 0, 1, 0, 0, 0, 0.5, 0, 1, 3, 0, 1, 2}));
    // The reference resolves to the top-level material.
    const xfile::DataObject& list = *mesh.GetChildren()[0];
    ASSERT_EQ(list.GetChildren().size(), 1u);
    // A reference takes a place among the children like a nested object, so code walking the tree
    // has to ask which of the two it has. The pointer compared below shows that it is the same
    // object, not a copy.
    EXPECT_TRUE(list.IsReference(0));
    EXPECT_EQ(list.GetChildren()[0], &slate);
}

TEST(XFileTest, AnUndeclaredTemplateIsKeptWithoutType) {
    xfile::Document doc;
    // "Whatever" has no declaration and gets a zero GUID, while "Frame" is known without one, even
    // inside an untyped object.
    ASSERT_TRUE(ParseText(doc, "xof 0303txt 0064\nWhatever Thing { 1; 2; Frame { } }\n")) << doc.GetError();
    EXPECT_EQ(doc.GetFloatSize(), 64);
    ASSERT_EQ(doc.GetTopLevel().size(), 1u);
    EXPECT_TRUE(doc.GetTopLevel()[0]->GetType().IsZero());
    EXPECT_EQ(doc.GetTopLevel()[0]->GetChildren()[0]->GetType(), xfile::guids::kFrame);
}

TEST(XFileTest, DamagedFilesAreRefusedWithAMessageNamingThem) {
    std::string deep = "xof 0303txt 0032\n";
    // None of the 200 frames is closed, so the depth limit has to stop the reader before the end
    // of the text; otherwise the message would be "not closed".
    for (int i = 0; i < 200; ++i) deep += "Frame {";
    // The binary texts pass their length because they contain zero bytes, at which a plain C
    // string would end: 16 header bytes + 6 + 2 = 24 in the second one. Their literals are split
    // where a letter such as 'a' would otherwise be read as part of the hex escape before it.
    const struct {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"no header", "Frame { }", "no \"xof\" header"},
        {"binary token unknown", std::string("xof 0303bin 0032\x63\x00", 18), "unreadable token"},
        {"binary name past the end", std::string("xof 0303bin 0032\x01\x00\xff\x00\x00\x00" "ab", 24), "unreadable token"},
        {"binary list past the end", std::string("xof 0303bin 0032\x01\x00\x01\x00\x00\x00" "F\x0a\x00\x06\x00\xff\xff\xff\x0f", 31),
         "unreadable token"},
        {"compressed form cut short", "xof 0303tzip0032 ..", "cut short"},
        {"unknown form", "xof 0303zzz 0032 ....", "unknown"},
        {"float size", "xof 0303txt 0016\n", "float size"},
        {"unclosed object", "xof 0303txt 0032\nFrame A { 1; 2;", "not closed"},
        {"unclosed string", "xof 0303txt 0032\nTextureFilename { \"abc }", "unreadable token"},
        {"unknown reference", "xof 0303txt 0032\nFrame A { { Nowhere } }", "unknown object \"Nowhere\""},
        {"reference to its own holder", "xof 0303txt 0032\nFrame A { Frame B { { A } } }", "unknown object \"A\""},
        {"stray character", "xof 0303txt 0032\nFrame A { 1; ) }", "unexpected character"},
        {"template without GUID", "xof 0303txt 0032\ntemplate T { DWORD x; }", "template GUID"},
        {"number out of range", "xof 0303txt 0032\nFrame A { 1e999; }", "unreadable token"},
        {"nesting too deep", deep, "nested too deeply"},
    };
    for (const auto& c : cases) {
        xfile::Document doc;
        EXPECT_FALSE(ParseText(doc, c.text)) << c.what;
        EXPECT_NE(doc.GetError().find("\"quarry.x\""), std::string::npos) << c.what << ": " << doc.GetError();
        EXPECT_NE(doc.GetError().find(c.says), std::string::npos) << c.what << ": " << doc.GetError();
        // Several cases fail after objects were already begun, so a refused file must leave
        // nothing half built behind.
        EXPECT_TRUE(doc.GetTopLevel().empty()) << c.what;
        EXPECT_EQ(doc.GetObjectCount(), 0u) << c.what;
    }
}

TEST(XFileTest, TheBinaryFormReadsAsTheText) {
    const std::vector<uint8_t> binary = xfile::TextToBinary(reinterpret_cast<const uint8_t*>(kSample), strlen(kSample));
    ASSERT_FALSE(binary.empty());
    // The header keeps its 16 bytes; only the format at offsets 8 to 11 changes from "txt " to
    // "bin ".
    EXPECT_EQ(std::string(binary.begin(), binary.begin() + 16), "xof 0303bin 0032");
    xfile::Document text, bin;
    ASSERT_TRUE(ParseText(text, kSample));
    ASSERT_TRUE(bin.Parse(binary.data(), binary.size(), "quarry.x")) << bin.GetError();
    ASSERT_EQ(bin.GetObjectCount(), text.GetObjectCount());
    // Walk both trees side by side.
    std::vector<std::pair<const xfile::DataObject*, const xfile::DataObject*>> stack;
    for (size_t i = 0; i < text.GetTopLevel().size(); ++i) stack.emplace_back(text.GetTopLevel()[i], bin.GetTopLevel()[i]);
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        EXPECT_EQ(a->GetTemplateName(), b->GetTemplateName());
        EXPECT_EQ(a->GetType(), b->GetType());
        EXPECT_EQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->GetId(), b->GetId());
        EXPECT_EQ(a->GetStrings(), b->GetStrings());
        // Sizes are asserted, not just expected, because the loops below index both lists with the
        // same i.
        ASSERT_EQ(a->GetNumbers().size(), b->GetNumbers().size());
        // Compared as floats, since the file declares 32-bit values and a double such as one read
        // from text need not survive that exactly.
        for (size_t i = 0; i < a->GetNumbers().size(); ++i) EXPECT_FLOAT_EQ(float(a->GetNumbers()[i]), float(b->GetNumbers()[i]));
        ASSERT_EQ(a->GetChildren().size(), b->GetChildren().size());
        for (size_t i = 0; i < a->GetChildren().size(); ++i) {
            EXPECT_EQ(a->IsReference(i), b->IsReference(i));
            // A referenced object is compared where it is defined, so following the reference
            // would only visit it again.
            if (!a->IsReference(i)) stack.emplace_back(a->GetChildren()[i], b->GetChildren()[i]);
        }
    }
}

// The compressed form of a file: blocks of at most `blockSize` bytes, each deflated with the one
// before as its dictionary.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& file, const char* format, size_t blockSize) {
    // The 16-byte header stays uncompressed, with its format replaced at offset 8.
    std::vector<uint8_t> out(file.begin(), file.begin() + 16);
    std::memcpy(out.data() + 8, format, 4);
    const uint32_t total = uint32_t(file.size());
    // The total is stored low byte first and counts the header too, as file still includes it.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(total >> (8 * i)));
    for (size_t at = 16; at < file.size(); at += blockSize) {
        const size_t n = std::min(blockSize, file.size() - at);
        z_stream z{};
        // Negative window bits make raw deflate data, without zlib's own header and checksum.
        EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // The dictionary is the previous block before compression. Only the last block can be
        // short, so the one before is full: with blocks of 100, the second starts at 116 and uses
        // bytes 16 to 115.
        if (at > 16) deflateSetDictionary(&z, file.data() + at - blockSize, uInt(blockSize));
        // The spare 64 bytes leave room for small blocks that grow, so that a single deflate call
        // can finish.
        std::vector<uint8_t> packed(n + 64);
        z.next_in = const_cast<Bytef*>(file.data() + at);
        z.avail_in = uInt(n);
        z.next_out = packed.data();
        z.avail_out = uInt(packed.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        packed.resize(packed.size() - z.avail_out);
        deflateEnd(&z);
        // The stored size includes the two signature bytes "CK". Both sizes are written as 16
        // bits, so blockSize has to stay small enough for them.
        const uint16_t stored = uint16_t(packed.size() + 2);
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(stored));
        out.push_back(uint8_t(stored >> 8));
        out.push_back('C');
        out.push_back('K');
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

TEST(XFileTest, TheCompressedFormsInflateBlockByBlock) {
    const std::vector<uint8_t> text(kSample, kSample + strlen(kSample));
    const std::vector<uint8_t> binary = xfile::TextToBinary(text.data(), text.size());
    xfile::Document plain;
    ASSERT_TRUE(ParseText(plain, kSample));
    // Blocks of 100 and 64 bytes are far smaller than the sample, so later blocks depend on the
    // dictionary from the one before.
    for (const auto& packed : {Compress(text, "tzip", 100), Compress(binary, "bzip", 64)}) {
        xfile::Document doc;
        ASSERT_TRUE(doc.Parse(packed.data(), packed.size(), "quarry.x")) << doc.GetError();
        EXPECT_EQ(doc.GetObjectCount(), plain.GetObjectCount());
        // The mesh is the third child of the third top-level object, with the same 15 values as in
        // the plain text.
        EXPECT_EQ(doc.GetTopLevel()[2]->GetChildren()[2]->GetNumbers().size(), 15u);
    }
    // Damaged: a size deflate cannot reach, a block past the end, no signature, a block that
    // inflates to less than it claims.
    const std::vector<uint8_t> good = Compress(text, "tzip", 100);
    // Each case changes one byte in a fresh copy. The total size is at offsets 16 to 19, the first
    // block's inflated size at 20, its stored size at 22, the signature at 24 and the deflate data
    // from 26. So 0x7F at 19 claims about two billion bytes, and 99 at 20 replaces the low byte of
    // 100.
    auto damaged = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"size beyond deflate", damaged(19, 0x7F), "not possible"},
        {"block past the end", std::vector<uint8_t>(good.begin(), good.begin() + 40), "damaged"},
        {"no signature", damaged(24, 'X'), "damaged"},
        {"inflated size wrong", damaged(20, 99), "does not inflate"},
        {"data damaged", damaged(27, 0xFF), "inflate"},
    };
    for (const auto& c : cases) {
        xfile::Document doc;
        EXPECT_FALSE(doc.Parse(c.bytes.data(), c.bytes.size(), "quarry.x")) << c.what;
        EXPECT_NE(doc.GetError().find(c.says), std::string::npos) << c.what << ": " << doc.GetError();
        EXPECT_EQ(doc.GetObjectCount(), 0u);
    }
}

TEST(XFileTest, GuidsParseInEveryWrittenForm) {
    xfile::Guid a, b, c;
    EXPECT_TRUE(xfile::Guid::Parse("3D82AB44-62DA-11CF-AB39-0020AF71E433", a));
    EXPECT_TRUE(xfile::Guid::Parse("{3d82ab44-62da-11cf-ab39-0020af71e433}", b));
    EXPECT_TRUE(xfile::Guid::Parse("<3D82AB44-62DA-11CF-AB39-0020AF71E433>", c));
    // Checking one result against a known constant keeps the three from agreeing on a wrong value.
    EXPECT_EQ(a, xfile::guids::kMesh);
    EXPECT_EQ(b, a);
    EXPECT_EQ(c, a);
    xfile::Guid bad;
    // These are an empty text, one digit too few, a wrong separator and a last digit that is not
    // hexadecimal. All write to the same variable, so a partial result left by a failed parse
    // would show in the zero check at the end.
    for (const char* text : {"", "3D82AB44-62DA-11CF-AB39-0020AF71E43", "3D82AB44+62DA-11CF-AB39-0020AF71E433",
                             "3D82AB44-62DA-11CF-AB39-0020AF71E43G"})
        EXPECT_FALSE(xfile::Guid::Parse(text, bad)) << text;
    EXPECT_TRUE(bad.IsZero());
}

}  // namespace
