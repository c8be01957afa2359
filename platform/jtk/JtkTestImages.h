// JtkTestImages: JT images registered by tests with the root the importer answers for them.
//
// This lets import tests hand the importer a scene built in code, whatever the file layer can
// read yet. A registered root is kept (one reference) until the registration is cleared.
#pragma once

#include "platform/jtk/JtkHierarchy.h"

#include <cstddef>
#include <vector>

class JtkTestImages
{
public:
    static void add(const std::vector<unsigned char>& image, JtkHierarchy* root);
    // The root registered for exactly these bytes, or null.
    static JtkHierarchy* find(const unsigned char* data, size_t size);
    static void clear();
};
