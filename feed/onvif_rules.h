#pragma once

// ONVIF analytics rules to shapes, and the rule topics whose notifications flash them.

#include "onvif_parse.h"
#include "shape_set.h"

#include <string>

namespace kxfeed {

// Empties the set and fills it with the rules' zones and lines; a rule the set refuses is noted
// in `fault`.
void rulesToShapes(const OnvifRuleSet& rules, kxf_shapes& set, OnvifFault& fault);
// RuleEngine/LineDetector/Crossed or RuleEngine/FieldDetector/ObjectsInside, each level under
// any prefix.
bool isRuleTopic(const std::string& topic);

}  // namespace kxfeed
