#pragma once

// xs:dateTime as ONVIF frames carry it ("2024-05-01T12:00:00.040Z") to seconds since 1970.

#include <string>

namespace kxfeed {

// False for text that is not such a time; without a zone the time is taken as UTC.
bool parseUtcTime(const std::string& text, double& seconds);

}  // namespace kxfeed
