/*
 * Plays the controller with its state held in the registers of a ModbusTcpPeer: presets, program,
 * lock, direction and last tightening are read back from there, not cached. The peer stores a
 * station's write and then calls applyRequest() on its serving thread, which makes the direction
 * follow, logs the write and notes reads of the tightening block. In the other direction tighten()
 * checks the lock and publishes a result built from the selected preset. m_mutex guards only the
 * write log, as the registers have the peer's own lock. readyToTighten() works from the peer's
 * request log, because it needs the order of writes and reads together.
 */
#include <controller_simulation/quendo_controller.h>

#include <QHash>
#include <QVariantList>

#include <chrono>
#include <cstring>

namespace ControllerSimulation {

namespace {

// Has to lie above the last register used, 1109; the peer ignores writes beyond the table and
// reads 0 there.
constexpr int c_tableSize = 1200;
// The counter before the first tightening, so the first tighten() returns 42.
constexpr int c_firstCount = 41;

constexpr quint8 c_readHoldingRegisters = 3;
constexpr quint8 c_writeSingleRegister = 6;
constexpr quint8 c_writeMultipleRegisters = 16;

// Splits the 32 bits of a float, high half first: 12.5 is 0x41480000 and gives 0x4148, 0x0000. The
// value is narrowed to float, so reading it back gives float precision only. memcpy takes the bits
// without breaking the aliasing rules.
QList<quint16> floatWords(double value)
{
    const float number = float(value);
    quint32 bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    return { quint16(bits >> 16), quint16(bits & 0xFFFF) };
}

// Reverses floatWords() and needs the halves in the same order: 0x4148, 0x0000 gives 12.5.
double fromFloatWords(quint16 high, quint16 low)
{
    const quint32 bits = (quint32(high) << 16) | low;
    float number = 0;
    std::memcpy(&number, &bits, sizeof number);
    return double(number);
}

quint16 wordAt(const QByteArray &bytes, int offset)
{
    // The casts to quint8 come before the shift and the OR: where char is signed, a byte such as
    // 0xE8 would be negative and its sign bits would overwrite the high byte.
    return quint16((quint8(bytes.at(offset)) << 8) | quint8(bytes.at(offset + 1)));
}

QVariantMap readChannel(int address, int size = 1)
{
    return { { QStringLiteral("register"), address }, { QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters") },
        { QStringLiteral("size"), size } };
}

// Names a register type for reading as well, since the same holding register can be read back
// after the write.
QVariantMap writeChannel(int address)
{
    return { { QStringLiteral("register"), address }, { QStringLiteral("writeRegisterType"), QStringLiteral("singleRegister") },
        { QStringLiteral("readRegisterType"), QStringLiteral("holdingRegisters") } };
}

// Both ends are inclusive: a float covers two registers, start to start + 1, and a single register
// has start equal to end.
QVariantMap span(const QString &name, int start, int end, const QString &type)
{
    return { { QStringLiteral("parameter_name"), name }, { QStringLiteral("start_address"), start },
        { QStringLiteral("end_address"), end }, { QStringLiteral("type"), type } };
}

} // namespace

QuendoController::QuendoController()
    : m_peer(c_tableSize)
{
    // Firmware 4012 (4.01.2), controller code 1, screwdriver model 3, serial
    // 01 02 03 04 05, which the device reads last byte first (c_screwdriverSerialNumber).
    m_peer.setServerId(QByteArray::fromHex("0000"
                                           "0001"
                                           "0003"
                                           "0FAC"
                                           "0102030405"));
    // Starts with both directions locked, so tighten() returns -1 until the lock register is set
    // to 0 or 2.
    m_peer.setHoldingRegister(c_lockRegister, 1);
    m_peer.setHoldingRegister(c_eventRegister, c_firstCount);
    // The observer keeps a pointer to this object and is set before start(), while no serving
    // thread exists yet.
    m_peer.setRequestObserver([this](const QByteArray &request) { applyRequest(request); });
}

bool QuendoController::start(quint16 port)
{
    return m_peer.start(port);
}

// The peer joins its thread, so applyRequest() is no longer running once this returns.
void QuendoController::stop()
{
    m_peer.stop();
}

QVariantMap QuendoController::deviceConfiguration()
{
    // Added to each channel and layout key, so "presetChange" becomes "presetChangeV2", the id
    // that entryName() looks up.
    const QString suffix = QStringLiteral("V2");
    // The size does not mean the same everywhere: for "presets" it is the number of presets, 16,
    // for "eventData" the number of registers, 10.
    QVariantMap channels {
        { QStringLiteral("presetChange"), writeChannel(c_programRegister) },
        { QStringLiteral("lockChange"), writeChannel(c_lockRegister) },
        { QStringLiteral("directionChange"), writeChannel(c_directionChangeRegister) },
        { QStringLiteral("direction"), readChannel(c_directionRegister) },
        { QStringLiteral("lockScreen"), writeChannel(c_screenLockRegister) },
        { QStringLiteral("motorRun"), readChannel(c_motorRunRegister) },
        { QStringLiteral("currentPreset"), readChannel(c_programRegister, c_presetSize) },
        { QStringLiteral("presets"), readChannel(1, c_presetCount) },
        { QStringLiteral("eventData"), readChannel(c_eventRegister, c_eventSize) },
    };
    QVariantMap generationTwo;
    for (auto it = channels.cbegin(); it != channels.cend(); ++it)
        generationTwo.insert(it.key() + suffix, it.value());

    // Preset spans count from 1 within a preset; event spans are absolute addresses.
    const QVariantList presetKeys { span(QStringLiteral("torque"), 1, 2, QStringLiteral("float")),
        span(QStringLiteral("targetAngle"), 3, 3, QStringLiteral("int")),
        span(QStringLiteral("tcamActm"), 4, 4, QStringLiteral("int")) };
    // These spans describe the block in the order tighten() writes it, torque at 1103 and 1104 for
    // example; a change to one needs the same change in the other.
    const int e = c_eventRegister;
    const QVariantList eventKeys { span(QStringLiteral("eventCountNo"), e, e, QStringLiteral("int")),
        span(QStringLiteral("status"), e + 1, e + 1, QStringLiteral("int")),
        span(QStringLiteral("presetNo"), e + 2, e + 2, QStringLiteral("int")),
        span(QStringLiteral("convertedTorque"), e + 3, e + 4, QStringLiteral("float")),
        span(QStringLiteral("targetTorque"), e + 5, e + 6, QStringLiteral("float")),
        span(QStringLiteral("snugTorqueAngle"), e + 7, e + 7, QStringLiteral("int")),
        span(QStringLiteral("forwardLoosening"), e + 8, e + 8, QStringLiteral("int")),
        span(QStringLiteral("error"), e + 9, e + 9, QStringLiteral("int")) };
    return { { QStringLiteral("channels"), generationTwo },
        { QStringLiteral("parameters"),
            QVariantMap { { QStringLiteral("presetDataKeys") + suffix, presetKeys },
                { QStringLiteral("eventDataKeys") + suffix, eventKeys } } } };
}

namespace {

//! A channel or register field of the controller's device: its id, the identifier of its name and that name in English.
struct EntryName
{
    const char *id;
    const char *textId;
    const char *english;
};

// The ids must match the keys deviceConfiguration() produces, suffix included. QT_TRID_NOOP only
// marks a text for extraction; the translation is looked up at each call of entryName(), so a
// translator installed after this table was built still takes effect.
const EntryName c_entryNames[] = {
    //% "Program selection"
    { "presetChangeV2", QT_TRID_NOOP("StationDemo_Channel_program_selection"), "Program selection" },
    //% "Tool lock"
    { "lockChangeV2", QT_TRID_NOOP("StationDemo_Channel_tool_lock"), "Tool lock" },
    //% "Direction change"
    { "directionChangeV2", QT_TRID_NOOP("StationDemo_Channel_direction_change"), "Direction change" },
    //% "Direction"
    { "directionV2", QT_TRID_NOOP("StationDemo_Channel_direction"), "Direction" },
    //% "Screen lock"
    { "lockScreenV2", QT_TRID_NOOP("StationDemo_Channel_screen_lock"), "Screen lock" },
    //% "Motor running"
    { "motorRunV2", QT_TRID_NOOP("StationDemo_Channel_motor_running"), "Motor running" },
    //% "Current program"
    { "currentPresetV2", QT_TRID_NOOP("StationDemo_Channel_current_program"), "Current program" },
    //% "Programs"
    { "presetsV2", QT_TRID_NOOP("StationDemo_Channel_programs"), "Programs" },
    //% "Tightening results"
    { "eventDataV2", QT_TRID_NOOP("StationDemo_Channel_tightening_results"), "Tightening results" },
    //% "Program data layout"
    { "presetDataKeysV2", QT_TRID_NOOP("StationDemo_Channel_program_data_layout"), "Program data layout" },
    //% "Tightening results layout"
    { "eventDataKeysV2", QT_TRID_NOOP("StationDemo_Channel_tightening_results_layout"), "Tightening results layout" },
    //% "First register"
    { "register", QT_TRID_NOOP("StationDemo_Field_first_register"), "First register" },
    //% "Number of registers"
    { "size", QT_TRID_NOOP("StationDemo_Field_number_of_registers"), "Number of registers" },
    //% "Read from"
    { "readRegisterType", QT_TRID_NOOP("StationDemo_Field_read_from"), "Read from" },
    //% "Written with"
    { "writeRegisterType", QT_TRID_NOOP("StationDemo_Field_written_with"), "Written with" },
    //% "Status"
    { "type", QT_TRID_NOOP("StationDemo_Field_status"), "Status" },
    //% "Shown on"
    { "display", QT_TRID_NOOP("StationDemo_Field_shown_on"), "Shown on" },
    // The controller's status rows, named as the channels they read.
    { "motorRun", QT_TRID_NOOP("StationDemo_Channel_motor_running"), "Motor running" },
    { "direction", QT_TRID_NOOP("StationDemo_Channel_direction"), "Direction" },
    { "currentPreset", QT_TRID_NOOP("StationDemo_Channel_current_program"), "Current program" },
};

} // namespace

QString QuendoController::entryName(const QString &id)
{
    for (const EntryName &entry : c_entryNames) {
        if (id != QLatin1String(entry.id))
            continue;
        // The station's texts, where the program installed them; its English otherwise.
        const QString translated = qtTrId(entry.textId);
        // qtTrId() returns the identifier itself when no translation is found, and that is how a
        // missing one is recognised: "size" then gives "Number of registers".
        return translated == QLatin1String(entry.textId) ? QString::fromLatin1(entry.english) : translated;
    }
    return id;
}

// Ignores a program outside 1 to 16. Program 3 starts at register 21: torque in 21 and 22, angle
// in 23, control mode in 24. The other six registers of the preset keep their values.
void QuendoController::setPreset(int program, double torque, int angle, int controlMode)
{
    if (program < 1 || program > c_presetCount)
        return;
    m_peer.setHoldingRegisters(1 + (program - 1) * c_presetSize,
        floatWords(torque) + QList<quint16> { quint16(angle), quint16(controlMode) });
}

QuendoController::Preset QuendoController::preset(int program) const
{
    if (program < 1 || program > c_presetCount)
        return {};
    const int first = 1 + (program - 1) * c_presetSize;
    return { fromFloatWords(m_peer.holdingRegister(first), m_peer.holdingRegister(first + 1)),
        m_peer.holdingRegister(first + 2), m_peer.holdingRegister(first + 3) };
}

// Gives the register as written, so it can be 0 or above c_presetCount; tighten() and preset()
// check the range themselves.
int QuendoController::selectedProgram() const
{
    return m_peer.holdingRegister(c_programRegister);
}

int QuendoController::lockState() const
{
    return m_peer.holdingRegister(c_lockRegister);
}

bool QuendoController::fasteningAllowed() const
{
    const int lock = lockState();
    // Any other value counts as locked, one outside the documented 0 to 3 included.
    return lock == 0 || lock == 2;
}

// One 16-bit register, so the count goes from 65535 back to 0.
int QuendoController::eventCount() const
{
    return m_peer.holdingRegister(c_eventRegister);
}

QList<QuendoController::Write> QuendoController::writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

// writes() takes the lock and returns a copy, so this must not lock m_mutex itself.
QList<quint16> QuendoController::writesTo(int address) const
{
    QList<quint16> values;
    for (const Write &write : writes()) {
        if (write.address == address)
            values.append(write.value);
    }
    return values;
}

// Empties the log only; the registers keep what was written.
void QuendoController::clearWrites()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writes.clear();
}

// Replays the request log. With from 0 and program 3: request 0 writes 3 to register 1000, request
// 1 writes 0 to 1001 and frees the screwdriver, request 2 reads from 1100, and the result is 3,
// the index just past that reading. A later write of 1 to register 1001 turns it back to -1.
int QuendoController::readyToTighten(int from, int program) const
{
    const QList<QByteArray> requests = m_peer.requests();
    int selected = -1;
    bool freed = false;
    int ready = -1;
    // Starts at 0 and not at from, because a program selected earlier is still the selected one
    // when the lock is freed later.
    for (int i = 0; i < requests.size(); ++i) {
        const QByteArray &request = requests.at(i);
        // 7 bytes of header, the function code, an address and a value or count make 12; anything
        // shorter lacks the fields read below.
        if (request.size() < 12)
            continue;
        const quint8 function = quint8(request.at(7));
        const int address = wordAt(request, 8);
        // Only single-register writes count as selection or lock change, the form
        // deviceConfiguration() gives for these channels.
        if (function == c_writeSingleRegister && address == c_programRegister) {
            selected = wordAt(request, 10);
        } else if (function == c_writeSingleRegister && address == c_lockRegister) {
            const int lock = wordAt(request, 10);
            // The program is compared at the moment of freeing, so the selection has to come
            // before the lock write. A freeing before from does not count.
            freed = i >= from && (lock == 0 || lock == 2) && (program < 0 || selected == program);
            // Locked again since (a pause): what counts is the freeing after it.
            if (!freed)
                ready = -1;
        } else if (freed && ready < 0 && function == c_readHoldingRegisters && address == c_eventRegister) {
            // The first reading after the freeing is kept; later ones leave the index alone.
            ready = i + 1;
        }
    }
    return ready;
}

int QuendoController::tighten(const Tightening &result)
{
    if (!fasteningAllowed())
        return -1;
    const int program = selectedProgram();
    // A program without a preset, 0 or 17 for example, still tightens, with a target torque of 0.
    QList<quint16> targetTorque { 0, 0 };
    if (program >= 1 && program <= c_presetCount) {
        // The two words are copied as they are, registers 11 and 12 for program 2, so the reported
        // target equals the stored one bit for bit.
        const int preset = 1 + (program - 1) * c_presetSize;
        targetTorque = { m_peer.holdingRegister(preset), m_peer.holdingRegister(preset + 1) };
    }
    // Wraps as the register does, so after 65535 both the return value and the register are 0.
    const int count = (eventCount() + 1) & 0xFFFF;
    // One call stores all ten words, 1100 to 1109, under a single lock. Written one by one, the
    // station could read the new counter together with the values of the previous tightening.
    m_peer.setHoldingRegisters(c_eventRegister,
        QList<quint16> { quint16(count), quint16(result.ok ? 1 : 2), quint16(program) } + floatWords(result.torque)
            + targetTorque
            + QList<quint16> { quint16(result.angle), quint16(m_peer.holdingRegister(c_directionRegister)),
                quint16(result.error) });
    return count;
}

// Runs on the peer's serving thread after the answer has gone out and with the peer's lock
// released, which is why it may set registers here.
void QuendoController::applyRequest(const QByteArray &request)
{
    // Only writes change the controller; libmodbus has already stored them.
    if (request.size() < 12)
        return;
    const quint8 function = quint8(request.at(7));
    const int address = wordAt(request, 8);
    // Counts any read whose range includes register 1100: 10 registers from 1095 do, 10 from 1090
    // end at 1099 and do not.
    if (function == c_readHoldingRegisters && address <= c_eventRegister
        && address + wordAt(request, 10) > c_eventRegister) {
        // Stored before the counter moves, so whoever sees the new count also finds the time of
        // that read or a later one.
        m_lastEventBlockReadNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch()).count();
        ++m_eventBlockReads;
    }
    QList<Write> applied;
    if (function == c_writeSingleRegister) {
        applied.append({ address, wordAt(request, 10) });
    } else if (function == c_writeMultipleRegisters && request.size() >= 13) {
        // In a multiple write the number of registers is at byte 10, the byte count at 12 and the
        // values start at 13.
        const int count = wordAt(request, 10);
        // Stops at the end of the request even if the count promises more. Two registers make 17
        // bytes: words at 13 and 15 are taken, one at 17 would lie outside.
        for (int i = 0; i < count && 13 + 2 * i + 1 < request.size(); ++i)
            applied.append({ address + i, wordAt(request, 13 + 2 * i) });
    }
    // The current direction follows the written change, and does so before the write is logged:
    // whoever finds the write in writes() can already read the new direction.
    for (const Write &write : qAsConst(applied)) {
        if (write.address == c_directionChangeRegister)
            m_peer.setHoldingRegister(c_directionRegister, write.value);
    }
    // Taken only now, after the calls to the peer, so this lock and the peer's are not held
    // together. A read leaves the list empty and adds nothing.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writes.append(applied);
}

} // namespace ControllerSimulation
