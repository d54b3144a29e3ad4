// stationapp: the station program's entry.
#include <station/shell/application/platform_information.h>
#include <station/shell/application/source_revision.h>
#include <station/shell/station_program.h>

int main(int argc, char *argv[])
{
    // The revision is stored before runStationProgram() runs, so whatever the station program
    // starts can already read it.
    StationApplication::PlatformInformation::setGitHash(
        QString::fromLatin1(StationApplication::sourceRevision()));
    return runStationProgram(argc, argv);
}
