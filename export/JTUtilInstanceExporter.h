// JTUtilInstanceExporter: makes the JT counterpart of one host instance, the placement of a part
// or an assembly in its parent assembly, and registers it under the instance's id for the
// parent's assembly exporter.
//
// The first placement of a component places the component's own JT node: the node takes the
// instance's transform and is recorded as placed. Every later placement gets a new JtkInstance
// that refers to the component node and carries its own transform. The transform also scales
// from the component's length unit to the instance's. The instance's bounding box, the
// component's box moved into the parent's coordinates, is registered too. An invisible
// instance leaves no trace: nothing is made or registered for it.
//
// The component must have been exported (its node registered) before the instance. Instance
// nodes are never put on layers.
//
// Ownership: the instance and the registry are not owned; a JtkInstance made here lives by its
// registry entry.
#pragma once

class JtkInstance;

namespace ZYL
{

class IInstance;
class JTUtilHelper;

class JTUtilInstanceExporter
{
public:
    JTUtilInstanceExporter(IInstance* instance, JTUtilHelper& registry);
    JTUtilInstanceExporter(const JTUtilInstanceExporter&) = delete;
    JTUtilInstanceExporter& operator=(const JTUtilInstanceExporter&) = delete;

    // False when the component has no registered node that can be placed, when the toolkit
    // refuses the placement's transform, or when it made no instance node for a later
    // placement; nothing is registered then.
    bool Export();

private:
    IInstance* instance;
    JtkInstance* jtInstance = nullptr;
    JTUtilHelper* registry;
};

} // namespace ZYL
