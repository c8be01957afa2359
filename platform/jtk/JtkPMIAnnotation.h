// JtkPMIAnnotation (type 96) and its kinds: the PMI annotations a part shows (dimensions 100,
// geometric tolerances 103, datums 104, datum targets 105, notes 112). An annotation has a
// description text and a blanked state (1 hidden, 0 shown); both are kept as last set, with
// every value set in order.
#pragma once

#include "platform/jtk/JtkPMIVisualEntity.h"

#include <optional>
#include <vector>

class JtkPMIAnnotation : public JtkPMIVisualEntity
{
public:
    TypeID typeID() const override { return kPMIAnnotation; }

    int setDescription(const JtkString& description);
    const JtkString& getDescription() const { return m_description; }
    int setBlanked(int blanked);
    // The last blanked value set, if any, and every value set in order.
    const std::optional<int>& getBlanked() const { return m_blanked; }
    const std::vector<int>& blankedLog() const { return m_blankedLog; }

protected:
    JtkPMIAnnotation() = default;

private:
    JtkString m_description;
    std::optional<int> m_blanked;
    std::vector<int> m_blankedLog;
};

// The concrete kinds differ only in their type.
template <JtkEntity::TypeID Type> class JtkPMIAnnotationOf : public JtkPMIAnnotation
{
public:
    TypeID typeID() const override { return Type; }

private:
    friend class JtkPMIEntity;
    JtkPMIAnnotationOf() = default;
};

using JtkPMIDimension = JtkPMIAnnotationOf<JtkEntity::kPMIDimension>;
using JtkPMIGeometricTolerance = JtkPMIAnnotationOf<JtkEntity::kPMIGeometricTolerance>;
using JtkPMIDatum = JtkPMIAnnotationOf<JtkEntity::kPMIDatum>;
using JtkPMIDatumTarget = JtkPMIAnnotationOf<JtkEntity::kPMIDatumTarget>;
using JtkPMINote = JtkPMIAnnotationOf<JtkEntity::kPMINote>;
