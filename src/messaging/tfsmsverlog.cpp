/*
 * Lists the SMS sent between two dates in a grid backed by a database data set, with each row's
 * kind shown as a lettered badge, and shows the text, gateway answer and origin of the current row
 * below it. Ver builds the query from the dates and the sort state, reopens the data set and
 * selects the first row. sortBy changes the sort column and calls Ver again, and Exportar calls
 * Ver first when nothing is open. The grid's current row moves the data set's cursor, and
 * showCurrent reads the panes from that cursor, so the two must move together.
 */
#include "messaging/tfsmsverlog.h"

#include "common/dialogparts.h"
#include "common/tpvedfecha.h"
#include "common/tpvexportar.h"
#include "common/tpvformutils.h"
#include "db/datamod.h"
#include "messaging/sentlistparts.h"
#include "messaging/sentmessages.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"
#include "platform/fb/error.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pv {

namespace {

const QString kTipo = QStringLiteral("TIPO");

// The kind of a row as a badge: where the message was sent from.
QIcon kindIcon(const QString& tipo) {
    struct Kind {
        const char* tipo;
        QChar letter;
        QColor colour;
    };
    // A kind is matched exactly against these codes; any other value, an empty one included, falls
    // through to the shared '?' badge.
    static const Kind kinds[] = {{"AG1", u'A', QColor(0x2f, 0x6f, 0xb5)},
                                 {"AGM", u'C', QColor(0x1f, 0x8a, 0x8a)},
                                 {"HIS", u'H', QColor(0x3a, 0x9a, 0x5b)},
                                 {"VIS", u'V', QColor(0xc0, 0x6a, 0x1a)},
                                 {"SMS", u'S', QColor(0x8a, 0x5a, 0xb0)}};
    for (const Kind& k : kinds)
        if (tipo == QLatin1String(k.tipo)) {
            // Each kind's badge is drawn the first time it is asked for and then reused from this
            // cache, since the view asks data() for the decoration each time it paints the cell.
            static QHash<QString, QIcon> made;
            if (!made.contains(tipo))
                made.insert(tipo, letterBadge(k.letter, k.colour));
            return made.value(tipo);
        }
    static const QIcon unknown = letterBadge(u'?', QColor(0x80, 0x80, 0x80));
    return unknown;
}

// The grid's "T" column: an icon per kind, its description as the tip, no text.
class SmsLogGridModel : public QIdentityProxyModel {
public:
    // Keeps a reference to the data set instead of going through the source model, so the data set
    // must outlive any use of this proxy; the dialog's destructor detaches the view before
    // releasing it.
    SmsLogGridModel(fb::DataSet& rows, QObject* parent) : QIdentityProxyModel(parent), rows_(rows) {}

    QVariant data(const QModelIndex& index, int role) const override {
        if (index.column() == 0) {
            // Reads the kind and the two ids straight from the data set by row number, which
            // relies on the identity proxy keeping its rows one for one with the data set's rows.
            const fb::RecordView r = rows_.record(index.row());
            const QString tipo = r.asString("TIPO").trimmed();
            // Column 0's own text is suppressed so that only the icon shows in it.
            if (role == Qt::DisplayRole)
                return QVariant();
            if (role == Qt::DecorationRole)
                return kindIcon(tipo);
            if (role == Qt::ToolTipRole)
                return smsOrigin(tipo, r.asInt("IDTIPO1"), r.asInt("IDTIPO2"));
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    fb::DataSet& rows_;
};

} // namespace

Tfsmsverlog::Tfsmsverlog(Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("Tfsmsverlog"));
    setWindowTitle(QStringLiteral("SMS enviados"));
    // Only these three fields can be sort columns; the kind is left out, which is why sortBy
    // ignores clicks on the T column.
    sort_.Columnas = {QStringLiteral("FECHA"), QStringLiteral("MOVIL"), QStringLiteral("REMITENTE")};
    sort_.ColActiva = QStringLiteral("FECHA");

    desde_ = new TpvEdFecha(this);
    desde_->setObjectName(QStringLiteral("EdDesde"));
    hasta_ = new TpvEdFecha(this);
    hasta_->setObjectName(QStringLiteral("EdHasta"));
    // Both limits start at today until the user changes them.
    desde_->SetAsDate(clock().today());
    hasta_->SetAsDate(clock().today());
    QPushButton* ver = namedButton(this, "BbVer", QStringLiteral("Ver"));
    QPushButton* exportar = namedButton(this, "BbExportar", QStringLiteral("Exportar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    ver->setDefault(true);
    connect(ver, &QPushButton::clicked, this, &Tfsmsverlog::Ver);
    connect(exportar, &QPushButton::clicked, this, [this] { Exportar(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    // The data set reads through the data module's reading transaction and is filled only when Ver
    // opens it.
    rows_ = std::make_unique<fb::DataSet>(dm.reading());
    model_ = std::make_unique<fb::DataSetModel>(rows_.get());
    model_->setColumns(
        {kTipo, QStringLiteral("FECHA"), QStringLiteral("MOVIL"), QStringLiteral("REMITENTE")},
        {QStringLiteral("T"), QStringLiteral("Fecha"), QStringLiteral("Móvil"), QStringLiteral("Remitente")});
    // Dates go through sentAt, the same format the single-filter dialog uses; a NULL date shows as
    // an empty cell.
    model_->setFormatter(QStringLiteral("FECHA"), [](const QVariant& v) {
        return fb::value::isNull(v) ? QString() : sentAt(fb::value::toDateTime(v));
    });
    model_->setReadOnly(true);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DbgSms"));
    // The proxy is parented to the grid and dies with it, while the source model stays owned by
    // model_.
    auto* shown = new SmsLogGridModel(*rows_, grid_);
    shown->setSourceModel(model_.get());
    grid_->setModel(shown);
    browseRows(grid_);
    grid_->horizontalHeader()->setSectionsClickable(true);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tfsmsverlog::sortBy);
    // The data set's cursor follows the grid's current row before the panes are refreshed, because
    // showCurrent reads the data set's current record and not the grid.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid())
                    rows_->moveTo(index.row());
                showCurrent();
            });

    QHBoxLayout* panes = smsPanes(this, texto_, resultado_);
    informacion_ = new QLabel(this);
    informacion_->setObjectName(QStringLiteral("LbInformacion"));
    auto* infoBox = new QGroupBox(QStringLiteral("Información SMS"), this);
    (new QVBoxLayout(infoBox))->addWidget(informacion_);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Desde"), this));
    dates->addWidget(desde_);
    dates->addWidget(new QLabel(QStringLiteral("Hasta"), this));
    dates->addWidget(hasta_);
    dates->addWidget(ver);
    dates->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(grid_, 1);
    layout->addLayout(panes);
    layout->addWidget(infoBox);
    layout->addLayout(buttonRow({quit}, {exportar}));
    resize(700, 560);
    rememberWindowState(this, 1, {grid_});
}

Tfsmsverlog::~Tfsmsverlog() {
    // The view is detached first so it stops calling into the model; then the model is released
    // before the data set it points to.
    grid_->setModel(nullptr);
    model_.reset();
    rows_.reset();
}

bool Tfsmsverlog::Ver() {
    // If either date editor refuses its text, nothing is queried and the grid keeps what it
    // showed.
    if (!desde_->accept() || !hasta_->accept())
        return false;
    const QDate from = desde_->GetAsDate();
    const QDate to = hasta_->GetAsDate();
    if (!from.isValid() || !to.isValid())
        return false;
    try {
        // The count is a separate query run before the listing; an error in either one is reported
        // and makes Ver return false.
        setWindowTitle(QStringLiteral("SMS Enviados : %1").arg(SentMessages(dm_).smsCountBetween(from, to)));
        const SmsLogQuery query = smsLogQuery(from, to, sort_);
        // The data set is closed before its SQL and parameters are replaced, then reopened with
        // them.
        rows_->close();
        rows_->setSelectSql(query.sql);
        for (const auto& [name, value] : query.params)
            rows_->setParam(name, value);
        rows_->open();
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return false;
    }
    // Making column 1 (the date) of the first row current moves the data set's cursor through the
    // currentRowChanged connection. showCurrent is still called afterwards so the panes are
    // cleared when nothing was found.
    if (!rows_->isEmpty())
        grid_->setCurrentIndex(grid_->model()->index(0, 1));
    showCurrent();
    return true;
}

void Tfsmsverlog::sortBy(int column) {
    // A negative field means the clicked column is not a data set field. Nothing is sorted before
    // Ver has opened the data. For example, a click on "Móvil" sets ColActiva to MOVIL and reruns
    // Ver with that order.
    const int field = model_->fieldOfColumn(column);
    if (field < 0 || !rows_->isOpen())
        return;
    const QString name = rows_->field(field).name;
    if (!sort_.EsColOrdenable(name))
        return; // the kind's icons have no order
    sort_.ColActiva = name;
    Ver();
}

bool Tfsmsverlog::Exportar(const QString& file) {
    // With nothing listed yet, Ver runs first with the current dates; if it fails there is nothing
    // to export.
    if (!rows_->isOpen() && !Ver())
        return false;
    TpvExportar exporter;
    exporter.Tabla = rows_.get();
    exporter.Fichero = file;
    return exporter.Exportar();
}

void Tfsmsverlog::showCurrent() {
    // With the data set closed or empty there is no current record, and all three panes are
    // cleared.
    const bool any = rows_->isOpen() && rows_->currentRow() >= 0;
    texto_->setPlainText(any ? rows_->asString("TEXTO") : QString());
    resultado_->setPlainText(any ? rows_->asString("RESULTADO") : QString());
    informacion_->setText(
        any ? smsOrigin(rows_->asString("TIPO"), rows_->asInt("IDTIPO1"), rows_->asInt("IDTIPO2"))
            : QString());
}

} // namespace pv
