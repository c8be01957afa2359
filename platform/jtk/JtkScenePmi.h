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

#include <string>
#include <vector>

namespace JtkScenePmi
{

// The PMI of node; what cannot be carried is noted in messages (once per kind of loss).
jt::NodePmi fromNode(const JtkUnitHierarchy& node, std::vector<std::string>& messages);

// Makes the entities of pmi on node (a started toolkit is needed). Entities of kinds the
// toolkit has none for, and members naming them, are left out and noted.
void toNode(const jt::NodePmi& pmi, JtkUnitHierarchy& node, std::vector<std::string>& messages);

} // namespace JtkScenePmi
