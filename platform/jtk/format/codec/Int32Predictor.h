// Int32Predictor: the residual predictors of JT integer packets.
//
// An integer packet stores residuals; the predictor named by the field turns them back into
// values. The first four values are stored as they are (they prime the predictor); after that
// each value is its residual plus (or, for the Xor kinds, xor) a prediction from the values
// already rebuilt. All arithmetic wraps in 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jt
{

enum class Int32Predictor
{
    Lag1,
    Lag2,
    Stride1,
    Stride2,
    StripIndex,
    Ramp,
    Xor1,
    Xor2,
    Null
};

// Rebuilds values from residuals in place.
void UnpackResiduals(Int32Predictor predictor, std::vector<int32_t>& values);
// The inverse: turns values into the residuals that UnpackResiduals rebuilds them from.
void PackResiduals(Int32Predictor predictor, std::vector<int32_t>& values);

} // namespace jt
