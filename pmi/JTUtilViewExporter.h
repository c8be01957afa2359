// JTUtilViewExporter: turns one host model view into JT model views, one under the JT node of
// every part or assembly that shows the view.
//
// Each model view gets the view's name and active flag, the first of the view's cameras for
// which the registry holds a record (scaled from the camera's length unit into the
// component's), and as members the PMI entities of the component that the view shows. A member
// hidden in the component's own state is shown again (annotations unblanked, reference
// geometry made visible), since the view lists it as visible.
//
// Run it after the structure and the PMI of the components and after the camera exporters.
// The exporter holds the view and the registry (neither owned) and keeps nothing between calls;
// the model views belong to the nodes they are made under.
#pragma once

#include "platform/host/UTF8String.h"

class JtkPMIModelView;
class JtkUnitHierarchy;

namespace ZYL
{

class IView;
class JTUtilHelper;
struct JTUtilCamera;

class JTUtilViewExporter
{
public:
    JTUtilViewExporter(IView* view, JTUtilHelper& registry);
    ~JTUtilViewExporter();

    // False when no component shows the view (or there is no view); true otherwise, even when
    // no model view could be made.
    bool Export();

private:
    void CreateModelView(const UTF8String& componentId, JtkUnitHierarchy* node);
    // Sets the camera values on modelView, lengths scaled by scale.
    static void ApplyCamera(JtkPMIModelView* modelView, const JTUtilCamera& camera, double scale);
    // Adds the PMI entities of node that the view shows in the component as members.
    void AddMembers(JtkPMIModelView* modelView, const UTF8String& componentId,
                    JtkUnitHierarchy* node) const;

    IView* view;
    JTUtilHelper* registry;
};

} // namespace ZYL
