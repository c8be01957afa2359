/*
 * Checks that the modeling settings return what was set, and that a value never set reads as
 * absent and not as false. The approximation settings live inside the object and are changed in
 * place through a reference, while the flatten settings do not exist until they are supplied.
 */
#include "platform/host/EditableModelingServiceSettings.h"

#include <gtest/gtest.h>

namespace ZYL
{
namespace
{

TEST(ModelingServiceSettingsTest, KeepsEveryValueGivenAndStartsWithoutFlattenSettings)
{
    EditableModelingServiceSettings settings;
    EXPECT_FALSE(settings.WantQVKApproximation().has_value());
    EXPECT_EQ(settings.GetEditableFlattenSettings(), nullptr);

    settings.SetWantQVKApproximation(true);
    settings.ApproximationSettings().SetApproximateQVKBodyToSourceTolerance(false);
    settings.ApproximationSettings().SetSplitAllPeriodicSurfaces(true, false);
    settings.ApproximationSettings().SetConvertAnalyticsToNurbs(true, false, true);
    settings.ApproximationSettings().SetConvertEllipsesToNurbs(true, false);
    // Both calls must give the same object, or the separate setters above would not add up in one
    // place.
    EXPECT_EQ(&settings.ApproximationSettings(), &settings.ApproximationSettings());

    const EditableQVKApproximationSettings& a = settings.ApproximationSettings();
    EXPECT_EQ(settings.WantQVKApproximation(), true);
    EXPECT_EQ(a.ApproximateQVKBodyToSourceTolerance(), false);
    EXPECT_EQ(a.SplitAllPeriodicSurfaces(), std::make_pair(true, false));
    ASSERT_TRUE(a.ConvertAnalyticsToNurbs().has_value());
    // Only the middle of the three flags was false, so a mix-up with its neighbours would show.
    EXPECT_FALSE(a.ConvertAnalyticsToNurbs()->cylindersAndCones);
    EXPECT_TRUE(a.ConvertAnalyticsToNurbs()->spheresAndTori);
    EXPECT_EQ(a.ConvertEllipsesToNurbs(), std::make_pair(true, false));
    EXPECT_FALSE(a.MakeTolerance().has_value());

    settings.SetFlattenSettings(EditableFlattenSettings());
    ASSERT_NE(settings.GetEditableFlattenSettings(), nullptr);
    // Editing through the pointer changes the stored settings and does not count as another
    // SetFlattenSettings call, so the count below stays 1.
    settings.GetEditableFlattenSettings()->SetFlattenGeometryContainer(true);
    EXPECT_EQ(settings.GetEditableFlattenSettings()->FlattenGeometryContainer(), true);
    EXPECT_EQ(settings.SetFlattenSettingsCallCount(), 1u);
}

} // namespace
} // namespace ZYL
