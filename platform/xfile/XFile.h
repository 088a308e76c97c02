// XFile: our reader of ".x" model files. A file is a header ("xof 0303txt 0032") followed by
// template declarations and data objects. A data object has a template name, an optional object
// name, an optional GUID of its own, then its values (numbers and quoted strings, separated by
// ',' and ';'), its child objects and references to earlier objects ("{ Name }").
//
// The reader keeps values untyped, in the order they appear: the caller knows each standard
// template's layout and walks the numbers itself. Templates are kept by name and GUID, so that a
// data object's template GUID is known (the standard ones are known without a declaration).
//
// The text and binary forms are read, and so are their compressed forms ("tzip" and "bzip"):
// the body is inflated block by block (raw deflate, each block with the one before it as its
// dictionary) and then read as the plain form. A compressed file whose blocks are damaged, cut
// short or do not inflate to their stated sizes is refused with a message saying which.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xfile {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const Guid& other) const;
    bool operator!=(const Guid& other) const { return !(*this == other); }
    bool IsZero() const { return *this == Guid{}; }
    // "3D82AB44-62DA-11CF-AB39-0020AF71E433", with or without braces or angle brackets.
    static bool Parse(std::string_view text, Guid& out);
    std::string ToString() const;
};

// The standard templates a model file uses, and the exporter's header object.
namespace guids {
extern const Guid kMesh;
extern const Guid kFrameTransformMatrix;
extern const Guid kAnimationSet;
extern const Guid kAnimation;
extern const Guid kFrame;
extern const Guid kMeshMaterialList;
extern const Guid kMaterial;
extern const Guid kTextureFilename;
extern const Guid kMeshNormals;
extern const Guid kMeshTextureCoords;
extern const Guid kMeshVertexColors;
extern const Guid kExporterHeader;
}  // namespace guids

class DataObject {
public:
    const std::string& GetTemplateName() const { return m_TemplateName; }
    // The template's GUID; zero when the template is neither declared nor standard.
    const Guid& GetType() const { return m_Type; }
    const std::string& GetName() const { return m_Name; }
    bool HasId() const { return m_HasId; }
    const Guid& GetId() const { return m_Id; }

    const std::vector<double>& GetNumbers() const { return m_Numbers; }
    const std::vector<std::string>& GetStrings() const { return m_Strings; }
    // Child objects in file order; a reference appears as the object it names.
    const std::vector<const DataObject*>& GetChildren() const { return m_Children; }
    // Whether child i stands for a reference rather than an object written inside this one.
    bool IsReference(size_t i) const { return i < m_IsReference.size() && m_IsReference[i]; }

private:
    friend class Parser;
    std::string m_TemplateName;
    Guid m_Type;
    std::string m_Name;
    bool m_HasId = false;
    Guid m_Id;
    std::vector<double> m_Numbers;
    std::vector<std::string> m_Strings;
    std::vector<const DataObject*> m_Children;
    std::vector<bool> m_IsReference;
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Parses the whole file. On failure the document is empty and GetError says why (with the
    // byte offset where it went wrong); `name` only labels the message.
    bool Parse(const uint8_t* data, size_t size, const std::string& name = "");
    const std::string& GetError() const { return m_Error; }

    const std::vector<const DataObject*>& GetTopLevel() const { return m_TopLevel; }
    // Declared templates by name (the standard ones included).
    const std::map<std::string, Guid>& GetTemplates() const { return m_Templates; }
    size_t GetObjectCount() const { return m_Objects.size(); }
    // The float size the header names: 32 or 64.
    int GetFloatSize() const { return m_FloatSize; }

    static constexpr size_t kMaxDepth = 128;
    static constexpr size_t kMaxObjects = 1u << 20;

private:
    friend class Parser;
    void Clear();

    std::vector<std::unique_ptr<DataObject>> m_Objects;  // owns every object
    std::vector<const DataObject*> m_TopLevel;
    std::map<std::string, Guid> m_Templates;
    std::string m_Error;
    int m_FloatSize = 32;
};

// Walks a data object's numbers in order, refusing any read past the end. Counts must be whole
// numbers within 32 bits; floats must be finite.
class NumberReader {
public:
    explicit NumberReader(const std::vector<double>& values) : m_Values(values) {}
    size_t Remaining() const { return m_Values.size() - m_At; }
    bool Count(uint32_t& out);
    bool Float(float& out);
    bool Vec(float* out, size_t n);

private:
    const std::vector<double>& m_Values;
    size_t m_At = 0;
};

// The binary form of a text file with 32-bit floats ("xof 0303txt 0032"): the same templates and
// objects, numbers as integers or one-float lists. Empty when the text cannot be tokenised.
std::vector<uint8_t> TextToBinary(const uint8_t* data, size_t size);

}  // namespace xfile
