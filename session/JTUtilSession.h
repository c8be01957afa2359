// JTUtilSession: a scoped guard that keeps the JT toolkit and the host's modelling-kernel bridge
// active for one piece of work (writing one JT file, one import).
//
// Sessions nest on the toolkit's own initialisation level: each session adds exactly one level
// when it is constructed and removes it when it is destroyed. The first start in a process also
// configures the toolkit once (message filters, two environment options) and leaves one extra
// level in place, so that the toolkit stays initialised between sessions; JTUtil releases it.
//
// Level accounting:
//   - first session in a process: 0 -> 2 while it lives, 1 afterwards; the bridge has been
//     started twice and stopped once;
//   - a session opened while the toolkit is active: n -> n + 1 -> n, the bridge untouched;
//   - a session opened after JTUtil::FinalizeJTToolkit: 0 -> 1 -> 0, one bridge start and stop,
//     the one-time configuration not repeated.
// Nothing here examines a toolkit or bridge result: a session whose start failed is still a
// session, and the failure shows in the toolkit calls of the work done under it.
#pragma once

namespace ZYL
{

class JTUtilSession
{
public:
    JTUtilSession();
    ~JTUtilSession();
    JTUtilSession(const JTUtilSession&) = delete;
    // Copies the already-active flag and nothing else.
    JTUtilSession& operator=(const JTUtilSession& other);

    // One-time configuration (first call in the process), then one bridge start and one level.
    static void InitToolkit();
    // One level down and one bridge stop, whatever the level.
    static void FiniToolkit();

private:
    // True when the toolkit was already active when this session was constructed.
    bool m_alreadyActive;
};

} // namespace ZYL
