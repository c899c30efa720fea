#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

#include "payers/payer_file.h"

using somvara::PayerFile;
using somvara::PayerFileError;
using somvara::PayerLines;
using somvara::TextEncoding;

Q_DECLARE_METATYPE(TextEncoding)

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// "Ąžuolas;1" CR LF "Šilas;2" CR LF in each stored form
const QString kLithuanian = QStringLiteral("Ąžuolas;1\r\nŠilas;2\r\n");

QByteArray Utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}

}  // namespace

class PayerFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasCode");
        QTest::addColumn<QString>("code");
        QTest::newRow("name and code") << "UAB Alfa;123" << "UAB Alfa" << true << "123";
        QTest::newRow("no separator") << "UAB Alfa" << "UAB Alfa" << false << "";
        QTest::newRow("final separator adds no field") << "UAB Alfa;" << "UAB Alfa" << false << "";
        QTest::newRow("empty code") << "UAB Alfa;;7" << "UAB Alfa" << true << "";
        QTest::newRow("third field ignored") << "A;B;5" << "A" << true << "B";
        QTest::newRow("blank line") << "" << "" << false << "";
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
        QCOMPARE(fields.code.value_or(QString()), code);
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF, last one at the end") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("LF, no final end") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("lone CR") << "a\rb\r" << QStringList{"a", "b"};
        QTest::newRow("blank line kept") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
        QTest::newRow("empty file") << "" << QStringList{};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(PayerFile::SplitLines(text), lines);
    }

    void decodeAndEncode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::newRow("UTF-8 without mark") << kLithuanian.toUtf8() << TextEncoding::Utf8;
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + kLithuanian.toUtf8() << TextEncoding::Utf8Bom;
        QTest::newRow("UTF-16 LE with mark") << QByteArray("\xFF\xFE") + Utf16(kLithuanian, true) << TextEncoding::Utf16LE;
        QTest::newRow("UTF-16 BE with mark") << QByteArray("\xFE\xFF") + Utf16(kLithuanian, false) << TextEncoding::Utf16BE;
        // Ą = C0, ž = FE, Š = D0 in Windows-1257; not valid UTF-8
        QTest::newRow("Windows-1257 without mark")
            << QByteArray("\xC0\xFEuolas;1\r\n\xD0ilas;2\r\n") << TextEncoding::Windows1257;
    }
    void decodeAndEncode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, encoding);
        const PayerLines contents = PayerFile::Decode(bytes);
        QCOMPARE(contents.encoding, encoding);
        QCOMPARE(contents.lines, (QStringList{QStringLiteral("Ąžuolas;1"), QStringLiteral("Šilas;2")}));
        QCOMPARE(PayerFile::Encode(contents), bytes);
    }

    void windows1257ListGainingForeignLetterIsWrittenAsUtf8()
    {
        const PayerLines contents{{QStringLiteral("Ąžuolas;1"), QStringLiteral("Ĳssel;2")}, TextEncoding::Windows1257};
        const QByteArray bytes = PayerFile::Encode(contents);
        QCOMPARE(bytes, QStringLiteral("Ąžuolas;1\r\nĲssel;2\r\n").toUtf8());
        QCOMPARE(PayerFile::Decode(bytes).lines, contents.lines);
    }

    void sortingIgnoresCaseAndDropsBlankLines()
    {
        QCOMPARE(PayerFile::SortedLines({"UAB Gama;3", "", "Beta;2", "alfa;1"}),
                 (QStringList{"alfa;1", "Beta;2", "UAB Gama;3"}));
    }

    void addingFirstPayerCreatesFile()
    {
        QTemporaryDir dir;
        const PayerFile file(dir.filePath("asmenys.txt"));
        QCOMPARE(file.AddLine("UAB Alfa;123"), 0);
        QCOMPARE(ReadBytes(file.path()), QByteArray("UAB Alfa;123\r\n"));
    }

    void addingSortsAndReturnsNewIndex()
    {
        QTemporaryDir dir;
        const PayerFile file(dir.filePath("asmenys.txt"));
        WriteBytes(file.path(), "UAB Beta;2\nUAB Gama;3");
        QCOMPARE(file.AddLine("UAB Delta;4"), 1);
        QCOMPARE(ReadBytes(file.path()), QByteArray("UAB Beta;2\r\nUAB Delta;4\r\nUAB Gama;3\r\n"));
    }

    void replacingLine_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<QByteArray>("written");
        const QByteArray sorted = "A;1\r\nB;2\r\nC;3\r\n";
        QTest::newRow("unchanged first") << 0 << "B;2" << 1 << sorted;
        QTest::newRow("renamed to sort last") << 1 << "D;1" << 2 << QByteArray("B;2\r\nC;3\r\nD;1\r\n");
        QTest::newRow("nothing selected") << -1 << "X;9" << -1 << sorted;
        QTest::newRow("index beyond the list") << 3 << "X;9" << -1 << sorted;
    }
    void replacingLine()
    {
        QFETCH(int, index);
        QFETCH(QString, line);
        QFETCH(int, newIndex);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const PayerFile file(dir.filePath("asmenys.txt"));
        WriteBytes(file.path(), "B;2\nA;1\nC;3\n");
        QCOMPARE(file.ReplaceLine(index, line), newIndex);
        QCOMPARE(ReadBytes(file.path()), written);
    }

    void editingMissingFileFails()
    {
        QTemporaryDir dir;
        const PayerFile file(dir.filePath("asmenys.txt"));
        try {
            file.ReplaceLine(0, "A;1");
            QFAIL("no error for a missing file");
        } catch (const PayerFileError& error) {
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
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = static_cast<rlim_t>(old.size());
        setrlimit(RLIMIT_FSIZE, &small);
        bool failed = false;
        try {
            file.AddLine("UAB Alfa;123");
        } catch (const PayerFileError& error) {
            failed = error.message().contains(file.path());
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(failed);
        QCOMPARE(ReadBytes(file.path()), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"asmenys.txt"});
    }
};

QTEST_GUILESS_MAIN(PayerFileTest)
#include "payer_file_test.moc"
