/*
 * Feeds object inputs to a port of the INTL data type, one per call of input, which FuzzPort's run
 * drives from the fuzz bytes.
 */
#include "harness.h"

#include "fuzz_port.h"
#include "intl_records.h"
#include "kestrix.h"

namespace {

class IntlPort : public FuzzPort {
public:
    IntlPort() : FuzzPort(KX_DATATYPE_INTL) {}

private:
    void input(FuzzReader& in) override {
        stamps_.advance(in);
        // Owns the payloads the records point at, so it must outlive the handover below.
        HostMemory memory;
        const std::vector<RV_KX_INTL_OBJECT> records = intlRecords(in, stamps_, memory);
        handOverRecords(in, records.data(), sizeof(RV_KX_INTL_OBJECT), records.size());
    }
};

}  // namespace

void runIntlInput(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    IntlPort().run(in);
}
