// Dequantisation endpoints and Deering normal decoding.
#include "platform/jtk/format/Quantizer.h"
#include "platform/jtk/format/DeeringNormals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Each quantizer takes a low end, a high end and a bit count. With b bits the top code is 2^b - 1,
// so 10 bits run from 0 to 1023.
TEST(UniformQuantizer, MapsTheEndCodesOntoTheRange)
{
    jt::UniformQuantizer q{-2.0f, 6.0f, 10};
    EXPECT_FLOAT_EQ(q.decode(0), -2.0f);
    EXPECT_FLOAT_EQ(q.decode(1023), 6.0f);
    // One step is 8/1023, so code 511 falls half a step short of the midpoint 2, at about 1.99609.
    EXPECT_NEAR(q.decode(511), 2.0f - 8.0f / 2046.0f, 1e-5);
    jt::UniformQuantizer flat{3.0f, 3.0f, 8};
    EXPECT_FLOAT_EQ(flat.decode(200), 3.0f);
    jt::UniformQuantizer none{1.5f, 9.0f, 0};
    EXPECT_FLOAT_EQ(none.decode(7), 1.5f);
    // At 32 bits the top code fills the whole uint32_t, so it can't be computed by shifting a
    // 32-bit one.
    jt::UniformQuantizer wide{0.0f, 1.0f, 32};
    EXPECT_FLOAT_EQ(wide.decode(0xFFFFFFFFu), 1.0f);
}

TEST(DeeringNormals, AxesAndUnitLength)
{
    const unsigned n = 6;
    // Theta runs up to and including 1 << n, here 64. Octant 7 gives +X and octant 0 gives -X.
    auto x = jt::DecodeDeeringNormal(0, 7, 1u << n, 0, n);
    EXPECT_NEAR(x[0], 1.0f, 1e-6);
    EXPECT_NEAR(x[1], 0.0f, 1e-6);
    EXPECT_NEAR(x[2], 0.0f, 1e-6);
    auto minusX = jt::DecodeDeeringNormal(0, 0, 1u << n, 0, n);
    EXPECT_NEAR(minusX[0], -1.0f, 1e-6);
    for (uint32_t s = 0; s < 6; ++s)
        for (uint32_t o = 0; o < 8; ++o)
            for (uint32_t t = 0; t <= (1u << n); t += 7)
                for (uint32_t p = 0; p <= (1u << n); p += 5)
                {
                    auto v = jt::DecodeDeeringNormal(s, o, t, p, n);
                    double len =
                        std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
                    ASSERT_NEAR(len, 1.0, 1e-5) << s << " " << o << " " << t << " " << p;
                }
}

} // namespace
