// ResourceShaderLinked: the shader resources whose properties are a link table over their
// shader's fields (see ResourceShaderLinks.h). Declaring, reading and writing the properties,
// loading the textures and the record are the same for every such kind; a kind gives its links
// and its shader, and adds what it shows beyond the table (scroll velocity, pulse) through the
// hooks below.
#pragma once

#include "render/shaders/ResourceShader.h"
#include "render/shaders/ResourceShaderLinks.h"

struct RenMaterialColours;

class ResourceShaderLinked : public ResourceShader {
public:
    using ResourceShader::ResourceShader;

    // The base's properties, the links, the kind's extras, "Blended" when the kind shows it;
    // then the values of the shader (or the defaults) are written into them.
    void DeclareVariables() override;
    // Makes the shader when there is none (blended as "Blended" says), then reads the base's
    // properties, the links and the extras; a model already using the resource gets its textures.
    void ReadVariables() override;
    void WriteVariables() override;
    void LoadTextures() override;

    // A new shader read from the record; false (keeping the one it had) when its record fails.
    bool Read(FileReader& reader) override;
    // False without a shader of the kind.
    bool Write(FileWriter& writer) override;

protected:
    // For a kind's constructor around a shader: the object takes the shader's name (the first
    // free one) and the texture names from its textures.
    void AdoptShaderName();
    // The material a lit shader made from properties starts with, before they are read into it:
    // white, with no emission and no specular power.
    static RenMaterialColours StartingMaterial();

    // The properties and the shader fields they stand for (fields null without a shader).
    virtual ShaderPropertyLinks Links() = 0;
    // The held shader when it is of the kind; none otherwise.
    virtual RenShader* KindShader() const = 0;
    // A new, empty shader of the kind for a record to fill.
    virtual RenShader* MakeEmptyShader() const = 0;
    // Whether the kind shows "Blended", and (with a shader of the kind) what it shows.
    virtual bool HasBlendedProperty() const { return true; }
    virtual bool IsShaderBlended() const { return false; }
    // The properties beyond the table: declared after the links (with the values of a shader of
    // the kind, 0 or the kind's defaults without one), read into the shader after them, written
    // from it.
    virtual void DeclareExtras(PQVariableSet*) {}
    virtual void ReadExtras(PQVariableSet*) {}
    virtual void WriteExtras(PQVariableSet*) {}
    // Whether a read of the properties gives the shader "Instance Render Mode" and the class
    // "Type Render Mode"; a kind that reads only the plain object's properties never applies
    // them, though it shows them.
    virtual bool ReadsRenderModes() const { return true; }
    // A record has just given the resource a new shader.
    virtual void OnRecordRead() {}

private:
    // With a shader of the kind: the extras and "Blended" from it.
    void WriteBeyondLinks(PQVariableSet* set);

    // While a record's read declares the properties: the links it made for the shader just
    // read, which the declaration takes instead of making them again.
    const ShaderPropertyLinks* m_ReadLinks = nullptr;
};
