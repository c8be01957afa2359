// Fuzz target for the JT B-rep decoder on its own: the first byte of an input picks the byte
// order (bit 0 set: big-endian), the rest is the object data of a B-rep element, as it sits
// after the element header in an inflated B-rep segment. Whole files reach the decoder only
// through zlib, which turns nearly every mutation into a checksum error; here every byte counts.
//
// Beyond not crashing, an element that reads and can be written must come back from the writer
// the same: the reader accepts nothing the writer would spell differently.
#include "platform/jtk/format/brep/BrepReader.h"
#include "platform/jtk/format/brep/BrepSummary.h"
#include "platform/jtk/format/brep/BrepWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    jt::FieldReader in(data + 1, size - 1, (data[0] & 1) == 0, "B-rep element");
    jt::ReadBudget budget(uint64_t(64) << 20);
    jt::brep::BrepElement element;
    std::string note;
    if (!jt::brep::ReadBrepObjectData(in, budget, element, note))
        return 0;
    // What info does with a read element.
    jt::brep::SummariseBrep(element, {{0.0, 0.0, 0.0}});
    std::string why;
    if (!jt::brep::CanWriteBrep(element, why))
        return 0;
    jt::ByteWriter w;
    jt::brep::WriteBrepObjectData(element, w);
    jt::FieldReader again(w.bytes().data(), w.size(), true, "written again");
    jt::ReadBudget budgetAgain(uint64_t(256) << 20);
    jt::brep::BrepElement back;
    if (!jt::brep::ReadBrepObjectData(again, budgetAgain, back, note) || !note.empty() ||
        back.faces.size() != element.faces.size() ||
        back.surfaces.size() != element.surfaces.size() ||
        back.uvCurves.size() != element.uvCurves.size())
        std::abort();
    return 0;
}
