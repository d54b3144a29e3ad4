#pragma once

#include <QByteArray>
#include <QList>

namespace StationTest {

/*!
 * One Modbus TCP request as a peer recorded it (ModbusTcpPeer::requests()),
 * cut to what a device test compares: the function code, the first
 * register or coil, and the word after it (the quantity of a read or of a
 * multiple write, the value of a single write; 0xFF00 switches a coil on).
 */
struct ModbusRequest
{
    int function = 0;
    int address = 0;
    int word = 0;

    bool operator==(const ModbusRequest &other) const
    {
        return function == other.function && address == other.address && word == other.word;
    }

    //! \a frame decoded; -1 for a field the frame is too short to hold.
    static ModbusRequest decoded(const QByteArray &frame);
    //! The requests among \a frames whose function is in \a functions, in order.
    static QList<ModbusRequest> decoded(const QList<QByteArray> &frames, const QList<int> &functions);
    /*!
     * Whether \a frames hold a write (function 5, 6, 15 or 16) followed by
     * a read of \a readFunction at \a address after the last such write:
     * what a read-back of a written output looks like.
     */
    static bool readAfterLastWrite(const QList<QByteArray> &frames, int readFunction, int address);
};

//! A text for test failure messages: "function 6 at 40, word 500".
QByteArray toText(const ModbusRequest &request);

} // namespace StationTest
