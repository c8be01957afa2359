// JtkTesting: the toolkit's seams for tests, in one place.
//
// Reads what tests must observe (level, init/fini calls, environment options, message filters,
// the message log, the call log, live entities, reference counts, memory accounting, per-function
// creation counts, the sanitised set) and drives the failure switchboard (a chosen create...
// answers null, "no exporter", forced export results, empty buffers, failing configuration
// reads). reset() puts every process-wide piece of toolkit state back to its start, except the
// live entities themselves and the memory still outstanding.
#pragma once

#include "platform/jtk/JtkCallLog.h"
#include "platform/jtk/JtkMessageLog.h"

#include <map>
#include <string>
#include <vector>

class JtkEntity;
class JtkCADExporter;
class JtkHierarchy;

class JtkTesting
{
public:
    static void reset();

    // Lifecycle.
    static int level();
    static int initCalls();
    static int finiCalls();
    static int refusedBelowLevelOne();

    // Environment options and message filters.
    static void setInitialOption(int option, int value);
    static int option(int option);
    static std::vector<int> filterLog();
    static int filter();

    // Logs.
    static std::vector<JtkMessage> messages();
    static bool hasMessage(const std::string& text);
    static std::vector<JtkCall> calls();
    static std::vector<std::string> callNames();

    // Live entities and references.
    static size_t liveEntities();
    static size_t liveEntities(int subType);
    static bool isLive(const JtkEntity* entity);
    // The reference count of a reference-counted entity, -1 for any other.
    static int refCount(const JtkEntity* entity);

    // Memory the toolkit handed out.
    static size_t outstandingBuffers();
    static size_t buffersHandedOut();
    static size_t buffersReleased();
    static size_t badReleases();
    static bool isOutstanding(const void* buffer);

    // Failure switchboard. Function names are the factory's: "createPart", "createCADExporter",
    // "getLayerManager", ... fromCall counts from now (1 = the next call).
    static void failCreate(const std::string& function, int fromCall = 1);
    static void stopFailing(const std::string& function);
    static int createCalls(const std::string& function);
    static void forceExportResult(int result); // -1 off
    static void forceEmptyBuffer(bool on);
    static void forceConfigReadFailure(bool on);
    // The exporter made last (to read its options and export records), or null.
    static JtkCADExporter* lastExporter();

    // The sanitised set and how often it was replaced.
    static std::string sanitizedSet();
    static int sanitizeSetCalls();

    // Registers a JT image: the importer answers root for exactly these bytes.
    static void registerImage(const std::vector<unsigned char>& image, JtkHierarchy* root);
};
