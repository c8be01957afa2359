// Int32CDP2: the second-generation compressed packet of 32-bit integers that JT 9.x uses for
// every integer array of its shape LODs (topology symbols, vertex codes, index lists).
//
// A packet starts with its value count n (n <= 0 is an empty packet and ends there) and a codec
// byte:
//   0 Null        - the values as plain words;
//   1 Bitlength   - a bit string, either fixed width (min, max, then offsets from min) or
//                   variable width (a mean, then runs of values whose width moves by deltas);
//   3 Arithmetic  - a 16-bit range decoder over one probability table; the escape symbol takes
//                   the next value of a nested out-of-band packet;
//   4 Chopper     - the values split into high and low parts, each its own nested packet, or a
//                   single nested packet when nothing was chopped;
//   5 Move-to-front (JT 10 only) - offsets into a window of recent values, with new values in
//                   a nested packet.
// Decoding yields residuals; a predictor (Lag1 or none) turns them back into values.
//
// Every decoder here reads through a bounds-checked ByteReader, checks every count before it
// allocates, and draws the values it produces from a shared budget, so a hostile packet cannot
// make it allocate or loop beyond that budget. Functions return false on error with a message
// that names the offset of the packet.
#pragma once

#include "platform/jtk/format/ByteReader.h"
#include "platform/jtk/format/ByteWriter.h"
#include "platform/jtk/format/v9/FormatGeneration.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace jt
{
namespace v9
{

// Residual predictors of the 9.x mesh arrays. Lag1 adds the previous value from the fifth value
// on (the first four are stored verbatim); Null leaves the residuals as they are.
enum class Predictor
{
    Null,
    Lag1
};

// How many values the packets of one element may still produce. Real meshes stay orders of
// magnitude below the default; it exists so that a packet claiming billions of zero-width values
// fails instead of exhausting memory.
struct DecodeBudget
{
    static constexpr uint64_t kDefaultValues = uint64_t(1) << 27;
    uint64_t values = kDefaultValues;

    // A budget for an element of the given size: generous for real data (the elements of the
    // sample files decode to fewer than four values per byte; this allows 256) and small
    // enough that a damaged count in a small element cannot make it allocate hundreds of
    // megabytes or spend seconds decoding.
    static DecodeBudget ForElement(size_t bytes)
    {
        DecodeBudget budget;
        const uint64_t scaled = 256 * static_cast<uint64_t>(bytes) + (uint64_t(1) << 16);
        budget.values = scaled < kDefaultValues ? scaled : kDefaultValues;
        return budget;
    }
    // Slot-search steps the mesh decoder may spend; 0 scales the limit to the mesh.
    uint64_t meshWork = 0;
};

// Which packet grammar a field is written in. JT 10 packets (the third generation) add the
// move-to-front codec, nibble-coded bitlength headers and a probability context with escape
// flags; they write out-of-band values only when the table has an escape, and as a plain count
// and values in segments that are compressed as a whole.
struct PacketFormat
{
    FormatGeneration generation = FormatGeneration::V9;
    bool segmentCompressed = false;
};

// Reads one packet of the given grammar into out (replacing its contents) as raw residuals.
// Returns false on error.
bool ReadInt32Cdp(ByteReader& in, const PacketFormat& format, std::vector<int32_t>& out,
                  std::string& error, DecodeBudget& budget);
bool ReadVecI32(ByteReader& in, const PacketFormat& format, Predictor predictor,
                std::vector<int32_t>& out, std::string& error, DecodeBudget& budget);

// Reads one Int32CDP2 packet into out (replacing its contents) as raw residuals.
// Returns false on error.
bool ReadInt32Cdp2(ByteReader& in, std::vector<int32_t>& out, std::string& error,
                   DecodeBudget& budget);

// Reads one packet and unpacks its residuals with the predictor. Returns false on error.
bool ReadVecI32(ByteReader& in, Predictor predictor, std::vector<int32_t>& out, std::string& error,
                DecodeBudget& budget);

// Turns residuals into values in place (32-bit wrap-around arithmetic).
void UnpackResiduals(Predictor predictor, std::vector<int32_t>& values);

// The writer's side. Packets are written with the bitlength codec, in whichever of its fixed
// and variable-width forms is shorter for the values, or with the arithmetic codec (one table
// of every value, no escapes) where an array of few distinct values comes out shorter that way.
// (The Null codec's length field is read two ways; it is never written.)

// Writes residuals as one packet of the given grammar. Returns false when there are too many
// values for the packet's 32-bit bit count; nothing is written then.
bool WriteInt32Cdp(ByteWriter& out, const PacketFormat& format,
                   const std::vector<int32_t>& residuals);
// Packs values with the predictor and writes them as one packet.
bool WriteVecI32(ByteWriter& out, const PacketFormat& format, Predictor predictor,
                 std::vector<int32_t> values);
// Turns values into residuals in place: the inverse of UnpackResiduals.
void PackResiduals(Predictor predictor, std::vector<int32_t>& values);

// The fixed fields and packets of one element in the order they go out, the packets encoded
// side by side on the worker pool once they are large enough to pay for it. The bytes are
// those of writing every packet in its place with WriteVecI32, whatever the number of threads.
class PacketStream
{
public:
    explicit PacketStream(const PacketFormat& format, bool bigEndian = false);

    const PacketFormat& format() const { return format_; }
    // Where the fixed fields after the packets added so far go; valid until the next packet.
    ByteWriter& bytes();
    // Packs values with the predictor as the next packet. Returns false, adding nothing, when
    // there are too many values for one packet.
    bool vecI32(Predictor predictor, std::vector<int32_t> values);
    // Encodes the packets and appends everything, in order, to out.
    void finish(ByteWriter& out);

private:
    struct Piece
    {
        ByteWriter fixed; // the fields before the packet
        bool packet = false;
        Predictor predictor = Predictor::Null;
        std::vector<int32_t> values;
        ByteWriter encoded;
    };
    PacketFormat format_;
    bool bigEndian_;
    std::deque<Piece> pieces_;
    size_t values_ = 0;
};

} // namespace v9
} // namespace jt
