// The Keyence sensor's reply lines as the camera tool reads them: the raw
// TCP driver hands each line, cut at its carriage return, to the tool's
// listening command, which reads it into an event. The input is a series of
// such lines; each is read as Latin-1 text, as the driver decodes it, so
// that every text the driver could hand on is met (a zero byte or spaces
// included, which the driver would cut or trim).

#include "d_cmd_eventListen.h"

#include <fuzz_stream.h>
#include <fuzz_target.h>

using namespace KeyenceCameraTool;

namespace {

//! The listening command, its reader within reach.
class Listening : public DCmdEventListen
{
public:
    Listening()
        : DCmdEventListen(nullptr)
    {
    }
    using DCmdEventListen::readAnswer;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StationFuzz::quietApplication();
    static const Listening *const listening = new Listening;
    StationFuzz::forEachLine(StationFuzz::bytes(data, size), '\r', [](const QString &text) {
        // The command's reader parses the line itself; parsing it here again would halve the rate.
        QVariantMap event;
        listening->readAnswer(text, event);
    });
    return 0;
}
