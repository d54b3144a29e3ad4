#pragma once

// Values as an element's replies carry them on the bus, read from a fuzz
// input: any of the types a lower element may put in a reply map (numbers
// of every width, NaN and infinities among the doubles, texts, bytes, lists,
// maps, hashes, an invalid value), nested, for the targets of what a command
// reads in those replies. Header only.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>

#include "fuzz_stream.h"

namespace StationFuzz {

/*!
 * Reads values from \a input: a type byte, then the value. A map's keys are
 * mostly names of \a keys (a byte below 0x80 picks one), so that the
 * fuzzer meets the entries the reader looks for; a higher byte gives a key
 * of its own (a chunk).
 */
class VariantReader
{
public:
    VariantReader(InputReader &input, QStringList keys)
        : m_input(input)
        , m_keys(std::move(keys))
    {
    }

    //! The next value; lists and maps nest at most \a depth deep.
    QVariant value(int depth = 3)
    {
        switch (m_input.byte() % 12) {
        case 0:
            return QVariant();
        case 1:
            return bool(m_input.byte() & 1);
        case 2:
            return qint32(number(4));
        case 3:
            return quint32(number(4));
        case 4:
            return qlonglong(number(8));
        case 5: {
            const quint64 bits = number(8);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        case 6:
            return QString::fromUtf8(m_input.chunk());
        case 7:
            return m_input.chunk();
        case 8: {
            QVariantList list;
            for (int count = m_input.byte() % 8; count > 0 && depth > 0; --count)
                list.append(value(depth - 1));
            return list;
        }
        case 9:
            return map(depth);
        case 10: {
            QVariantHash hash;
            for (int count = m_input.byte() % 8; count > 0 && depth > 0; --count) {
                const QString name = key();
                hash.insert(name, value(depth - 1));
            }
            return hash;
        }
        default: {
            QStringList texts;
            for (int count = m_input.byte() % 8; count > 0; --count)
                texts.append(QString::fromUtf8(m_input.chunk()));
            return texts;
        }
        }
    }

    //! A map of at most fifteen entries.
    QVariantMap map(int depth = 3)
    {
        QVariantMap entries;
        for (int count = m_input.byte() % 16; count > 0 && depth > 0; --count) {
            const QString name = key();
            entries.insert(name, value(depth - 1));
        }
        return entries;
    }

private:
    QString key()
    {
        const quint8 pick = m_input.byte();
        if (pick < 0x80 && !m_keys.isEmpty())
            return m_keys.at(pick % m_keys.size());
        return QString::fromUtf8(m_input.chunk());
    }

    quint64 number(int bytes)
    {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | m_input.byte();
        return value;
    }

    InputReader &m_input;
    const QStringList m_keys;
};

} // namespace StationFuzz
