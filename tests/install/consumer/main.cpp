// Writes a one-triangle part to a JT image through the output stream, reads the image back with
// the toolkit's importer and prints what came back. Exit status 0 when it all worked.
#include "appearance/JTUtilUtility.h"
#include "platform/host/UTF16String.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkPart.h"
#include "session/JTUtilOutputStream.h"
#include "session/JTUtilSession.h"

#include <cstdio>
#include <string>
#include <vector>

// The exported buffer passes from the stream to the importer and is released once read. Each step
// that fails prints its own line and returns 1.
int main()
{
    // Declared first, so it is destroyed last and outlives the part, the stream and the imported
    // tree.
    ZYL::JTUtilSession session;
    JtkEntityPtr<JtkPart> part = JtkEntityFactory::createPart(JtkString("consumer part"), 0, -1);
    if (!part)
    {
        std::puts("consumer: the toolkit made no part");
        return 1;
    }
    part->setUnits(2);
    JtkPolygonSet* shape = JtkEntityFactory::createPolygonSet(1, 0, 0);
    // One triangle with legs of length 10 and one normal along z per vertex.
    const float v[] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    const float n[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    shape->addPolygon(v, 3, n, 3, nullptr, 0, nullptr, 0, 0);
    part->addShape(shape, 0);

    ZYL::JTUtilOutputStream stream{ZYL::UTF16String(u"consumer.jt")};
    stream.SetRoot(part.get());
    int length = 0;
    unsigned char* buffer = nullptr;
    if (!stream.ExportBuffer(length, buffer) || length <= 0)
    {
        std::puts("consumer: the export gave no image");
        return 1;
    }
    // Copied out now because the buffer is released before the line is printed.
    const std::string header(reinterpret_cast<const char*>(buffer), 14);
    JtkCADImporter* importer = JtkEntityFactory::createCADImporter();
    // A missing importer gives a null result, which the cast below reports like a failed import.
    JtkEntityPtr<JtkHierarchy> back =
        importer != nullptr ? importer->importFromMemory(buffer, length) : nullptr;
    ZYL::JTUtilUtility::JtDelete(buffer);
    // The cast gives null both for no result and for a root that is not a part.
    auto* backPart = dynamic_cast<JtkPart*>(back.get());
    if (backPart == nullptr)
    {
        std::puts("consumer: the image did not read back as a part");
        return 1;
    }
    std::printf("header=%s name=%s shapes=%d\n", header.c_str(), backPart->getName().utf8().c_str(),
                backPart->numPolyShapes(0));
    return backPart->getName().utf8() == "consumer part" && backPart->numPolyShapes(0) == 1 ? 0 : 1;
}
