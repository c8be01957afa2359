// JTUtil: the host framework's entry points for the toolkit's lifetime.
//
// Sessions start the toolkit lazily; the first one leaves an extra level of initialisation in
// place (see JTUtilSession), which FinalizeJTToolkit releases when the host is done with JT work.
#pragma once

namespace ZYL
{

class JTUtil
{
public:
    // Does nothing: the toolkit is started by the first session.
    static void InitializeJTToolkit();
    // When the toolkit is active, one level down and one bridge stop; otherwise nothing.
    static void FinalizeJTToolkit();
};

} // namespace ZYL
