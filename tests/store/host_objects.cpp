#include "host_objects.h"

#include "store/intl_class.h"

#include <algorithm>
#include <cstring>

namespace {

void writeName(uint8_t classID, uint8_t* payload, const std::string& name) {
    char* field = nullptr;
    size_t size = 0;
    if (classID == INTL_CLASS_FACE) {
        field = reinterpret_cast<RV_KX_OBJECT_FACE*>(payload)->szName;
        size = sizeof(RV_KX_OBJECT_FACE::szName);
    } else if (classID == INTL_CLASS_GOODS) {
        field = reinterpret_cast<RV_KX_OBJECT_GOODS*>(payload)->szName;
        size = sizeof(RV_KX_OBJECT_GOODS::szName);
    }
    if (field == nullptr) return;
    std::memset(field, 0, size);
    std::memcpy(field, name.data(), std::min(name.size(), size - 1));
}

std::string afterPrefix(const std::string& line, const std::string& prefix) {
    std::string rest = line.substr(prefix.size());
    if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, ".\n") == 0)
        rest.resize(rest.size() - 2);
    return rest;
}

}  // namespace

HostObjects& HostObjects::add(uint8_t classID, int32_t objectID, uint32_t frameNo, uint32_t pts,
                              const std::string& name) {
    RV_KX_INTL_OBJECT record{};
    record.byClassID = classID;
    record.nObjectID = objectID;
    record.nFrameNo = frameNo;
    record.nPTS = pts;
    const size_t size = intlPayloadSize(classID);
    if (size != 0) {
        payloads_.emplace_back(new uint8_t[size]);
        uint8_t* payload = payloads_.back().get();
        for (size_t i = 0; i < size; ++i) payload[i] = static_cast<uint8_t>(i * 7 + objectID + pts);
        writeName(classID, payload, name);
        record.pObject = payload;
    }
    records_.push_back(record);
    return *this;
}

int HostObjects::feed(CKXDataUnit& unit, int frameNo) const {
    return unit.parseKXIfAttriByPTS(bytes(), length(), frameNo);
}

std::vector<std::string> drawnObjects(const std::vector<std::string>& log) {
    const std::string faceName = "mask fe = ";
    const std::string goodsName = "goods name = ";
    std::vector<std::string> drawn;
    for (const std::string& line : log) {
        if (line.rfind(faceName, 0) == 0) {
            const size_t name = line.find("name = ");
            drawn.push_back("face:" + afterPrefix(line, line.substr(0, name + 7)));
        } else if (line.rfind(goodsName, 0) == 0) {
            drawn.push_back("goods:" + afterPrefix(line, goodsName));
        } else if (line == "Info | Enter drawKXIfAttri_Traffic.\n") {
            drawn.push_back("traffic");
        } else if (line == "Info | Enter drawKXIfAttri_Body.\n") {
            drawn.push_back("body");
        }
    }
    return drawn;
}

size_t countLines(const std::vector<std::string>& log, const std::string& message) {
    return static_cast<size_t>(std::count(log.begin(), log.end(), message));
}

std::vector<uint32_t> frameNumbers(const std::deque<RV_KX_INTL_OBJECT*>& entries) {
    std::vector<uint32_t> frames;
    for (const RV_KX_INTL_OBJECT* entry : entries) frames.push_back(entry->nFrameNo);
    return frames;
}
