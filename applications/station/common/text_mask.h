#pragma once

#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

/*!
 * A mask an operator writes for a code, such as "AA-0000": "A" stands for
 * a letter, "0" for a digit, "?" for any one character and "*" for any
 * text; every other character stands for itself, so "SN.01" wants a dot
 * and "A+" a plus sign.
 *
 * The barcode settings check serial numbers and sequence identifiers
 * against a mask, and a user input step checks the operator's entry
 * against one: both read a mask through this type, so that one mask means
 * the same everywhere.
 */
class TextMask
{
public:
    explicit TextMask(const QString &mask = QString());

    QString mask() const { return m_mask; }
    bool isEmpty() const { return m_mask.isEmpty(); }

    /*!
     * The regular expression of the mask, unanchored: "A0." gives
     * "[a-zA-Z]\d\.". Empty for an empty mask.
     */
    QString pattern() const;
    //! pattern() between "^" and "$", for a whole text; empty for an empty mask.
    QString anchoredPattern() const;
    //! Whether the whole of \a text fits the mask; an empty mask fits nothing.
    bool matches(const QString &text) const;

private:
    QString m_mask;
};

/*!
 * The masks' patterns for the screens: the singleton "TextMask" of the
 * module "App" 1.0, with TextMask's pattern() and anchoredPattern() of a
 * mask text.
 */
class TextMaskPatterns : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE QString pattern(const QString &mask) const { return TextMask(mask).pattern(); }
    Q_INVOKABLE QString anchoredPattern(const QString &mask) const { return TextMask(mask).anchoredPattern(); }

    //! Registers the singleton, once per process.
    static void registerQmlSingleton();

private:
    static QObject *create(QQmlEngine *engine, QJSEngine *scriptEngine);
};
