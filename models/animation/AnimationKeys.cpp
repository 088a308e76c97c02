/*
 * Serialises the three key kinds word by word, each reader taking the fields in the order its
 * writer puts them. The size test precedes the first field read, so a refused key has touched
 * neither its members nor the cursor. The writers make no test and always return true.
 */
#include "models/animation/AnimationKeys.h"

#include "core/FileReader.h"
#include "core/FileWriter.h"

bool ScaleKey::Read(FileReader& reader) {
    if ((reader.Size() - reader.Tell()) < kRecordSize) return false;
    reader.ReadU32(x).ReadU32(y).ReadU32(z).ReadU32(time);
    return true;
}

bool ScaleKey::Write(FileWriter& writer) {
    writer.WriteU32(x);
    writer.WriteU32(y);
    writer.WriteU32(z);
    writer.WriteU32(time);
    return true;
}

bool RotateKey::Read(FileReader& reader) {
    // This record is one word longer than the other two, so 16 bytes left are refused here.
    if ((reader.Size() - reader.Tell()) < kRecordSize) return false;
    reader.ReadU32(x).ReadU32(y).ReadU32(z).ReadU32(w).ReadU32(time);
    return true;
}

bool RotateKey::Write(FileWriter& writer) {
    writer.WriteU32(x);
    writer.WriteU32(y);
    writer.WriteU32(z);
    writer.WriteU32(w);
    writer.WriteU32(time);
    return true;
}

bool PositionKey::Read(FileReader& reader) {
    if ((reader.Size() - reader.Tell()) < kRecordSize) return false;
    reader.ReadU32(x).ReadU32(y).ReadU32(z).ReadU32(time);
    return true;
}

bool PositionKey::Write(FileWriter& writer) {
    writer.WriteU32(x);
    writer.WriteU32(y);
    writer.WriteU32(z);
    writer.WriteU32(time);
    return true;
}
