// DeeringNormals: decoding of JT's quantised normals.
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

// The codes of the direction n (any length; a zero vector codes +z), the inverse of the above:
// codes[0..3] = sextant, octant, theta, psi, each angle rounded to the nearest of its 2^bits
// steps.
std::array<uint32_t, 4> EncodeDeeringNormal(const float* n, unsigned bits);

} // namespace jt
