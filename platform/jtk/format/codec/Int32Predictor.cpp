#include "platform/jtk/format/codec/Int32Predictor.h"

namespace jt
{

namespace
{

uint32_t predict(Int32Predictor p, const uint32_t* v, size_t i)
{
    switch (p)
    {
    case Int32Predictor::Lag1:
    case Int32Predictor::Xor1:
        return v[i - 1];
    case Int32Predictor::Lag2:
    case Int32Predictor::Xor2:
        return v[i - 2];
    case Int32Predictor::Stride1:
        return v[i - 1] + (v[i - 1] - v[i - 2]);
    case Int32Predictor::Stride2:
        return v[i - 2] + (v[i - 2] - v[i - 4]);
    case Int32Predictor::StripIndex:
    {
        int32_t d = static_cast<int32_t>(v[i - 2] - v[i - 4]);
        if (d > -8 && d < 8)
            return v[i - 2] + (v[i - 2] - v[i - 4]);
        return v[i - 2] + 2;
    }
    case Int32Predictor::Ramp:
        return static_cast<uint32_t>(i);
    case Int32Predictor::Null:
        break;
    }
    return 0;
}

} // namespace

void UnpackResiduals(Int32Predictor predictor, std::vector<int32_t>& values)
{
    if (predictor == Int32Predictor::Null || values.size() <= 4)
        return;
    std::vector<uint32_t> v(values.begin(), values.end());
    bool isXor = predictor == Int32Predictor::Xor1 || predictor == Int32Predictor::Xor2;
    for (size_t i = 4; i < v.size(); ++i)
    {
        uint32_t p = predict(predictor, v.data(), i);
        v[i] = isXor ? (v[i] ^ p) : (v[i] + p);
    }
    for (size_t i = 0; i < v.size(); ++i)
        values[i] = static_cast<int32_t>(v[i]);
}

void PackResiduals(Int32Predictor predictor, std::vector<int32_t>& values)
{
    if (predictor == Int32Predictor::Null || values.size() <= 4)
        return;
    // Predictions come from the original values, so they are kept until every residual is made.
    std::vector<uint32_t> v(values.begin(), values.end());
    bool isXor = predictor == Int32Predictor::Xor1 || predictor == Int32Predictor::Xor2;
    for (size_t i = 4; i < v.size(); ++i)
    {
        uint32_t p = predict(predictor, v.data(), i);
        values[i] = static_cast<int32_t>(isXor ? (v[i] ^ p) : (v[i] - p));
    }
}

} // namespace jt
