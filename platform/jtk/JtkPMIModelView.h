// JtkPMIModelView (type 124): a saved view of a model: whether it is the active view, the
// camera (type 0 or 1, eye position, target point, eye direction with a twist angle in
// degrees, viewport diameter) and the PMI entities shown in it, each named by its id and CAD
// type (with a name and a spare number kept as given).
//
// Values are kept as last set (absent until set); members are kept in order as added, so a
// member added twice is listed twice.
#pragma once

#include "platform/jtk/JtkPMIEntity.h"

#include <array>
#include <optional>
#include <vector>

class JtkPMIModelView : public JtkPMIEntity
{
public:
    struct Member
    {
        int id = 0;
        int cadType = 0;
        JtkString name;
        int spare = 0;
    };

    TypeID typeID() const override { return kPMIModelView; }

    int setBActive(int active);
    int setCameraType(int type);
    int setEyePosition(double x, double y, double z);
    int setTargetPoint(double x, double y, double z);
    int setEyeDirection(double x, double y, double z, double twistDegrees);
    int setViewportDiameter(double diameter);
    // Returns 1.
    int addMember(int id, int cadType, const JtkString& name, int spare);

    const std::optional<int>& getBActive() const { return m_active; }
    const std::optional<int>& getCameraType() const { return m_cameraType; }
    const std::optional<std::array<double, 3>>& getEyePosition() const { return m_eye; }
    const std::optional<std::array<double, 3>>& getTargetPoint() const { return m_target; }
    const std::optional<std::array<double, 4>>& getEyeDirection() const { return m_direction; }
    const std::optional<double>& getViewportDiameter() const { return m_viewportDiameter; }
    int numMembers() const { return static_cast<int>(m_members.size()); }
    const Member* getMember(int index) const;

private:
    friend class JtkPMIEntity;
    JtkPMIModelView() = default;

    std::optional<int> m_active;
    std::optional<int> m_cameraType;
    std::optional<std::array<double, 3>> m_eye;
    std::optional<std::array<double, 3>> m_target;
    std::optional<std::array<double, 4>> m_direction;
    std::optional<double> m_viewportDiameter;
    std::vector<Member> m_members;
};
