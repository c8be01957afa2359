// PmiSegments: the PMI Manager elements of an opened JT document, each reached from the node
// that carries it through its JT_LLPROP_PMI link.
#pragma once

#include "platform/jtk/format/JtDocument.h"
#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/pmi/PmiManager.h"

#include <string>

namespace jt
{
namespace pmi
{

struct LinkedPmi
{
    bool linked = false; // the node has a JT_LLPROP_PMI link
    bool read = false;   // and its segment held a PMI Manager that was read
    Manager manager;
    // Why a linked manager was not read (a missing segment, another element, malformed
    // bytes, the memory limit).
    std::string problem;
};

// The PMI Manager of the node or object objectId. A manager that cannot be read is not an
// error of the document: out.problem says why and the rest of the file stays readable.
void ReadLinkedPmi(const JtDocument& doc, int32_t objectId, LinkedPmi& out);

// The scene's PMI of the node objectId (empty without a link); a manager that cannot be read
// leaves it empty with a note.
void ReadNodePmi(const JtDocument& doc, int32_t objectId, NodePmi& out, ReadNotes& notes);

} // namespace pmi
} // namespace jt
