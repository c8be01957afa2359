// Testing seams of the semantic PMI cache: the ids of the objects handed to
// InitWithOccurrencePathFrom, in order, and the number of caches alive, both process-wide.
// ResetHostStandIn clears the log.
#pragma once

#include "platform/host/UTF8String.h"

#include <vector>

namespace ZYL
{
namespace testing
{

std::vector<UTF8String> SemanticInitLog();
long LiveSemanticCaches();
void ResetSemanticPMISeams();

} // namespace testing
} // namespace ZYL
