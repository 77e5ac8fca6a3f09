// Which [Files] entries a default installation would install: the
// expressions of Components/Tasks and the defaults of real installers.
#include "FixtureSet.h"
#include "Installer.h"
#include "Selection.h"

#include <QFile>
#include <QtTest>

// Checks how selection expressions are evaluated, which files a default installation leaves out,
// and which names an expression mentions. Each test slot has a _data slot that fills a table, and
// Qt Test runs the test once per row. The expression and name rows need no files, while the rows
// for defaults open real installers from the fixtures directory. There the entries marked as not
// installed are gathered in file-entry order and compared with the row's list.
class TestSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expressions_data();
    void expressions();
    void defaults_data();
    void defaults();
    void names_data();
    void names();
};

void TestSelection::expressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("expected");
    // Selected: a, main\sub
    QTest::newRow("empty") << "" << true;
    QTest::newRow("name") << "a" << true;
    QTest::newRow("other name") << "b" << false;
    QTest::newRow("letter case") << "A" << true;
    QTest::newRow("subcomponent") << "main\\sub" << true;
    QTest::newRow("or") << "b or a" << true;
    QTest::newRow("and") << "a and b" << false;
    QTest::newRow("not") << "not b" << true;
    QTest::newRow("old not") << "!a" << false;
    // Two names with no operator between them are joined as "or": b is not selected but a is, so
    // the result is true.
    QTest::newRow("old list") << "b a" << true;
    // "and" binds tighter than "or": a or (b and c) is true through a alone. Grouping from the
    // left would give false, as the next row shows.
    QTest::newRow("precedence") << "a or b and c" << true;
    QTest::newRow("parentheses") << "(a or b) and c" << false;
    QTest::newRow("nested not") << "not (b or c)" << true;
    // An expression that cannot be parsed must not make a file vanish from the default
    // installation.
    QTest::newRow("broken counts as true") << "a and (" << true;
}

void TestSelection::expressions()
{
    QFETCH(QString, expression);
    QFETCH(bool, expected);
    QCOMPARE(inno::EvaluateSelection(expression.toStdString(), { "a", "main\\sub" }), expected);
}

void TestSelection::defaults_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("notInstalled");
    SKIP_WITHOUT_FULL_FIXTURES();
    // The first type selects component a; English is the first language.
    QTest::newRow("duplicates") << "duplicates" << QStringList { "{app}\\setting.cfg (b)" };
    QTest::newRow("multilang") << "multilang" << QStringList { "{app}\\nur-deutsch.txt", "{app}\\français.txt" };
}

void TestSelection::defaults()
{
    QFETCH(QString, script);
    QFETCH(QStringList, notInstalled);
    const QString file = FixturesDir() + QStringLiteral("/6.4.1/%1-6.4.1.exe").arg(script);
    const auto installer = inno::Installer::open(QFile::encodeName(file).toStdString(), {});
    const inno::SetupData &data = installer->data();
    const std::vector<bool> installed = inno::DefaultInstallation(data);
    // The loop below indexes both lists with one counter, so a difference in length has to end the
    // test here.
    QCOMPARE(installed.size(), data.files.size());
    QStringList skipped;
    for (size_t i = 0; i < data.files.size(); ++i) {
        if (installed[i])
            continue;
        // The components are added to the name because two entries may share a destination and
        // differ only in their condition.
        QString name = QString::fromStdString(data.files[i].destName);
        if (!data.files[i].components.empty())
            name += QStringLiteral(" (%1)").arg(QString::fromStdString(data.files[i].components));
        skipped.append(name);
    }
    QCOMPARE(skipped, notInstalled);
}

// The names an entry's conditions mention, as the listing's JSON gives them.
void TestSelection::names_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("none") << " " << QStringList {};
    QTest::newRow("one, case kept") << "Main" << QStringList { "Main" };
    QTest::newRow("operators and parentheses") << "a or (b AND NOT c)" << QStringList { "a", "b", "c" };
    QTest::newRow("old forms") << "!a b,c" << QStringList { "a", "b", "c" };
    QTest::newRow("subcomponent") << "plugins\\a" << QStringList { "plugins\\a" };
    // The spelling met first is kept, so "A" adds nothing after "a".
    QTest::newRow("each once, letter case ignored") << "a or not A or b" << QStringList { "a", "b" };
    QTest::newRow("a language list") << "en de" << QStringList { "en", "de" };
}

void TestSelection::names()
{
    QFETCH(QString, expression);
    QStringList names;
    for (const std::string &name : inno::NamesIn(expression.toStdString()))
        names.append(QString::fromStdString(name));
    // QTEST fetches the expected column itself, which leaves the variable name free for the actual
    // list.
    QTEST(names, "names");
}

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
