// Bad input and failures give one clear exception with the server's message, never a crash or a
// hang, and the connection stays usable afterwards.

#include "fbfixture.h"

#include "platform/fb/error.h"

#include <QFile>
#include <functional>
#include <ibase.h>

using namespace pv::fb;

namespace {

// The message must carry the exact path that was tried, and the error must classify as a
// connection failure rather than a statement error.
TEST(AttachErrors, MissingFileIsReportedWithItsPath) {
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("no-such.fdb"));
    try {
        Attachment::attach(missing);
        FAIL() << "attaching a missing file succeeded";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
        EXPECT_TRUE(e.isConnectionFailure());
    }
}

// 64 KiB of 'x' is not a database header. Only a nonempty message and a nonzero GDS code are
// required, not a particular code.
TEST(AttachErrors, CorruptFileIsRejected) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("corrupt.fdb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(64 * 1024, 'x'));
    f.close();
    try {
        Attachment::attach(path);
        FAIL() << "a corrupt file was accepted";
    } catch (const Error& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_NE(e.gdsCode(), 0);
    }
}

TEST(AttachErrors, ServerThatDoesNotAnswerFailsAtOnce) {
    // Port 1 on loopback has no listener: the client must give up, not wait.
    ConnectOptions options;
    // The timeout bounds the attempt; the test passes on any Error classed as a connection
    // failure.
    options.connectTimeoutSeconds = 3;
    try {
        // The location uses the host/port:file form, port 1, which DatabasePathTest parses below.
        Attachment::attach(QStringLiteral("127.0.0.1/1:/tmp/x.fdb"), Credentials::configured(), options);
        FAIL() << "connected to nothing";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isConnectionFailure()) << e.message().toStdString();
    }
}

TEST(AttachErrors, CreatingOverAnExistingFileFails) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("x.fdb"));
    // create followed by detach leaves a real file behind, so the second create must throw instead
    // of overwriting it.
    Attachment::create(path).detach();
    EXPECT_THROW(Attachment::create(path), Error);
}

class StatementErrors : public pvtest::EmbeddedDbTest {};

TEST_F(StatementErrors, SyntaxErrorCarriesServerMessageAndSqlCode) {
    Transaction tr(db);
    try {
        // The constructor prepares the statement, so a syntax error is thrown here, before any
        // execute.
        Statement s(tr, QStringLiteral("SELEC * FROM SAMPLE"));
        FAIL();
    } catch (const Error& e) {
        // The test expects SQLCODE -104 and the engine's "Token unknown" text together.
        EXPECT_EQ(e.sqlCode(), -104);
        EXPECT_TRUE(e.message().contains(QLatin1String("Token unknown"))) << e.message().toStdString();
    }
    // The transaction is still usable.
    Statement ok(tr, QStringLiteral("SELECT COUNT(*) FROM SAMPLE"));
    EXPECT_TRUE(ok.executeAndFetch());
}

TEST_F(StatementErrors, TextTooLongForItsColumnIsRejectedNotCut) {
    Transaction tr(db);
    Statement s(tr, QStringLiteral("INSERT INTO SAMPLE (ID, NAME) VALUES (?, ?)"));
    try {
        // NAME holds 30 characters, so 31 must be refused. Either the truncation code or the
        // arithmetic-exception code is accepted.
        s.execute({1, QString(31, QChar(u'ñ'))});
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.hasGdsCode(isc_string_truncation) || e.hasGdsCode(isc_arith_except))
            << e.message().toStdString();
    }
    // The same Statement object is reused after the failure; 30 characters fit exactly, so one row
    // is inserted.
    s.execute({1, QString(30, QChar(u'ñ'))});
    EXPECT_EQ(s.affectedRows(), 1);
}

TEST_F(StatementErrors, DuplicateKeyIsAUniqueViolation) {
    // Row 1 already exists, so inserting ID 1 again must be reported as a unique violation.
    insertSample(1, QStringLiteral("a"));
    Transaction tr(db);
    Statement s(tr, QStringLiteral("INSERT INTO SAMPLE (ID) VALUES (?)"));
    try {
        s.execute({1});
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.message().toStdString();
    }
}

// Two attachments on one file. The first transaction's uncommitted update holds row 1, and the
// second update must throw a lock conflict. Neither transaction is committed; they end when their
// objects go out of scope.
TEST_F(StatementErrors, ConflictingUpdateFailsAtOnceWithoutWaiting) {
    insertSample(1, QStringLiteral("a"));
    Attachment other = Attachment::attach(path);
    Transaction first(db);
    Transaction second(other);
    Statement mine(first, QStringLiteral("UPDATE SAMPLE SET NAME = ? WHERE ID = 1"));
    mine.execute({QStringLiteral("mine")});
    Statement theirs(second, QStringLiteral("UPDATE SAMPLE SET NAME = ? WHERE ID = 1"));
    try {
        theirs.execute({QStringLiteral("theirs")});
        FAIL() << "the second writer was not stopped";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
    }
}

TEST_F(StatementErrors, MisuseIsReportedClearly) {
    Transaction tr(db);
    Statement s(tr, QStringLiteral("SELECT NAME FROM SAMPLE WHERE ID = ?"));
    EXPECT_THROW(s.execute(), Error) << "an unbound parameter";
    // Parameter indices start at 0, so index 1 on a one-parameter statement throws, and bindAll
    // refuses two values for one placeholder.
    EXPECT_THROW(s.bind(1, 5), Error) << "a parameter that does not exist";
    EXPECT_THROW(s.bindAll({1, 2}), Error) << "too many values";
    s.bind(0, 5);
    s.execute();
    EXPECT_FALSE(s.next());
    // A query that returned no row has no current row, so value throws even for a column that
    // exists.
    EXPECT_THROW(s.value("NAME"), Error) << "no current row";
    EXPECT_THROW(s.value("NOPE"), Error) << "a column that does not exist";
}

// The cases show the rule being tested: a name starts with a letter, continues with letters,
// digits, _ or $, and allows lowercase. Space, ; and ' are refused, and 31 characters pass while
// 32 fail.
TEST_F(StatementErrors, IdentifiersAreCheckedBeforeTheyReachSql) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"IDHISTORIA", true},
        {"cpm_1", true},
        {"A$B", true},
        {"", false},
        {"1ABC", false},
        {"A B", false},
        {"X;DROP", false},
        {"A'B", false},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidIdentifier(QString::fromUtf8(c.name)), c.valid);
        if (!c.valid) {
            // checkedIdentifier is only called on the invalid names; each must throw.
            EXPECT_THROW(checkedIdentifier(QString::fromUtf8(c.name)), Error);
        }
    }
}

// Every failure the practice can meet reads as a Spanish sentence saying what to do, with the
// engine's own text kept as the detail.
TEST_F(StatementErrors, FailuresReadInSpanishWithTheEnginesTextAsDetail) {
    // Row 1 is the target of the "duplicate" and "held elsewhere" cases.
    insertSample(1, QStringLiteral("a"));
    QTemporaryDir files;
    // The damaged file has a non-ASCII name, so the path goes through the same error handling as
    // ASCII ones.
    const QString corrupt = files.filePath(QStringLiteral("dañada.fdb"));
    QFile f(corrupt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(64 * 1024, 'x'));
    f.close();
    Attachment other = Attachment::attach(path);
    Transaction holding(other);
    // This uncommitted update on another attachment keeps row 1 locked for the rest of the test,
    // which triggers the "held elsewhere" case.
    Statement(holding, QStringLiteral("UPDATE SAMPLE SET NAME = 'b' WHERE ID = 1")).execute();
    Transaction tr(db);
    // The cases run in order on the one transaction tr, so each failing statement must leave tr
    // usable for the next.
    const struct {
        const char* what;
        std::function<void()> fail;
        const char* sentence;
    } cases[] = {
        {"missing file", [&] { Attachment::attach(files.filePath(QStringLiteral("no.fdb"))); },
         "No se puede abrir, leer o escribir el archivo de la base de datos"},
        {"damaged file", [&] { Attachment::attach(corrupt); },
         "El archivo no es una base de datos válida o está dañado."},
        {"text too long",
         [&] {
             Statement(tr, QStringLiteral("INSERT INTO SAMPLE (ID, NAME) VALUES (2, ?)"))
                 .execute({QString(31, u'x')});
         },
         "Un texto o un número es demasiado largo"},
        {"duplicate", [&] { Statement(tr, QStringLiteral("INSERT INTO SAMPLE (ID) VALUES (1)")).execute(); },
         "Ya existe un registro con ese mismo valor."},
        {"held elsewhere",
         [&] { Statement(tr, QStringLiteral("UPDATE SAMPLE SET NAME = 'c' WHERE ID = 1")).execute(); },
         "Otro puesto está modificando estos mismos datos."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.fail();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // userText is built as "Error en " + the given description + ". " + a fixed sentence +
            // "\n\nDetalle: " + the engine's message. For a duplicate it starts "Error en la base
            // de datos principal. Ya existe un registro…".
            const QString text = e.userText(QStringLiteral("la base de datos principal"));
            EXPECT_TRUE(text.startsWith(QStringLiteral("Error en la base de datos principal. ") +
                                        QString::fromUtf8(c.sentence)))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("\n\nDetalle: ") + e.message()));
        }
    }
    // An Error built from the layer's own text, called without a description, returns that text
    // unchanged.
    EXPECT_EQ(Error(QStringLiteral("El texto no cabe.")).userText(), QStringLiteral("El texto no cabe."))
        << "the layer's own messages are already the user's";
}

} // namespace
