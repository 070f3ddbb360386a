// The single-message window and the SMS log on a real database, with the gateways on a web peer
// of the test's own: the counter, what is sent and logged (and what is not), the balance, a log
// row refused at its last step, and the log window's range, order, origins and export.

#include "smsfixture.h"
#include "support/widgets.h"

#include "messaging/sentmessages.h"
#include "messaging/smslogstore.h"
#include "messaging/tfsmsverlog.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>

using namespace pv;
using pvtest::child;

namespace {

// open() builds a new gateway from the current config each time, so a provider set on config
// before open() is the one used. The gateway lives in the fixture, outside the window built on it.
class SmsWindowTest : public pvtest::SmsTest {
protected:
    std::unique_ptr<TfSmsUno> open(const SmsUnoParams& params) {
        gateway = std::make_unique<SmsGateway>(SmsGateway::configured(*config));
        return std::make_unique<TfSmsUno>(*dm, *gateway, config->SmsProveedor, params);
    }
    // A QLineEdit with that object name is filled if there is one; otherwise the QPlainTextEdit of
    // that name is. Setting the text fires the change signals, so the window reacts as it would to
    // typing.
    static void type(TfSmsUno& w, const char* field, const QString& text) {
        if (auto* line = w.findChild<QLineEdit*>(QLatin1String(field)))
            line->setText(text);
        else
            child<QPlainTextEdit>(w, field)->setPlainText(text);
    }
    std::unique_ptr<SmsGateway> gateway;
};

TEST_F(SmsWindowTest, TheCounterCountsDownFromOneMessageAndTurnsRedBeyondIt) {
    auto w = open({QStringLiteral("654321987"), QStringLiteral("SMS")});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Enviar SMS"));
    EXPECT_EQ(child<QLineEdit>(*w, "EdMovil")->text(), QStringLiteral("654321987"));
    auto* quedan = child<QLabel>(*w, "LbQuedan");
    auto* texto = child<QPlainTextEdit>(*w, "MemoTexto");
    // An empty text leaves one full message of 160 characters.
    EXPECT_EQ(quedan->text(), QStringLiteral("Quedan 160 caracteres"));
    struct Case {
        int length;
        const char* counter;
        bool red;
    };
    // Red appears only below zero. 160 characters gives 0 and plain colours, 170 gives -10 in red
    // on both the label and the text, and going back to 12 gives 148 and clears the red.
    for (const Case& c : {Case{160, "Quedan 0 caracteres", false}, Case{170, "Quedan -10 caracteres", true},
                          Case{12, "Quedan 148 caracteres", false}}) {
        texto->setPlainText(QString(c.length, u'x'));
        EXPECT_EQ(quedan->text(), QLatin1String(c.counter));
        EXPECT_EQ(quedan->palette().color(QPalette::WindowText) == QColor(Qt::red), c.red) << c.length;
        EXPECT_EQ(texto->palette().color(QPalette::Text) == QColor(Qt::red), c.red) << c.length;
    }
    // The sender: eleven characters at most, no spaces.
    QTest::keyClicks(child<QLineEdit>(*w, "EdRemitente"), QStringLiteral("MI CLINICA DEL SOL"));
    // "MI CLINICA DEL SOL" loses its spaces ("MICLINICADELSOL") and is cut to 11 characters:
    // "MICLINICADE".
    EXPECT_EQ(child<QLineEdit>(*w, "EdRemitente")->text(), QStringLiteral("MICLINICADE"));
}

// A message longer than one SMS still goes out; the accepted message is logged with where it was
// sent from, the number as sent, the gateway's answer and the sender, and the window stays open.
TEST_F(SmsWindowTest, AnAcceptedMessageIsLoggedAndTheWindowStaysOpen) {
    peer.thenAnswer("Res=1 Id=77");
    // The three numbers after the kind come out in the log as "15 0 40", the same historia, visita
    // and cita order as the log window's rows. The spaced number is logged as 654321987.
    auto w = open({QStringLiteral("654 32 19 87"), QStringLiteral("AG1"), 15, 0, 40});
    // 150 'a' plus the 8 characters of "ñ & =%20" make 158. The 12 digits typed after them bring
    // the total to 170, beyond one SMS, and the message still goes out.
    const QString text = QString(150, u'a') + QStringLiteral("ñ & =%20");
    ASSERT_EQ(text.size(), 158);
    type(*w, "MemoTexto", text + QStringLiteral("123456789012"));
    type(*w, "EdRemitente", QStringLiteral("CLINICA"));
    EXPECT_TRUE(w->EnviarSMS());
    EXPECT_TRUE(w->ParamswResultado());
    EXPECT_EQ(ui->texts(), QStringList({"Su sms se ha mandado correctamente.\n\nRes=1 Id=77"}));
    ASSERT_EQ(peer.requests().size(), 1u);
    // ñ, &, = and %20 must reach the Mensaje form field unchanged, so the form encoding cannot
    // alter them.
    EXPECT_EQ(peer.requests().front().formFields().value(QStringLiteral("Mensaje")), text + "123456789012");
    // Each log line reads "kind historia visita cita number sender|text|answer", with the
    // gateway's full answer kept.
    EXPECT_EQ(smsLog(), QStringList({"AG1 15 0 40 654321987 CLINICA|" + text + "123456789012|Res=1 Id=77"}));
    EXPECT_EQ(committed(QStringLiteral("select fecha from smslog")).toDateTime(), kNow);
    // A result of 0 means the dialog was neither accepted nor closed after sending.
    EXPECT_EQ(w->result(), 0) << "still open for another message";
}

TEST_F(SmsWindowTest, NothingIsSentOrLoggedWithoutATextOrAUsableNumber) {
    struct Case {
        const char* name;
        int provider;
        QString movil;
        QString texto;
        QString message;
    };
    // A text of only spaces and newlines counts as no text. A number beginning with 9 is refused
    // as not starting with 6. "34654321987" gets the gateway-style refusal on provider 1 and on
    // provider 3 alike. None of these four sends a request or writes a log row.
    const std::vector<Case> cases = {
        {"no text", 1, QStringLiteral("654321987"), QStringLiteral("  \n "),
         QStringLiteral("No ha introducido el texto del SMS.")},
        {"a landline", 1, QStringLiteral("954321987"), QStringLiteral("Hola"),
         QStringLiteral("El nº de teléfono \"954321987\" no empieza con un 6.")},
        {"a number the provider cannot take", 1, QStringLiteral("34654321987"), QStringLiteral("Hola"),
         QStringLiteral("El sms NO se ha mandado correctamente\n\nEl telefono 34654321987 es incorrecto.")},
        {"the same on provider 3", 3, QStringLiteral("34654321987"), QStringLiteral("Hola"),
         QStringLiteral("El sms NO se ha mandado correctamente\n\nEl telefono 34654321987 es incorrecto.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        config->SmsProveedor = c.provider;
        auto w = open({c.movil, QStringLiteral("SMS")});
        type(*w, "MemoTexto", c.texto);
        EXPECT_FALSE(w->EnviarSMS());
        EXPECT_FALSE(w->ParamswResultado());
        EXPECT_EQ(ui->texts(), QStringList{c.message});
    }
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_TRUE(smsLog().isEmpty());
}

// A refused message leaves no log row; once one message went out the window reports it, whatever
// happens to the next.
TEST_F(SmsWindowTest, RefusedMessagesAreNotLogged) {
    // Three answers are queued, one per send. The first and third (Res=-1, Res=-5) are refused and
    // Res=2 is accepted. After the accepted one, ParamswResultado stays true even though the next
    // send fails. Only the accepted send is logged: the log keeps "+34654321987" as entered, while
    // the Destinatarios field gets it without the plus.
    auto w = open({QStringLiteral("+34654321987"), QStringLiteral("HIS"), 7});
    type(*w, "MemoTexto", QStringLiteral("Hola"));
    for (const char* answer : {"Res=-1", "Res=2", "Res=-5"})
        peer.thenAnswer(QByteArray(answer));
    EXPECT_FALSE(w->EnviarSMS());
    EXPECT_FALSE(w->ParamswResultado());
    EXPECT_TRUE(w->EnviarSMS());
    EXPECT_FALSE(w->EnviarSMS());
    EXPECT_TRUE(w->ParamswResultado());
    EXPECT_EQ(smsLog(), QStringList({"HIS 7 0 0 +34654321987 |Hola|Res=2"}));
    EXPECT_EQ(peer.requests().at(0).formFields().value(QStringLiteral("Destinatarios")),
              QStringLiteral("34654321987"));
}

TEST_F(SmsWindowTest, SaldoShowsTheAccountsBalance) {
    // The spaces after "Cred:" are dropped, so the balance is shown as "95.00". The window needs
    // no number for this.
    peer.thenAnswer("Cred:    95.00");
    auto w = open({QString(), QStringLiteral("SMS")});
    child<QPushButton>(*w, "BbSaldo")->click();
    EXPECT_EQ(ui->texts(), QStringList({"Su saldo es de 95.00 créditos."}));
    EXPECT_EQ(peer.requests().at(0).path, "/v4/creditos.php");
}

// The log row is one unit of work: refused at its last step, nothing of it is written; the
// message went out all the same, and the user is told why it was not logged.
TEST_F(SmsWindowTest, ALogRowRefusedAtItsLastStepLeavesNothing) {
    // A before-insert trigger makes every log insert fail in the database. A direct append must
    // throw and commit nothing.
    sql(QStringLiteral("create exception NO_HOY 'Hoy no se escribe'"));
    sql(QStringLiteral(
        "create trigger smslog_nunca for smslog before insert as begin exception NO_HOY; end"));
    SmsLogStore store(*dm);
    EXPECT_THROW(store.append({QStringLiteral("SMS"),
                               0,
                               0,
                               0,
                               kNow,
                               QStringLiteral("654321987"),
                               QStringLiteral("Hola"),
                               QStringLiteral("OK"),
                               {}}),
                 fb::Error);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from smslog")).toInt(), 0);

    peer.thenAnswer("Res=1");
    auto w = open({QStringLiteral("654321987"), QStringLiteral("SMS")});
    type(*w, "MemoTexto", QStringLiteral("Hola"));
    // The send itself still succeeds. Two messages are shown, the success and then an Error
    // carrying the database exception's text, and no log row exists.
    EXPECT_TRUE(w->EnviarSMS());
    EXPECT_TRUE(w->ParamswResultado());
    ASSERT_EQ(ui->shown().size(), 2u);
    EXPECT_EQ(ui->shown()[1].kind, MessageKind::Error);
    EXPECT_TRUE(ui->shown()[1].text.contains(QStringLiteral("Hoy no se escribe")));
    EXPECT_TRUE(smsLog().isEmpty());

    sql(QStringLiteral("drop trigger smslog_nunca"));
    // What is longer than its column keeps what fits: the message went out.
    store.append({QStringLiteral("SMS"), 0, 0, 0, kNow, QStringLiteral("654321987"), QStringLiteral("Hola"),
                  QString(400, u'r'), QStringLiteral("REMITENTELARGO")});
    // Unlike templates, log values are cut to their columns: 400 'r' keep 300, and
    // "REMITENTELARGO" keeps 12 characters, "REMITENTELAR".
    EXPECT_EQ(smsLog(), QStringList({"SMS 0 0 0 654321987 REMITENTELAR|Hola|" + QString(300, u'r')}));
}

// ---------------------------------------------------------------------------------------------
// The log window.

class SmsLogWindowTest : public pvtest::SmsTest {
protected:
    // Six rows across 12 to 15 December 2026. The 23:59:59.900 row tests the end of a day, the
    // 00:00 row on the 15th tests the start of the next, and the unknown kind XYZ tests an
    // unlisted origin. Each text is "Texto " plus the number, and each answer is OK.
    void SetUp() override {
        SmsTest::SetUp();
        const struct {
            const char* tipo;
            int historia, visita, cita;
            QDateTime fecha;
            const char* movil;
            const char* remitente;
        } rows[] = {
            {"VIS", 3, 12, 0, QDateTime(QDate(2026, 12, 14), QTime(9, 0)), "600000003", "CONSULTA"},
            {"AG1", 3, 0, 40, QDateTime(QDate(2026, 12, 14), QTime(8, 0)), "600000002", ""},
            {"HIS", 5, 0, 0, QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59, 900)), "600000009", "ZZ"},
            {"AGM", 3, 0, 40, QDateTime(QDate(2026, 12, 12), QTime(10, 0)), "600000004", ""},
            {"SMS", 0, 0, 0, QDateTime(QDate(2026, 12, 15), QTime(0, 0)), "600000005", ""},
            {"XYZ", 0, 0, 0, QDateTime(QDate(2026, 12, 13), QTime(7, 0)), "600000000", "AA"},
        };
        SmsLogStore store(*dm);
        for (const auto& r : rows)
            store.append({QLatin1String(r.tipo), r.historia, r.visita, r.cita, r.fecha,
                          QLatin1String(r.movil), QStringLiteral("Texto ") + QLatin1String(r.movil),
                          QStringLiteral("OK"), QLatin1String(r.remitente)});
    }
    // Returns the display strings of column c in the grid's current row order.
    static QStringList column(Tfsmsverlog& w, int c) {
        QStringList out;
        auto* grid = child<QTableView>(w, "DbgSms");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }
    // Only sets the date fields; Ver() must be called for the list to be read again.
    static void setDates(Tfsmsverlog& w, const char* from, const char* to) {
        child<QLineEdit>(w, "EdDesde")->setText(QLatin1String(from));
        child<QLineEdit>(w, "EdHasta")->setText(QLatin1String(to));
    }
};

TEST_F(SmsLogWindowTest, TheLogShowsTheDaysAskedForWithTheirCountAndOrigin) {
    Tfsmsverlog w(*dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("SMS enviados"));
    // The "from" field starts on the fixture's current day, 14/12/2026.
    EXPECT_EQ(child<QLineEdit>(w, "EdDesde")->text(), QStringLiteral("14/12/2026")) << "today";
    auto* grid = child<QTableView>(w, "DbgSms");
    ASSERT_TRUE(w.Ver());
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({"T", "Fecha", "Móvil", "Remitente"}));
    // Only the two rows of the 14th are listed, in date order: 08:00, then 09:00.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("SMS Enviados : 2"));
    EXPECT_EQ(column(w, 1), QStringList({"14/12/2026 08:00", "14/12/2026 09:00"}));

    setDates(w, "13/12/2026", "14/12/2026");
    ASSERT_TRUE(w.Ver());
    // Four rows: 07:00 and 23:59:59.900 on the 13th, and 08:00 and 09:00 on the 14th. The row at
    // 00:00 on the 15th stays out, so the end date covers its own whole day and nothing after it.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("SMS Enviados : 4"))
        << "the last moment of a day belongs to it";
    EXPECT_EQ(column(w, 2), QStringList({"600000000", "600000009", "600000002", "600000003"}));
    // The kind column shows no text; its value is drawn as an icon in DecorationRole.
    EXPECT_EQ(column(w, 0), QStringList({"", "", "", ""})) << "the kind is an icon";
    EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::DecorationRole).isNull());

    setDates(w, "12/12/2026", "15/12/2026");
    ASSERT_TRUE(w.Ver());
    const std::map<QString, QString> origins = {
        {"600000003", "Enviado desde la visita 12"},
        {"600000002", "Enviado desde la agenda (individual)"},
        {"600000009", "Enviado desde la historia nº 5"},
        {"600000004", "Enviado desde la agenda (colectivo)"},
        {"600000005", "Enviado desde el menú"},
        {"600000000", "???"},
    };
    // Selecting a row fills the origin label, the text and the answer for that row. The kind
    // cell's tooltip repeats the origin.
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        grid->setCurrentIndex(grid->model()->index(r, 1));
        const QString movil = grid->model()->index(r, 2).data().toString();
        SCOPED_TRACE(movil.toStdString());
        EXPECT_EQ(child<QLabel>(w, "LbInformacion")->text(), origins.at(movil));
        EXPECT_EQ(child<QPlainTextEdit>(w, "MemoTexto")->toPlainText(), QStringLiteral("Texto ") + movil);
        EXPECT_EQ(child<QPlainTextEdit>(w, "MemoResultado")->toPlainText(), QStringLiteral("OK"));
        EXPECT_EQ(grid->model()->index(r, 0).data(Qt::ToolTipRole).toString(), origins.at(movil));
    }
}

// A click on a title orders by that column, and by date within it; the kinds have no order.
TEST_F(SmsLogWindowTest, AClickedTitleOrdersTheList) {
    Tfsmsverlog w(*dm);
    setDates(w, "13/12/2026", "14/12/2026");
    ASSERT_TRUE(w.Ver());
    auto* header = child<QTableView>(w, "DbgSms")->horizontalHeader();
    struct Case {
        int column;
        QStringList movil;
    };
    // The clicks are cumulative: clicking the kind column after the sender column keeps the sender
    // order. The number and date columns then sort by their own values; date gives 07:00 and 23:59
    // on the 13th, then the 14th.
    const Case cases[] = {
        {3, {"600000002", "600000000", "600000003", "600000009"}}, // Remitente: '', AA, CONSULTA, ZZ
        {0, {"600000002", "600000000", "600000003", "600000009"}}, // T: as it was
        {2, {"600000000", "600000002", "600000003", "600000009"}},
        {1, {"600000000", "600000009", "600000002", "600000003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        Q_EMIT header->sectionClicked(c.column);
        EXPECT_EQ(column(w, 2), c.movil);
    }
    // The query the list is read with still orders by FECHA after the clicks.
    EXPECT_NE(w.rows().selectSql().indexOf(QStringLiteral("order by FECHA")), -1);
}

TEST_F(SmsLogWindowTest, ExportarWritesTheListedRows) {
    Tfsmsverlog w(*dm);
    const QString file = folder.file(QStringLiteral("sms.csv"));
    // Exportar runs before any Ver(), so it reads the default day first: the two rows of the 14th,
    // 08:00 then 09:00.
    EXPECT_TRUE(w.Exportar(file)) << "the list is read first when it was not";
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("MOVIL"));
    EXPECT_TRUE(lines[1].contains("600000002"));
    EXPECT_TRUE(lines[2].contains("600000003"));
    // Splitting on '\n' gives the header, two rows, and the empty piece after the final newline.
    EXPECT_EQ(lines.size(), 4) << "two rows, and the end of the last line";
}

} // namespace
