// JTUtilPropertyExporter: writes a part's or an assembly's file properties on its JT node.
//
// The host's custom properties (texts, integers, reals, flags, dates) become JT properties in
// their order, then the fixed ones follow: "Author", "Title", "Brep Type" (what kind of B-rep
// the output stream carries), "CAD Source" and "JT Toolkit Version". A property equal to one
// already written under the same key is left out; a custom date named "Translation Date" is
// never written. The node keeps what was added; nothing is reported.
#pragma once

class JtkHierarchy;

namespace ZYL
{

class FileProperties;
class JTUtilOutputStream;

class JTUtilPropertyExporter
{
public:
    // Does nothing when any argument is null.
    static void SetJTProperties(const FileProperties* properties, const JTUtilOutputStream* stream,
                                JtkHierarchy* node);
};

} // namespace ZYL
