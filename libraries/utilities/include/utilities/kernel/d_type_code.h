#pragma once

#include <utilities/utilslib_global.h>

#include <QJSValue>
#include <QJsonValue>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

class QJSEngine;

/*!
 * The type of a command parameter or result, named by a short tag such as
 * "strg", "ui16", "uint", "bool" or "varM".
 *
 * Each code is the Qt meta-type identifier of the type it names. Only tags
 * make a code: a declaration that gives a long name ("string") gets the
 * undefined code "udef", which accepts no valid value. Tags and long names
 * are compared case-sensitively.
 *
 * The class also converts values to a code, and JSON values and variants
 * into values of a JavaScript engine for QML.
 */
class UTILSLIB_EXPORT DTypeCode : public QObject
{
    Q_OBJECT

public:
    //! The codes of the type table; each equals the Qt meta-type identifier it names.
    enum _enTypeCode : qint32 {
        CeTcUdef = QMetaType::UnknownType,
        CeTcBool = QMetaType::Bool,
        CeTcInt = QMetaType::Int,
        CeTcUint = QMetaType::UInt,
        CeTcSi64 = QMetaType::LongLong,
        CeTcUi64 = QMetaType::ULongLong,
        CeTcDbl = QMetaType::Double,
        CeTcVarM = QMetaType::QVariantMap,
        CeTcVarL = QMetaType::QVariantList,
        CeTcStrg = QMetaType::QString,
        CeTcStrL = QMetaType::QStringList,
        CeTcByAr = QMetaType::QByteArray,
        CeTcBiAr = QMetaType::QBitArray,
        CeTcDate = QMetaType::QDate,
        CeTcTime = QMetaType::QTime,
        CeTcDtTm = QMetaType::QDateTime,
        CeTcRgXp = QMetaType::QRegExp,
        CeTcVarH = QMetaType::QVariantHash,
        CeTcUuid = QMetaType::QUuid,
        CeTcPtr = QMetaType::VoidStar,
        CeTcSi32 = QMetaType::Long,
        CeTcSi16 = QMetaType::Short,
        CeTcChar = QMetaType::Char,
        CeTcUi32 = QMetaType::ULong,
        CeTcUi16 = QMetaType::UShort,
        CeTcUi08 = QMetaType::UChar,
        CeTcFlt = QMetaType::Float,
        CeTcSi08 = QMetaType::SChar,
        CeTcVart = QMetaType::QVariant,
        CeTcVoid = QMetaType::Void,
        CeTcJsnV = QMetaType::QJsonValue,
        CeTcJsnO = QMetaType::QJsonObject,
        CeTcJsnA = QMetaType::QJsonArray,
        CeTcJsnD = QMetaType::QJsonDocument,
        CeTcByAL = QMetaType::QByteArrayList,
        CeTcNull = QMetaType::Nullptr,
        CeTcFont = QMetaType::QFont,
        CeTcIcon = QMetaType::QIcon,
        CeTcBiMp = QMetaType::QBitmap,
    };

    //! Each tag ("strg") and its code; filled when the library is loaded.
    static const QMap<QString, int> c_valMap;
    //! Each code and its long name ("string"); filled when the library is loaded.
    static const QMap<int, QString> c_typesName;

    //! The undefined code "udef".
    explicit DTypeCode(QObject *parent = nullptr);
    //! The code of \a tag; "udef" when no tag equals it (long names are not tags).
    explicit DTypeCode(const QString &tag, QObject *parent = nullptr);
    //! The code of the literal \a tag, which would otherwise be ambiguous between a text and a JSON value.
    template <int N>
    explicit DTypeCode(const char (&tag)[N], QObject *parent = nullptr)
        : DTypeCode(QString::fromUtf8(tag), parent)
    {
    }
    //! The code of the tag held by \a tag; "udef" when it holds no string.
    explicit DTypeCode(const QJsonValue &tag, QObject *parent = nullptr);
    //! \a code as it is, also when the table does not know it.
    explicit DTypeCode(_enTypeCode code, QObject *parent = nullptr);
    //! Copies the code; the copy gets the parent of \a other.
    DTypeCode(const DTypeCode &other);
    //! Copies the code only; the parent stays.
    DTypeCode &operator=(const DTypeCode &other);

    //! Takes the code of \a tag; "udef" when no tag equals it (long names are not tags).
    void set(const QString &tag);
    //! Takes the code of the literal \a tag.
    template <int N>
    void set(const char (&tag)[N])
    {
        set(QString::fromUtf8(tag));
    }
    //! Takes the code of the tag held by \a tag; "udef" when it holds no string.
    void set(const QJsonValue &tag);
    //! Takes \a code as it is, also when the table does not know it.
    void set(_enTypeCode code);

    //! Whether the code is not "udef".
    bool isValid() const;
    //! Whether the code is the meta-type \a metaTypeId.
    bool isType(int metaTypeId) const;
    /*!
     * Whether a value of meta-type \a metaTypeId fits this code: "vart"
     * accepts every type, "jsnO" also a variant map, any other code its own
     * type only.
     */
    bool isCompatible(int metaTypeId) const;
    //! Whether \a value converts to this code, or its type fits it as isCompatible(int) says.
    bool isCompatible(const QVariant &value) const;

    /*!
     * Whether \a other fits where this code is declared. Not symmetric: "vart"
     * equals every code, but only "vart" equals "vart"; "jsnO" equals "varM",
     * but "varM" does not equal "jsnO".
     */
    bool operator==(const DTypeCode &other) const;
    //! The exact negation of operator==(), so just as asymmetric.
    bool operator!=(const DTypeCode &other) const;

    //! The tag of the code; "udef" when the table does not know the code.
    QString toString() const;
    //! The long name of the code; "unfound" when the table does not know the code.
    QString fullName() const;

    /*!
     * The code of \a tag, as set() takes it, without an object: for tables
     * that keep many declared types.
     */
    static _enTypeCode codeOf(const QString &tag);
    //! Whether \a value fits \a code, as isCompatible(const QVariant &) says.
    static bool isCompatible(_enTypeCode code, const QVariant &value);
    //! The tag of \a code, as toString() gives it.
    static QString tagOf(_enTypeCode code);
    //! The long name of \a code, as fullName() gives it.
    static QString nameOf(_enTypeCode code);

    //! Whether Qt can convert \a value to \a code.
    static bool canConvert(const QVariant &value, _enTypeCode code);
    /*!
     * \a value converted to \a code. A value that Qt cannot convert is taken
     * unchanged by "vart", read from its text by "varM" (an empty map when the
     * text is no map), and otherwise returned unchanged with a critical log
     * line. \a ok, when given, tells whether the value became a value of the
     * code.
     */
    static QVariant convertTo(QVariant value, _enTypeCode code, bool *ok = nullptr);
    /*!
     * As convertTo() with the code named by \a name, a tag or a long name; an
     * unknown name is "vart", which returns the value unchanged.
     */
    static QVariant convertTo(QVariant value, const QString &name, bool *ok = nullptr);
    //! \a value converted to this object's code.
    QVariant convertIn(QVariant value) const;

    /*!
     * \a value as a value of \a engine, read as this object's code: numbers
     * become whole numbers for integer codes and are dropped (undefined) for
     * codes that take no number; objects and arrays are converted member by
     * member with the same code. Without an engine the result is undefined.
     */
    QJSValue convertToJsValue(const QJsonValue &value, QJSEngine *engine) const;
    //! \a value as a value of \a engine, read as this object's code.
    QJSValue convertToJsValue(const QVariant &value, QJSEngine *engine) const;
    /*!
     * \a value as a value of \a engine, read as \a code. A failed conversion
     * gives the QML error value of setJSError() and logs a critical line.
     * Without an engine the result is undefined.
     */
    static QJSValue convertToJsValue(const QVariant &value, QJSEngine *engine, _enTypeCode code);

private:
    _enTypeCode m_code = CeTcUdef;
};
