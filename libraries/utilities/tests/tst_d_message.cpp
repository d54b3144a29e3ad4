/*
 * Checks how messages are declared, created, turned into text and rebuilt from a map. A message
 * comes either from a number declared beforehand or directly from a level and a description; in
 * both cases %%name%% tags in the description are filled from the parameters when the text is
 * asked for. toMap and getMessage form the round trip by which a message is copied. LogCapture is
 * put in place just before the calls whose log lines are counted, so earlier output does not
 * disturb the counts.
 */
#include <utilities/kernel/d_message.h>
#include <test_support/log_capture.h>

#include <QRegularExpression>
#include <QtTest>

#include <type_traits>

using StationTest::LogCapture;

// The interface's sixteen operations are its whole virtual table, the
// first of them in its first slot: no virtual destructor goes before them.
static_assert(std::is_abstract_v<IMessage> && !std::has_virtual_destructor_v<IMessage>);
// Deleting through an IMessage pointer does not compile. A QSharedPointer<IMessage> therefore
// needs a deleter that knows the concrete type, which it gets when it is made from a pointer to
// that type.
static_assert(!std::is_destructible_v<IMessage>, "messages are never deleted through the interface");

// Declarations outlive the call that made them, so each test uses numbers of its own: 12, 100 to
// 103, 200 and 300. A new test that reuses one with another text would be refused, and 102 and 201
// must stay undeclared.
class TestMessage : public QObject
{
    Q_OBJECT

private slots:
    void redeclaringKeepsTheFirstDeclaration();
    void tablesAreDeclaredUpToTheirEnd();
    void tagsAreReplaced_data();
    void tagsAreReplaced();
    void oddMarkersGiveNoTags();
    void declaredMessagesCarryTheirDeclaration();
    void directMessages();
    void textFormsShowLevelAndDate();
    void rebuiltMessagesAnswerTheSame();
    void missingFieldsReadAsDefaults();
};

void TestMessage::redeclaringKeepsTheFirstDeclaration()
{
    LogCapture log;
    QVERIFY(declareMessage(12, CeMlError, QStringLiteral("MOT"), QStringLiteral("Motor stopped")));
    QVERIFY(declareMessage(12, CeMlError, QStringLiteral("MOT"), QStringLiteral("Motor stopped")));
    QCOMPARE(log.lines().size(), 0);

    // An identical repeat is accepted silently, but a change of the text or of the level alone is
    // refused and logged, which gives the two lines counted below.
    QVERIFY(!declareMessage(12, CeMlError, QStringLiteral("MOT"), QStringLiteral("Motor started")));
    QVERIFY(!declareMessage(12, CeMlWarning, QStringLiteral("MOT"), QStringLiteral("Motor stopped")));
    QCOMPARE(log.count(QStringLiteral("ERROR: Message number 12 already declared. description =")), 2);
    QCOMPARE(newMessage(__FILE__, __LINE__, Q_FUNC_INFO, 12, {})->description(), QStringLiteral("Motor stopped"));
}

void TestMessage::tablesAreDeclaredUpToTheirEnd()
{
    QVERIFY(!declareMessages(nullptr));
    // The number 0xFFFFFFFF ends a table. A table holding just that entry succeeds, whereas a null
    // table fails.
    const _stMessageDeclaration onlyEnd[] = { { 0xFFFFFFFF, CeMlInfo, nullptr, nullptr } };
    QVERIFY(declareMessages(onlyEnd));

    const _stMessageDeclaration table[] = {
        { 100, CeMlInfo, "A", "first" },
        { 101, CeMlWarning, nullptr, "Température %%t%%" },
        { 0xFFFFFFFF, CeMlInfo, "END", "never declared" },
        { 102, CeMlInfo, "B", "after the end" },
    };
    // Reading stops at the end entry, so neither it nor 102 behind it is declared, and asking for
    // them gives a null pointer. Entry 101 shows that a null code reads as an empty string.
    QVERIFY(declareMessages(table));
    QCOMPARE(newMessage(__FILE__, __LINE__, Q_FUNC_INFO, 101, { { "t", 20 } })->text(), QStringLiteral("Température 20"));
    QCOMPARE(newMessage(__FILE__, __LINE__, Q_FUNC_INFO, 101, {})->code(), QString());
    QVERIFY(newMessage(__FILE__, __LINE__, Q_FUNC_INFO, 0xFFFFFFFF, {}).isNull());
    QVERIFY(newMessage(__FILE__, __LINE__, Q_FUNC_INFO, 102, {}).isNull());

    // A failed entry does not stop the others.
    const _stMessageDeclaration clashing[] = {
        { 100, CeMlInfo, "A", "other text" },
        { 103, CeMlInfo, "C", "third" },
        { 0xFFFFFFFF, CeMlInfo, nullptr, nullptr },
    };
    LogCapture log;
    // The result is false as soon as one entry fails, but nothing is rolled back: 100 clashes with
    // its earlier text and 103 is still declared.
    QVERIFY(!declareMessages(clashing));
    QVERIFY(!newMessage(__FILE__, __LINE__, Q_FUNC_INFO, 103, {}).isNull());
}

void TestMessage::tagsAreReplaced_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("errorLines");

    QTest::newRow("all set") << QVariantMap { { "id", 3 }, { "pos", 4.5 } } << "Motor 3 at 4.5" << 0;
    // A tag without a value becomes "-" and costs one error line, so the message can still be
    // shown. Names are matched by case: in the last row "ID" does not fill %%id%%.
    QTest::newRow("pos missing") << QVariantMap { { "id", 3 } } << "Motor 3 at -" << 1;
    QTest::newRow("none set") << QVariantMap() << "Motor - at -" << 2;
    QTest::newRow("case matters") << QVariantMap { { "ID", 3 }, { "pos", 1 } } << "Motor - at 1" << 1;
}

void TestMessage::tagsAreReplaced()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, text);
    QFETCH(int, errorLines);

    const QSharedPointer<IMessage> message
        = newMessage(__FILE__, __LINE__, Q_FUNC_INFO, CeMlError, QStringLiteral("Motor %%id%% at %%pos%%"), parameters);
    QCOMPARE(message->toMap().value(QStringLiteral("keys")).toStringList(), QStringList({ "id", "pos" }));
    // Placed after the message is created, so the count covers what text() logs and not what
    // creation may log.
    LogCapture log;
    QCOMPARE(message->text(), text);
    QCOMPARE(log.count(QStringLiteral("ERROR: tag")), errorLines);
    if (errorLines)
        QVERIFY(log.contains(QStringLiteral("is not set in the parameters map, message =")));
}

void TestMessage::oddMarkersGiveNoTags()
{
    LogCapture log;
    QCOMPARE(DMessage::tagNames(QStringLiteral("plain text")), QStringList());
    QCOMPARE(log.lines().size(), 0);

    const QSharedPointer<IMessage> message = newMessage(
        __FILE__, __LINE__, Q_FUNC_INFO, CeMlInfo, QStringLiteral("Value %%v%% is 50%% done"), { { "v", 7 } });
    // The text holds three %% markers, an odd number, so they cannot be paired and the whole key
    // list stays empty. Filling in does not depend on that list: the value of "v" still replaces
    // %%v%%, and the lone %% after 50 is left as it is.
    QCOMPARE(log.count(QStringLiteral("contains an impair number of parameter tag")), 1);
    QCOMPARE(message->toMap().value(QStringLiteral("keys")).toStringList(), QStringList());
    // A value whose tag occurs is still put in.
    QCOMPARE(message->text(), QStringLiteral("Value 7 is 50%% done"));
}

void TestMessage::declaredMessagesCarryTheirDeclaration()
{
    QVERIFY(declareMessage(200, CeMlWarning, QStringLiteral("PRS"), QStringLiteral("Pressure %%p%%")));
    QVERIFY(newMessage(__FILE__, __LINE__, Q_FUNC_INFO, 201, {}).isNull());

    const QSharedPointer<IMessage> message = newMessage("station.cpp", 42, "run", 200, { { "p", 3 } });
    QCOMPARE(message->number(), 200u);
    QCOMPARE(message->code(), QStringLiteral("PRS"));
    QCOMPARE(message->level(), int(CeMlWarning));
    QCOMPARE(message->index(), 0u);
    QCOMPARE(message->text(), QStringLiteral("Pressure 3"));

    // The text follows the current parameters, so a later change shows at once. setParameters
    // replaces the whole map: "p" is gone afterwards and just "q" remains.
    message->setParameter(QStringLiteral("p"), 5);
    QCOMPARE(message->text(), QStringLiteral("Pressure 5"));
    message->setParameters({ { "q", 1 } });
    QCOMPARE(message->parameters(), QVariantMap({ { "q", 1 } }));

    // Each message has its own copy of the declaration.
    QCOMPARE(newMessage(__FILE__, __LINE__, Q_FUNC_INFO, 200, {})->parameters(), QVariantMap());
}

void TestMessage::directMessages()
{
    // Null file and function pointers are accepted, and the file then reads as an empty string.
    // With no declaration behind it, the message has number 0 and a fixed code.
    const QSharedPointer<IMessage> message
        = newMessage(nullptr, 7, nullptr, CeMlFatal, QStringLiteral("Stop"), {});
    QCOMPARE(message->code(), QStringLiteral("DirectMessage"));
    QCOMPARE(message->number(), 0u);
    QCOMPARE(message->index(), 0u);
    QCOMPARE(message->level(), int(CeMlFatal));
    QCOMPARE(message->toMap().value(QStringLiteral("file")).toString(), QString());
    QCOMPARE(message->toMap().value(QStringLiteral("line")).toInt(), 7);
}

void TestMessage::textFormsShowLevelAndDate()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QSharedPointer<IMessage> message
        = newMessage("motor.cpp", 12, "Motor::stop", CeMlError, QStringLiteral("Stopped"), {});
    QCOMPARE(message->date().timeSpec(), Qt::UTC);
    QVERIFY(message->date() >= before.addMSecs(-1));

    const QString date = message->dateText();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")).match(date).hasMatch(),
        qPrintable(date));
    QCOMPARE(date.left(4).toInt(), message->date().date().year());
    // The three forms share level, date and text and grow in the middle: first the function is
    // added, then file and line before it.
    QCOMPARE(message->toShortString(), QStringLiteral("Err ; ") + date + QStringLiteral(" ; Stopped"));
    QCOMPARE(message->toStringWithFunction(), QStringLiteral("Err ; ") + date + QStringLiteral(" ; Motor::stop ; Stopped"));
    QCOMPARE(message->toStringWithLocation(),
        QStringLiteral("Err ; ") + date + QStringLiteral(" ; motor.cpp ; 12 ; Motor::stop ; Stopped"));

    // A default-made message has no date text, rather than some placeholder date.
    QCOMPARE(DMessage().dateText(), QString());
}

void TestMessage::rebuiltMessagesAnswerTheSame()
{
    QVERIFY(declareMessage(300, CeMlInfo, QStringLiteral("CNT"), QStringLiteral("%%n%% parts")));
    auto original = newMessage(__FILE__, __LINE__, Q_FUNC_INFO, 300, { { "n", 4 } });
    // The index is set through DMessage, the concrete class. A value other than the default 0 is
    // needed here, since 0 in the copy could not show that the index travelled through the map.
    static_cast<DMessage *>(original.data())->setIndex(9);
    const QSharedPointer<IMessage> copy = getMessage(original->toMap());

    QCOMPARE(copy->index(), 9u);
    QCOMPARE(copy->number(), original->number());
    QCOMPARE(copy->level(), original->level());
    QCOMPARE(copy->code(), original->code());
    QCOMPARE(copy->description(), original->description());
    QCOMPARE(copy->parameters(), original->parameters());
    QCOMPARE(copy->date(), original->date());
    QCOMPARE(copy->text(), QStringLiteral("4 parts"));
    QCOMPARE(copy->toStringWithLocation(), original->toStringWithLocation());
    QCOMPARE(copy->toVariant(), original->toVariant());

    // The copy is independent.
    copy->setParameter(QStringLiteral("n"), 5);
    QCOMPARE(original->text(), QStringLiteral("4 parts"));
}

void TestMessage::missingFieldsReadAsDefaults()
{
    // An index that is not a number reads as 0, like a missing one, while a missing level reads as
    // -1. No level has that value, so its short name is "Unk", as it is for 6 below.
    const QSharedPointer<IMessage> message
        = getMessage({ { "indx", "not a number" }, { "desc", "bare" } });
    QCOMPARE(message->level(), -1);
    QCOMPARE(message->index(), 0u);
    QCOMPARE(message->number(), 0u);
    QVERIFY(message->toShortString().startsWith(QStringLiteral("Unk ; ")));
    QCOMPARE(message->text(), QStringLiteral("bare"));
    QCOMPARE(DMessage::levelShortName(CeMlDebug), QStringLiteral("Dbg"));
    QCOMPARE(DMessage::levelShortName(CeMlVerbose), QStringLiteral("Vrb"));
    QCOMPARE(DMessage::levelShortName(CeMlInfo), QStringLiteral("Inf"));
    QCOMPARE(DMessage::levelShortName(CeMlWarning), QStringLiteral("Wrn"));
    QCOMPARE(DMessage::levelShortName(CeMlFatal), QStringLiteral("Ftl"));
    QCOMPARE(DMessage::levelShortName(6), QStringLiteral("Unk"));
}

QTEST_GUILESS_MAIN(TestMessage)
#include "tst_d_message.moc"
