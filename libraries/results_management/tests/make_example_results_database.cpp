// Writes the station's example results database, recorded by the library's
// own recorder: make_example_results_database <new file>.

#include "example_results_run.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: make_example_results_database <new results file>\n";
        return 2;
    }
    QString error;
    if (!ExampleResultsRun::record(arguments.at(1), &error)) {
        err << "cannot record the example run: " << error << "\n";
        return 1;
    }
    return 0;
}
