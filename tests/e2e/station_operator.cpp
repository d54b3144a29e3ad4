/*
 * Turns an operator's actions into requests to the window's automation channel and each answer
 * into a yes or no. The state queries answer for the present moment, while the steps chain clicks,
 * typing and waits with short-circuit conditions, so the first part that fails ends the step.
 * launch() needs chooseSequence() before startRun(), because the serial number goes into the panel
 * that chooseSequence() leaves open. A step that fails leaves its reason in m_lastError, and a
 * later success does not clear it.
 */
#include "station_operator.h"

#include "window_driver.h"

#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QJsonObject>

namespace StationTest {

namespace {

const QString c_selectionPanel = QStringLiteral("SelectSequencePanel");

} // namespace

QJsonObject accessUsers(const QList<StationUser> &users)
{
    QJsonArray stored;
    int index = 0;
    for (const StationUser &user : users) {
        // The counter is padded to two digits to complete the id's last group: the first user's id
        // ends in 9c01, the tenth's in 9c10. The ids follow the list's order, so the same list
        // gives the same ids again.
        stored.append(QJsonObject {
            { QStringLiteral("id"), QStringLiteral("{7a0c1c5e-3a51-4c8e-9b1e-6f1d2a7b9c%1}").arg(++index, 2, 10, QLatin1Char('0')) },
            { QStringLiteral("name"), user.name }, { QStringLiteral("number"), user.number },
            { QStringLiteral("roles"), user.rights }, { QStringLiteral("permanent"), true } });
    }
    return QJsonObject { { QStringLiteral("users"), stored } };
}

StationOperator::StationOperator(WindowDriver &window)
    : m_window(window)
{
}

bool StationOperator::shown(const QString &name, const QString &under)
{
    // An answer without "visible" reads as false, so it counts as not shown.
    QJsonObject find { { QStringLiteral("op"), QStringLiteral("find") }, { QStringLiteral("name"), name } };
    if (!under.isEmpty())
        find.insert(QStringLiteral("under"), under);
    return m_window.ask(find).value(QStringLiteral("visible")).toBool();
}

bool StationOperator::shownAndEnabled(const QString &name, const QString &under)
{
    QJsonObject find { { QStringLiteral("op"), QStringLiteral("find") }, { QStringLiteral("name"), name } };
    if (!under.isEmpty())
        find.insert(QStringLiteral("under"), under);
    // Both values come from one answer, so they describe the item at the same moment.
    const QJsonObject found = m_window.ask(find);
    return found.value(QStringLiteral("visible")).toBool() && found.value(QStringLiteral("enabled")).toBool();
}

bool StationOperator::opened(const QString &popup)
{
    return m_window.property(popup, QString(), QStringLiteral("opened")).toBool();
}

bool StationOperator::popupShown(const QString &popup)
{
    return m_window.property(popup, QString(), QStringLiteral("visible")).toBool();
}

bool StationOperator::waitOpened(const QString &popup, bool open)
{
    return m_window.waitForProperty(popup, QString(), QStringLiteral("opened"), open);
}

bool StationOperator::stackBusy()
{
    return m_window.property(QStringLiteral("pageStack"), QString(), QStringLiteral("busy")).toBool();
}

bool StationOperator::onMenu()
{
    // Asks for "visible" and not "opened", since a popup in its closing transition is no longer
    // opened but still lies over the page.
    return shown(QStringLiteral("MainPage")) && !stackBusy() && !popupShown(QStringLiteral("tilePopup"))
        && !popupShown(QStringLiteral("loginPopup"));
}

bool StationOperator::waitForProductionPage()
{
    // The page can be visible while the stack still slides it in, so both conditions must hold in
    // the same poll.
    if (!waitUntil([&] { return shown(QStringLiteral("ProductionPage")) && !stackBusy(); }))
        return failed(QStringLiteral("the production page does not show"));
    return true;
}

bool StationOperator::logIn(const QString &number, const QString &name)
{
    if (!opened(QStringLiteral("loginPopup"))
        && (!m_window.click(QStringLiteral("userButton")) || !waitOpened(QStringLiteral("loginPopup"))))
        return failed(QStringLiteral("no login panel: ") + m_window.lastError());
    // The product's logo covers the panel for a moment when it first opens.
    m_window.waitForProperty(QStringLiteral("logoCover"), QStringLiteral("SelectUser"), QStringLiteral("visible"), false);
    // The panel's closing alone does not tell who was logged in: a number that belongs to another
    // user fails at the header's name.
    if (!m_window.type(QStringLiteral("userField"), QStringLiteral("SelectUser"), number)
        || !m_window.key(QStringLiteral("Return")) || !waitOpened(QStringLiteral("loginPopup"), false)
        || !m_window.waitForProperty(QStringLiteral("userNameText"), QString(), QStringLiteral("text"), name))
        return failed(QStringLiteral("%1 cannot log in: %2").arg(name, m_window.lastError()));
    return true;
}

bool StationOperator::chooseSequence(const QString &sequenceId)
{
    // After a run the station may open the production choice by itself.
    waitUntil([&] { return onMenu() || (opened(QStringLiteral("tilePopup")) && shown(c_selectionPanel)); });
    // If the wait above runs out, the click is still tried, and its failure is what gets reported.
    if (!shown(c_selectionPanel) && !m_window.click(QStringLiteral("tile_production"), QStringLiteral("MainPage")))
        return failed(QStringLiteral("no production tile: ") + m_window.lastError());
    // The focus is awaited before typing so that the keys land in the field; its move on to the
    // serial field is the sign that the sequence was taken.
    if (!waitOpened(QStringLiteral("tilePopup"))
        || !m_window.waitForProperty(QStringLiteral("sequenceField"), c_selectionPanel, QStringLiteral("activeFocus"), true)
        || !m_window.type(QStringLiteral("sequenceField"), c_selectionPanel, sequenceId)
        || !m_window.key(QStringLiteral("Return"))
        || !m_window.waitForProperty(QStringLiteral("serialField"), c_selectionPanel, QStringLiteral("activeFocus"), true))
        return failed(QStringLiteral("the sequence %1 cannot be chosen: %2").arg(sequenceId, m_window.lastError()));
    return true;
}

bool StationOperator::startRun(const QString &serial)
{
    // Needs the selection panel open, as chooseSequence() leaves it.
    if (!m_window.type(QStringLiteral("serialField"), c_selectionPanel, serial) || !m_window.key(QStringLiteral("Return")))
        return failed(QStringLiteral("the serial number cannot be typed: ") + m_window.lastError());
    return waitForProductionPage();
}

bool StationOperator::launch(const QString &sequenceId, const QString &serial)
{
    return chooseSequence(sequenceId) && startRun(serial);
}

bool StationOperator::failed(const QString &why)
{
    // Returning false lets a step record its reason and end in one statement.
    m_lastError = why;
    return false;
}

} // namespace StationTest
