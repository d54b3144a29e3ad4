#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

namespace HytorcTool {

//! \a value read as a number and rounded to the nearest whole number; 0 when it is none.
qint64 roundedInteger(const QVariant &value);
//! \a value read as a number and truncated toward zero (12.5 gives 12); 0 when it is none.
qint64 truncatedInteger(const QVariant &value);
//! Hundredths of a unit as whole units, truncated toward zero (-150 gives -1).
qint64 wholeUnits(qint64 hundredths);

} // namespace HytorcTool
