/*
 * Pins down how a payer list lives on disk: splitting a line into name and code, turning bytes of
 * several encodings into lines and back, and adding or replacing a line. The decoding and encoding
 * cases stay in memory, while the rewriting cases put a list into a fresh temporary directory,
 * make one PayerFile call and compare the raw bytes left behind. Slots ending in _data fill tables
 * that Qt Test feeds row by row to the slot of the same base name, where QFETCH picks up the
 * columns by name. The Lithuanian default locale is set once before the first test, and the
 * expected line orders rest on it.
 */
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

#include "payers/payer_file.h"

using somvara::FileEncoding;
using somvara::PayerFields;
using somvara::PayerFile;
using somvara::PayerFileError;
using somvara::PayerLines;

// Makes the enum known as a Qt metatype, the form in which test table columns hold their values.
// The macro specialises a Qt template, so it has to stand outside the namespaces.
Q_DECLARE_METATYPE(FileEncoding)

namespace {

// Opened without text mode, so CR LF reaches the comparison as two bytes. A missing file and an
// empty one both give an empty array; a test that must tell them apart asks exists().
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The check macros return from this helper alone, so a failure here is recorded but the calling
// test goes on. The QFile closes at the end of the scope, which puts the bytes on disk before the
// caller lets a PayerFile read them.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// "Ąžuolas;1" CR LF "Šilas;2" CR LF in each stored form
const QString kLithuanian = QStringLiteral("Ąžuolas;1\r\nŠilas;2\r\n");

// Works on the value of each code unit, so the result does not depend on the byte order of the
// machine. Ą is U+0104: high byte 01, low byte 04, giving 04 01 in little-endian and 01 04 in
// big-endian. No mark is written; the caller puts it in front.
QByteArray Utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        // The explicit length of 1 is needed: a single char has no terminator after it, and the
        // zero high byte of an ASCII letter must be kept as data.
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}

QByteArray U8(const QString& text) { return text.toUtf8(); }

}  // namespace

class PayerFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds this slot by its name and runs it once ahead of the tests. The default locale
    // belongs to the whole process, so every later test sorts by it.
    void initTestCase()
    {
        // payers sort in the user's language: Š comes between S and T
        QLocale::setDefault(QLocale(QLocale::Lithuanian, QLocale::Lithuania));
    }

    // hasCode keeps an absent code apart from an empty one: "UAB Alfa;" has no code at all, while
    // in "UAB Alfa;;7" a second separator closes the field, so the code is there and empty.
    void splitFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasCode");
        QTest::addColumn<QString>("code");
        QTest::newRow("name and code") << "UAB Alfa;123"
                                       << "UAB Alfa" << true << "123";
        QTest::newRow("no separator") << "UAB Alfa"
                                      << "UAB Alfa" << false << "";
        QTest::newRow("final separator adds no field") << "UAB Alfa;"
                                                       << "UAB Alfa" << false << "";
        QTest::newRow("empty code") << "UAB Alfa;;7"
                                    << "UAB Alfa" << true << "";
        QTest::newRow("third field ignored") << "A;B;5"
                                             << "A" << true << "B";
        QTest::newRow("blank line") << ""
                                    << "" << false << "";
    }
    void splitFields()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(bool, hasCode);
        QFETCH(QString, code);
        const somvara::PayerFields fields = PayerFile::SplitFields(line);
        QCOMPARE(fields.name, name);
        QCOMPARE(fields.code.has_value(), hasCode);
        // For a row without a code this compares two empty strings; the has_value check before it
        // is what tells absent from empty.
        QCOMPARE(fields.code.value_or(QString()), code);
    }

    // CR LF, LF and a lone CR each end a line. An end at the very end of the file opens no further
    // line, so "a\rb\r" gives two, but a blank line between others is kept at this stage.
    void linesEndAtAnyLineEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF, last one at the end") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("LF, no final end") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("blank line kept") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        // ė = EB: a lead byte of UTF-8 cut short at the end of the line
        QTest::newRow("Windows-1257 line ending in a letter")
            << QByteArray("R\xFBta;4\r\nUAB Ramun\xEB") << QStringList{"Rūta;4", "UAB Ramunė"};
        // The length of 12 is given because the text holds zero bytes and would otherwise stop at
        // the first one. The mark stands in a literal of its own, since the letter a right after
        // \xFE would be read as another hex digit.
        QTest::newRow("UTF-16, lone CR then CR LF") << QByteArray(
                                                           "\xFF\xFE"
                                                           "a\0\r\0b\0\r\0\n\0",
                                                           12)
                                                    << QStringList{"a", "b"};
    }
    void linesEndAtAnyLineEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(PayerFile::Decode(bytes).texts(), lines);
    }

    // Plain means only that the file has no mark: UTF-8, Windows-1257 and a mixture of both all
    // expect it. As Encode must return the very same bytes, the lines themselves have to carry
    // which of the two they were stored in.
    void decodeAndEncode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FileEncoding>("encoding");
        const QByteArray utf8Mark("\xEF\xBB\xBF");
        QTest::newRow("UTF-8 without mark") << U8(kLithuanian) << FileEncoding::Plain;
        QTest::newRow("UTF-8 with mark") << utf8Mark + U8(kLithuanian) << FileEncoding::Utf8Bom;
        QTest::newRow("UTF-16 LE with mark")
            << QByteArray("\xFF\xFE") + Utf16(kLithuanian, true) << FileEncoding::Utf16LE;
        QTest::newRow("UTF-16 BE with mark")
            << QByteArray("\xFE\xFF") + Utf16(kLithuanian, false) << FileEncoding::Utf16BE;
        // Ą = C0, ž = FE, Š = D0 in Windows-1257; not valid UTF-8
        QTest::newRow("Windows-1257") << QByteArray("\xC0\xFEuolas;1\r\n\xD0ilas;2\r\n") << FileEncoding::Plain;
        QTest::newRow("one line of each")
            << QByteArray("\xC0\xFEuolas;1\r\n") + U8("Šilas;2\r\n") << FileEncoding::Plain;
        QTest::newRow("UTF-8 with mark, one Windows-1257 line") << utf8Mark + U8("Ąžuolas;1\r\n") + "\xD0ilas;2\r\n"
                                                                << FileEncoding::Utf8Bom;
    }
    // Every row decodes to the same two texts although the bytes differ, so Encode is handed the
    // whole PayerLines; the texts alone could not bring the original bytes back.
    void decodeAndEncode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(FileEncoding, encoding);
        const PayerLines contents = PayerFile::Decode(bytes);
        QCOMPARE(contents.encoding, encoding);
        QCOMPARE(contents.texts(), (QStringList{QStringLiteral("Ąžuolas;1"), QStringLiteral("Šilas;2")}));
        QCOMPARE(PayerFile::Encode(contents), bytes);
    }

    // The nine bytes are the mark, the units for a, CR and LF, and one byte left of a cut unit.
    // That half unit becomes U+FFFD, which is written back as two bytes, so the size is even and
    // later units would still be read in step.
    void utf16FileCutShortStaysAligned()
    {
        const PayerLines contents =
            PayerFile::Decode(QByteArray("\xFF\xFE"
                                         "a\0\r\0\n\0b",
                                         9));
        const QByteArray written = PayerFile::Encode(contents);
        QCOMPARE(written.size() % 2, 0);
        QCOMPARE(PayerFile::Decode(written).texts(), (QStringList{"a", QString(QChar::ReplacementCharacter)}));
    }

    // Lines not added or edited keep their bytes; the new or edited line takes the encoding
    // of the other non-ASCII lines, UTF-8 when they are mixed or there are none.
    void rewriteKeepsEveryOtherLine_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QByteArrayList>("before");
        QTest::addColumn<int>("edited");  // -1: the line is added
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArrayList>("after");
        const QByteArray ruta1257 = "R\xFBta;4";    // Rūta
        const QByteArray silas1257 = "\xD0ilas;2";  // Šilas
        // Šilas and Žalgiris are stored as UTF-8 and Rūta as Windows-1257, so the list is mixed
        // and the new line becomes UTF-8. Rūta moves between its neighbours in the sort but keeps
        // its single byte FB.
        QTest::newRow("UTF-8 list with one Windows-1257 line")
            << QByteArray() << QByteArrayList{U8("Šilas;2"), ruta1257, U8("Žalgiris;3")} << -1 << "Ąžuolas;1"
            << QByteArrayList{U8("Ąžuolas;1"), ruta1257, U8("Šilas;2"), U8("Žalgiris;3")};
        QTest::newRow("the same after a UTF-8 mark")
            << QByteArray("\xEF\xBB\xBF") << QByteArrayList{U8("Šilas;2"), ruta1257} << -1 << "Ąžuolas;1"
            << QByteArrayList{U8("Ąžuolas;1"), ruta1257, U8("Šilas;2")};
        QTest::newRow("Windows-1257 list") << QByteArray() << QByteArrayList{silas1257, ruta1257} << -1 << "Ąžuolas;1"
                                           << QByteArrayList{"\xC0\xFEuolas;1", ruta1257, silas1257};
        // Ĳ has no byte in Windows-1257, so the new line alone falls back to UTF-8, and the two
        // old lines are not converted along with it.
        QTest::newRow("Windows-1257 list gaining a letter outside the code page")
            << QByteArray() << QByteArrayList{silas1257, ruta1257} << -1 << "Anna Ĳssel;5"
            << QByteArrayList{U8("Anna Ĳssel;5"), ruta1257, silas1257};
        QTest::newRow("ASCII list") << QByteArray() << QByteArrayList{"Beta;2", "Alfa;1"} << -1 << "Žalgiris;3"
                                    << QByteArrayList{"Alfa;1", "Beta;2", U8("Žalgiris;3")};
        QTest::newRow("mixed list, edited line")
            << QByteArray() << QByteArrayList{silas1257, U8("Ąžuolas;1"), U8("Rūta;4")} << 0 << "Šilas;22"
            << QByteArrayList{U8("Ąžuolas;1"), U8("Rūta;4"), U8("Šilas;22")};
        // The edited line has no say in the choice. Counting the old UTF-8 text at index 1 would
        // make the list mixed and give UTF-8; without it both remaining lines are Windows-1257, so
        // Ąžuolas;11 starts with C0 FE.
        QTest::newRow("Windows-1257 list, its one UTF-8 line edited")
            << QByteArray() << QByteArrayList{silas1257, U8("Ąžuolas;1"), ruta1257} << 1 << "Ąžuolas;11"
            << QByteArrayList{"\xC0\xFEuolas;11", ruta1257, silas1257};
    }
    void rewriteKeepsEveryOtherLine()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QByteArrayList, before);
        QFETCH(int, edited);
        QFETCH(QString, line);
        QFETCH(QByteArrayList, after);
        QTemporaryDir dir;
        const PayerFile file(dir.filePath("asmenys.txt"));
        // The old file already has CR LF ends and a final one, so the rewrite can change only the
        // order of the lines and the bytes of the new or edited one.
        const QByteArray old = mark + before.join("\r\n") + "\r\n";
        WriteBytes(file.path(), old);
        if (edited < 0) {
            file.AddLine(line);
        } else {
            // ReplaceLine refuses a line that no longer holds the shown payer, so the fields are
            // taken from the old bytes themselves, as a window would have shown them.
            const QString shown = PayerFile::Decode(old).lines.at(edited).text;
            QVERIFY(file.ReplaceLine(edited, PayerFile::SplitFields(shown), line).replaced);
        }
        const QByteArray written = ReadBytes(file.path());
        QCOMPARE(written.first(mark.size()), mark);
        // Split at LF so that a failure reports the index of the first differing line instead of
        // two long byte strings. The pieces keep their CR, so the line ends are compared too.
        QCOMPARE(written.sliced(mark.size()).split('\n'), (after.join("\r\n") + "\r\n").split('\n'));
    }

    // Plain byte order would put alfa last, since small letters come after capitals there. The
    // blank line survives Decode and is dropped by SortedLines.
    void sortingIgnoresCaseAndDropsBlankLines()
    {
        PayerLines contents = PayerFile::Decode("UAB Gama;3\n\nBeta;2\nalfa;1\n");
        contents.lines = PayerFile::SortedLines(contents.lines);
        QCOMPARE(contents.texts(), (QStringList{"alfa;1", "Beta;2", "UAB Gama;3"}));
    }

    // Nothing exists at the path beforehand. AddLine takes a missing file as an empty list, unlike
    // ReplaceLine, which throws for one.
    void addingFirstPayerCreatesFile()
    {
        QTemporaryDir dir;
        const PayerFile file(dir.filePath("asmenys.txt"));
        QCOMPARE(file.AddLine("UAB Alfa;123"), 0);
        QCOMPARE(ReadBytes(file.path()), QByteArray("UAB Alfa;123\r\n"));
    }

    // The returned index is the place after sorting: Beta 0, Delta 1, Gama 2. The old file used
    // bare LF and had no final end; the rewrite gives every line CR LF.
    void addingSortsAndReturnsNewIndex()
    {
        QTemporaryDir dir;
        const PayerFile file(dir.filePath("asmenys.txt"));
        WriteBytes(file.path(), "UAB Beta;2\nUAB Gama;3");
        QCOMPARE(file.AddLine("UAB Delta;4"), 1);
        QCOMPARE(ReadBytes(file.path()), QByteArray("UAB Beta;2\r\nUAB Delta;4\r\nUAB Gama;3\r\n"));
    }

    // the line is replaced only while it still holds the payer the window showed
    void replacingLine_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownCode");  // "-": shown without a code
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("replaced");
        // After a replacement this is where the new line landed in the sorted list. After a
        // refusal it is where the shown payer stands in the unchanged file, so A shown at index 0
        // gives 1, or -1 when name and code match no line.
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<QByteArray>("written");
        // Unsorted and with bare LF on purpose: a rewrite would sort it and write CR LF, so
        // getting these bytes back proves that a refused edit wrote nothing.
        const QByteArray untouched = "B;2\nA;1\nC;3\nD\n";
        // Even a line replaced by the same text causes a full rewrite, and sorting moves B from
        // index 0 to 1.
        QTest::newRow("unchanged first") << 0 << "B"
                                         << "2"
                                         << "B;2" << true << 1 << QByteArray("A;1\r\nB;2\r\nC;3\r\nD\r\n");
        QTest::newRow("renamed to sort last") << 1 << "A"
                                              << "1"
                                              << "E;1" << true << 3 << QByteArray("B;2\r\nC;3\r\nD\r\nE;1\r\n");
        QTest::newRow("payer without code") << 3 << "D"
                                            << "-"
                                            << "D;4" << true << 3 << QByteArray("A;1\r\nB;2\r\nC;3\r\nD;4\r\n");
        QTest::newRow("line holds another payer") << 0 << "A"
                                                  << "1"
                                                  << "A;9" << false << 1 << untouched;
        QTest::newRow("same name, other code") << 0 << "B"
                                               << "7"
                                               << "B;9" << false << -1 << untouched;
        // An absent code matches only an absent code: D without a code is not the payer D with
        // code 4, so the edit is refused and no index is found.
        QTest::newRow("code where the line has none") << 3 << "D"
                                                      << "4"
                                                      << "D;9" << false << -1 << untouched;
        QTest::newRow("payer gone") << 1 << "X"
                                    << "9"
                                    << "X;1" << false << -1 << untouched;
        QTest::newRow("index beyond the list") << 4 << "C"
                                               << "3"
                                               << "C;9" << false << 2 << untouched;
        QTest::newRow("nothing selected") << -1 << ""
                                          << "-"
                                          << "X;9" << false << -1 << untouched;
    }
    void replacingLine()
    {
        QFETCH(int, index);
        QFETCH(QString, shownName);
        QFETCH(QString, shownCode);
        QFETCH(QString, line);
        QFETCH(bool, replaced);
        QFETCH(int, newIndex);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const PayerFile file(dir.filePath("asmenys.txt"));
        // Must stay equal to the untouched bytes of the table, which the refused rows expect to
        // find afterwards.
        WriteBytes(file.path(), "B;2\nA;1\nC;3\nD\n");
        const PayerFields shown{shownName, shownCode == "-" ? std::nullopt : std::optional(shownCode)};
        const somvara::EditResult result = file.ReplaceLine(index, shown, line);
        QCOMPARE(result.replaced, replaced);
        QCOMPARE(result.index, newIndex);
        QCOMPARE(ReadBytes(file.path()), written);
    }

    void editingMissingFileFails()
    {
        QTemporaryDir dir;
        const PayerFile file(dir.filePath("asmenys.txt"));
        try {
            file.ReplaceLine(0, PayerFields{"A", "1"}, "A;1");
            QFAIL("no error for a missing file");
        } catch (const PayerFileError& error) {
            // The message has to name the path, and the check after the catch makes sure the
            // failed edit did not create the file.
            QVERIFY2(error.message().contains(file.path()), qPrintable(error.message()));
        }
        QVERIFY(!file.exists());
    }

    void failedRewriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const PayerFile file(dir.filePath("asmenys.txt"));
        const QByteArray old = QByteArray(200, 'x') + ";1\r\n";
        WriteBytes(file.path(), old);
        // the file system refuses files longer than the old one, so the rewrite fails part-way
        std::signal(SIGXFSZ, SIG_IGN);
        // Going over the size limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write returns an error instead, and PayerFile can report it.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // The old file is 204 bytes long, and the new line with its CR LF needs 14 more, so the
        // 218 bytes run into the limit. Only the soft limit is lowered, which lets the saved value
        // be restored without special rights.
        small.rlim_cur = static_cast<rlim_t>(old.size());
        setrlimit(RLIMIT_FSIZE, &small);
        bool failed = false;
        try {
            file.AddLine("UAB Alfa;123");
        } catch (const PayerFileError& error) {
            failed = error.message().contains(file.path());
        }
        // Restored before any check runs: a failing QVERIFY leaves the slot at once, and the limit
        // would then stay in force for the rest of the process. That is why the outcome is kept in
        // a flag.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(failed);
        QCOMPARE(ReadBytes(file.path()), old);
        // The directory may list nothing but the old file, so a part-written file left under
        // another listed name fails the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"asmenys.txt"});
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file included after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PayerFileTest)
#include "payer_file_test.moc"
