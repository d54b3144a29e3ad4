/*
 * Pins the vocabulary that DMediaConstants offers to C++ and QML: enum numbers, tags, limits,
 * model rows, default maps, and the names and order of its meta-object entries. The early slots
 * call the static functions directly, the QML slot reads the class through an engine as a
 * registered singleton, and the last slots compare whole tables, so a changed row or key shows up
 * there even if no function check notices it. The slots share no fixture state. Their declaration
 * order is their run order, which matters for the concurrent slot, as it has to touch the models
 * before the others do.
 */
#include <sequencer/media/d_media_constants.h>

#include <QMetaObject>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QtConcurrent>
#include <QtTest>

using C = DMediaConstants;


class TestDMediaConstants : public QObject
{
    Q_OBJECT

private slots:
    // First, so that it is the first use of the models in this process.
    void firstUseFromManyThreadsBuildsOneModel();
    // Qt Test runs a slot once per row of the function with the same name plus "_data", so the two
    // names have to change together.
    void rolesAndTags_data();
    void rolesAndTags();
    void stringToRoleTakesTheWholeTag();
    void validRoleIds();
    void limits_data();
    void limits();
    void panelsOfTemplates();
    void defaultPanels();
    void typesModelAndLookups();
    void templatesModelOrder();
    void tagConversions();
    void fileTypeTags_data();
    void fileTypeTags();
    void mediaFieldDefaults();
    void singletonServesQml();
    void constantsInMetaObjectOrder();
    void enumerationsAndTheirNumbers();
    void classWideTables();
};

void TestDMediaConstants::rolesAndTags_data()
{
    // QFETCH later names this same type for the column; Qt Test aborts the run when the two
    // differ.
    QTest::addColumn<C::PanelRoles>("roles");
    QTest::addColumn<QString>("tags");
    // 1 | 16 | 64 is 81, which is written as "1AT", the step digit before the letters.
    QTest::newRow("1, A, T") << (C::PanelRoles(C::CePrStep1) | C::CePrAction | C::CePrTarget) << "1AT";
    QTest::newRow("third step role") << C::PanelRoles(C::CePrStep3) << "3";
    QTest::newRow("none") << C::PanelRoles() << "";
    // 0x77 is 1 + 2 + 4 + 16 + 32 + 64, the six role bits together. The bits 8 and 128 are left
    // out because no role uses them.
    QTest::newRow("all, in key order") << C::PanelRoles(0x77) << "123AIT";
}

void TestDMediaConstants::rolesAndTags()
{
    QFETCH(C::PanelRoles, roles);
    QFETCH(QString, tags);
    QCOMPARE(C::rolesToString(roles), tags);
    QCOMPARE(C::stringToRoles(tags), roles);
    // A tag is one character, so the list has as many roles as the string has characters; the
    // empty row compares 0 with 0.
    QCOMPARE(C::rolesToList(roles).size(), tags.size());
}

void TestDMediaConstants::stringToRoleTakesTheWholeTag()
{
    QCOMPARE(C::stringToRole("A"), C::CePrAction);
    // The string is looked up as one key: "AT" is not a tag although both of its letters are.
    // stringToRoles further down reads a string letter by letter instead.
    QCOMPARE(C::stringToRole("AT"), C::CePrUndefined);
    // 4 is the number of CePrStep3 but its tag is "3", so tags and enum numbers must not be mixed
    // up.
    QCOMPARE(C::stringToRole("4"), C::CePrUndefined);
    QCOMPARE(C::roleToString(C::CePrStep3), QStringLiteral("3"));
    // 3 is CePrStep1 | CePrStep2, a combination and not a role, so it has no tag of its own.
    QCOMPARE(C::roleToString(C::EnPanelRole(3)), QString());
    QCOMPARE(C::roleToString(C::CePrUndefined), QString());
    // A letter without a role is skipped and does not spoil the rest: "13x" still gives 1 | 4 = 5.
    QCOMPARE(C::stringToRoles("13x"), C::PanelRoles(C::CePrStep1) | C::CePrStep3);
    // Tags are case-sensitive, so a lower-case "a" does not stand for the action role.
    QCOMPARE(C::stringToRoles("a"), C::PanelRoles());
    // The list follows the order of the roles, not the order in which the flags were joined:
    // target | step 2 comes out as step 2, target.
    QCOMPARE(C::rolesToList(C::PanelRoles(C::CePrTarget) | C::CePrStep2),
             (QList<C::EnPanelRole> { C::CePrStep2, C::CePrTarget }));
}

void TestDMediaConstants::validRoleIds()
{
    // A valid id is exactly one defined role bit.
    for (const int id : { 1, 2, 4, 16, 32, 64 })
        QVERIFY2(C::isValidRoleId(id), qPrintable(QString::number(id)));
    // 3 joins two roles, 15 is the step mask, and 8 and 128 are bits inside the masks that no role
    // uses. -16 has the bits 16, 32 and 64 set in two's complement, so a plain bit test would let
    // it through.
    for (const int id : { 0, 3, 8, 15, 128, -1, -16 })
        QVERIFY2(!C::isValidRoleId(id), qPrintable(QString::number(id)));
}

void TestDMediaConstants::limits_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    // -1000 is C_sepUnavailable. It has to pass the limit unchanged, otherwise "no separator"
    // would turn into a separator at 10.
    QTest::newRow("no separator stays") << "separator" << -1000 << -1000;
    // One above the marker is an ordinary number again and is raised to the minimum of 10.
    QTest::newRow("separator -999") << "separator" << -999 << 10;
    QTest::newRow("separator 5") << "separator" << 5 << 10;
    QTest::newRow("separator 95") << "separator" << 95 << 90;
    QTest::newRow("position -5") << "position" << -5 << 0;
    // A position ends at 90 although C_posMaxValue is 100: with the smallest dimension of 10, a
    // panel at 90 still ends at the edge, 90 + 10 = 100.
    QTest::newRow("position 95") << "position" << 95 << 90;
    // A dimension is kept within 10 to 100, so a panel can fill the zone but cannot shrink to
    // nothing.
    QTest::newRow("dimension 0") << "dimension" << 0 << 10;
    QTest::newRow("dimension 150") << "dimension" << 150 << 100;
}

void TestDMediaConstants::limits()
{
    QFETCH(QString, limit);
    QFETCH(int, value);
    QFETCH(int, expected);
    // A name other than "separator" or "position" goes to the dimension limit, so new rows have to
    // spell those two exactly.
    const int result = limit == "separator" ? C::limitSeparatorValue(value)
        : limit == "position"               ? C::limitPanelPosValue(value)
                                            : C::limitPanelDimValue(value);
    QCOMPARE(result, expected);
}

void TestDMediaConstants::panelsOfTemplates()
{
    QCOMPARE(C::getNbrOfPanelsOfTemplate(C::CeMdtTwoRows), 2);
    QCOMPARE(C::getNbrOfPanelsOfTemplate(C::CeMdtOneRowOnTop), 3);
    // CeMdtNone is a known template with 0 panels, whereas the end marker and a number outside the
    // enum answer -1. Callers can therefore tell "shows nothing" from "not a template".
    QCOMPARE(C::getNbrOfPanelsOfTemplate(C::CeMdtNone), 0);
    QCOMPARE(C::getNbrOfPanelsOfTemplate(C::_CeMdtNbr), -1);
    QCOMPARE(C::getNbrOfPanelsOfTemplate(C::EnMediaDisplayTemplate(9)), -1);
}

void TestDMediaConstants::defaultPanels()
{
    // With both roles set the actions panel serves as the base: x is 90 as in
    // c_defaultActionsPanel, while c_defaultInstructionsPanel starts at 1. The "roles" entry still
    // names both.
    QVariantMap panel = C::getDefaultPanelOfRoles(C::PanelRoles(C::CePrAction) | C::CePrInstructions);
    QCOMPARE(panel.value("x").toInt(), 90);
    QCOMPARE(panel.value("floating").toBool(), true);
    QCOMPARE(panel.value("roles").toString(), QStringLiteral("AI"));

    // A step role gets the full, opaque panel. The table behind it has no "roles" key, so the
    // function adds the tags that were asked for.
    panel = C::getDefaultPanelOfRoles(C::CePrStep2);
    QCOMPARE(panel.value("width").toInt(), 100);
    QCOMPARE(panel.value("opacity").toInt(), 100);
    QCOMPARE(panel.value("roles").toString(), QStringLiteral("2"));
    QCOMPARE(C::getDefaultPanelOfRoles(C::PanelRoles()).value("roles").toString(), QString());

    // The overload for one tag writes both "role" and "roles". "size" and "dark" come from the
    // instructions defaults, the only default panel that has them.
    panel = C::getDefaultPanelOfRole(QStringLiteral("I"));
    QCOMPARE(panel.value("size").toInt(), 26);
    QCOMPARE(panel.value("dark").toBool(), false);
    QCOMPARE(panel.value("y").toInt(), 90);
    QCOMPARE(panel.value("role").toString(), QStringLiteral("I"));
    QCOMPARE(panel.value("roles").toString(), QStringLiteral("I"));

    const QVariantMap unknown = C::getDefaultPanelOfRole(QStringLiteral("X"));
    // Comparing the whole map shows that an unknown tag brings no geometry at all, only the two
    // role keys with empty strings.
    QCOMPARE(unknown, (QVariantMap { { "role", QString() }, { "roles", QString() } }));
}

void TestDMediaConstants::typesModelAndLookups()
{
    const QVariantList model = C::getMediaTypesModel();
    // c_mediaTypesModel has four rows but the model three: the row with value 5 and "media" false
    // is not offered for selection.
    QCOMPARE(model.size(), 3);
    QCOMPARE(model.at(0).toMap().value("text").toString(), QStringLiteral("-"));
    // Without a loaded translation, id-based texts read as their identifiers.
    QCOMPARE(model.at(1).toMap().value("text").toString(), QStringLiteral("DMediaConstants_Text"));
    QCOMPARE(model.at(2).toMap().value("text").toString(), QStringLiteral("DMediaConstants_Image"));
    QCOMPARE(C::getIndexOfModelType(C::CeMtImage), 2);
    // A type without a row answers 0, the index of the empty type too, so 0 does not prove that
    // the type was found.
    QCOMPARE(C::getIndexOfModelType(C::CeMtPdfDoc), 0);
    QCOMPARE(C::getTypeOfModelIndex(1), C::CeMtText);
    // An index past the end falls back to the empty type; valid indexes here are 0 to 2.
    QCOMPARE(C::getTypeOfModelIndex(7), C::CeMtEmpty);
    QCOMPARE(C::getFilterOfModelType(C::CeMtImage), (QStringList { "*.png", "*.jpg", "*.jpeg" }));
    // Text has a row with an empty filter, video and PDF have no row; the caller gets an empty
    // list in both cases.
    for (const C::EnMediaType type : { C::CeMtText, C::CeMtVideo, C::CeMtPdfDoc })
        QVERIFY(C::getFilterOfModelType(type).isEmpty());
    QCOMPARE(C::getPdfFileFilter(), QStringList { "*.pdf" });

    const QVariantList roles = C::getPanelRolesModel();
    QCOMPARE(roles.size(), 6);
    QCOMPARE(roles.at(3).toMap().value("tag").toString(), QStringLiteral("A"));
    // The three step roles, at indexes 0 to 2, are read-only in the model; action, instructions
    // and target, at 3 to 5, are not.
    QCOMPARE(roles.at(0).toMap().value("readonly").toBool(), true);
    QCOMPARE(roles.at(5).toMap().value("readonly").toBool(), false);
    QCOMPARE(C::getIndexOfModelRole(C::CePrTarget), 5);
    // The mask is not a role and answers 0, which is also the index of CePrStep1.
    QCOMPARE(C::getIndexOfModelRole(C::CePrStepMask), 0);
    QCOMPARE(C::getRoleOfModelIndex(4), C::CePrInstructions);
    QCOMPARE(C::getRoleOfModelIndex(6), C::CePrUndefined);
}

void TestDMediaConstants::templatesModelOrder()
{
    const QVariantList model = C::getMediaTemplatesModel();
    QCOMPARE(model.size(), 8);
    QCOMPARE(model.at(1).toMap().value("text").toString(), QStringLiteral("DMediaConstants_Only_one_panel"));
    // The model has its own order, so an index is not an enum number: CeMdtOneRowOnBottom is 7 but
    // stands at index 3, and CeMdtTwoColumns is 2 but stands at 6. The two lookup functions are
    // needed to convert.
    QCOMPARE(C::getIndexOfModelTemplate(C::CeMdtOneRowOnBottom), 3);
    QCOMPARE(C::getIndexOfModelTemplate(C::CeMdtTwoColumns), 6);
    QCOMPARE(C::getTemplateOfModelIndex(7), C::CeMdtTwoRows);
    // With eight rows the last index is 7, so 8 falls back to CeMdtNone.
    QCOMPARE(C::getTemplateOfModelIndex(8), C::CeMdtNone);
}

void TestDMediaConstants::tagConversions()
{
    QCOMPARE(C::getTagFromType(C::CeMtImage, "x"), QStringLiteral("image"));
    // The second argument is what comes back when there is no tag. PDF has no row in the types
    // table, so the caller's "x" is returned.
    QCOMPARE(C::getTagFromType(C::CeMtPdfDoc, "x"), QStringLiteral("x"));
    // The empty type does have a tag, the empty string, so the fallback is not used here.
    QCOMPARE(C::getTagFromType(C::CeMtEmpty, "x"), QString(""));
    QCOMPARE(C::getTypeFromTag("image", C::_CeMtNbr), C::CeMtImage);
    // "pdf" exists as the constant C_MediaTypePdfDoc, yet the types table has no row with that
    // tag, so the lookup ends in the fallback.
    QCOMPARE(C::getTypeFromTag("pdf", C::_CeMtNbr), C::_CeMtNbr);
    QCOMPARE(C::getTypeFromTag("Image", C::_CeMtNbr), C::_CeMtNbr);
    QCOMPARE(C::getTypeFromTag("?????", C::_CeMtNbr), C::_CeMtNbr);
    // An empty tag is a match for the empty type and not an unknown tag.
    QCOMPARE(C::getTypeFromTag("", C::_CeMtNbr), C::CeMtEmpty);
    QCOMPARE(C::getTemplateFromTag("oneRowOnBottom", C::_CeMdtNbr), C::CeMdtOneRowOnBottom);
    // Template tags are case-sensitive as well, like the type tags above.
    QCOMPARE(C::getTemplateFromTag("OneRowOnBottom", C::_CeMdtNbr), C::_CeMdtNbr);
    QCOMPARE(C::getTagFromTemplate(C::_CeMdtNbr, "none"), QStringLiteral("none"));
    QCOMPARE(C::getTagFromTemplate(C::CeMdtTwoRows, QString()), QStringLiteral("twoRows"));
}

void TestDMediaConstants::fileTypeTags_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("tag");
    // The suffix is compared without regard to case, unlike the tags themselves.
    QTest::newRow("upper-case suffix") << "photo.JPG" << "image";
    // Only the part after the last dot counts, so "back" plays no role.
    QTest::newRow("last suffix") << "scan.back.png" << "image";
    // PDF and video suffixes stand in no filter of the types model, so the caller's default tag is
    // returned for them.
    QTest::newRow("pdf") << "document.pdf" << "default";
    QTest::newRow("video") << "clip.mp4" << "default";
    QTest::newRow("no dot") << "README" << "default";
    QTest::newRow("ending in a dot") << "photo." << "default";
}

void TestDMediaConstants::fileTypeTags()
{
    QFETCH(QString, fileName);
    QFETCH(QString, tag);
    // The names are judged by their suffix alone; no such files are created for this test.
    QCOMPARE(C::getTypeTagFromFileInfo(QFileInfo(fileName), "default"), tag);
}

void TestDMediaConstants::mediaFieldDefaults()
{
    // A field missing from the object is answered from c_defaultMedia, here 64, while a present
    // one wins, as the 30 below shows.
    QCOMPARE(C::getMediaObjectFieldValue({ { "type", 1 } }, "textSize").toInt(), 64);
    QCOMPARE(C::getMediaObjectFieldValue({ { "textSize", 30 } }, "textSize").toInt(), 30);
    // c_defaultMedia has no "roles" key, so the result is an invalid QVariant and not an empty
    // string.
    QVERIFY(!C::getMediaFieldDefaultValue("roles").isValid());
    QCOMPARE(C::getMediaFieldDefaultValue("isExternal"), QVariant(false));
}

// Step plug-ins may read media data on their own threads before QML has
// asked for anything: every concurrent first caller sees complete models.
void TestDMediaConstants::firstUseFromManyThreadsBuildsOneModel()
{
    // A pool of its own with eight threads makes the calls overlap even on a machine with few
    // cores, where the global pool would have fewer threads.
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    QList<QFuture<int>> futures;
    for (int i = 0; i < 16; ++i) {
        futures.append(QtConcurrent::run(&pool, [] {
            // Each part fills its own digits: 3 types * 100 + 8 templates * 10 + 1 for CeMtText =
            // 381. A caller that saw a half-built model would return another number.
            return C::getMediaTypesModel().size() * 100 + C::getMediaTemplatesModel().size() * 10
                + int(C::getTypeFromTag("text", C::_CeMtNbr));
        }));
    }
    // result() waits for its task. If a comparison fails and leaves the function early, the
    // destructor of the pool still waits for the remaining tasks.
    for (QFuture<int> &future : futures)
        QCOMPARE(future.result(), 381);
}

void TestDMediaConstants::singletonServesQml()
{
    // The engine takes ownership of the object that the provider returns, so nothing here deletes
    // it. The registration has to come before the component is compiled, or its import of App
    // would fail.
    qmlRegisterSingletonType<DMediaConstants>("App", 1, 0, "MediaConstants",
                                              [](QQmlEngine *, QJSEngine *) -> QObject * { return new DMediaConstants; });
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        import App 1.0
        QtObject {
            property int image: MediaConstants.CeMtImage
            property int separator: MediaConstants.C_sepUnavailable
            property real factor: MediaConstants.C_propFactor
            property string target: MediaConstants.C_PanelRoleTarget
            property int templates: MediaConstants.getMediaTemplatesModel().length
            property int oneRowOnBottom: MediaConstants.getIndexOfModelTemplate(MediaConstants.CeMdtOneRowOnBottom)
        }
    )", QUrl());
    // create() hands the object to the caller. The pointer is declared after the engine and so
    // releases the object while the engine still exists.
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("image").toInt(), 2);
    QCOMPARE(root->property("separator").toInt(), -1000);
    QCOMPARE(root->property("factor").toDouble(), 100.0);
    QCOMPARE(root->property("target").toString(), QStringLiteral("T"));
    QCOMPARE(root->property("templates").toInt(), 8);
    QCOMPARE(root->property("oneRowOnBottom").toInt(), 3);

    // The 48 constants stand in the meta-object in their documented order.
    const QMetaObject &meta = DMediaConstants::staticMetaObject;
    // The offset skips the properties inherited from QObject, such as objectName, so that index 0
    // is the first constant of the class.
    const int first = meta.propertyOffset();
    QCOMPARE(meta.propertyCount() - first, 48);
    QCOMPARE(QString(meta.property(first).name()), QStringLiteral("C_sepUnavailable"));
    // Indexes 0 to 16 are the numeric constants and 17 starts the strings. Checking both sides of
    // that border and the two ends catches an insertion in either group.
    QCOMPARE(QString(meta.property(first + 16).name()), QStringLiteral("C_defInstrSepVPos"));
    QCOMPARE(QString(meta.property(first + 17).name()), QStringLiteral("C_ModelKeyFilter"));
    QCOMPARE(QString(meta.property(first + 47).name()), QStringLiteral("C_PanelRoleTarget"));
    QCOMPARE(QString(meta.method(meta.methodOffset()).name()), QStringLiteral("getMediaTemplatesModel"));
}

// QML reads every constant by name: names, values and order are the vocabulary of the media editor.
void TestDMediaConstants::constantsInMetaObjectOrder()
{
    // The type of each value is part of the expectation: 100.0 is held as a double, the whole
    // numbers as int and the literals as QString.
    const QList<QPair<const char *, QVariant>> expected {
        { "C_sepUnavailable", -1000 },
        { "C_sepMinValue", 10 },
        { "C_sepMaxValue", 90 },
        { "C_sepStepValue", 5 },
        { "C_posMinValue", 0 },
        { "C_posMaxValue", 100 },
        { "C_propFactor", 100.0 },
        { "C_minTextSize", 16 },
        { "C_maxTextSize", 128 },
        { "C_stepTextSize", 8 },
        { "C_defTextSize", 64 },
        { "C_legacyTextSizeMinValue", 20 },
        { "C_legacyTextSizeMaxValue", 100 },
        { "C_legacyTextSizeStep", 10 },
        { "C_legacyTextSizeRuntimeCap", 96 },
        { "C_defaultMediaZoneHeightPx", 900 },
        { "C_defInstrSepVPos", 85 },
        { "C_ModelKeyFilter", "fileFilter" },
        { "C_ModelKeyIcon", "icon" },
        { "C_ModelKeyMedia", "media" },
        { "C_ModelKeyReadOnly", "readonly" },
        { "C_ModelKeyTag", "tag" },
        { "C_ModelKeyText", "text" },
        { "C_ModelKeyValue", "value" },
        { "C_MediaTypeFieldName", "type" },
        { "C_MediaTextFieldName", "text" },
        { "C_MediaSizeFieldName", "textSize" },
        { "C_MediaDarkFieldName", "darkMode" },
        { "C_MediaSrceFieldName", "source" },
        { "C_MediaSgmtFieldName", "segment" },
        { "C_MediaLoopFieldName", "repeat" },
        { "C_MediaRolesFieldName", "roles" },
        { "C_MediaIsExternalFieldName", "isExternal" },
        { "C_MediaTypeText", "text" },
        { "C_MediaTypeImage", "image" },
        { "C_MediaTypeVideo", "video" },
        { "C_MediaTypeUpdate", "update" },
        { "C_MediaTypePdfDoc", "pdf" },
        { "C_MediaTypeRichDoc", "rich" },
        { "C_MediaRoleFirst", "1" },
        { "C_MediaRoleSecond", "2" },
        { "C_MediaRoleThird", "3" },
        { "C_PanelRoleFirst", "1" },
        { "C_PanelRoleSecond", "2" },
        { "C_PanelRoleThird", "3" },
        { "C_PanelRoleAction", "A" },
        { "C_PanelRoleInstru", "I" },
        { "C_PanelRoleTarget", "T" },
    };
    const QMetaObject &meta = DMediaConstants::staticMetaObject;
    const int first = meta.propertyOffset();
    // Checked before the loop, so that the loop cannot run past the class's own properties and an
    // added constant fails here.
    QCOMPARE(meta.propertyCount() - first, expected.size());
    const DMediaConstants constants;
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaProperty property = meta.property(first + i);
        QCOMPARE(property.name(), expected.at(i).first);
        // QML does not warn about a missing notify signal for a constant property, so bindings may
        // read these values freely.
        QVERIFY2(property.isConstant() && !property.isWritable(), property.name());
        QCOMPARE(property.read(&constants), expected.at(i).second);
        // Comparing values alone is not enough, because QVariant treats an int 100 and a double
        // 100.0 as equal.
        QCOMPARE(property.userType(), expected.at(i).second.userType());
    }
    // Native code reads the same values as class members.
    QCOMPARE(C::C_propFactor, 100.0);
    QCOMPARE(C::C_MediaSgmtFieldName, QStringLiteral("segment"));

    const QStringList invokables { "getMediaTemplatesModel", "getIndexOfModelTemplate", "getTemplateOfModelIndex",
                                   "getMediaTypesModel",     "getIndexOfModelType",     "getFilterOfModelType",
                                   "getTypeOfModelIndex",    "getPdfFileFilter",        "getPanelRolesModel",
                                   "getIndexOfModelRole",    "getRoleOfModelIndex",     "getMediaFieldDefaultValue",
                                   "getMediaObjectFieldValue" };
    QStringList methods;
    // Walks the methods that the class itself adds, signals and slots included, so a new one of
    // any kind has to be entered in the list above at its place.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods.append(QString::fromLatin1(meta.method(i).name()));
    QCOMPARE(methods, invokables);
    // QML_ELEMENT and QML_SINGLETON leave these entries in the class info; "auto" means that the
    // QML type takes the name of the class.
    QCOMPARE(QString::fromLatin1(meta.classInfo(meta.indexOfClassInfo("QML.Element")).value()), QStringLiteral("auto"));
    QCOMPARE(QString::fromLatin1(meta.classInfo(meta.indexOfClassInfo("QML.Singleton")).value()), QStringLiteral("true"));
}

void TestDMediaConstants::enumerationsAndTheirNumbers()
{
    using Keys = QList<QPair<const char *, int>>;
    // Two keys may share a number, as CePdThirdPanel and _CePdLastTemplatePanel share 2, so keys
    // and numbers are compared position by position.
    const QList<QPair<const char *, Keys>> expected {
        { "EnMediaType",
          { { "CeMtEmpty", 0 }, { "CeMtText", 1 }, { "CeMtImage", 2 }, { "CeMtVideo", 3 }, { "CeMtPdfDoc", 4 },
            { "_CeMtNbr", 5 } } },
        { "EnMediaDisplayTemplate",
          { { "CeMdtNone", 0 },
            { "CeMdtFull", 1 },
            { "CeMdtTwoColumns", 2 },
            { "CeMdtTwoRows", 3 },
            { "CeMdtOneColumnLeft", 4 },
            { "CeMdtOneColumnRight", 5 },
            { "CeMdtOneRowOnTop", 6 },
            { "CeMdtOneRowOnBottom", 7 },
            { "_CeMdtNbr", 8 } } },
        { "EnPanelDestination",
          { { "CePdFirstPanel", 0 },
            { "CePdSecondPanel", 1 },
            { "CePdThirdPanel", 2 },
            { "_CePdLastTemplatePanel", 2 },
            { "CePdActionPanel", 3 },
            { "CePdInstructionsPanel", 4 },
            { "_CePdNbr", 5 } } },
        { "EnPanelRole",
          { { "CePrUndefined", 0 },
            { "CePrStep1", 1 },
            { "CePrStep2", 2 },
            { "CePrStep3", 4 },
            { "CePrAction", 16 },
            { "CePrInstructions", 32 },
            { "CePrTarget", 64 },
            { "CePrStepMask", 15 },
            { "CePrOptionMask", 240 } } },
    };
    const QMetaObject &meta = DMediaConstants::staticMetaObject;
    for (const auto &enumeration : expected) {
        const int index = meta.indexOfEnumerator(enumeration.first);
        QVERIFY2(index >= 0, enumeration.first);
        const QMetaEnum metaEnum = meta.enumerator(index);
        // An added key fails here, before the loop compares the rest.
        QCOMPARE(metaEnum.keyCount(), enumeration.second.size());
        for (int i = 0; i < enumeration.second.size(); ++i) {
            QCOMPARE(metaEnum.key(i), enumeration.second.at(i).first);
            QCOMPARE(metaEnum.value(i), enumeration.second.at(i).second);
        }
    }
    // The flag type has an entry of its own next to EnPanelRole; without it QML and QMetaEnum
    // could not treat a combination such as 81 as flags.
    const int flags = meta.indexOfEnumerator("PanelRoles");
    QVERIFY(flags >= 0);
    QVERIFY(meta.enumerator(flags).isFlag());
}

void TestDMediaConstants::classWideTables()
{
    QCOMPARE(C::c_roleTags,
             (QMap<QString, C::EnPanelRole> { { "1", C::CePrStep1 }, { "2", C::CePrStep2 }, { "3", C::CePrStep3 },
                                             { "A", C::CePrAction }, { "I", C::CePrInstructions },
                                             { "T", C::CePrTarget } }));
    // QMap keeps its keys sorted, digits before capitals, which is also the order in which
    // rolesToString writes them: "123AIT".
    QCOMPARE(C::c_roleTags.keys(), (QStringList { "1", "2", "3", "A", "I", "T" }));
    QCOMPARE(C::c_nbPanelsByTemplate,
             (QMap<C::EnMediaDisplayTemplate, int> { { C::CeMdtNone, 0 },
                                                     { C::CeMdtFull, 1 },
                                                     { C::CeMdtTwoColumns, 2 },
                                                     { C::CeMdtTwoRows, 2 },
                                                     { C::CeMdtOneColumnLeft, 3 },
                                                     { C::CeMdtOneColumnRight, 3 },
                                                     { C::CeMdtOneRowOnTop, 3 },
                                                     { C::CeMdtOneRowOnBottom, 3 },
                                                     { C::_CeMdtNbr, -1 } }));

    // Builds the three keys that the template, type and role tables have in common; the two
    // helpers below add their own keys to such a row.
    const auto row = [](int value, const QString &tag, const QString &icon) {
        return QVariantMap { { "value", value }, { "tag", tag }, { "icon", icon } };
    };
    // The position of a row is the index that QML works with, so reordering rows changes the
    // results of the index functions. _CeMdtNbr has no row.
    QCOMPARE(C::c_mediaTemplatesModel,
             (QList<QVariantMap> { row(0, "none", "icon-cancel"), row(1, "full", "icon-frame-template-fll"),
                                   row(4, "oneColumnLeft", "icon-frame-template-css"),
                                   row(7, "oneRowOnBottom", "icon-frame-template-ssr"),
                                   row(5, "oneColumnRight", "icon-frame-template-ssc"),
                                   row(6, "oneRowOnTop", "icon-frame-template-rss"),
                                   row(2, "twoColumns", "icon-frame-template-sbs"),
                                   row(3, "twoRows", "icon-frame-template-sos") }));

    const auto typeRow = [&row](int value, const QString &tag, const QString &icon, bool media,
                                const QStringList &filter) {
        QVariantMap typeMap = row(value, tag, icon);
        typeMap.insert("media", media);
        typeMap.insert("fileFilter", filter);
        return typeMap;
    };
    // The last row, with "media" false, belongs to the end marker 5. It is in the table but is
    // left out by getMediaTypesModel.
    QCOMPARE(C::c_mediaTypesModel,
             (QList<QVariantMap> { typeRow(0, "", "icon-doc-remove", true, {}),
                                   typeRow(1, "text", "icon-commenting", true, {}),
                                   typeRow(2, "image", "icon-file-image", true, { "*.png", "*.jpg", "*.jpeg" }),
                                   typeRow(5, "?????", "", false, {}) }));

    const auto roleRow = [&row](int value, const QString &tag, const QString &icon, bool readOnly) {
        QVariantMap roleMap = row(value, tag, icon);
        roleMap.insert("readonly", readOnly);
        return roleMap;
    };
    QCOMPARE(C::c_panelRolesModel,
             (QList<QVariantMap> { roleRow(1, "1", "icon-check-empty", true), roleRow(2, "2", "icon-check-empty", true),
                                   roleRow(4, "3", "icon-check-empty", true), roleRow(16, "A", "icon-font", false),
                                   roleRow(32, "I", "icon-commenting", false),
                                   roleRow(64, "T", "icon-target", false) }));
    // The roles model is handed to QML as it stands; the others gain their "text".
    QCOMPARE(C::getPanelRolesModel().size(), C::c_panelRolesModel.size());
    QCOMPARE(C::getPanelRolesModel().at(4).toMap(), C::c_panelRolesModel.at(4));

    QCOMPARE(C::c_defaultMedia,
             (QVariantMap { { "type", 0 }, { "text", QString() }, { "textSize", 64 }, { "darkMode", false },
                            { "source", QString() }, { "segment", QString() }, { "repeat", false },
                            { "isExternal", false } }));

    // The three default panels share these seven keys, with "type" left empty; only the
    // instructions panel has more.
    const auto panel = [](int x, int y, int width, int height, int opacity, bool floating) {
        return QVariantMap { { "type", QString() }, { "x", x },           { "y", y },
                             { "width", width },    { "height", height }, { "opacity", opacity },
                             { "floating", floating } };
    };
    QCOMPARE(C::c_defaultFullEmptyPanel, panel(0, 0, 100, 100, 100, false));
    // 90 + 10 = 100 in both directions, so the actions panel floats in the lower right corner of
    // the zone.
    QCOMPARE(C::c_defaultActionsPanel, panel(90, 90, 10, 10, 80, true));
    // 1 + 98 = 99, so the instructions strip keeps one hundredth free on the left and on the
    // right.
    QVariantMap instructions = panel(1, 90, 98, 10, 80, true);
    instructions.insert("size", 26);
    instructions.insert("dark", false);
    QCOMPARE(C::c_defaultInstructionsPanel, instructions);
    QCOMPARE(C::c_pdfExtension, QStringLiteral("pdf"));
}

// A class with Q_OBJECT in a source file needs its moc output included below, otherwise its
// meta-object would be undefined at link time.
QTEST_MAIN(TestDMediaConstants)
#include "tst_d_media_constants.moc"
