// stationapp: the station program's entry.
#include "station_program.h"

int main(int argc, char *argv[])
{
    return runStationProgram(argc, argv);
}
