// PLACEHOLDER
#include "lib_sequencer.h"

void Sequencer::loadFilteredResults(const QString &)
{
}

void Sequencer::loadAllResults()
{
}

// False does not mean that a row can be read: getSequenceFilesModelBaseNameAt() gives an empty
// string for every row.
bool Sequencer::isSequenceFilesProxyModelEmpty() const
{
    return false;
}

bool Sequencer::isSequenceFilesSourceModelEmpty() const
{
    return false;
}

bool Sequencer::isResultsFilesProxyModelEmpty() const
{
    return false;
}

bool Sequencer::isResultsFilesSourceModelEmpty() const
{
    return false;
}

// Not the negation of isSequenceFilesSourceModelEmpty(): both answer false.
bool Sequencer::isSequenceAvailable() const
{
    return false;
}

bool Sequencer::isResultsAvailable() const
{
    return false;
}

// The index is not used, so no range applies: -1 and 0 alike give a null QString, for which
// isEmpty() is true.
QString Sequencer::getSequenceFilesModelBaseNameAt(int) const
{
    return QString();
}

QString Sequencer::getResultsFilesModelFileNameAt(int) const
{
    return QString();
}

QString Sequencer::getResultsFilesModelFullFileNameAt(int) const
{
    return QString();
}

// Emits no signal, so a caller gets no notice from this call.
void Sequencer::generateReportExamplePreview(const QString &, const QString &, const QVariantMap &)
{
}

void Sequencer::generatePdfFromResultFile(const QString &, const QString &, const QString &, const QString &,
    const QString &)
{
}

void Sequencer::getTemplateFromResultFile(const QString &)
{
}

// Both strings are ignored, and the answers of the model queries above stay the same after it.
void Sequencer::setResultFilter(const QString &, const QString &)
{
}

void Sequencer::setAllResultsFilter(const QString &)
{
}

void Sequencer::setReworkableFilter(const QString &, const QString &)
{
}

void Sequencer::setAcceptedStatus(const QStringList &)
{
}

void Sequencer::setSequencesFilter(const QString &, const QString &)
{
}

void Sequencer::sltSetSequencesFilter(const QString &, const QString &)
{
}

void Sequencer::sltSetResultFilter(const QString &, const QString &, const QString &)
{
}

void Sequencer::sltPdfGeneratedFromResultFile(bool, const QString &, const QString &)
{
}
