#pragma once

#include <utilities/utilslib_global.h>

#include <QDateTime>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

/*!
 * \file
 * Numbered user messages.
 *
 * A component declares its messages once, each with a number, a level, a
 * short code and a description that may hold parameter tags (a name between
 * "%%" on both sides, as in "Motor %%id%% stopped"). It then creates
 * messages by number with the values of their tags; each message is stamped
 * with the moment and source location of its creation and turns into
 * display or log text.
 *
 * \code
 * declareMessage(12, CeMlError, "MOT_STOP", "Motor %%id%% stopped at %%pos%%");
 * const QSharedPointer<IMessage> message
 *     = newMessage(__FILE__, __LINE__, Q_FUNC_INFO, 12, { { "id", 3 }, { "pos", 4.5 } });
 * message->text(); // "Motor 3 stopped at 4.5"
 * \endcode
 *
 * The declaration registry is one plain map per process without a lock:
 * declare messages at start-up, before any thread creates messages by
 * number. A message has no lock of its own; its map form is implicitly
 * shared, so copies of it may pass between threads.
 */

//! The level of a message; the short names are those of the text forms.
enum _enMessageLevel : qint32 {
    CeMlDebug = 0, //!< "Dbg"
    CeMlVerbose = 1, //!< "Vrb"
    CeMlInfo = 2, //!< "Inf"
    CeMlWarning = 3, //!< "Wrn"
    CeMlError = 4, //!< "Err"
    CeMlFatal = 5, //!< "Ftl"
};

//! One entry of a declaration table; a number of 0xFFFFFFFF ends the table.
struct _stMessageDeclaration
{
    unsigned int number;
    _enMessageLevel level;
    char const *code; //!< UTF-8
    char const *description; //!< UTF-8, with parameter tags
};

/*!
 * A user message, as its holders see it. Every property lives in the
 * message's map form under a four-letter key ("indx", "nmbr", "levl",
 * "code", "desc", "keys", "prms", "date", "file", "line", "func").
 */
class UTILSLIB_EXPORT IMessage
{
public:
    //! The index its holder gave the message; 0 when none.
    virtual uint index() const = 0;
    //! The declared number; 0 for a message made directly from a text.
    virtual uint number() const = 0;
    //! The level (an _enMessageLevel value); -1 when the message has none.
    virtual int level() const = 0;
    virtual QString code() const = 0;
    //! The description with its tags unreplaced.
    virtual QString description() const = 0;
    //! The parameter values by tag name.
    virtual QVariantMap parameters() const = 0;
    //! The moment of creation, in UTC.
    virtual QDateTime date() const = 0;
    //! The date as "yyyy-MM-dd hh:mm:ss.zzz"; empty without a date.
    virtual QString dateText() const = 0;
    /*!
     * The description with every tag replaced by its parameter's text. A
     * tag of the description whose parameter is missing reads "-" and is
     * logged.
     */
    virtual QString text() const = 0;
    //! Short level name, date text, file, line, function and text, joined by " ; ".
    virtual QString toStringWithLocation() const = 0;
    //! Short level name, date text, function and text, joined by " ; ".
    virtual QString toStringWithFunction() const = 0;
    //! Short level name, date text and text, joined by " ; ".
    virtual QString toShortString() const = 0;
    //! Replaces the parameter values.
    virtual void setParameters(const QVariantMap &parameters) = 0;
    //! Sets the value of one parameter.
    virtual void setParameter(const QString &name, const QVariant &value) = 0;
    //! The map form as one variant.
    virtual QVariant toVariant() const = 0;
    //! A copy of the map form; getMessage() rebuilds the message from it.
    virtual QVariantMap toMap() const = 0;

protected:
    // Messages are destroyed by their shared pointers as DMessage, never
    // through the interface; a virtual destructor would also take the
    // interface's first slots from its operations.
    ~IMessage() = default;
};

//! The one implementation of IMessage.
class UTILSLIB_EXPORT DMessage final : public IMessage
{
public:
    DMessage() = default;
    explicit DMessage(const QVariantMap &map);

    uint index() const override;
    uint number() const override;
    int level() const override;
    QString code() const override;
    QString description() const override;
    QVariantMap parameters() const override;
    QDateTime date() const override;
    QString dateText() const override;
    QString text() const override;
    QString toStringWithLocation() const override;
    QString toStringWithFunction() const override;
    QString toShortString() const override;
    void setParameters(const QVariantMap &parameters) override;
    void setParameter(const QString &name, const QVariant &value) override;
    QVariant toVariant() const override;
    QVariantMap toMap() const override;

    void setIndex(uint index);
    void setNumber(uint number);
    void setLevel(int level);
    void setCode(const QString &code);
    //! Sets the description and the tag names found in it.
    void setDescription(const QString &description);
    //! Stamps the message with the current UTC time and the given source location (null gives an empty text).
    void stampOrigin(char const *file, int line, char const *function);

    //! The short name of a level: "Dbg" … "Ftl", "Unk" for any other value.
    static QString levelShortName(int level);
    /*!
     * The tag names of \a description, in order. A description with an odd
     * number of "%%" markers is logged and has none.
     */
    static QStringList tagNames(const QString &description);

private:
    QString shortLevelName() const { return levelShortName(level()); }

    QVariantMap m_map;
};

/*!
 * Declares message \a number. Declaring a number again with the same level,
 * code and description changes nothing and succeeds; with other values it
 * is logged and fails, and the first declaration stays.
 */
UTILSLIB_EXPORT bool declareMessage(
    unsigned int number, _enMessageLevel level, QString const &code, QString const &description);

/*!
 * Declares every entry of \a table up to the entry numbered 0xFFFFFFFF. A
 * failed entry does not stop the others; true only when every entry was
 * declared. A null table gives false.
 */
UTILSLIB_EXPORT bool declareMessages(_stMessageDeclaration const *table);

/*!
 * A new message of the declared \a number, created at \a file, \a line and
 * \a function, with the parameter values \a parameters. Null when the
 * number is not declared.
 */
UTILSLIB_EXPORT QSharedPointer<IMessage> newMessage(char const *file, int line, char const *function,
    unsigned int number, QMap<QString, QVariant> const &parameters);

/*!
 * A new message that was never declared, made from \a level and the text
 * \a description (which may hold tags); its code is "DirectMessage".
 */
UTILSLIB_EXPORT QSharedPointer<IMessage> newMessage(char const *file, int line, char const *function,
    _enMessageLevel level, QString const &description, QMap<QString, QVariant> const &parameters);

//! A message rebuilt from the map form \a map (as IMessage::toMap() gives it); nothing is checked.
UTILSLIB_EXPORT QSharedPointer<IMessage> getMessage(QMap<QString, QVariant> const &map);
