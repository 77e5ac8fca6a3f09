// The pieces of Pascal the preview colours, line by line: keywords in any
// letter case (not members after a dot), strings with doubled quotes and
// character codes, the three kinds of comment (two going on over lines),
// decimal, real and hexadecimal numbers.
#include "contents/PascalSyntax.h"

#include <QtTest>

namespace {

// "K(begin) S('x')": each span as its kind's letter and its text.
QString Spans(const QString &line, TPascalState &state)
{
    // The state is read and changed by PascalSpans, so a caller who passes the same variable again
    // goes on where the last line ended.
    QStringList shown;
    for (const TPascalSpan &span : PascalSpans(line, state)) {
        // Indexed by the numeric value of the span's kind: keyword, string, comment, number. A new
        // order in that enum needs the same order here, or the rows fail with the wrong letters.
        const char *kind = "KSCN";
        shown << QStringLiteral("%1(%2)").arg(QChar::fromLatin1(kind[int(span.Kind)]), line.mid(span.Start, span.Length));
    }
    return shown.join(u' ');
}

} // namespace

class TestPascalSyntax : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void line_data();
    void line();
    void commentsOverLines();
};

void TestPascalSyntax::line_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("spans");
    QTest::newRow("keywords, any case") << "BEGIN if X then Exit; End;" << "K(BEGIN) K(if) K(then) K(End)";
    QTest::newRow("a declaration") << "function InitializeSetup(): Boolean;" << "K(function)";
    // Both Type and end follow a dot and are therefore names; only the number is left to colour.
    QTest::newRow("a member is no keyword") << "WizardForm.Type := 1; Result.end" << "N(1)";
    // The underscore belongs to a name, so the do in _do is not a word of its own.
    QTest::newRow("names that hold keywords") << "var Ending, Ifx, _do: Integer;" << "K(var)";
    QTest::newRow("a string with a doubled quote") << "S := 'it''s here' + X;" << "S('it''s here')";
    // Quoted parts and character codes that touch form one span, while the plus sign separates the
    // next one. A code without any quotes is a string too.
    QTest::newRow("character codes in a string") << "S := 'a'#13#10'b' + #$41;" << "S('a'#13#10'b') S(#$41)";
    QTest::newRow("an open string ends the line") << "S := 'no end" << "S('no end)";
    QTest::newRow("a line comment") << "X := 1; // then not a keyword" << "N(1) C(// then not a keyword)";
    QTest::newRow("a brace comment in a line") << "{ begin } end" << "C({ begin }) K(end)";
    QTest::newRow("a directive") << "{$IFDEF UNICODE}" << "C({$IFDEF UNICODE})";
    QTest::newRow("a paren comment in a line") << "(* x *) or" << "C((* x *)) K(or)";
    QTest::newRow("numbers") << "A := 10 + 2.5e3 - $FF;" << "N(10) N(2.5e3) N($FF)";
    QTest::newRow("a range, not a fraction") << "for I := 1 to 10 do" << "K(for) N(1) K(to) N(10) K(do)";
    // The number has to stop before the two dots; taking the first dot as a decimal point would
    // swallow part of the range.
    QTest::newRow("array bounds") << "array[0..9] of Byte" << "K(array) N(0) N(9) K(of)";
    QTest::newRow("a quote in a comment") << "// don't" << "C(// don't)";
    QTest::newRow("a comment in a string") << "S := '{ no }';" << "S('{ no }')";
}

void TestPascalSyntax::line()
{
    QFETCH(QString, line);
    TPascalState state = TPascalState::Code;
    QTEST(Spans(line, state), "spans");
    // Each row must end in plain code, the unclosed string included, so an open quote never runs
    // into the next line. Comments that stay open belong in commentsOverLines().
    QCOMPARE(state, TPascalState::Code);
}

void TestPascalSyntax::commentsOverLines()
{
    // One state goes through all the calls below, so their order matters: each line starts in the
    // state checked just before it.
    TPascalState state = TPascalState::Code;
    QCOMPARE(Spans(QStringLiteral("x := 1; { a comment"), state), QStringLiteral("N(1) C({ a comment)"));
    QCOMPARE(state, TPascalState::BraceComment);
    // Inside a brace comment the other closing mark is plain text, and so is the keyword begin.
    QCOMPARE(Spans(QStringLiteral("begin *) still"), state), QStringLiteral("C(begin *) still)"));
    QCOMPARE(state, TPascalState::BraceComment);
    QCOMPARE(Spans(QStringLiteral("end } begin"), state), QStringLiteral("C(end }) K(begin)"));
    QCOMPARE(state, TPascalState::Code);
    QCOMPARE(Spans(QStringLiteral("(* one"), state), QStringLiteral("C((* one)"));
    QCOMPARE(state, TPascalState::ParenComment);
    // The same the other way round: the brace does not end a paren comment, and the 7 after the
    // real end is code again.
    QCOMPARE(Spans(QStringLiteral("} two *) 7"), state), QStringLiteral("C(} two *)) N(7)"));
    QCOMPARE(state, TPascalState::Code);
}

QTEST_GUILESS_MAIN(TestPascalSyntax)
#include "tst_pascalsyntax.moc"
