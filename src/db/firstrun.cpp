/*
 * Fills a new main database with its starting rows, and later puts back the billing rows it cannot
 * work without. Each group of rows is written by a helper that takes a transaction, and group()
 * runs that helper in its own unit of work, so a failing group is shown to the user and the next
 * group still runs. Several helpers first look for their rows or their generator and write nothing
 * when these are already there. Where keys are written by hand, the table's generator is set or
 * raised to the last of them. The e-mail templates are file copies made outside any transaction.
 */
#include "db/firstrun.h"

#include "config/runstate.h"
#include "db/datamod.h"
#include "db/images.h"
#include "platform/fb/error.h"
#include "platform/fb/generator.h"
#include "platform/fb/query.h"
#include "platform/fb/transaction.h"
#include "platform/runtime/uiservice.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <iterator>

namespace pv {

namespace {

// Gives the whole file, or an empty array when it cannot be opened; `exists` tells these two cases
// apart, since an existing empty file also gives an empty array.
QByteArray readFile(const QString& path, bool* exists = nullptr) {
    QFile file(path);
    const bool ok = file.open(QIODevice::ReadOnly);
    if (exists)
        *exists = ok;
    return ok ? file.readAll() : QByteArray();
}

// Runs one group of first-run content as a unit of work: everything or nothing of it stays.
template <class Work> void group(Tdm& dm, const QString& failureText, Work work) {
    // Only fb::Error is caught: the unit then skips commit, and the message is the group's text
    // followed by the server's text. Any other exception leaves this function and stops the
    // remaining groups.
    try {
        fb::UnitOfWork unit(dm.mainDatabase());
        work(unit.main());
        unit.commit();
    } catch (const fb::Error& e) {
        ui().message(MessageKind::Error, QStringLiteral("Info"),
                     failureText + blankLine() + e.userText() + blankLine());
    }
}

bool exists(fb::Transaction& tr, const QString& sql, const std::vector<QVariant>& params = {}) {
    return fb::queryExists(tr, sql, params);
}

qint64 generatorValue(fb::Transaction& tr, const char* generator) {
    return fb::currentGeneratorValue(tr, QString::fromLatin1(generator));
}

void setGenerator(fb::Transaction& tr, const char* generator, qint64 value) {
    fb::setGeneratorValue(tr, QString::fromLatin1(generator), value);
}

// The payment methods billing needs: CONTADO for the patient, two for insurers.
const struct {
    int id;
    const char* name;
    const char* type;
} kPaymentMethods[] = {{1, "CONTADO", "P"}, {2, "TARJETA SEGURO", "S"}, {3, "TALON", "S"}};
// Must equal the highest id in kPaymentMethods: the generator is set or raised to it so that
// generated keys start above the seeded rows.
constexpr int kLastPaymentMethod = 3;

// With onlyMissing, each id is looked up first and only absent rows are inserted (ids 1 and 3
// present: only 2 is written); without it, all three are inserted unchecked.
void insertPaymentMethods(fb::Transaction& tr, bool onlyMissing) {
    for (const auto& r : kPaymentMethods)
        if (!onlyMissing || !exists(tr, QStringLiteral("select 1 from formaspago where id=?"), {r.id}))
            fb::execute(tr, QStringLiteral("INSERT INTO FORMASPAGO (ID,NOMBRE,TIPO) VALUES (?,?,?)"),
                        {r.id, QString::fromLatin1(r.name), QString::fromLatin1(r.type)});
}

// Seeds only when row 1 is absent; the generator is then set to 3, not raised, whatever it held
// before.
void paymentMethods(fb::Transaction& tr) {
    if (exists(tr, QStringLiteral("select * from formaspago where id=1")))
        return;
    insertPaymentMethods(tr, false);
    setGenerator(tr, "IDFORMASPAGO", kLastPaymentMethod);
}

void insertPrivateInsurer(fb::Transaction& tr) {
    fb::execute(tr, QStringLiteral("INSERT INTO SEGUROS (ID,NOMBRE,FORMAP) VALUES (1,?,1)"),
                {QStringLiteral("PRIVADO")});
}

// The generator is written only while it still reads 0; a generator already above 0 keeps its
// value, so keys handed out before are not given again.
void privateInsurer(fb::Transaction& tr) {
    if (exists(tr, QStringLiteral("select * from seguros where id=1")))
        return;
    insertPrivateInsurer(tr);
    if (generatorValue(tr, "IDSEGUROS") == 0)
        setGenerator(tr, "IDSEGUROS", 1);
}

// A generator below `value` is raised to it; one above it keeps its value, so that rows added
// since never see their keys given again.
void raiseGenerator(fb::Transaction& tr, const char* generator, qint64 value) {
    if (generatorValue(tr, generator) < value)
        setGenerator(tr, generator, value);
}

// The guard is the generator, not the table: once it has been set, a template deleted later is not
// seeded again.
void smsTemplate(fb::Transaction& tr) {
    if (generatorValue(tr, "IDSMSPLAN") != 0)
        return;
    fb::execute(
        tr, QStringLiteral("INSERT INTO SMSPLAN (ID,NOMBRE,TEXTO) VALUES (1,?,?)"),
        {QStringLiteral("Ejemplo"),
         QStringLiteral(
             "El [Medico] le recuerda que tiene cita el [DiaDeLaSemana] [Fecha] a las [Hora] Para mas "
             "informacion llame al 987654321")});
    setGenerator(tr, "IDSMSPLAN", 1);
}

// A form file absent from the examples folder is skipped without a message. Each form found takes
// the next generator value as its key, so no generator is set afterwards. The file's bytes go into
// TEXTO unchanged, with PIE and LOGO set to 'S'.
void exampleForms(fb::Transaction& tr, const QString& examples) {
    const struct {
        const char* file;
        const char* name;
        const char* type;
    } forms[] = {
        {"FormJust.rtf", "JUSTIFICANTE DE ASISTENCIA A CONSULTA", "JUSTIFICANTES"},
        {"lopd.rtf", "LOPD", "LOPD"},
        {"ficha.rtf", "FICHA DE VISITA", "FICHA"},
    };
    for (const auto& f : forms) {
        bool found = false;
        const QByteArray text = readFile(examples + QLatin1String(f.file), &found);
        if (!found)
            continue;
        const qint64 id = fb::nextGeneratorValue(tr, QStringLiteral("IDFORMULARIOS"));
        fb::execute(tr,
                    QStringLiteral(
                        "INSERT INTO FORMULARIOS (ID,NOMBRE,TIPO,TEXTO,PIE,LOGO) VALUES (?,?,?,?,'S','S')"),
                    {id, QString::fromUtf8(f.name), QString::fromUtf8(f.type), text});
    }
}

// Any paragraph at all skips the whole block, so the report, print and history layouts below are
// only written together with the nine paragraphs they point to.
void paragraphsAndLayouts(fb::Transaction& tr) {
    if (exists(tr, QStringLiteral("select * from parrafos")))
        return;
    const struct {
        int id;
        const char* name;
        const char* recupera;
        const char* aler;
    } paragraphs[] = {
        {1, "MOTIVO DE CONSULTA", ".", "."}, {2, "ANTECEDENTES CLINICOS", "S", "."},
        {3, "ALERGIAS", "S", "S"},           {4, "ANAMNESIS", ".", "."},
        {5, "EXPLORACION", ".", "."},        {6, "PRUEBAS COMPLEMENTARIAS", ".", "."},
        {7, "DIAGNOSTICO", ".", "."},        {8, "TRATAMIENTO", ".", "."},
        {9, "RECOMENDACIONES", ".", "."},
    };
    for (const auto& p : paragraphs)
        fb::execute(tr, QStringLiteral("INSERT INTO PARRAFOS (ID,NOMBRE,RECUPERA,ALER) VALUES (?,?,?,?)"),
                    {p.id, QString::fromLatin1(p.name), QString::fromLatin1(p.recupera),
                     QString::fromLatin1(p.aler)});
    // 9 is the highest paragraph id above; each generator set below is likewise the last key
    // written for its table.
    setGenerator(tr, "IDPARRAFOS", 9);

    fb::execute(tr, QStringLiteral("INSERT INTO INFORMESCAB (ID,NOMBRE) VALUES (1,?)"),
                {QStringLiteral("INFORME BASICO")});
    setGenerator(tr, "IDCABINFORMES", 1);
    for (int n = 1; n <= 9; ++n)
        fb::execute(tr, QStringLiteral("INSERT INTO INFORMESLIN (ID,IDCAB,PARRAFO,ORDEN) VALUES (?,1,?,?)"),
                    {n, n, n - 1});
    setGenerator(tr, "IDLININFORMES", 9);

    fb::execute(tr, QStringLiteral("INSERT INTO IMPRESOSCAB (ID,NOMBRE) VALUES (1,?)"),
                {QStringLiteral("IMPRESO BASICO")});
    setGenerator(tr, "IDCABIMPRESOS", 1);
    for (int n = 1; n <= 9; ++n)
        fb::execute(
            tr, QStringLiteral("INSERT INTO IMPRESOSLIN (ID,IDCAB,PARRAFO,ORDEN,NPAGE) VALUES (?,1,?,?,'N')"),
            {n, n, n - 1});
    setGenerator(tr, "IDLINIMPRESOS", 9);

    fb::execute(tr, QStringLiteral("INSERT INTO HISTCLICAB (ID,NOMBRE) VALUES (1,?)"),
                {QStringLiteral("HISTORIA CLINICA BASICA")});
    setGenerator(tr, "IDHISTCLICAB", 1);
    // Each entry is ID, PARRAFO, ORDEN, TIPO: the basic history shows paragraph 3 (ALERGIAS)
    // first, then 2 (ANTECEDENTES CLINICOS), then 7 (DIAGNOSTICO).
    const int lines[][4] = {{1, 3, 0, 3}, {2, 2, 1, 3}, {3, 7, 2, 2}};
    for (const auto& l : lines)
        fb::execute(tr,
                    QStringLiteral("INSERT INTO HISTCLILIN (ID,IDCAB,PARRAFO,ORDEN,TIPO) VALUES (?,1,?,?,?)"),
                    {l[0], l[1], l[2], l[3]});
    setGenerator(tr, "IDHISTCLILIN", 3);
}

// Has no guard of its own: each call adds another set of the 17 desktop rows. No row is written
// for the cell numbers left out of the table (2, 4, 6 and others).
void administratorDesktop(fb::Transaction& tr) {
    const struct {
        int cell;
        const char* item;
    } cells[] = {
        {1, "miVisitas"},     {3, "miMedicos"},    {5, "miConfiguracion"}, {7, "miSalir"},
        {8, "miAgenda"},      {10, "miParrafos"},  {12, "miAccesoamenu"},  {14, "miAcercade"},
        {15, "miDocumentos"}, {17, "miInformes"},  {19, "miNumeros"},      {20, "miVerLog"},
        {21, "miAyuda"},      {22, "miPacientes"}, {24, "miImpresos"},     {26, "miCopiadeseguridad"},
        {27, "miSugerencias"}};
    // The first key comes from the generator and the others follow it one by one. With 17 cells
    // the last key is first + 16: if first is 5, the keys are 5 to 21 and the generator ends at
    // 21.
    const qint64 first = fb::nextGeneratorValue(tr, QStringLiteral("IDCONFIG"));
    qint64 id = first;
    for (const auto& c : cells)
        fb::execute(tr,
                    QStringLiteral(
                        "INSERT INTO CONFIG2 (ID,USU,OPCIONI,OPCION,VALORC) VALUES (?,-1,?,'ESCRITORIO',?)"),
                    {id++, c.cell, QString::fromLatin1(c.item)});
    // The 16 is tied to the number of cells, so adding or removing a cell means changing this
    // offset with it.
    setGenerator(tr, "IDCONFIG", first + 16);
}

// The e-mail templates go to the template folder; a file that cannot be copied is skipped.
void emailTemplates(const QString& programFolder) {
    // Each file is copied from ejemplos to fr3 under the program folder, and fr3 is made only when
    // a source exists. The old target is removed first because QFile::copy does not overwrite an
    // existing file. A failed copy leaves no target and is not reported.
    for (const char* file : {"logo-pulvana.png", "AnularCita.html", "RecordatorioCita.html"}) {
        const QString source = programFolder + QStringLiteral("ejemplos/") + QLatin1String(file);
        const QString target = programFolder + QStringLiteral("fr3/") + QLatin1String(file);
        if (!QFile::exists(source))
            continue;
        QDir().mkpath(programFolder + QStringLiteral("fr3"));
        QFile::remove(target);
        QFile::copy(source, target);
    }
}

} // namespace

// Draws a 240 by 80 white picture, with a filled circle holding a letter on the left and the
// program's name beside it, and returns it as the JPEG blob that ImageToBlob makes.
QByteArray defaultLogo() {
    QImage logo(240, 80, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1F, 0x4E, 0x79));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(8, 12, 56, 56));
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Arial"), 28, QFont::Bold));
    p.drawText(QRect(8, 12, 56, 56), Qt::AlignCenter, QStringLiteral("P"));
    p.setPen(QColor(0x1F, 0x4E, 0x79));
    p.setFont(QFont(QStringLiteral("Arial"), 22, QFont::Bold));
    p.drawText(QRect(74, 0, 166, 80), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Pulvana"));
    // The painter is ended before the image is encoded, so every stroke is finished in the saved
    // picture.
    p.end();
    return ImageToBlob(logo);
}

void SeedSettingsRow(fb::Transaction& tr, const QString& programFolder) {
    bool hasFooter = false;
    // An absent footer file gives a NULL PIE column rather than an empty blob.
    const QByteArray footer = readFile(programFolder + QStringLiteral("ejemplos/PiePagina.rtf"), &hasFooter);
    // Row 1 is the row LoadPracticeSettings reads. The paragraph font is Arial 10 plain and the
    // title font is Arial 10 bold and underlined. LOPD 'N' makes that loader turn the LOPD warning
    // on.
    fb::execute(
        tr,
        QStringLiteral(
            "INSERT INTO CONFIG (ID, LOPD, FONTNAME, FONTSIZE, FONTBOLD, FONTITALIC, FONTUNDERLINE, "
            "FONTSTRIKEOUT, TFONTNAME, TFONTSIZE, TFONTBOLD, TFONTITALIC, TFONTUNDERLINE, TFONTSTRIKEOUT, "
            "LOGO, PIE, UACMAXTRY, UACMINLONG, UACPWDTIMEOUT, UACSWLETRAS, UACSWNUM, UACSWSIM, "
            "UACSWPWDNOREPEAT) "
            "VALUES (1, 'N', ?, 10, 0, 0, 0, 0, ?, 10, 1, 0, 1, 0, ?, ?, 0, 6, 0, 'N', 'N', 'N', 'N')"),
        {QStringLiteral("Arial"), QStringLiteral("Arial"), defaultLogo(),
         hasFooter ? QVariant(footer) : QVariant()});
}

// Unlike the groups of WriteFirstRunContent, nothing is caught here: a server error reaches the
// caller and the unit is not committed.
void SeedSettingsRow(Tdm& dm, const QString& programFolder) {
    fb::UnitOfWork unit(dm.mainDatabase());
    SeedSettingsRow(unit.main(), programFolder);
    unit.commit();
}

// rdb$database holds a single row, so the statement returns one row of four numbers. gen_id with a
// step of 0 reads a generator without moving it.
void RestoreBaseBillingRows(Tdm& dm) {
    // One read tells whether anything is missing; a practice that has everything is not written.
    const auto state = fb::queryRows(
        dm.reading(), QStringLiteral("select (select count(*) from formaspago where id between 1 and 3), "
                                     "gen_id(IDFORMASPAGO, 0), (select count(*) from seguros where id=1), "
                                     "gen_id(IDSEGUROS, 0) from rdb$database"));
    const auto number = [&state](int column) { return fb::value::toInt64(state.front().at(column)); };
    // Opens the group when any of rows 1 to 3 is absent or the generator is below 3. With rows 1
    // and 2 present and the generator at 2, only row 3 is written and the generator is raised to
    // 3.
    if (number(0) < static_cast<qint64>(std::size(kPaymentMethods)) || number(1) < kLastPaymentMethod)
        group(dm, QStringLiteral("Ha ocurrido un error al crear las formas de pago."),
              [](fb::Transaction& tr) {
                  insertPaymentMethods(tr, true);
                  raiseGenerator(tr, "IDFORMASPAGO", kLastPaymentMethod);
              });
    // The insurer is looked up again inside the transaction, because the first read ran outside
    // it; the generator only ever moves up.
    if (number(2) == 0 || number(3) < 1)
        group(dm, QStringLiteral("Ha ocurrido un error al crear los seguros."), [](fb::Transaction& tr) {
            if (!exists(tr, QStringLiteral("select 1 from seguros where id=1")))
                insertPrivateInsurer(tr);
            raiseGenerator(tr, "IDSEGUROS", 1);
        });
}

// The settings row is written first. Each later group runs in its own unit even after an earlier
// group failed, and the e-mail files are copied last, after all the database work.
void WriteFirstRunContent(Tdm& dm, const QString& programFolder) {
    const QString examples = programFolder + QStringLiteral("ejemplos/");
    group(dm, QStringLiteral("Ha ocurrido un error al crear la configuración."),
          [&](fb::Transaction& tr) { SeedSettingsRow(tr, programFolder); });
    group(dm, QStringLiteral("Ha ocurrido un error al crear las formas de pago."),
          [&](fb::Transaction& tr) { paymentMethods(tr); });
    group(dm, QStringLiteral("Ha ocurrido un error al crear los seguros."),
          [&](fb::Transaction& tr) { privateInsurer(tr); });
    group(dm, QStringLiteral("Ha ocurrido un error al crear la plantilla de SMS."),
          [&](fb::Transaction& tr) { smsTemplate(tr); });
    group(dm, QStringLiteral("Ha ocurrido un error al crear los formularios de ejemplo."),
          [&](fb::Transaction& tr) { exampleForms(tr, examples); });
    group(dm, QStringLiteral("Ha ocurrido un error al crear los párrafos de ejemplo."),
          [&](fb::Transaction& tr) { paragraphsAndLayouts(tr); });
    group(dm, QStringLiteral("Ha ocurrido un error al crear el escritorio inicial."),
          [&](fb::Transaction& tr) { administratorDesktop(tr); });
    emailTemplates(programFolder);
}

} // namespace pv
