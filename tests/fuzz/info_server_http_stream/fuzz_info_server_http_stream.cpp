// The information server's HTTP requests as they come off a connection:
// the bytes a plant system sends, cut into the segments they arrive in
// (StationFuzz::peerSegments), to the API worker's request framing (request
// line, headers, announced body length, header block bound, several
// requests on one connection) and on to its routes, the station's identity
// and run status and the remote start among them. Every reply must start
// with a status line; no request may make a file outside the folders the
// routes own.

#include "api_station_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StationFuzz::keepStateAcrossInputs(argc, argv);
    StationFuzz::ApiStation::shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StationFuzz::ApiStation::shared().serveAndCheck(StationFuzz::peerSegments(data, size));
    return 0;
}
