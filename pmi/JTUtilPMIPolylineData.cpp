/*
 * Turns the pieces of host curves into flat point, offset and group arrays and hands them to a
 * toolkit visual entity. SetFromCurve sends a temporary object to each piece as a visitor; the
 * matching Visit fills it with one polyline, and Append joins it to what is already here. Offsets
 * count points while groups count entries of offsets, so the two are shifted by different amounts
 * when joined. ApplyStyle writes its values per polyline, so it has to run after the geometry is
 * in place and before ApplyTo.
 */
#include "pmi/JTUtilPMIPolylineData.h"

#include "appearance/JTUtilPMIStyle.h"
#include "platform/host/AssertOption.h"
#include "platform/host/ICurve.h"
#include "platform/host/IPolyLineData.h"
#include "platform/host/IStraightData.h"
#include "platform/host/Transf.h"

#include <climits>

namespace ZYL
{
namespace
{

constexpr int kCoordinatesPerPoint = 3;
// Also the length of kDefaultColor and of the rgba buffer in ApplyStyle, which are copied by this
// count; the three have to change together.
constexpr int kColorComponents = 4;
// The group kind of polylines.
constexpr int kPolylineGroupKind = 0;
// The toolkit takes the offsets as int, and the points as 3 doubles each.
constexpr unsigned kMaxPoints = INT_MAX / kCoordinatesPerPoint;

struct FontStyle
{
    int font;
    int style;
};

// Host curve fonts that have a toolkit line style.
constexpr FontStyle kLineStyles[] = {
    {0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 4}, {6, 2}, {7, 6}, {8, 7}, {9, 3},
};

void AppendPoint(std::vector<double>& points, double x, double y, double z)
{
    points.push_back(x);
    points.push_back(y);
    points.push_back(z);
}

} // namespace

bool JTUtilPMIPolylineData::LineStyleOfFont(int hostFont, JtkPMIPolylineStyle& style)
{
    for (const FontStyle& entry : kLineStyles)
    {
        if (entry.font == hostFont)
        {
            style = static_cast<JtkPMIPolylineStyle>(entry.style);
            return true;
        }
    }
    return false;
}

void JTUtilPMIPolylineData::Clear()
{
    points.clear();
    offsets.clear();
    groups.clear();
    auxiliary.clear();
    styles.clear();
    colors.clear();
}

// Clearing comes first, so an early return leaves an empty object, which Append then ignores.
void JTUtilPMIPolylineData::Visit(IPolyLineData* data)
{
    Clear();
    if (data == nullptr)
        return;
    unsigned count = 0;
    if (data->PointCount(count) != eDataSuccess || count == 0)
        return;
    // More points than the toolkit can count cannot be right: the piece is left out.
    if (count > kMaxPoints)
    {
        AssertOption::IsAssertEnabled();
        return;
    }
    // A point the piece cannot give is left out; the others still make the polyline.
    int read = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        if (data->PointAt(i, x, y, z) != eDataSuccess)
            continue;
        AppendPoint(points, x, y, z);
        ++read;
    }
    if (read == 0)
        return;
    // The end is the number of points read, not count: with 5 points of which one fails, offsets
    // is {0, 4}. The 2 in groups is the number of entries in offsets.
    offsets = {0, read};
    groups = {2, kPolylineGroupKind};
}

void JTUtilPMIPolylineData::Visit(IStraightData* data)
{
    Clear();
    if (data == nullptr)
        return;
    double rx = 0.0;
    double ry = 0.0;
    double rz = 0.0;
    if (data->RootPoint(rx, ry, rz) != eDataSuccess)
        return;
    double dx = 0.0;
    double dy = 0.0;
    double dz = 0.0;
    if (data->Direction(dx, dy, dz) != eDataSuccess)
        return;
    const Position root(rx, ry, rz);
    // The direction is added unscaled, so its length is the length of the line: root (1, 0, 0) and
    // direction (0, 0, 5) end at (1, 0, 5).
    const Position end = root + Vector(dx, dy, dz);
    AppendPoint(points, root.x, root.y, root.z);
    AppendPoint(points, end.x, end.y, end.z);
    offsets = {0, 2};
    groups = {2, kPolylineGroupKind};
}

void JTUtilPMIPolylineData::SetFromCurve(ICurve* curve)
{
    if (curve == nullptr)
        return;
    const size_t pieces = curve->CurveDataCount();
    for (size_t i = 0; i < pieces; ++i)
    {
        ICurveData* piece = curve->CurveDataAt(i);
        if (piece == nullptr)
            continue;
        // A fresh object per piece is needed because Visit clears its target: visiting with this
        // object would erase the pieces read before.
        JTUtilPMIPolylineData one;
        piece->AcceptVisitor(&one);
        Append(one);
    }
}

void JTUtilPMIPolylineData::Append(const JTUtilPMIPolylineData& other)
{
    if (other.points.empty() || other.offsets.empty())
        return;
    if (points.empty() || offsets.empty())
    {
        *this = other;
        return;
    }
    // Both are taken before the arrays grow, since PolylineCount and offsets.back() change with
    // the first push below.
    const size_t count = PolylineCount();
    const int lastOffset = offsets.back();
    const size_t otherCount = other.PolylineCount();
    // Polylines that would run past what the toolkit's offsets can count are not appended.
    const size_t allPoints = (points.size() + other.points.size()) / kCoordinatesPerPoint;
    // Tested before the first change, so a refused append leaves this object as it was.
    // Subtracting from INT_MAX keeps the test itself from overflowing.
    if (allPoints > kMaxPoints || other.offsets.back() > INT_MAX - lastOffset ||
        offsets.size() + other.offsets.size() > size_t(INT_MAX) ||
        groups.size() + other.groups.size() > size_t(INT_MAX))
    {
        AssertOption::IsAssertEnabled();
        return;
    }

    points.insert(points.end(), other.points.begin(), other.points.end());
    // The leading 0 of other is skipped, as this object's end already marks that start: {0, 4} and
    // {0, 2} join to {0, 4, 6}.
    for (size_t i = 1; i < other.offsets.size(); ++i)
        offsets.push_back(other.offsets[i] + lastOffset);
    for (size_t i = 0; i + 1 < other.groups.size(); i += 2)
    {
        // Shifted by the polyline count, not by the size of offsets, because that leading 0 was
        // dropped: in the same example the group end 2 becomes 2 + 1 = 3, the size of {0, 4, 6}.
        groups.push_back(other.groups[i] + static_cast<int>(count));
        groups.push_back(other.groups[i + 1]);
    }

    // Colours and styles go per polyline: where only one side has them, the other side's
    // polylines get the defaults, so that they stay one per polyline.
    if (!colors.empty() || !other.colors.empty())
    {
        // Own polylines are padded before other's colours go in, which keeps the colours in
        // polyline order: two uncoloured ones followed by a red one give white, white, red.
        if (colors.empty())
        {
            for (size_t i = 0; i < count; ++i)
                colors.insert(colors.end(), kDefaultColor, kDefaultColor + kColorComponents);
        }
        if (other.colors.empty())
        {
            for (size_t i = 0; i < otherCount; ++i)
                colors.insert(colors.end(), kDefaultColor, kDefaultColor + kColorComponents);
        }
        else
        {
            colors.insert(colors.end(), other.colors.begin(), other.colors.end());
        }
    }
    if (!styles.empty() || !other.styles.empty())
    {
        if (styles.empty())
            styles.assign(count, kDefaultStyle);
        if (other.styles.empty())
            styles.insert(styles.end(), otherCount, kDefaultStyle);
        else
            styles.insert(styles.end(), other.styles.begin(), other.styles.end());
    }
}

void JTUtilPMIPolylineData::ApplyTo(JtkPMIEntity* entity)
{
    if (points.empty() || offsets.empty() || entity == nullptr ||
        !entity->isOfSubType(JtkEntity::kPMIVisualEntity))
        return;
    auto* visual = static_cast<JtkPMIVisualEntity*>(entity);
    visual->setVisualPolylines(kCoordinatesPerPoint, static_cast<int>(offsets.size()),
                               static_cast<int>(groups.size()), offsets.data(), groups.data(),
                               points.data(), auxiliary.empty() ? nullptr : auxiliary.data(),
                               styles.empty() ? nullptr : styles.data(), kColorComponents,
                               colors.empty() ? nullptr : colors.data());
}

void JTUtilPMIPolylineData::ApplyStyle(const JTUtilPMIStyle& style)
{
    if (points.empty() || offsets.empty())
        return;
    colors.clear();
    styles.clear();
    auxiliary.clear();
    const size_t count = PolylineCount();
    double rgba[4];
    if (style.Color(rgba))
    {
        for (size_t i = 0; i < count; ++i)
            colors.insert(colors.end(), rgba, rgba + kColorComponents);
    }
    IRenderStyle::CurveStyleFontTypeEnum font = IRenderStyle::eCurveFontSolid;
    JtkPMIPolylineStyle lineStyle = kDefaultStyle;
    // Font 0 maps to style 0, the default, so styles stays empty and ApplyTo passes null; font 6
    // on three polylines gives {2, 2, 2}.
    if (style.LineType(font) && LineStyleOfFont(font, lineStyle) && lineStyle != 0)
        styles.assign(count, lineStyle);
}

void JTUtilPMIPolylineData::ExtendBox(const Transf& transform, JTUtilPMIBox& box) const
{
    for (size_t i = 0; i + 2 < points.size(); i += kCoordinatesPerPoint)
    {
        Position p(points[i], points[i + 1], points[i + 2]);
        p *= transform;
        box.Add(p);
    }
}

} // namespace ZYL
