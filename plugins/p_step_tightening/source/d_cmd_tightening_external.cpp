#include "d_cmd_tightening.h"

void DCmdStart::enterProcessing()
{
    // PLACEHOLDER
}

void DCmdStart::onUpdateSequenceParameters(const QUuid &, const QString &, const QVariantMap &)
{
    // PLACEHOLDER
}

bool DCmdStart::extractLabelParameters(const QMap<QString, QVariantMap> &, const QMap<QString, QString> &, const QSharedPointer<Action> &)
{
    // PLACEHOLDER
    return false;
}
