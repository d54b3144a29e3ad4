// stationapp: the station program's entry.
#include "platform_information.h"
#include "source_revision.h"
#include "station_program.h"

int main(int argc, char *argv[])
{
    StationApplication::PlatformInformation::setGitHash(
        QString::fromLatin1(StationApplication::sourceRevision()));
    return runStationProgram(argc, argv);
}
