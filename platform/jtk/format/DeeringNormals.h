// DeeringNormals: encoding and decoding of JT's quantised normals.
//
// The unit sphere is cut into 8 octants by the signs of x, y and z, and each octant into 6
// sextants by the planes x = y, x = z and y = z. Inside a sextant two angles of n bits each
// (theta and psi) place the normal. JT stores the four codes in separate arrays.
#pragma once

#include <array>
#include <cstdint>

namespace jt
{

// The unit normal of the codes; sextant 0..5, octant 0..7, theta and psi in 0..2^bits.
std::array<float, 3> DecodeDeeringNormal(uint32_t sextant, uint32_t octant, uint32_t theta,
                                         uint32_t psi, unsigned bits);

struct DeeringCodes
{
    uint32_t sextant = 0, octant = 0, theta = 0, psi = 0;
};

// The codes of bits bits (1..13) whose decoded normal lies closest to the unit vector n: the
// octant from the signs, then in each sextant the nearest angles, and the best of those and
// their neighbours. A vector that is not a unit vector of finite components is taken as +z.
DeeringCodes EncodeDeeringNormal(const float* n, unsigned bits);

} // namespace jt
