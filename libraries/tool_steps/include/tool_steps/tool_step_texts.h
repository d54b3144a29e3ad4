#pragma once

#include <QString>
#include <QVariantMap>

/*!
 * \file
 * What the steps that show a reading between two limits (the analog-input
 * and measurement steps) write on the operator's panel, so that both show
 * values, missing limits and their fields the same way.
 */
namespace ToolStep {

/*!
 * \a value in the general floating-point format with 6 significant digits
 * (as printf's %g: 12.5, 16, 1.23457e+06), one space, then \a unit. With an
 * empty unit the text still ends with the space, as the panel lays it out.
 */
QString valueText(double value, const QString &unit);

//! "-∞": the lower limit shown when there is none.
QString noLowerLimitText();
//! "∞": the upper limit shown when there is none.
QString noUpperLimitText();

/*!
 * One field of the panel's tool group, as "stepStarted" defines it: its
 * \a fieldId, the translated text of \a labelId, no target nor current
 * value yet, grouped; \a extra adds or replaces keys ("proximity",
 * "visible").
 */
QVariantMap fieldDefinition(const QString &fieldId, const char *labelId, const QVariantMap &extra = {});

/*!
 * The "toolsData" of "stepStarted": one group for the role "tool" holding
 * \a fields in order.
 */
QVariantList toolFieldList(const QVariantList &fields);

} // namespace ToolStep
