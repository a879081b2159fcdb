#pragma once

// The elements the ONVIF reader's handlers know by name (onvif_parse.cpp lists their names).

#include <cstdint>

namespace kxfeed {

enum class OnvifTag : uint8_t {
    Other, Frame, Message, Transformation, Translate, Scale, Object, BoundingBox, Class,
    ClassCandidate, Type, Likelihood, PlateNumber, VehicleInfo, CellLayout, SimpleItem,
    RuleEngineConfiguration, Rule, ElementItem, Polygon, Polyline, Point, Event, Source,
    NotificationMessage, Topic
};

}  // namespace kxfeed
