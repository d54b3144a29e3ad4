#pragma once

#include <utilities/utilslib_global.h>

#include <QtGlobal>

#include <atomic>

/*!
 * The process-wide source of the 64-bit identifiers that number messages,
 * instructions and orders.
 *
 * Every thread draws from the one counter; each call hands out a value no
 * other call gets. The first value after start or reset is 1, so 0 can
 * stand for "no id".
 */
class UTILSLIB_EXPORT DIdBuilder
{
public:
    //! The instance of the process, which exists from the moment the library is loaded.
    static DIdBuilder *getInstance();

    //! The next identifier.
    quint64 getId64();
    //! The next identifier of the same counter, cut to its low 32 bits.
    quint32 getId32();
    //! Starts the counter over, so that the next identifier is 1.
    void resetId();

    constexpr DIdBuilder() = default;

private:
    Q_DISABLE_COPY(DIdBuilder)

    std::atomic<quint64> m_counter { 0 };
};
