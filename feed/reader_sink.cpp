/*
 * Gives the readers fixed English phrases for the codes the record builders return; a code without
 * its own case gets the general phrase, never null.
 */
#include "reader_sink.h"

namespace kxfeed {

const char* builderMessage(int code) {
    switch (code) {
        case KXF_ERR_RANGE: return "a box or value outside what the records can carry";
        case KXF_ERR_TEXT: return "a name or plate that is not UTF-8";
        case KXF_ERR_FULL: return "more objects than a batch holds";
        case KXF_ERR_ARGUMENT: return "a box in no known space";
        case KXF_ERR_MEMORY: return "out of memory";
        default: return "the record could not be built";
    }
}

}  // namespace kxfeed
