// EditableModelingServiceSettings: the settings a caller gives the host's modelling service
// before bodies are exported: whether bodies are approximated (and how, in
// EditableQVKApproximationSettings) and whether geometry containers are flattened
// (EditableFlattenSettings).
//
// The stand-in keeps every value it is given and answers it back through the getters; a
// value never set reads as unset (std::nullopt). ApproximationSettings() always gives the
// same settings object. There are no flatten settings until SetFlattenSettings gives some.
#pragma once

#include <optional>
#include <utility>

namespace ZYL
{

class EditableQVKApproximationSettings
{
public:
    void SetApproximateQVKBodyToSourceTolerance(bool value) { toSourceTolerance_ = value; }
    void SetSplitAllPeriodicSurfaces(bool split, bool splitSeamsOnly)
    {
        splitPeriodicSurfaces_ = std::make_pair(split, splitSeamsOnly);
    }
    void SetSplitAllPeriodicCurves(bool value) { splitPeriodicCurves_ = value; }
    void SetUnzipNonmanifold(bool value) { unzipNonmanifold_ = value; }
    void SetMakeTolerance(bool value) { makeTolerance_ = value; }
    struct AnalyticsToNurbs
    {
        bool planes;
        bool cylindersAndCones;
        bool spheresAndTori;
    };
    void SetConvertAnalyticsToNurbs(bool planes, bool cylindersAndCones, bool spheresAndTori)
    {
        analyticsToNurbs_ = AnalyticsToNurbs{planes, cylindersAndCones, spheresAndTori};
    }
    void SetConvertAnalyticICurveToNurbs(bool value) { analyticICurveToNurbs_ = value; }
    void SetConvertStraightsToNurbs(bool value) { straightsToNurbs_ = value; }
    void SetConvertEllipsesToNurbs(bool ellipses, bool circles)
    {
        ellipsesToNurbs_ = std::make_pair(ellipses, circles);
    }

    std::optional<bool> ApproximateQVKBodyToSourceTolerance() const { return toSourceTolerance_; }
    std::optional<std::pair<bool, bool>> SplitAllPeriodicSurfaces() const
    {
        return splitPeriodicSurfaces_;
    }
    std::optional<bool> SplitAllPeriodicCurves() const { return splitPeriodicCurves_; }
    std::optional<bool> UnzipNonmanifold() const { return unzipNonmanifold_; }
    std::optional<bool> MakeTolerance() const { return makeTolerance_; }
    std::optional<AnalyticsToNurbs> ConvertAnalyticsToNurbs() const { return analyticsToNurbs_; }
    std::optional<bool> ConvertAnalyticICurveToNurbs() const { return analyticICurveToNurbs_; }
    std::optional<bool> ConvertStraightsToNurbs() const { return straightsToNurbs_; }
    std::optional<std::pair<bool, bool>> ConvertEllipsesToNurbs() const { return ellipsesToNurbs_; }

private:
    std::optional<bool> toSourceTolerance_;
    std::optional<std::pair<bool, bool>> splitPeriodicSurfaces_;
    std::optional<bool> splitPeriodicCurves_;
    std::optional<bool> unzipNonmanifold_;
    std::optional<bool> makeTolerance_;
    std::optional<AnalyticsToNurbs> analyticsToNurbs_;
    std::optional<bool> analyticICurveToNurbs_;
    std::optional<bool> straightsToNurbs_;
    std::optional<std::pair<bool, bool>> ellipsesToNurbs_;
};

class EditableFlattenSettings
{
public:
    void SetFlattenGeometryContainer(bool value) { flattenGeometryContainer_ = value; }
    std::optional<bool> FlattenGeometryContainer() const { return flattenGeometryContainer_; }

private:
    std::optional<bool> flattenGeometryContainer_;
};

class EditableModelingServiceSettings
{
public:
    void SetWantQVKApproximation(bool value) { wantQVKApproximation_ = value; }
    std::optional<bool> WantQVKApproximation() const { return wantQVKApproximation_; }

    // The approximation settings; the same object on every call.
    EditableQVKApproximationSettings& ApproximationSettings() { return approximation_; }
    const EditableQVKApproximationSettings& ApproximationSettings() const { return approximation_; }

    // The flatten settings, owned by this object; null until SetFlattenSettings was called.
    EditableFlattenSettings* GetEditableFlattenSettings()
    {
        return flatten_ ? &*flatten_ : nullptr;
    }
    // Keeps a copy of settings as the flatten settings.
    void SetFlattenSettings(const EditableFlattenSettings& settings)
    {
        flatten_ = settings;
        ++setFlattenCalls_;
    }
    // How often SetFlattenSettings was called (for tests).
    unsigned SetFlattenSettingsCallCount() const { return setFlattenCalls_; }

private:
    std::optional<bool> wantQVKApproximation_;
    EditableQVKApproximationSettings approximation_;
    std::optional<EditableFlattenSettings> flatten_;
    unsigned setFlattenCalls_ = 0;
};

} // namespace ZYL
