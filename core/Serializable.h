// Serializable: the base of every object kept in a binary record (shaders, model parts,
// animation data, shader resources inside compiled models). Read fills the object from the
// reader's current position and moves the reader past its record; Write appends the record.
// Each reports success; the base has no record and reports failure for both.
#pragma once

class FileReader;
class FileWriter;

class Serializable {
public:
    virtual ~Serializable() = default;

    virtual bool Read(FileReader& reader);
    virtual bool Write(FileWriter& writer);
};
