// JtkScenePmi: a node's PMI entities (annotations, reference geometry, model views) to and from
// the scene description's NodePmi, for JtkSceneExport and JtkSceneImport.
//
// Annotations keep their kind, name, description, blanked state, last visual frame and visual
// polylines (every accepted call, one after the other); reference geometry its points, look
// and visibility; model views their name, active flag, camera and members, named in the scene
// by position among the node's entities. Visual polygon data (filled text and symbols) has no
// place in the file and is noted as left out.
#pragma once

#include "platform/jtk/JtkUnitHierarchy.h"
#include "platform/jtk/format/JtScene.h"

#include <map>
#include <string>
#include <vector>

namespace JtkScenePmi
{

// The PMI of node; what cannot be carried is noted in messages (once per kind of loss).
jt::NodePmi fromNode(const JtkUnitHierarchy& node, std::vector<std::string>& messages);

// Kinds of PMI entity the toolkit has no entity for (as the file calls them), with how many of
// each were left out.
using LeftOut = std::map<std::string, size_t>;

// Makes the entities of pmi on node (a started toolkit is needed). Entities of kinds the
// toolkit has none for are left out and counted in leftOut; members naming them are dropped.
void toNode(const jt::NodePmi& pmi, JtkUnitHierarchy& node, LeftOut& leftOut);

// The one note for what toNode left out over a whole scene; empty when nothing was.
std::string leftOutNote(const LeftOut& leftOut);

} // namespace JtkScenePmi
