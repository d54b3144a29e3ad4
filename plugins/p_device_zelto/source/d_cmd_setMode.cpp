/*
 * Translates the mode text into a register word and leaves the sending to the base class.
 * executeTheCommand() checks the text, modeWord() finds the word, configured or default, and
 * writeRegister() sends it; the base class then sets "doneOk" from the reply. A refusal on the way
 * returns false before anything is sent.
 */
#include "d_cmd_setMode.h"

#include <utilities/logging/d_utilities_log.h>

namespace ZeltoDevice {

namespace {

// Serves both as the name of the parameter and as the name of the channel written to.
const QString c_mode = QStringLiteral("mode");
const QString c_master = QStringLiteral("master");
const QString c_slave = QStringLiteral("slave");
constexpr uint c_masterWord = 1;
constexpr uint c_slaveWord = 0;

} // namespace

DCmdSetMode::DCmdSetMode(const QVariantMap &parameters, QObject *parent)
    : DZeltoWriteCommand(QStringLiteral("mode"), parameters, parent)
{
    setDescription(QStringLiteral("Set ZELTO mode (master / slave)"));
    declareAParameter(c_mode, QStringLiteral("strg"), QStringLiteral("master / slave"), c_slave);
    // Without a result of its own, a done write and a refused one would answer alike.
    declareDoneOk();
}

DCmdSetMode::DCmdSetMode(QObject *parent)
    : DCmdSetMode(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetMode::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetMode>(new DCmdSetMode(parameters, parent()));
}

bool DCmdSetMode::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const QString mode = getParameterValue(c_mode, c_slave).toString();
    // Compared exactly, so "Master" or "master " is refused.
    if (mode != c_master && mode != c_slave) {
        D_LOG(critical) << "ERROR: ZELTO device: Expected master or slave but got" << mode;
        return false;
    }
    uint word = 0;
    const bool master = mode == c_master;
    if (!modeWord(master ? QStringLiteral("modeMasterValue") : QStringLiteral("modeSlaveValue"),
            master ? c_masterWord : c_slaveWord, &word))
        return false;
    return writeRegister(c_mode, word);
}

// The word may be overwritten even when the method returns false, so the caller must use it only
// after true.
bool DCmdSetMode::modeWord(const QString &name, uint defaultWord, uint *word)
{
    const QVariant configured = getParameterById(name, QMetaType::QString, QVariant());
    // An empty map: the element has no parameters at all.
    if (!configured.isValid() || configured.userType() == QMetaType::QVariantMap) {
        *word = defaultWord;
        return true;
    }
    // toUInt() gives 0 for a text that is no number, so only the flag tells that apart from a
    // configured "0". It reads decimal: " 16 " passes after trimming and 65535 is the highest word
    // accepted, while "0x10", "-1" and 65536 are refused.
    bool isNumber = false;
    *word = configured.toString().trimmed().toUInt(&isNumber);
    if (isNumber && *word <= 0xFFFFu)
        return true;
    D_LOG(critical) << "ERROR: ZELTO device: the parameter" << name << "is no 16-bit number:" << configured;
    return false;
}

} // namespace ZeltoDevice
