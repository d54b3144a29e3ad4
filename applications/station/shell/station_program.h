#pragma once

/*!
 * \file
 * The whole station program, from the command line to the exit code: the
 * display, the Qt application and its QML engine, the traces, the quit
 * signals, the start-up diagnostics, then startApplication() (startup.h).
 * stationapp's main() is this one call; a test harness program makes the
 * same call after setApplicationCreatedHook().
 */

//! Runs the station program with the process's \a argc and \a argv; returns the exit code.
int runStationProgram(int argc, char *argv[]);
