// The Comments tab as an operator uses it: the add, edit and delete
// buttons of both lists, a double click on a row, and the comment popup's
// keys, checked in the real configuration object's comment lists.
#include <station/configuration/tests/configuration_page_fixture.h>

#include <test_support/station_texts.h>

// Both lists share one popup, and the tests name a list by its prefix, "skip" or "rework", which
// is also how the page's object names begin. The configuration outlives each test, so init()
// rebuilds the two lists every time.
class TestConfigurationComments : public ConfigurationPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startStation(); }
    void init();
    void cleanup() { closePage(); }
    void cleanupTestCase() { stopStation(); }

    void addComment_data();
    void addComment();
    void editComment_data();
    void editComment();
    void deleteComment_data();
    void deleteComment();
    void okDisabledWhileEmpty();
    void escapeClosesWithoutStoring();
    void addAfterEditAddsANewComment();
    void theStationsOwnChoicesReadInItsLanguage();

private:
    // Any name other than "skip" reads the rework list.
    QStringList comments(const QString &list) const
    {
        return list == QLatin1String("skip") ? configuration()->skipComments() : configuration()->reworkComments();
    }
    QQuickItem *listItem(const QString &list) const { return item(list + QStringLiteral("CommentsList")); }
    // The buttons have the same object names in both lists, so the search has to start from the
    // list's own item; a search over the page could return the other list's button.
    QQuickItem *listButton(const QString &list, const QString &button) const
    {
        return StationTest::findVisualItem(listItem(list), button);
    }
    // Gives null until the list has created that row, which is why tests wait for a row with
    // QTRY_VERIFY before they click it. Index 1 of the skip list is "skipCommentRow1".
    QQuickItem *row(const QString &list, int index) const
    {
        return item(list + QStringLiteral("CommentRow") + QString::number(index));
    }
    QObject *popup() const { return m_page ? m_page->property("commentPopup").value<QObject *>() : nullptr; }
    // Also false when no page is open, so it can be polled at any time.
    bool popupOpened() const { return popup() && popup()->property("opened").toBool(); }
    // Tests compare this with an exact number: one accepted change marks the configuration once,
    // and a cancelled one not at all.
    int changeMarks() const { return m_application->calls().count(QStringLiteral("setConfigChanged()")); }

    // Replaces the popup's text the way an operator does, and answers OK.
    void typeAndAccept(const QString &text)
    {
        QQuickItem *field = item(QStringLiteral("commentField"));
        QVERIFY(field);
        // The keys go to the window, which passes them to the focused item, so typing before the
        // field has focus would be lost.
        QTRY_VERIFY(field->hasActiveFocus());
        // Selecting everything first lets the typed text replace a comment being edited; in an
        // empty field it has no effect.
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        typeText(text);
        QQuickItem *ok = item(QStringLiteral("commentOkButton"));
        QVERIFY(ok->isEnabled());
        QVERIFY(click(ok));
        // The popup may take a moment to close, and a test that opens it again needs it closed
        // first.
        QTRY_VERIFY(!popupOpened());
    }
};

void TestConfigurationComments::init()
{
    // Removes index 0 until the list is empty, because the remaining comments move down after each
    // removal.
    while (!configuration()->skipComments().isEmpty())
        configuration()->removeSkipComment(0);
    while (!configuration()->reworkComments().isEmpty())
        configuration()->removeReworkComment(0);
    // Both lists get the same two entries, so row 0 is "Part missing", row 1 is "Tool broken", and
    // a size of 2 means unchanged.
    for (const QString &comment : { QStringLiteral("Part missing"), QStringLiteral("Tool broken") }) {
        configuration()->addSkipComment(comment);
        configuration()->addReworkComment(comment);
    }
}

void TestConfigurationComments::addComment_data()
{
    QTest::addColumn<QString>("list");

    QTest::newRow("skip") << "skip";
    QTest::newRow("rework") << "rework";
}

void TestConfigurationComments::addComment()
{
    QFETCH(QString, list);

    QQuickItem *page = showPage(QStringLiteral("ConfigurationComments.qml"));
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("ConfigurationComments"));
    // Row 1 is the last of the two, so once it exists the list is filled.
    QTRY_VERIFY(row(list, 1));

    QVERIFY(click(listButton(list, QStringLiteral("addButton"))));
    QTRY_VERIFY(popupOpened());
    // The popup serves both adding and editing; this flag and the title tell which one it was
    // opened for.
    QCOMPARE(popup()->property("editMode").toBool(), false);
    QCOMPARE(item(QStringLiteral("commentPopupTitle"))->property("text").toString(),
        QStringLiteral("ConfigurationComments_Add_comment"));
    QCOMPARE(item(QStringLiteral("commentField"))->property("text").toString(), QString());

    typeAndAccept(QStringLiteral("Screw cross threaded"));
    // The new comment goes to the end. In name order "Screw cross threaded" would come before
    // "Tool broken".
    QCOMPARE(comments(list),
        (QStringList { QStringLiteral("Part missing"), QStringLiteral("Tool broken"),
            QStringLiteral("Screw cross threaded") }));
    QCOMPARE(changeMarks(), 1);
    // The other list is left alone.
    QCOMPARE(comments(list == QLatin1String("skip") ? QStringLiteral("rework") : QStringLiteral("skip")).size(), 2);
    // The view has to follow the configuration too: a third row appears without the page being
    // opened again.
    QTRY_VERIFY(row(list, 2));
}

void TestConfigurationComments::editComment_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("doubleClick");

    QTest::newRow("skip, edit button") << "skip" << false;
    QTest::newRow("skip, double click") << "skip" << true;
    QTest::newRow("rework, edit button") << "rework" << false;
    QTest::newRow("rework, double click") << "rework" << true;
}

void TestConfigurationComments::editComment()
{
    QFETCH(QString, list);
    QFETCH(bool, doubleClick);

    QVERIFY(showPage(QStringLiteral("ConfigurationComments.qml")));
    QTRY_VERIFY(row(list, 1));
    QQuickItem *edit = listButton(list, QStringLiteral("editButton"));
    QVERIFY(edit);
    // Nothing is selected when the page opens, so there is nothing to edit yet.
    QVERIFY(!edit->isEnabled());

    if (doubleClick) {
        // The test's bool doubleClick hides the method of the same name, so this-> is required.
        // The row is not selected beforehand: a double click has to be enough by itself.
        QVERIFY(this->doubleClick(row(list, 1)));
    } else {
        QVERIFY(click(row(list, 1)));
        QTRY_VERIFY(edit->isEnabled());
        QVERIFY(click(edit));
    }
    QTRY_VERIFY(popupOpened());
    QCOMPARE(popup()->property("editMode").toBool(), true);
    QCOMPARE(item(QStringLiteral("commentPopupTitle"))->property("text").toString(),
        QStringLiteral("ConfigurationComments_Edit_comment"));
    // Row 1 was chosen, so its text is expected; the first row's text would mean that the popup
    // ignored the selection.
    QCOMPARE(item(QStringLiteral("commentField"))->property("text").toString(), QStringLiteral("Tool broken"));

    typeAndAccept(QStringLiteral("Tool worn"));
    // The comment is replaced in its place, and the list keeps its size and order.
    QCOMPARE(comments(list), (QStringList { QStringLiteral("Part missing"), QStringLiteral("Tool worn") }));
    QCOMPARE(changeMarks(), 1);
}

void TestConfigurationComments::deleteComment_data()
{
    // Same rows as for adding: one for each list.
    addComment_data();
}

void TestConfigurationComments::deleteComment()
{
    QFETCH(QString, list);

    QVERIFY(showPage(QStringLiteral("ConfigurationComments.qml")));
    QTRY_VERIFY(row(list, 0));
    QQuickItem *remove = listButton(list, QStringLiteral("deleteButton"));
    QVERIFY(!remove->isEnabled());

    QVERIFY(click(row(list, 0)));
    QTRY_VERIFY(remove->isEnabled());
    QVERIFY(click(remove));
    // The comment goes at once, with no question asked, and "Tool broken" moves up to index 0.
    QCOMPARE(comments(list), QStringList { QStringLiteral("Tool broken") });
    QCOMPARE(changeMarks(), 1);
    QVERIFY(!popupOpened());
}

void TestConfigurationComments::okDisabledWhileEmpty()
{
    QVERIFY(showPage(QStringLiteral("ConfigurationComments.qml")));
    QVERIFY(click(listButton(QStringLiteral("skip"), QStringLiteral("addButton"))));
    QTRY_VERIFY(popupOpened());
    QQuickItem *ok = item(QStringLiteral("commentOkButton"));
    QVERIFY(ok);
    QVERIFY(!ok->isEnabled());
    // Enter on an empty text adds nothing either.
    QTRY_VERIFY(item(QStringLiteral("commentField"))->hasActiveFocus());
    // Return normally accepts the popup, so this makes sure it cannot get round the disabled OK
    // button.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QVERIFY(popupOpened());

    typeText(QStringLiteral("x"));
    QVERIFY(ok->isEnabled());
    // Deleting the only character empties the field again, so OK has to follow each change of the
    // text and not just the first one.
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QVERIFY(!ok->isEnabled());
    QCOMPARE(comments(QStringLiteral("skip")).size(), 2);
    QCOMPARE(changeMarks(), 0);
}

void TestConfigurationComments::escapeClosesWithoutStoring()
{
    QVERIFY(showPage(QStringLiteral("ConfigurationComments.qml")));
    QVERIFY(click(listButton(QStringLiteral("rework"), QStringLiteral("addButton"))));
    QTRY_VERIFY(popupOpened());
    QTRY_VERIFY(item(QStringLiteral("commentField"))->hasActiveFocus());
    typeText(QStringLiteral("Forgotten"));

    // Text has been typed by now, so Escape is tested with something to lose: neither the list nor
    // the change mark may move.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!popupOpened());
    QCOMPARE(comments(QStringLiteral("rework")).size(), 2);
    QCOMPARE(changeMarks(), 0);

    // The next opening starts empty.
    QVERIFY(click(listButton(QStringLiteral("rework"), QStringLiteral("addButton"))));
    QTRY_VERIFY(popupOpened());
    // The popup is the same object each time, so "Forgotten" would still be there if opening it
    // did not clear the field.
    QCOMPARE(item(QStringLiteral("commentField"))->property("text").toString(), QString());
}

void TestConfigurationComments::addAfterEditAddsANewComment()
{
    QVERIFY(showPage(QStringLiteral("ConfigurationComments.qml")));
    QTRY_VERIFY(row(QStringLiteral("skip"), 0));
    // Edits first, so the shared popup has been in edit mode on row 0 before it is used for an
    // addition.
    QVERIFY(doubleClick(row(QStringLiteral("skip"), 0)));
    QTRY_VERIFY(popupOpened());
    typeAndAccept(QStringLiteral("Part absent"));

    QVERIFY(click(listButton(QStringLiteral("skip"), QStringLiteral("addButton"))));
    QTRY_VERIFY(popupOpened());
    QCOMPARE(popup()->property("editMode").toBool(), false);
    typeAndAccept(QStringLiteral("Label torn"));
    // Had the edit state been kept, "Label torn" would have replaced "Part absent" at index 0
    // instead of becoming a third entry.
    QCOMPARE(comments(QStringLiteral("skip")),
        (QStringList { QStringLiteral("Part absent"), QStringLiteral("Tool broken"), QStringLiteral("Label torn") }));
    // One mark for the edit and one for the addition.
    QCOMPARE(changeMarks(), 2);
}

// The choices the station writes at its first start ("Part missing") read
// in French on a French station; the configuration keeps them in English,
// and one the site wrote reads as written.
void TestConfigurationComments::theStationsOwnChoicesReadInItsLanguage()
{
    // The French texts are loaded before the page opens, so its rows are built with them.
    const StationTest::ScopedStationTexts french(QStringLiteral("fr_FR"));
    QVERIFY(french.isLoaded());
    QVERIFY(showPage(QStringLiteral("ConfigurationComments.qml")));
    for (const QString &list : { QStringLiteral("skip"), QStringLiteral("rework") }) {
        QTRY_VERIFY(row(list, 1));
        // A missing cell gives a readable text instead of a null access, so the comparison fails
        // and shows why.
        const auto cell = [&](int index) {
            QQuickItem *text = StationTest::findVisualItem(row(list, index), QStringLiteral("itemCell0"));
            return text ? text->property("text").toString() : QStringLiteral("<no cell>");
        };
        QCOMPARE(cell(0), QStringLiteral("Pièce manquante"));
        QCOMPARE(cell(1), QStringLiteral("Tool broken"));
        // The translation is for display only: the stored list still holds the English text, so
        // the same configuration can be read in another language.
        QCOMPARE(comments(list), (QStringList { QStringLiteral("Part missing"), QStringLiteral("Tool broken") }));
    }
    // Edited, it opens as the operator reads it.
    QVERIFY(doubleClick(row(QStringLiteral("skip"), 0)));
    QTRY_VERIFY(popupOpened());
    // The popup gets the text shown in the row, not the stored "Part missing".
    QCOMPARE(item(QStringLiteral("commentField"))->property("text").toString(), QStringLiteral("Pièce manquante"));
}

QTEST_MAIN(TestConfigurationComments)
#include "tst_configuration_comments.moc"
