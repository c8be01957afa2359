// JtkCADImporter: reads a JT image (from memory or a file) through the JT file layer and builds
// the scene as toolkit entities.
//
// The root is a JtkPart when the file holds a single part, otherwise a JtkAssembly. The root
// comes back new and unreferenced: the caller references it (and so keeps the whole scene) or
// drops it. Reader errors, with what was wrong and where, go to the message log and the read
// answers null. The importer keeps no scene after a call returns. It is not reference counted:
// the toolkit owns it, until the session in which it was made ends (JtkEntityFactory::fini
// takes the level below the one it was made at).
#pragma once

#include "platform/jtk/JtkHierarchy.h"

#include <vector>

// What one import call saw and gave (read by tests).
struct JtkImportRecord
{
    int level = 0; // toolkit level during the call
    long size = 0; // bytes offered
    const JtkHierarchy* root = nullptr;
};

class JtkCADImporter : public JtkEntity
{
public:
    TypeID typeID() const override { return kCADImporter; }

    // The root of the image of size bytes at buffer, or null.
    JtkHierarchy* importFromMemory(const unsigned char* buffer, int size);
    // The root of the JT file at path, or null.
    JtkHierarchy* importFromFile(const JtkString& path);

    // The imports made (the newest kJtkObjectLogLimit of them are recorded).
    int importCount() const { return m_importCount; }
    const std::vector<JtkImportRecord>& imports() const { return m_imports; }

private:
    friend class JtkEntityFactory;
    JtkCADImporter() = default;

    std::vector<JtkImportRecord> m_imports;
    int m_importCount = 0;
};
