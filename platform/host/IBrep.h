// IBrep: a boundary-representation body of a part. Bodies may carry semantic PMI as
// extension data (see SemanticExtensionDataCache), and their faces and edges may have styles of
// their own (ISubEntityStyles).
//
// Only what every body offers is declared here; the topology queries of the B-rep export
// extend the interface.
#pragma once

#include "platform/host/IGeometry.h"
#include "platform/host/ISubEntityStyles.h"

namespace ZYL
{

class IBrep : public IGeometry, public ISubEntityStyles
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;
};

} // namespace ZYL
