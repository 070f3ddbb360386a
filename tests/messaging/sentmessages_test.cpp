// The lists of what went out by SMS and e-mail, read from their logs in a real database.

#include "messaging/sentmessages.h"
#include "messaging/tfagemailver.h"
#include "messaging/tfsmsver.h"
#include "support/datamodulefixture.h"
#include "support/widgets.h"

#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBrowser>
#include <QUrl>

using namespace pv;
using pvtest::child;

namespace {

// Fixture that writes rows into smslog and emaillog directly through SQL and reads grid columns
// back as text, so each test can state the log contents and compare them with what the lists show.
class SentMessagesTest : public pvtest::DataModuleTest {
protected:
    // Inserts one SMS log row. historia goes to idtipo1 and apunte to idtipo3, idtipo2 is always
    // 0, and the result and sender are fixed. The minute of the send time equals the id, so a
    // higher id is always a later message: id 2 is stamped 9:02 and id 1 is stamped 9:01.
    void sms(int id, const char* tipo, int historia, int apunte, const char* movil, const char* texto) {
        sql(QStringLiteral("insert into smslog (id, tipo, idtipo1, idtipo2, idtipo3, fecha, movil, texto, "
                           "resultado, remitente) values (?, ?, ?, 0, ?, ?, ?, ?, 'OK', 'CONSULTA')"),
            {id, QString::fromLatin1(tipo), historia, apunte, QDateTime(QDate(2026, 12, 1), QTime(9, id)),
             QString::fromLatin1(movil), QString::fromUtf8(texto)});
    }
    // An e-mail of the log, its transcript and content in Windows-1252 as the log keeps them.
    void email(int id, int apunte, const QDateTime& when, const char* to, const QByteArray& log,
               const QByteArray& content) {
        // The transcript and the content are bound as byte arrays, not as strings, so the viewer
        // is the one that must turn the Windows-1252 bytes into text.
        sql(QStringLiteral("insert into emaillog (id, idapunte, fecha, emailto, log, emailtxt) values "
                           "(?, ?, ?, ?, ?, ?)"),
            {id, apunte, when, QString::fromLatin1(to), log, content});
    }
    // Collects the text of column c from top to bottom, one entry per row; every cell of that
    // column is expected to hold an item.
    static QStringList column(const QTableWidget& grid, int c) {
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.item(r, c)->text();
        return out;
    }
};

// Five messages: a single message and a reminder for appointment 40, one message for appointment
// 41, a visit message for the same patient and one loose message. Each filter case therefore
// selects a different subset.
TEST_F(SentMessagesTest, TheSmsOfAnAppointmentAreItsSingleMessagesAndRemindersNewestFirst) {
    sms(1, "AG1", 15, 40, "600000001", "Su cita es mañana");
    sms(2, "AGM", 15, 40, "600000001", "Recordatorio");
    sms(3, "AG1", 15, 41, "600000001", "Otra cita");
    sms(4, "VIS", 15, 40, "600000001", "De una visita");
    sms(5, "SMS", 0, 0, "600000002", "Suelto");
    struct Case {
        const char* name;
        SmsFilter filter;
        QStringList texts;
    };
    // Going by these cases, the filter's first value is a kind prefix, the second the patient's
    // historia and the fourth the appointment; zero leaves a value unfiltered. "AG" matches both
    // AG1 and AGM, and the results come back with the highest id first.
    const std::vector<Case> cases = {
        {"one appointment", {QStringLiteral("AG"), 0, 0, 40}, {"Recordatorio", "Su cita es mañana"}},
        {"a kind only", {QStringLiteral("AG"), 0, 0, 0}, {"Otra cita", "Recordatorio", "Su cita es mañana"}},
        {"a patient's visits", {QStringLiteral("VIS"), 15, 0, 0}, {"De una visita"}},
        {"everything", {}, {"Suelto", "De una visita", "Otra cita", "Recordatorio", "Su cita es mañana"}},
    };
    // Each case reads through a new SentMessages on the shared data module, and SCOPED_TRACE names
    // the case that fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList texts;
        for (const SentSms& s : SentMessages(*dm).sms(c.filter))
            texts << s.texto;
        EXPECT_EQ(texts, c.texts);
    }

    // The window gets the same filter as the first case, so its grid must list the two messages of
    // appointment 40, newest first. The title is passed through unchanged, including its trailing
    // space.
    Tfsmsver list(*dm, {QStringLiteral("AG"), 0, 0, 40},
                  QStringLiteral("SMS enviados a la cita de ANA GIL "));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("SMS enviados a la cita de ANA GIL "));
    auto* grid = child<QTableWidget>(list, "DbgSms");
    EXPECT_EQ(column(*grid, 0), QStringList({"01/12/2026 09:02", "01/12/2026 09:01"}));
    EXPECT_EQ(column(*grid, 1), QStringList({"600000001", "600000001"}));
    // Before any selection is made the first row is current, so the memo shows the text of the
    // newest message.
    EXPECT_EQ(child<QPlainTextEdit>(list, "MemoTexto")->toPlainText(), QStringLiteral("Recordatorio"));
    // Moving to the second row must refresh both the text memo and the result memo from the
    // message that is now selected.
    grid->setCurrentCell(1, 0);
    EXPECT_EQ(child<QPlainTextEdit>(list, "MemoTexto")->toPlainText(), QStringLiteral("Su cita es mañana"));
    EXPECT_EQ(child<QPlainTextEdit>(list, "MemoResultado")->toPlainText(), QStringLiteral("OK"));
}

// Every $$SALTOLINEA$$ marker becomes <br> whatever its letter case. The two markers that follow
// each other, in different cases, give <br><br>.
TEST_F(SentMessagesTest, TheLineBreakMarksOfAnEmailBecomeLineBreaksInAnyCase) {
    EXPECT_EQ(emailContentHtml(QStringLiteral("Hola$$SALTOLINEA$$Ana$$saltolinea$$$$SaltoLinea$$fin")),
              QStringLiteral("Hola<br>Ana<br><br>fin"));
    // A marker spelled with another word is not a line break and stays exactly as it was typed.
    EXPECT_EQ(emailContentHtml(QStringLiteral("$$SALTO$$")), QStringLiteral("$$SALTO$$"));
}

TEST_F(SentMessagesTest, TheEmailsOfAnAppointmentShowTheirTranscriptAndContentWithoutPictures) {
    // A picture next to the program: the viewer must not load it, nor anything else.
    const QString picture = folder.file(QStringLiteral("logo.png"));
    // The picture is written to disk for real, so a viewer that fetched local files would find it;
    // the resource check further down shows that it was not read.
    QFile png(picture);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="));
    png.close();
    // E-mails 1 and 2 belong to appointment 40 and are a day apart, so the grid has to order them
    // by date, newest first.
    email(1, 40, QDateTime(QDate(2026, 12, 1), QTime(8, 0)), "ana@example.org", "Enviado", "Primer aviso");
    email(2, 40, QDateTime(QDate(2026, 12, 2), QTime(8, 0)), "ana@example.org",
          "Conexi\xf3n cerrada; enviado al segundo intento",
          "<p>Su cita en Cl\xednica Sol$$SALTOLINEA$$ma\xf1"
          "ana a las 9:00</p><img src=\"" +
              QUrl::fromLocalFile(picture).toEncoded() + "\">");
    // This e-mail belongs to appointment 41 and must not appear in the viewer of appointment 40.
    email(3, 41, QDateTime(QDate(2026, 12, 3), QTime(8, 0)), "luis@example.org", "Enviado", "Otra cita");

    // The viewer opens on the newest e-mail. Its transcript and content hold Windows-1252 accented
    // bytes, which must come out as ó, í and ñ.
    TfAgEmailVer viewer(*dm, 40);
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Correos electrónicos enviados a la cita nº 40"));
    auto* grid = child<QTableWidget>(viewer, "DbgEmails");
    EXPECT_EQ(column(*grid, 0), QStringList({"02/12/2026 08:00", "01/12/2026 08:00"}));
    EXPECT_EQ(column(*grid, 1), QStringList({"ana@example.org", "ana@example.org"}));
    EXPECT_EQ(child<QPlainTextEdit>(viewer, "MemoLog")->toPlainText(),
              QStringLiteral("Conexión cerrada; enviado al segundo intento"));
    auto* content = child<QTextBrowser>(viewer, "HtmlContenido");
    // The marker inside the HTML has become a line break, so the plain text has a newline in the
    // middle of the sentence. The image tag adds something after the text, which is why only the
    // start is compared.
    EXPECT_TRUE(
        content->toPlainText().startsWith(QStringLiteral("Su cita en Clínica Sol\nmañana a las 9:00")))
        << content->toPlainText().toStdString();
    // Asking the document for the picture's URL returns what the browser holds for it; an empty
    // QImage means the file on disk was never read.
    const QVariant shown =
        content->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture));
    EXPECT_TRUE(shown.typeId() == QMetaType::QImage && shown.value<QImage>().isNull())
        << "the picture was not read";
    // Selecting the older e-mail replaces the whole content with that e-mail's plain text.
    grid->setCurrentCell(1, 0);
    EXPECT_EQ(content->toPlainText(), QStringLiteral("Primer aviso"));

    // An appointment without e-mails gives an empty grid and an empty content view rather than a
    // message.
    TfAgEmailVer none(*dm, 99);
    EXPECT_EQ(child<QTableWidget>(none, "DbgEmails")->rowCount(), 0);
    EXPECT_TRUE(child<QTextBrowser>(none, "HtmlContenido")->toPlainText().isEmpty());
}

} // namespace
