// The API server's HTTP requests, each sent whole as one segment: the
// request line and query, the headers that pick the body's reading (JSON
// object, octet-stream upload with its Content-Disposition file name), and
// the routes over real folders: the sequence list, downloads, uploads and
// deletions of ".seq" files, element exports, run results and reports.
// Every reply must start with a status line, and no request may make a
// file outside the folders the routes own or under a name that is no plain
// name there; the folders are put back after each input.

#include "api_station_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StationFuzz::keepStateAcrossInputs(argc, argv);
    StationFuzz::ApiStation::shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StationFuzz::ApiStation::shared().serveAndCheck({StationFuzz::bytes(data, size)});
    return 0;
}
